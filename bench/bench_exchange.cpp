// The library's own cost of one exchange (Send of a 15-field command against
// the scripted driver), trace off and on, and the memory over many
// exchanges. The window state goes to an INI manager in memory, so that the
// file writes of the platform's INI manager do not hide the exchange.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "bench_support.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

using tbbench::NullSink;

const std::string kCommand =
    "0A02|0000|Descripcion 1|Descripcion 2|Descripcion 3|Descripcion 4|Agua mineral|1.0000|123456|2100|0|0|"
    "0|7790001|INT-001";  // 15 fields

tb::ScriptedAnswer Answer() {
    tb::ScriptedAnswer answer;
    answer.fiscal_status = std::string("4096");
    answer.extra_fields_count = std::string("2");
    answer.extra_fields = {"1", "24.69"};
    return answer;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RunExchanges(benchmark::State& state, bool trace) {
    tb::ScriptedDriver script;
    tb::SetTraceSink(trace ? std::make_shared<NullSink>() : nullptr);
    tb::StringTheory command;
    std::int64_t n = 0;
    for (auto _ : state) {
        script.Queue(Answer());
        command.SetValue(kCommand);
        tb::Send(1, command);
        if (++n % 1024 == 0) script.ClearCalls();
    }
    tb::SetTraceSink(nullptr);
    state.SetItemsProcessed(state.iterations());
}

void BM_Send15Fields_TraceOff(benchmark::State& state) { RunExchanges(state, false); }
void BM_Send15Fields_TraceOn(benchmark::State& state) { RunExchanges(state, true); }

// Peak memory after 10000 and after 100000 exchanges: flat when equal.
void BM_PeakMemory100000Exchanges(benchmark::State& state) {
    tb::ScriptedDriver script;
    tb::StringTheory command;
    for (auto _ : state) {
        long after_10000 = 0;
        for (int i = 1; i <= 100000; ++i) {
            script.Queue(Answer());
            command.SetValue(kCommand);
            tb::Send(1, command);
            if (i % 1024 == 0) script.ClearCalls();
            if (i == 10000) after_10000 = PeakRssKb();
        }
        state.counters["peak_rss_kb_after_10000"] = static_cast<double>(after_10000);
        state.counters["peak_rss_kb_after_100000"] = static_cast<double>(PeakRssKb());
    }
}

}  // namespace

BENCHMARK(BM_Send15Fields_TraceOff);
BENCHMARK(BM_Send15Fields_TraceOn);
BENCHMARK(BM_PeakMemory100000Exchanges)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tbbench::RunBenchmarks(argc, argv); }
