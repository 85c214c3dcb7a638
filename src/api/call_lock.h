// Calls that touch the printer's library-wide state (the exchange and the
// named operations) are held apart by this one lock. It is recursive: a
// named operation holds it while it calls Send for each of its commands.
#pragma once

#include <mutex>

namespace tallowbrindsey::api {

std::recursive_mutex& PrinterLock();

}  // namespace tallowbrindsey::api
