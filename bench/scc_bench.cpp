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

#include "bench_support.h"
#include "commands/command_text.h"
#include "commands/copier.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

using tbbench::NullSink;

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

int main(int argc, char** argv) { return tbbench::RunBenchmarks(argc, argv); }
