// The whole public API of the library.
#pragma once

#include "tallowbrindsey/api.h"
#include "tallowbrindsey/dialogs.h"
#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/ini_manager.h"
#include "tallowbrindsey/notify_email.h"
#include "tallowbrindsey/string_theory.h"
#include "tallowbrindsey/trace.h"
