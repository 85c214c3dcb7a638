// The library's initialisation and termination calls.
//
// Loading the library builds its own error manager and its own INI manager
// on "./Tallowbrindsey.INI" (relative to the current folder) and makes them
// current; unloading writes the INI manager's bookkeeping section there.
#pragma once

#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/export.h"
#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey {

// Export TALLOWBRINDSEY:INIT@F10ERRORCLASS8INICLASS. On the first call only,
// each manager given (not null) replaces the library's own; later calls
// change nothing. The host keeps ownership and must keep them alive until
// the library is unloaded.
TALLOWBRINDSEY_API void TallowbrindseyInit(ErrorManager* error_manager, IniManager* ini_manager);

// Export TALLOWBRINDSEY:KILL@F. Has no effect: shut-down work happens when
// the library is unloaded.
TALLOWBRINDSEY_API void TallowbrindseyKill();

}  // namespace tallowbrindsey
