// A report download of many chunks against the scripted driver: one
// exchange per chunk, the chunks gathered and the file replaced at the end.
// The cost per chunk must stay the same however long the report grows, so
// the fit is checked against N. DescargarReportezeta with a trace sink
// listening writes the whole report so far after every chunk: that one
// grows with N squared, and is measured apart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <memory>

#include "bench_support.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

using tbbench::NullSink;

tb::ScriptedAnswer Answer(std::vector<std::string> extras) {
    tb::ScriptedAnswer answer;
    answer.extra_fields_count = std::to_string(extras.size());
    answer.extra_fields = std::move(extras);
    return answer;
}

tb::Record Request() {
    tb::Record request(tb::Layout{{"EXT1A2", tb::field::Text(6)},
                                  {"ZINICIAL", tb::field::Text(6)},
                                  {"ZFINAL", tb::field::Text(6)},
                                  {"FECHAINICIAL", tb::field::Text(8)},
                                  {"FECHAFINAL", tb::field::Text(8)}});
    request.Set("EXT1A2", "2");
    request.Set("ZINICIAL", "1");
    request.Set("ZFINAL", "12");
    request.Set("FECHAINICIAL", "260101");
    request.Set("FECHAFINAL", "260131");
    return request;
}

// One conversation of N chunks of 200 bytes each.
void Download(benchmark::State& state, const char* operation, bool trace) {
    const auto chunks = static_cast<std::int32_t>(state.range(0));
    tb::ScriptedDriver script;
    tb::SetBusyWait({std::chrono::milliseconds{0}, 600});
    tb::SetReportFollowUpLimit(chunks);
    if (trace) tb::SetTraceSink(std::make_shared<NullSink>());
    const tb::Record request = Request();
    const std::string chunk(198, 'r');
    for (auto _ : state) {
        state.PauseTiming();
        script.ClearCalls();
        script.Queue(Answer({"REPORTE.TXT"}));
        for (std::int32_t i = 1; i <= chunks; ++i) script.Queue(Answer({chunk + "\r\n", i < chunks ? "S" : "N"}));
        script.Queue(Answer({}));
        state.ResumeTiming();
        benchmark::DoNotOptimize(tb::SendComando(operation, request));
    }
    state.SetComplexityN(chunks);
    state.SetItemsProcessed(state.iterations() * chunks);
    tb::SetTraceSink(nullptr);
    tb::SetReportFollowUpLimit(tb::kDefaultReportFollowUpLimit);
    tb::SetBusyWait({});
}

void ReportDownload(benchmark::State& state) { Download(state, "DescargarReporteFecha", false); }
BENCHMARK(ReportDownload)->RangeMultiplier(8)->Range(1, 4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReportDownloadTraced(benchmark::State& state) { Download(state, "DescargarReporteFecha", true); }
BENCHMARK(ReportDownloadTraced)->RangeMultiplier(8)->Range(1, 4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReportZetaTraced(benchmark::State& state) { Download(state, "DescargarReportezeta", true); }
BENCHMARK(ReportZetaTraced)->RangeMultiplier(4)->Range(16, 4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);

}  // namespace

int main(int argc, char** argv) { return tbbench::RunBenchmarks(argc, argv); }
