#include "platform/command_line.h"

#include <algorithm>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace tallowbrindsey::platform {

namespace {
std::mutex g_mutex;
// A function-local static: first used at start-up, so destroyed only after
// the shut-down that still reads the switches.
std::optional<std::vector<std::string>>& Override() {
    static std::optional<std::vector<std::string>> arguments;
    return arguments;
}
}  // namespace

void SetArgumentsForTesting(std::optional<std::vector<std::string>> arguments) {
    std::lock_guard lock(g_mutex);
    Override() = std::move(arguments);
}

std::vector<std::string> ProcessArguments() {
    {
        std::lock_guard lock(g_mutex);
        if (Override()) return *Override();
    }
    std::vector<std::string> arguments;
    const auto content = ReadWholeFile("/proc/self/cmdline");
    if (!content) return arguments;
    std::size_t start = 0;
    while (start < content->size()) {
        auto end = content->find('\0', start);
        if (end == std::string::npos) end = content->size();
        arguments.push_back(content->substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool HasSwitch(std::string_view name) {
    const auto arguments = ProcessArguments();
    return std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                       [&](const std::string& argument) { return text::EqualsNoCase(argument, name); });
}

}  // namespace tallowbrindsey::platform
