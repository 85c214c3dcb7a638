// The built reference host (TB_HOST, set by the test's target), run as a user
// runs it: in a folder, with standard input empty, its output kept.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace tallowbrindsey::testing {

struct HostResult {
    int status = -1;
    std::string out;
    std::string err;
};

// `arguments` are shell words, e.g. "--trace session.tb".
inline HostResult RunHost(const std::filesystem::path& folder, const std::string& arguments) {
    const std::string command =
        "cd '" + folder.string() + "' && '" TB_HOST "' " + arguments + " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(folder / "out.txt"), ReadFile(folder / "err.txt")};
}

}  // namespace tallowbrindsey::testing
