// The console progress line of a node ten plies into a line, written straight from the node, as
// the console callback writes it.
#include "bench_line.h"
#include "search/passes/progress_report.h"
#include "solving/console_texts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

std::unique_ptr<TBenchLine> ProgressBenchLine()
{
    auto line = MakeBenchLine({"Kc3", "Rf8", "Rb2", "kd5"}, "f8f6 d5e5 b2b5 e5e4 f6f1 e4e3 c3c4 e3e4 b5b7 e4e5", 21,
                              0x200001);
    if (!line)
        std::abort();
    return line;
}

void BM_ProgressLineFromNode(benchmark::State& state)
{
    const auto line = ProgressBenchLine();
    char text[2048];
    for (auto _ : state) {
        line->m_pEnd->FormatProgressLine(text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ProgressLineFromNode);

} // namespace
