#include "bench_sleepers.h"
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

// The same while other threads of the process sleep on words of their own: a release must not
// cost a wake-up call for them.
void BM_ExclusiveBesideSleepers(benchmark::State& state)
{
    static TSleepers sleepers;
    for (auto _ : state) {
        CSharedSpinLock::LockExclusive guard(g_Lock);
        ++g_nCounter;
    }
}
BENCHMARK(BM_ExclusiveBesideSleepers);
BENCHMARK(BM_ExclusiveBesideSleepers)->Threads(4)->UseRealTime();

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
