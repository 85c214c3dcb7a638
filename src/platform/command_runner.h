#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tallowbrindsey::platform {

// Runs the program of argument vector (searched on PATH, no shell), waits
// for its end and returns its exit status; -1 when it could not be started
// or did not exit normally.
int RunCommand(const std::vector<std::string>& argv);

// Tests put a runner of their own in place (null: the real one again).
using CommandRunner = std::function<int(const std::vector<std::string>&)>;
CommandRunner SetCommandRunner(CommandRunner runner);

}  // namespace tallowbrindsey::platform
