// One named operation end to end: dispatch, copy by names, command text and
// one exchange with the scripted driver; trace off and on. The copy and the
// command text alone show what the exchange adds. The window state goes to
// an INI manager in memory: the host's settings file is not the library's
// own time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "api/library.h"
#include "commands/command_text.h"
#include "commands/copier.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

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

tb::Record Request() {
    tb::Record request(tb::Layout{{"LOC:RESPONSABILIDADANTEELIVA", tb::field::Text(1)},
                                  {"TIPODETIQUEFACTURAA", tb::field::Text(40)},
                                  {"PRECIOUNITARIO", tb::field::Decimal(11, 4)},
                                  {"CANTIDAD", tb::field::I32()}});
    request.Set("LOC:RESPONSABILIDADANTEELIVA", "I");
    request.Set("TIPODETIQUEFACTURAA", "Factura A");
    request.Set("PRECIOUNITARIO", "12.3456");
    request.Set("CANTIDAD", "3");
    return request;
}

void NamedOperation(benchmark::State& state) {
    const bool trace = state.range(0) != 0;
    tb::ScriptedDriver script;
    tb::SetBusyWait({std::chrono::milliseconds{0}, 600});
    if (trace) tb::SetTraceSink(std::make_shared<NullSink>());
    const tb::Record request = Request();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tb::SendComando("SetResponsabilidadIVA", request));
        if (state.iterations() % 1024 == 0) script.ClearCalls();
    }
    tb::SetTraceSink(nullptr);
    tb::SetBusyWait({});
}
BENCHMARK(NamedOperation)->Arg(0)->Arg(1)->ArgName("trace");

void CopyAndCommandText(benchmark::State& state) {
    const bool trace = state.range(0) != 0;
    if (trace) tb::SetTraceSink(std::make_shared<NullSink>());
    const tb::Record request = Request();
    const tb::Layout destination_layout{{"RESPONSABILIDADANTEELIVA", tb::field::Text(1)},
                                        {"TIPODETIQUEFACTURAA", tb::field::Text(40)}};
    for (auto _ : state) {
        tb::commands::Call call("SetResponsabilidadIVA", request.View());
        tb::commands::OwnRecord destination(destination_layout);
        tb::commands::CopyGroupByNames(call, destination);
        const auto data = destination.AsSource();
        tb::commands::BuildCommandText(call, "0504", "0000", &data);
        benchmark::DoNotOptimize(call.command_text.data());
    }
    tb::SetTraceSink(nullptr);
}
BENCHMARK(CopyAndCommandText)->Arg(0)->Arg(1)->ArgName("trace");

}  // namespace

int main(int argc, char** argv) {
    // The library as a host has it, in a folder of its own.
    char pattern[] = "/tmp/tbbenchXXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::filesystem::current_path(folder);
    tb::api::StartUp();
    tb::ErrorManager errors;
    MemoryIni ini;
    tb::TallowbrindseyInit(&errors, &ini);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tb::api::ShutDown();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
