/*
 * Passes a network kit's trace lines to the library's trace, names the compiler it was built with,
 * and reads the command line for the kit's log switches.
 */
#include "platform/nettalk.h"

#include "platform/command_line.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey::platform {

// The operand of # is not expanded, so TB_STR expands the version macro first and TB_STR2 then
// quotes the number.
#define TB_STR2(x) #x
#define TB_STR(x) TB_STR2(x)

std::string_view PlatformName() {
#if defined(__clang__)
    return "C++20 Clang " TB_STR(__clang_major__) "." TB_STR(__clang_minor__) "." TB_STR(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "C++20 GCC " TB_STR(__GNUC__) "." TB_STR(__GNUC_MINOR__) "." TB_STR(__GNUC_PATCHLEVEL__);
#else
    return "C++20";
#endif
}

void NetDebugTrace(std::string_view line) { trace::Step(line); }

void NetCloseCallBackWindow() {
    trace::Procedure procedure("NetCloseCallBackWindow");
}

bool NetLogRequested() {
    if (HasSwitch("/netnolog")) return false;
    return HasSwitch("/nettalklog") || HasSwitch("/nettalklogerrors") || HasSwitch("/neterrors") ||
           HasSwitch("/netall");
}

}  // namespace tallowbrindsey::platform
