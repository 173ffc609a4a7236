// The stops after a mate in the FindMate multithreading level when many pools stop their
// workers at the same time: they queue for the one thread-addressed stop, so what a pool loses
// between the end of one stop and the start of the next adds up along the queue. The workers
// only answer stops, so that only the protocol is measured.
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "search/engine_control.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/thread_status.h"

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct TLeaf {
    TChessProblem* m_pProblem;
    TFindMateMultithreadingLevelParams* m_pSlot;
};

uint32_t LeafProc(void* parameter)
{
    const TLeaf& leaf = *static_cast<TLeaf*>(parameter);
    while (!TEngineStateView::Read(*leaf.m_pProblem).StopsThread(leaf.m_pSlot->m_nThreadNumber))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    leaf.m_pSlot->m_cResult = 0;
    leaf.m_pSlot->m_cStatus.exchange(THREAD_STATUS_DONE);
    return 1;
}

// state.range(0) pools with two workers each stop them all at once; one iteration is one round.
void BM_MateStopsOfManyPools(benchmark::State& state)
{
    const int pools = static_cast<int>(state.range(0));
    constexpr int WORKERS = 2;
    TChessProblem problem;
    for (auto _ : state) {
        state.PauseTiming();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        std::vector<TLeaf> leaves(static_cast<size_t>(pools) * WORKERS);
        std::vector<TFindMateMultithreadingLevelParamsDeque> slots(pools);
        for (int p = 0; p < pools; ++p)
            for (int k = 0; k < WORKERS; ++k) {
                TFindMateMultithreadingLevelParams& slot = slots[p].emplace_back();
                slot.m_nThreadNumber = 100 + p * WORKERS + k;
                slot.m_cStatus.store(THREAD_STATUS_RUN);
                TLeaf& leaf = leaves[static_cast<size_t>(p) * WORKERS + k];
                leaf = {&problem, &slot};
                slot.m_hThread = CreateSearchThread(LeafProc, &leaf, SearchThreadStackSize(0), 0, &slot.m_nThreadId);
            }
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int p = 0; p < pools; ++p)
            threads.emplace_back([&, p] {
                while (!go.load())
                    std::this_thread::yield();
                benchmark::DoNotOptimize(StopWorkersAfterMate(problem, 1 + p, slots[p]));
            });
        state.ResumeTiming();
        go = true;
        for (std::thread& t : threads)
            t.join();
        state.PauseTiming();
        slots.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MateStopsOfManyPools)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker that records its id itself and then waits for its start signal, as a level's do.
uint32_t StartingWorkerProc(void* parameter)
{
    TFindMateMultithreadingLevelParams& slot = *static_cast<TFindMateMultithreadingLevelParams*>(parameter);
    slot.m_nThreadId = GetCurrentThreadId();
    WaitForStartSignal(slot.m_cStatus);
    return 1;
}

uint32_t StartingWorkerProcIdGiven(void* parameter)
{
    WaitForStartSignal(static_cast<TFindMateMultithreadingLevelParams*>(parameter)->m_cStatus);
    return 1;
}

// The launch of one pool of 16 workers, up to its start signal, while 2 x cores threads compute:
// range(0) = 1 when the launcher sleeps until each new thread has told its id (as it once did),
// 0 when each worker records its own. One iteration is one launch.
void BM_PoolLaunchUnderLoad(benchmark::State& state)
{
    const bool bLauncherWaitsForId = state.range(0) != 0;
    constexpr int WORKERS = 16;
    std::atomic<bool> bQuit{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&] {
            uint64_t x = 1;
            while (!bQuit.load(std::memory_order_relaxed))
                for (int k = 0; k < 1000; ++k)
                    benchmark::DoNotOptimize(x = x * 6364136223846793005u + 1);
        });
    for (auto _ : state) {
        TFindMateMultithreadingLevelParamsDeque slots;
        for (int k = 0; k < WORKERS; ++k) {
            TFindMateMultithreadingLevelParams& slot = slots.emplace_back();
            slot.m_hThread = bLauncherWaitsForId
                                 ? CreateSearchThread(StartingWorkerProcIdGiven, &slot, SearchThreadStackSize(0), 0, &slot.m_nThreadId)
                                 : CreateSearchThread(StartingWorkerProc, &slot, SearchThreadStackSize(0), 0, nullptr);
        }
        for (TFindMateMultithreadingLevelParams& slot : slots)
            SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_RUN);
        state.PauseTiming();
        slots.clear(); // joins the workers
        state.ResumeTiming();
    }
    bQuit = true;
    for (std::thread& t : load)
        t.join();
}
BENCHMARK(BM_PoolLaunchUnderLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void* RawWorkerMain(void* parameter)
{
    StartingWorkerProc(parameter);
    return nullptr;
}

// range(1) pools of 16 workers launched side by side, started, and ended, from range(1) threads
// at once, as the nodes of a level do: range(0) = 1 makes a system thread per worker and joins it
// (as search threads once were), 0 uses search threads, whose system threads are parked and
// taken again. One iteration is one round of all pools.
void BM_PoolRounds(benchmark::State& state)
{
    const bool bSystemThreadPerWorker = state.range(0) != 0;
    const int pools = static_cast<int>(state.range(1));
    constexpr int WORKERS = 16;
    auto round = [&] {
        TFindMateMultithreadingLevelParamsDeque slots;
        std::vector<pthread_t> raw;
        for (int k = 0; k < WORKERS; ++k) {
            TFindMateMultithreadingLevelParams& slot = slots.emplace_back();
            if (bSystemThreadPerWorker) {
                pthread_attr_t attributes;
                pthread_attr_init(&attributes);
                pthread_attr_setstacksize(&attributes, SearchThreadStackSize(0));
                pthread_t handle;
                if (pthread_create(&handle, &attributes, RawWorkerMain, &slot) == 0)
                    raw.push_back(handle);
                pthread_attr_destroy(&attributes);
            } else {
                slot.m_hThread = CreateSearchThread(StartingWorkerProc, &slot, SearchThreadStackSize(0), 0, nullptr);
            }
        }
        for (TFindMateMultithreadingLevelParams& slot : slots)
            SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_RUN);
        for (pthread_t handle : raw)
            pthread_join(handle, nullptr);
    };
    for (auto _ : state) {
        std::vector<std::thread> launchers;
        for (int p = 0; p < pools; ++p)
            launchers.emplace_back(round);
        for (std::thread& t : launchers)
            t.join();
    }
}
BENCHMARK(BM_PoolRounds)->Args({1, 1})->Args({0, 1})->Args({1, 16})->Args({0, 16})->Unit(benchmark::kMillisecond)->UseRealTime();

// range(1) pools of 16 workers launched side by side from range(1) threads, each worker set up
// with a copy of a 160 KiB stack before the next is made (as a launcher clones a context), then
// started and ended: range(0) = 1 makes each thread running and lets it wait for its status word
// (as the levels once did), 0 makes it suspended and resumes it at the start signal. The
// process's CPU time shows what the waiting workers burn. One iteration is one round.
void BM_PoolSetUpWhileWorkersWait(benchmark::State& state)
{
    const bool bRunningWorkers = state.range(0) != 0;
    const int pools = static_cast<int>(state.range(1));
    constexpr int WORKERS = 16;
    constexpr size_t STACK_BYTES = 160 * 1024;
    const std::vector<char> source(STACK_BYTES, 1);
    auto round = [&] {
        TFindMateMultithreadingLevelParamsDeque slots;
        std::vector<std::vector<char>> copies;
        copies.reserve(WORKERS);
        for (int k = 0; k < WORKERS; ++k) {
            copies.push_back(source);
            benchmark::DoNotOptimize(copies.back().data());
            TFindMateMultithreadingLevelParams& slot = slots.emplace_back();
            slot.m_hThread = bRunningWorkers ? CreateSearchThread(StartingWorkerProc, &slot, SearchThreadStackSize(0), 0, nullptr)
                                             : CreateSuspendedSearchThread(StartingWorkerProc, &slot, SearchThreadStackSize(0), 0);
        }
        for (TFindMateMultithreadingLevelParams& slot : slots) {
            if (bRunningWorkers) {
                SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_RUN);
            } else {
                slot.m_cStatus.exchange(THREAD_STATUS_RUN);
                ResumeSearchThread(slot.m_hThread);
            }
        }
    };
    for (auto _ : state) {
        std::vector<std::thread> launchers;
        for (int p = 0; p < pools; ++p)
            launchers.emplace_back(round);
        for (std::thread& t : launchers)
            t.join();
    }
}
BENCHMARK(BM_PoolSetUpWhileWorkersWait)
    ->Args({1, 16})
    ->Args({0, 16})
    ->Args({1, 64})
    ->Args({0, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

uint32_t NoWork(void*)
{
    return 1;
}

// One scheduler worker's thread, started and waited for, one after another as a node does with
// its candidates: range(0) is the priority (0 normal, -1 below normal, -2 lower still, the
// scheduler's later candidates). The system thread is a parked one of that niceness each time.
void BM_ParkedWorkerStart(benchmark::State& state)
{
    const int32_t priority = static_cast<int32_t>(state.range(0));
    CloseSearchThread(CreateSearchThread(NoWork, nullptr, SearchThreadStackSize(0), priority, nullptr));
    for (auto _ : state)
        CloseSearchThread(CreateSearchThread(NoWork, nullptr, SearchThreadStackSize(0), priority, nullptr));
}
BENCHMARK(BM_ParkedWorkerStart)->Arg(0)->Arg(-1)->Arg(-2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// As a scheduler node waits for a worker: a brief look for its end, then a sleep until it or the
// quantum comes. The workers end at once, as half of a node's workers do, so each start and end
// is a hand-over between two threads; range(0) 0 leaves the brief look out.
void BM_SchedulerWorkerHandOvers(benchmark::State& state)
{
    const bool bLookFirst = state.range(0) != 0;
    for (auto _ : state) {
        CSearchThread* thread = CreateSearchThread(NoWork, nullptr, SearchThreadStackSize(0), 0, nullptr);
        if (!(bLookFirst && AwaitSearchThreadEndBriefly(thread)))
            WaitForAnySearchThread(&thread, 1, 100);
        CloseSearchThread(thread);
    }
}
BENCHMARK(BM_SchedulerWorkerHandOvers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();


uint32_t SleepingWorkerProc(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 1;
}

// range(1) pools side by side each wait for 16 workers that take 20 ms, watching for a stop
// addressed to them: range(0) = 1 looks at the engine state after every millisecond (as the
// pools once did), 0 sleeps until a worker ends or the stop's writer wakes it. The counter gives
// the wake-ups of all waits per round; the process's CPU time shows what the looks cost.
void BM_PoolWaitForWorkers(benchmark::State& state)
{
    const bool bLookEveryMillisecond = state.range(0) != 0;
    const int pools = static_cast<int>(state.range(1));
    constexpr int WORKERS = 16;
    TChessProblem problem;
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    auto pool = [&](int32_t self) {
        std::vector<CSearchThread*> running;
        for (int k = 0; k < WORKERS; ++k)
            running.push_back(CreateSearchThread(SleepingWorkerProc, nullptr, SearchThreadStackSize(0), 0, nullptr));
        std::vector<CSearchThread*> all = running;
        while (!running.empty()) {
            const int ended = bLookEveryMillisecond ? WaitForAnySearchThread(running.data(), running.size(), 1)
                                                    : WaitForWorkerOrOwnStop(problem, self, running.data(), running.size());
            if (ended == WAIT_TIMED_OUT) {
                benchmark::DoNotOptimize(TEngineStateView::Read(problem).StopsThread(self));
                continue;
            }
            running.erase(running.begin() + ended);
        }
        for (CSearchThread* thread : all)
            CloseSearchThread(thread);
    };
    const uint64_t wakeupsBefore = SearchThreadWaitWakeups();
    for (auto _ : state) {
        std::vector<std::thread> poolThreads;
        for (int p = 0; p < pools; ++p)
            poolThreads.emplace_back(pool, 1 + p);
        for (std::thread& t : poolThreads)
            t.join();
    }
    state.counters["wakeups"] =
        benchmark::Counter(static_cast<double>(SearchThreadWaitWakeups() - wakeupsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolWaitForWorkers)->Args({1, 16})->Args({0, 16})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
