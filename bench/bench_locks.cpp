#include "board/locks.h"

#include <benchmark/benchmark.h>

namespace {

CSharedSpinLock g_Lock;
long g_nCounter = 0;

void BM_Exclusive(benchmark::State& state)
{
    for (auto _ : state) {
        CSharedSpinLock::LockExclusive guard(g_Lock);
        ++g_nCounter;
    }
}
BENCHMARK(BM_Exclusive);
BENCHMARK(BM_Exclusive)->Threads(4)->UseRealTime();

void BM_Shared(benchmark::State& state)
{
    for (auto _ : state) {
        CSharedSpinLock::LockShared guard(g_Lock);
        benchmark::DoNotOptimize(g_nCounter);
    }
}
BENCHMARK(BM_Shared);
BENCHMARK(BM_Shared)->Threads(4)->UseRealTime();
BENCHMARK(BM_Shared)->Threads(16)->UseRealTime();

} // namespace
