// The solving-time watchdog: no limit never stops, a limit stops every thread of the problem
// and says so, a pass that ends first leaves everything alone.
#include "board/chessboard.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/solve_file.h"
#include "solving/solve_problem.h"
#include "solving/time_limit_watchdog.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class TLimitScope {
public:
    explicit TLimitScope(int32_t seconds) : m_nPrevious(g_nSolvingTimeLimit.exchange(seconds)) {}
    ~TLimitScope() { g_nSolvingTimeLimit.store(m_nPrevious); }
    TLimitScope(const TLimitScope&) = delete;
    TLimitScope& operator=(const TLimitScope&) = delete;

private:
    int32_t m_nPrevious;
};

// Search threads as the engine runs them: each polls the engine state until a stop reaches it.
struct TPollingThreads {
    TChessProblem& m_Problem;
    std::atomic<int> m_nRunning{0};
    std::vector<std::thread> m_vThreads;
    std::atomic<bool> m_bQuit{false};

    TPollingThreads(TChessProblem& problem, int count) : m_Problem(problem)
    {
        for (int16_t i = 0; i < count; ++i) {
            ++m_nRunning;
            m_vThreads.emplace_back([this, i] {
                for (;;) {
                    const TEngineStateView view = TEngineStateView::Read(m_Problem);
                    if ((view.m_cState == SCHEDULER_STOP && view.IsForThread(i)) || m_bQuit.load())
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                --m_nRunning;
            });
        }
    }
    ~TPollingThreads()
    {
        m_bQuit.store(true);
        for (std::thread& thread : m_vThreads)
            thread.join();
    }
};

} // namespace

TEST(TimeLimitThreads, ALimitStopsEveryThreadAndSetsTheFlag)
{
    TLimitScope limit(1);
    TChessProblem problem;
    ResetEngineStateForSolve(&problem);
    TPollingThreads threads(problem, 4);
    std::atomic<bool> hit{false};
    const uint64_t start = GetTickCount64();
    TTimeLimitWatchdogThread watchdog(problem.m_pStartChessboard, true, &hit);
    while (threads.m_nRunning.load() > 0 && GetTickCount64() - start < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint64_t stoppedAfter = GetTickCount64() - start;
    watchdog.Finish();
    EXPECT_EQ(threads.m_nRunning.load(), 0);
    EXPECT_GE(stoppedAfter, 1000u);
    EXPECT_LT(stoppedAfter, 4000u); // the limit plus the polling threads' last sleep, with room for a loaded machine
    EXPECT_TRUE(hit.load());
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, -1);
}

TEST(TimeLimitThreads, NoLimitNeverStopsAndAnEarlyEndLeavesTheFlagClear)
{
    // The limit is far off: a loaded machine may hold this thread well past its sleep.
    for (const int32_t seconds : {-1, 30}) {
        SCOPED_TRACE(seconds);
        TLimitScope limit(seconds);
        TChessProblem problem;
        ResetEngineStateForSolve(&problem);
        TPollingThreads threads(problem, 2);
        std::atomic<bool> hit{true}; // cleared by the watchdog at its start
        {
            TTimeLimitWatchdogThread watchdog(problem.m_pStartChessboard, false, &hit);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            const uint64_t before = GetTickCount64();
            watchdog.Finish();
            EXPECT_LT(GetTickCount64() - before, 1500u); // woken by the signal, not its next wait
        }
        EXPECT_FALSE(hit.load());
        EXPECT_EQ(threads.m_nRunning.load(), 2);
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    }
}

TEST(TimeLimitThreads, ASolveRunningIntoTheLimitIsStopped)
{
    std::vector<TReadProblem> problems;
    std::string error;
    // A mate in nine from the initial position runs for ages: no better move ordering ends it
    // before the limit.
    const TTempDir dir;
    const std::string file = dir.File("long.cp");
    WriteTextFile(file, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    ASSERT_TRUE(ReadProblemsForSolving(file, problems, error)) << error;
    ASSERT_EQ(problems.size(), 1u);
    TChessProblem* longest = problems[0].m_pProblem.get();
    ASSERT_NE(longest, nullptr);
    ASSERT_EQ(longest->m_shPlies, 17);
    longest->m_cThreadsPerLevel = 1;

    TLimitScope limit(1);
    const uint64_t start = GetTickCount64();
    ::testing::internal::CaptureStdout();
    const TSolveResult result = SolveProblem(*longest, {});
    ::testing::internal::GetCapturedStdout();
    const uint64_t elapsed = result.m_nMilliseconds;
    EXPECT_LT(GetTickCount64() - start, 4000u);
    EXPECT_TRUE(result.m_bTimeLimitHit);
    EXPECT_EQ(result.m_Verdict, TSolveVerdict::Stopped);
    EXPECT_EQ(TEngineStateView::Read(*longest).m_cState, SCHEDULER_STOP);
    EXPECT_GE(elapsed, 1000u);
}
