// Reading a problem file of many small problems: the time per file and the memory each read
// problem keeps (the heap's growth over the read, divided by the problems).
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int PROBLEMS = 100000;

std::string SmallProblems()
{
    std::string text = "UTF-8\n\n";
    for (int n = 1; n <= PROBLEMS; ++n)
        text += std::to_string(n) + " #2\n{\n\tFEN: 8/2P5/8/8/2P5/8/5K1k/5R2\n}\n\n";
    return text;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ReadSmallProblems(benchmark::State& state)
{
    const std::string text = SmallProblems();
    double bytesPerProblem = 0;
    for (auto _ : state) {
        TChessProblemCollection collection;
        // The reader's progress lines go to /dev/null: on a terminal they would be most of the time.
        std::fflush(stdout);
        const int saved = ::dup(1);
        std::FILE* null = std::fopen("/dev/null", "w");
        ::dup2(::fileno(null), 1);
        const size_t before = HeapInUse();
        ReadProblemFileText(text, collection);
        const size_t after = HeapInUse();
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        std::fclose(null);
        bytesPerProblem = static_cast<double>(after - before) / PROBLEMS;
        benchmark::DoNotOptimize(collection.m_mapProblems.size());
        state.PauseTiming();
        collection.Clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_problem"] = bytesPerProblem;
    state.counters["sizeof_record"] = static_cast<double>(sizeof(TChessProblem));
}
BENCHMARK(BM_ReadSmallProblems)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
