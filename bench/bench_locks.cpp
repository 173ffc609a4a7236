#include "bench_sleepers.h"
#include "board/locks.h"
#include "temporary_register/register_table_lock.h"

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

// A register look-up's hold: a stripe of the table lock taken shared for a bucket of a spread
// hash, as the search's look-ups take it; the threads share the stripes' lines. Arg 1: one hold
// in 64 is an insert's (exclusive). Arg 2: one in 8, on 16 buckets only, as on a board of few
// men where the inserts go to the stripes the look-ups ask most: the writers mostly find
// readers inside. With more threads than processors a holder loses its processor now and then
// inside a hold, as the search's threads do on a shared machine.
void BM_TableStripeShared(benchmark::State& state)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1u << 20);
    const bool bInserts = state.range(0) != 0;
    const bool bCrowded = state.range(0) == 2;
    const uint32_t nInsertMask = bCrowded ? 7 : 63;
    uint32_t hash = 0x9E3779B9u * static_cast<uint32_t>(state.thread_index() + 1);
    uint32_t n = 0;
    for (auto _ : state) {
        hash = hash * 1664525u + 1013904223u;
        const uint32_t key = bCrowded ? hash >> 28 : hash;
        if (bInserts && (++n & nInsertMask) == 0) {
            CRegisterTableLock::LockBucket<true> hold(lock, key);
            benchmark::DoNotOptimize(hash);
        } else {
            CRegisterTableLock::LockBucket<false> hold(lock, key);
            benchmark::DoNotOptimize(hash);
        }
    }
}
BENCHMARK(BM_TableStripeShared)->Arg(0)->Arg(1)->Arg(2)->Threads(1)->Threads(4)->Threads(16)->Threads(64)->UseRealTime();

} // namespace
