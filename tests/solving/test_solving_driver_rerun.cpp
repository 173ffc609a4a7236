// The pass that the solving driver runs again after the engine asked for another thread count.
#include "platform/program_options.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"
#include "search/engine_control.h"
#include "search/passes/solving_pass.h"
#include "solving/solve_problem.h"
#include "solving/solving_setup.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

int g_nHeuristicsPrompts = 0;

int ConfirmHeuristics(TChessboard*, uint8_t, TMove*)
{
    ++g_nHeuristicsPrompts;
    return 1;
}

int AnswerYes(const std::string&, const std::string&, unsigned)
{
    return MESSAGE_BOX_ANSWER_YES;
}

uint64_t g_nAnsweredAt = 0;

int AnswerNo(const std::string&, const std::string&, unsigned)
{
    g_nAnsweredAt = GetTickCount64();
    return MESSAGE_BOX_ANSWER_NO;
}

} // namespace

// The user asked once to see the heuristics of the next solve; the engine then wants another
// thread count and the pass runs again: the second pass is the solve the user sees, and it
// shows the heuristics too.
TEST(SolvingDriverRerunThreads, AHeuristicsPromptAskedOnceComesBackForTheNewThreadCount)
{
    TTempDir dir;
    TCurrentDirScope cwd(dir.Path());
    TUserDataScope userData(dir.Path());
    // 17 quiet root moves and 2 threads: the pass asks for 3 threads at once.
    auto problem = MakeMateProblem("7k/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", 8);
    problem->m_cThreadsPerLevel = 2;
    problem->PrepareForSolving(0);
    if (problem->m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    problem->m_pfnHeuristicsDialog = ConfirmHeuristics;
    const TMessageBoxHandler previous = SetMessageBoxHandler(AnswerYes);
    const bool savedPrompt = g_ProgramOptions.PromptHeuristics;
    g_ProgramOptions.PromptHeuristics = false;
    g_bPromptHeuristicsOnce = true;
    g_nHeuristicsPrompts = 0;
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(1); // the searches end after a second
    ::testing::internal::CaptureStdout();
    SolveProblem(*problem, {.m_bWindow = true});
    ::testing::internal::GetCapturedStdout();
    g_nSolvingTimeLimit.store(savedLimit);
    g_ProgramOptions.PromptHeuristics = savedPrompt;
    SetMessageBoxHandler(previous);
    // The board runs with the forced count; the threads wanted stay for the next preparation.
    EXPECT_EQ(problem->m_cBoardThreadCount, 3);
    EXPECT_EQ(static_cast<TMultithreadedChessboard*>(problem->m_pStartChessboard)->m_shThreadCount, 3);
    EXPECT_EQ(problem->m_cThreads, 2);
    EXPECT_EQ(g_nHeuristicsPrompts, 2);
    EXPECT_FALSE(g_bPromptHeuristicsOnce);
}

// Declined: the pass runs once more from a clean register, and that run is the solve; the
// heuristics' relaxation, which times its steps from the solve's start, starts with it.
TEST(SolvingDriverRerunThreads, ADeclinedThreadCountStartsTheSolveAnew)
{
    TTempDir dir;
    TCurrentDirScope cwd(dir.Path());
    TUserDataScope userData(dir.Path());
    auto problem = MakeMateProblem("7k/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", 8);
    problem->m_cThreadsPerLevel = 2;
    problem->PrepareForSolving(0);
    if (problem->m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    const TMessageBoxHandler previous = SetMessageBoxHandler(AnswerNo);
    g_nAnsweredAt = 0;
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(1); // the searches end after a second
    ::testing::internal::CaptureStdout();
    SolveProblem(*problem, {.m_bWindow = true});
    ::testing::internal::GetCapturedStdout();
    g_nSolvingTimeLimit.store(savedLimit);
    SetMessageBoxHandler(previous);
    ASSERT_NE(g_nAnsweredAt, 0u);
    EXPECT_GE(problem->m_nSolveStartTick, g_nAnsweredAt);
}

namespace {

TChessProblem* g_pAsked = nullptr;
bool g_bStopSeenDuringQuestion = false;

// The user answers No only after the solving-time limit has run out (waiting at most 5 s).
int AnswerNoAfterTheLimit(const std::string&, const std::string&, unsigned)
{
    const uint64_t until = GetTickCount64() + 5000;
    while (!g_bStopSeenDuringQuestion && GetTickCount64() < until) {
        g_bStopSeenDuringQuestion = TEngineStateView::Read(*g_pAsked).IsStopOfAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return MESSAGE_BOX_ANSWER_NO;
}

} // namespace

// The solving-time limit runs on while the thread-count question is open: a user who answers
// after it ran out finds the run stopped by the limit, and no declined rerun starts.
TEST(SolvingDriverRerunThreads, TheTimeLimitRunsOutWhileTheQuestionIsOpen)
{
    TTempDir dir;
    TCurrentDirScope cwd(dir.Path());
    TUserDataScope userData(dir.Path());
    // 17 quiet root moves and 2 threads: the pass asks for 3 threads at once.
    auto problem = MakeMateProblem("7k/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", 8);
    problem->m_cThreadsPerLevel = 2;
    problem->PrepareForSolving(0);
    if (problem->m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    g_pAsked = problem.get();
    g_bStopSeenDuringQuestion = false;
    const TMessageBoxHandler previous = SetMessageBoxHandler(AnswerNoAfterTheLimit);
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(1);
    ::testing::internal::CaptureStdout();
    const TSolveResult result = SolveProblem(*problem, {.m_bWindow = true});
    ::testing::internal::GetCapturedStdout();
    g_nSolvingTimeLimit.store(savedLimit);
    SetMessageBoxHandler(previous);
    EXPECT_TRUE(g_bStopSeenDuringQuestion);
    EXPECT_TRUE(result.m_bTimeLimitHit);
    EXPECT_EQ(result.m_Verdict, TSolveVerdict::Stopped);
    EXPECT_TRUE(result.m_vKeys.empty());
}
