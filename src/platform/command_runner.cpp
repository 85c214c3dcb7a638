#include "platform/command_runner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>

extern char** environ;

namespace tallowbrindsey::platform {

namespace {

std::mutex g_mutex;
CommandRunner g_runner;

int Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CommandRunner SetCommandRunner(CommandRunner runner) {
    std::lock_guard lock(g_mutex);
    std::swap(g_runner, runner);
    return runner;
}

int RunCommand(const std::vector<std::string>& argv) {
    CommandRunner runner;
    {
        std::lock_guard lock(g_mutex);
        runner = g_runner;
    }
    return runner ? runner(argv) : Spawn(argv);
}

}  // namespace tallowbrindsey::platform
