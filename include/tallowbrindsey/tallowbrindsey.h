// The whole public API of the library.
#pragma once

#include "tallowbrindsey/api.h"
#include "tallowbrindsey/commands.h"
#include "tallowbrindsey/dialogs.h"
#include "tallowbrindsey/driver.h"
#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/ini_manager.h"
#include "tallowbrindsey/notify_email.h"
#include "tallowbrindsey/notify_sms.h"
#include "tallowbrindsey/printer.h"
#include "tallowbrindsey/record.h"
#include "tallowbrindsey/reports.h"
#include "tallowbrindsey/scripted_driver.h"
#include "tallowbrindsey/simulated_printer.h"
#include "tallowbrindsey/string_theory.h"
#include "tallowbrindsey/trace.h"
