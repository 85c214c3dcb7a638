// Library-wide state of the start-up: the current managers.
#pragma once

#include <string_view>

#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey::api {

inline constexpr const char* kIniFileName = "./Tallowbrindsey.INI";
inline constexpr const char* kSmsLogFileName = "./LogSMS.txt";

// True when the plain file name is one of the library's own files in the
// current folder (the INI, the SMS log, the driver's file), whatever its
// case: no printer-given report name and no e-mail image may name one.
bool IsOwnFile(std::string_view name);

// The current managers: null before start-up and after shut-down.
ErrorManager* ErrorMgr();
IniManager* IniMgr();

// Run when the shared library is loaded and unloaded; tests that link the
// library's objects directly call them themselves.
void StartUp();
void ShutDown();

}  // namespace tallowbrindsey::api
