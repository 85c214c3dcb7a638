// What the benchmarks share: the library as a host has it, in a folder of
// its own, with the window states kept in memory so that no benchmark
// measures the INI file's disk writes.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "api/library.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tbbench {

namespace tb = tallowbrindsey;

class MemoryIni final : public tb::IniManager {
public:
    MemoryIni() : IniManager("./unused.ini") {}
    bool SaveWindowState(const std::string& procedure, const tb::WindowState& state) override {
        states_[procedure] = state;
        return true;
    }
    std::optional<tb::WindowState> RestoreWindowState(const std::string& procedure) const override {
        const auto it = states_.find(procedure);
        if (it == states_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, tb::WindowState> states_;
};

// A sink that keeps nothing: the cost of formatting the lines only.
class NullSink final : public tb::TraceSink {
public:
    void Write(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
};

// Started in a temporary folder (under TMPDIR) with the host's managers;
// shut down and removed at the end.
class HostedLibrary {
public:
    HostedLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tbbenchXXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            std::filesystem::current_path(folder_);
        }
        tb::api::StartUp();
        tb::TallowbrindseyInit(&errors_, &ini_);
    }
    ~HostedLibrary() {
        tb::api::ShutDown();
        if (folder_.empty()) return;
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder_);
    }
    HostedLibrary(const HostedLibrary&) = delete;
    HostedLibrary& operator=(const HostedLibrary&) = delete;

private:
    std::filesystem::path folder_;
    tb::ErrorManager errors_;
    MemoryIni ini_;
};

// main() of a benchmark program: the benchmarks run inside a hosted library.
inline int RunBenchmarks(int argc, char** argv) {
    const HostedLibrary library;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tbbench
