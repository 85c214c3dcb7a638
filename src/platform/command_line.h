#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbrindsey::platform {

// The process's own arguments (from /proc/self/cmdline), program name first.
std::vector<std::string> ProcessArguments();

// True when one argument after the program name equals the switch, without
// regard to case ("/NetAll" is "/netall"); its position does not matter.
bool HasSwitch(std::string_view name);

// Tests put a command line of their own in place of the process's (none:
// the process's again).
void SetArgumentsForTesting(std::optional<std::vector<std::string>> arguments);

}  // namespace tallowbrindsey::platform
