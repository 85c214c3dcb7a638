// Library-wide state of the start-up: the current managers.
#pragma once

#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey::api {

inline constexpr const char* kIniFileName = "./Tallowbrindsey.INI";

// The current managers: null before start-up and after shut-down.
ErrorManager* ErrorMgr();
IniManager* IniMgr();

// Run when the shared library is loaded and unloaded; tests that link the
// library's objects directly call them themselves.
void StartUp();
void ShutDown();

}  // namespace tallowbrindsey::api
