#include "search/threads/thread_status.h"

#include "common/thread_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A worker made before its launcher has cloned the contexts of all the others sleeps on its
// status word instead of yielding the launcher off the cores, and the start signal or the
// cancel wakes it with that status.
TEST(StartSignalThreads, WaitingWorkerSleepsUntilTheSignalWakesIt)
{
    for (const int8_t signal : {THREAD_STATUS_RUN, THREAD_STATUS_CANCEL}) {
        std::atomic<int8_t> status{THREAD_STATUS_WAIT};
        std::atomic<long> tid{0};
        std::atomic<int> seen{0};
        std::thread worker([&] {
            tid = KernelThreadId();
            seen = WaitForStartSignal(status);
        });
        while (tid.load() == 0)
            std::this_thread::yield();
        EXPECT_TRUE(ThreadFallsAsleep(tid.load())) << "signal " << int{signal};
        EXPECT_EQ(seen.load(), 0);
        SignalWorkerStatus(status, signal);
        worker.join();
        EXPECT_EQ(seen.load(), signal);
    }
}

// A signal given before the worker looks is seen at once.
TEST(StartSignalThreads, SignalGivenBeforeTheWaitIsSeenAtOnce)
{
    std::atomic<int8_t> status{THREAD_STATUS_WAIT};
    SignalWorkerStatus(status, THREAD_STATUS_RUN);
    EXPECT_EQ(WaitForStartSignal(status), THREAD_STATUS_RUN);
}
