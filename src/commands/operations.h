// The operations that the dispatcher runs by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"

namespace tallowbrindsey::commands {

// Runs one operation. A result in place of the answer text, or none for
// the answer text of the last exchange.
using Handler = std::optional<std::string> (*)(Call& call, std::string_view name);

// The number (from 1) of the first operation whose name matches; none when
// no name matches.
std::optional<std::size_t> FindOperation(std::string_view name);

std::optional<std::string> SetPort(Call& call, std::string_view name);
// The fixed commands: configuration and information.
std::optional<std::string> RunFixedCommand(Call& call, std::string_view name);

}  // namespace tallowbrindsey::commands
