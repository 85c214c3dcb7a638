// The INI work of the library's own file-backed manager on a host's INI of
// 7 KB and 23 sections: one exchange's restore and save of an unchanged
// window state, and a named operation end to end with the file manager and
// with a manager in memory, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/library.h"
#include "bench_support.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

// A Windows host's INI: CRLF, the library's sections among the host's own.
std::string HostIni() {
    std::string ini = "; host settings\r\n";
    const auto section = [&](const std::string& name, int entries) {
        ini += "[" + name + "]\r\n";
        for (int i = 1; i <= entries; ++i)
            ini += "Setting" + std::to_string(i) + "=value of setting " + std::to_string(i) + "\r\n";
        ini += "\r\n";
    };
    ini += "[EMAIL]\r\nSERVER=smtp.example.com\r\nPORT=587\r\nUSER=host\r\nPASSWORD=secret\r\nFROM=host@example.com\r\n\r\n";
    ini += "[SMS]\r\nHOST=sms.example.com\r\n\r\n";
    ini += "[Send]\r\nMaximize=No\r\nMinimize=No\r\nXPos=0\r\nYPos=0\r\nWidth=0\r\nHeight=0\r\n\r\n";
    for (int i = 1; i <= 20; ++i) section("HostWindow" + std::to_string(i), 11);
    return ini;
}

// Dates the INI back, as a file written well before the run.
void AgeIni() {
    const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, tb::api::kIniFileName, past, 0);
}

void PlaceIni() {
    std::ofstream(tb::api::kIniFileName, std::ios::binary | std::ios::trunc) << HostIni();
    AgeIni();
}

// The library started, with the host's managers (memory) or its own (file).
class Library {
public:
    explicit Library(bool memory) {
        PlaceIni();
        tb::api::StartUp();
        if (memory) tb::TallowbrindseyInit(&errors_, &memory_ini_);
    }
    ~Library() { tb::api::ShutDown(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

private:
    tb::ErrorManager errors_;
    tbbench::MemoryIni memory_ini_;
};

void IniExchangeWork(benchmark::State& state) {
    const bool memory = state.range(0) != 0;
    const Library library(memory);
    tb::IniManager* ini = tb::api::IniMgr();
    const tb::WindowState saved{false, false, 0, 0, 0, 0};
    ini->SaveWindowState("Send", saved);
    for (auto _ : state) {
        const auto restored = ini->RestoreWindowState("Send");
        benchmark::DoNotOptimize(restored);
        ini->SaveWindowState("Send", restored.value_or(saved));
    }
    state.SetLabel(memory ? "memory" : "file");
    state.counters["ini_bytes"] = static_cast<double>(HostIni().size());
}
BENCHMARK(IniExchangeWork)->Arg(0)->Arg(1)->ArgName("memory");

tb::Record Request() {
    tb::Record request(tb::Layout{{"LOC:RESPONSABILIDADANTEELIVA", tb::field::Text(1)},
                                  {"TIPODETIQUEFACTURAA", tb::field::Text(40)}});
    request.Set("LOC:RESPONSABILIDADANTEELIVA", "I");
    request.Set("TIPODETIQUEFACTURAA", "Factura A");
    return request;
}

void NamedOperationIni(benchmark::State& state) {
    const bool memory = state.range(0) != 0;
    const Library library(memory);
    tb::ScriptedDriver script;
    tb::SetBusyWait({std::chrono::milliseconds{0}, 600});
    const tb::Record request = Request();
    // The first exchange saves the window's own state; from then on it is
    // unchanged, as in a host's day.
    benchmark::DoNotOptimize(tb::SendComando("SetResponsabilidadIVA", request));
    AgeIni();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tb::SendComando("SetResponsabilidadIVA", request));
        if (state.iterations() % 1024 == 0) script.ClearCalls();
    }
    tb::SetBusyWait({});
    state.SetLabel(memory ? "memory" : "file");
}
BENCHMARK(NamedOperationIni)->Arg(0)->Arg(1)->ArgName("memory");

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tbbenchXXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    std::filesystem::current_path(pattern);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
