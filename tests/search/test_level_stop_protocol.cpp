// The stop protocol of the FindMate multithreading level with many pools at once: each pool
// stops its workers after a mate while each worker hands the stop down to workers of its own.
// The workers here only answer stops, so that only the protocol runs.
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/threads/multithreading_level.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr auto GENEROUS_WAIT = std::chrono::seconds(60);

struct TFakeWorker {
    TChessProblem* m_pProblem = nullptr;
    TFindMateMultithreadingLevelParams* m_pSlot = nullptr;
    // The workers of its own fan-out; empty for a worker that only searches.
    TFindMateMultithreadingLevelParamsDeque m_Children;
    std::vector<std::unique_ptr<TFakeWorker>> m_vChildWorkers;
};

// Waits until a stop for the worker's thread (or for all) is pending; false after the
// generous wait, so that a protocol that hangs fails the test instead.
bool AwaitOwnStop(const TFakeWorker& worker)
{
    const auto deadline = std::chrono::steady_clock::now() + GENEROUS_WAIT;
    while (!TEngineStateView::Read(*worker.m_pProblem).StopsThread(worker.m_pSlot->m_nThreadNumber)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

uint32_t FakeWorkerProc(void* parameter);

struct TGateForStop {
    std::atomic<bool> m_bOpen{false};
};

uint32_t WaitForOpenGate(void* parameter)
{
    while (!static_cast<TGateForStop*>(parameter)->m_bOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 1;
}

void StartFakeWorker(TChessProblem& P, TFindMateMultithreadingLevelParamsDeque& slots,
                     std::vector<std::unique_ptr<TFakeWorker>>& workers, int32_t number, int children)
{
    TFindMateMultithreadingLevelParams& slot = slots.emplace_back();
    slot.m_nThreadNumber = number;
    auto worker = std::make_unique<TFakeWorker>();
    worker->m_pProblem = &P;
    worker->m_pSlot = &slot;
    for (int k = 0; k < children; ++k)
        StartFakeWorker(P, worker->m_Children, worker->m_vChildWorkers, number * 10 + k, 0);
    slot.m_cStatus.store(THREAD_STATUS_RUN);
    slot.m_hThread = CreateSearchThread(FakeWorkerProc, worker.get(), SearchThreadStackSize(0), 0, &slot.m_nThreadId);
    ASSERT_NE(slot.m_hThread, nullptr);
    workers.push_back(std::move(worker));
}

// A searching worker ends a little after its stop; a worker with a fan-out of its own passes
// the stop down first, as a pool does.
uint32_t FakeWorkerProc(void* parameter)
{
    TFakeWorker& worker = *static_cast<TFakeWorker*>(parameter);
    if (AwaitOwnStop(worker)) {
        if (!worker.m_Children.empty())
            PassStopDown(*worker.m_pProblem, worker.m_pSlot->m_nThreadNumber, worker.m_Children);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The own workers end before this one, as in a pool.
    for (TFindMateMultithreadingLevelParams& child : worker.m_Children)
        CloseSearchThread(child.m_hThread), child.m_hThread = nullptr;
    worker.m_pSlot->m_cResult = RESULT_NO_MATE;
    worker.m_pSlot->m_cStatus.exchange(THREAD_STATUS_DONE);
    return 1;
}

} // namespace

// Many pools stop their workers after a mate at the same time, and every worker hands its stop
// down to two workers of its own. The pools queue for the one thread-addressed stop; each must
// end with every worker stopped and leave no stop behind. A pool that gave the queue up while
// its worker still handed the stop down let another pool wait for good on a stop only the
// first could free.
TEST(LevelStopProtocol, ManyPoolsStopWorkersThatHandTheStopDownWithoutAHang)
{
    constexpr int POOLS = 12;
    constexpr int WORKERS_PER_POOL = 3;
    constexpr int ROUNDS = 6;
    TSearchSetup setup;
    TChessProblem& P = setup.problem;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        WriteEngineState(&P, SCHEDULER_RUN, -1);
        // The slots go first (each waits for its thread), then the workers the threads use.
        std::vector<std::vector<std::unique_ptr<TFakeWorker>>> workers(POOLS);
        std::vector<TFindMateMultithreadingLevelParamsDeque> slots(POOLS);
        for (int pool = 0; pool < POOLS; ++pool)
            for (int k = 0; k < WORKERS_PER_POOL; ++k)
                StartFakeWorker(P, slots[pool], workers[pool], 100 + pool * 10 + k, 2);

        std::atomic<int> finished{0};
        std::atomic<bool> go{false};
        std::vector<TStopOutcome> outcomes(POOLS, TStopOutcome::StopOfAll);
        std::vector<std::thread> pools;
        for (int pool = 0; pool < POOLS; ++pool)
            pools.emplace_back([&, pool] {
                while (!go.load())
                    std::this_thread::yield();
                outcomes[pool] = StopWorkersAfterMate(P, 1 + pool, slots[pool]);
                ++finished;
            });
        go = true;
        const auto deadline = std::chrono::steady_clock::now() + GENEROUS_WAIT;
        while (finished.load() < POOLS && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool bAllEnded = finished.load() == POOLS;
        EXPECT_TRUE(bAllEnded) << POOLS - finished.load() << " pools still wait for the stop slot";
        if (!bAllEnded)
            WriteEngineState(&P, SCHEDULER_STOP, -1); // frees the waits, so the test can end
        for (std::thread& pool : pools)
            pool.join();
        if (!bAllEnded)
            return;
        for (int pool = 0; pool < POOLS; ++pool) {
            EXPECT_EQ(outcomes[pool], TStopOutcome::Done) << "pool " << pool;
            for (const TFindMateMultithreadingLevelParams& slot : slots[pool])
                EXPECT_EQ(slot.m_cStatus.load(), THREAD_STATUS_DONE);
        }
        EXPECT_EQ(TEngineStateView::Read(P).m_cState, SCHEDULER_RUN);
    }
}

namespace {

bool NeverWoken(const void*)
{
    return false;
}

} // namespace

// A wait under the key of a pool's thread, without a time limit or a look of its own, ends only
// by the wake that the writer of a stop addressed to that thread sends (a wrong key hangs the
// test); stops for other threads send it none.
TEST(LevelStopProtocol, AStopAddressedToAPoolsThreadWakesItsWait)
{
    constexpr int32_t SELF = 7;
    TSearchSetup setup;
    TChessProblem& P = setup.problem;
    WriteEngineState(&P, SCHEDULER_RUN, -1);
    TGateForStop gate;
    CSearchThread* worker = CreateSearchThread(WaitForOpenGate, &gate, SearchThreadStackSize(0), 0, nullptr);
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> bStopWritten{false};
    std::atomic<bool> bReturned{false};
    std::thread writer([&] {
        // Written until the wait has returned: the wait may register after any one of them.
        while (!bReturned.load()) {
            WriteEngineState(&P, SCHEDULER_STOP, SELF + 1);
            WriteEngineState(&P, SCHEDULER_RUN, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bStopWritten = true;
            WriteEngineState(&P, SCHEDULER_STOP, SELF);
        }
    });
    const int result = WaitForAnySearchThreadWatching(&worker, 1, WAIT_NO_TIME_LIMIT, EngineStopWatchKey(&P, SELF),
                                                      NeverWoken, nullptr);
    const bool bAfterOwnStop = bStopWritten.load();
    bReturned = true;
    writer.join();
    EXPECT_EQ(result, WAIT_TIMED_OUT);
    EXPECT_TRUE(bAfterOwnStop);
    EXPECT_TRUE(TEngineStateView::Read(P).StopsThread(SELF));
    // With the stop pending, the pool's own wait answers at once.
    EXPECT_EQ(WaitForWorkerOrOwnStop(P, SELF, &worker, 1), WAIT_TIMED_OUT);
    gate.m_bOpen = true;
    CloseSearchThread(worker);
    WriteEngineState(&P, SCHEDULER_RUN, -1);
}
