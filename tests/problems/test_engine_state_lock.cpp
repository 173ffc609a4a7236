// The engine-control byte lock: a writer that finds it held tries the exchange again at once.
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

thread_local bool t_bCountYields = false;
std::atomic<int> g_nYields{0};

} // namespace

// Every yield of this program comes here (std::this_thread::yield too); the ones of a thread
// that asked for it are counted.
extern "C" int sched_yield() noexcept
{
    if (t_bCountYields)
        g_nYields.fetch_add(1);
    return static_cast<int>(syscall(SYS_sched_yield));
}

// The lock is held with a mark of its own (2), so the writer's first failed exchange shows as a
// 1; the writer then gets the lock only once it is given back, and it never yields meanwhile.
TEST(EngineStateLock, AWaitingWriterSpinsWithoutYielding)
{
    TChessProblem problem;
    TProblemSolvingState& solving = problem.Solving();
    solving.m_nSchedulerStateAndThread = PackEngineState(SCHEDULER_RUN, -1);
    solving.m_cSchedulerLock = 2;
    g_nYields = 0;
    std::atomic<bool> written{false};
    std::thread writer([&] {
        t_bCountYields = true;
        WriteEngineState(&problem, SCHEDULER_STOP, -1);
        t_bCountYields = false;
        written = true;
    });
    while (solving.m_cSchedulerLock.load() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(written.load());
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    solving.m_cSchedulerLock = 0;
    writer.join();
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
    EXPECT_EQ(solving.m_cSchedulerLock.load(), 0);
    EXPECT_EQ(g_nYields.load(), 0);
}
