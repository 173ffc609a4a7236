// The solving driver: register sizing, solve-mode bits, the slot, storing and answering from
// the solved-result file, the expected-sort check and the result line of a run without window.
#include "board/chess_exception.h"
#include "board/special_heuristic_bits.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "board/analysis_context.h"
#include "common/kqk_register.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"
#include "problems/move_map.h"
#include "problems/problem_solving_state.h"
#include "search/engine_control.h"
#include "solving/lichess_wait.h"
#include "solving/solution_texts.h"
#include "solving/solve_file.h"
#include "solving/solve_problem.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_setup.h"
#include "solving/solving_slot_guard.h"
#include "solving/temp_dir.h"
#include "solving/time_limit_watchdog.h"
#include "tablebase/lichess_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

namespace {

std::vector<std::string> g_vBoxes;

int RecordBox(const std::string& text, const std::string&, unsigned)
{
    g_vBoxes.push_back(text);
    return MESSAGE_BOX_ANSWER_YES;
}

// A solve in a temporary current directory (it may write result files), its output kept.
class SolvingDriverThreads : public ::testing::Test {
protected:
    SolvingDriverThreads() : m_Cwd(m_Dir.Path()), m_UserData(m_Dir.Path()) {}
    void SetUp() override
    {
        g_vBoxes.clear();
        m_pPrevious = SetMessageBoxHandler(RecordBox);
    }
    void TearDown() override { SetMessageBoxHandler(m_pPrevious); }

    TUniqueMoveVector<TMove> Solve(TChessProblem& problem, bool bWindow = false, bool bUseSolvedResults = false,
                                   TStoredResultStats* stats = nullptr, uint64_t* elapsed = nullptr)
    {
        if (bWindow)
            problem.PrepareForSolving(0); // the solving thread prepares a windowed solve
        ::testing::internal::CaptureStdout();
        TSolveResult result;
        try {
            result = SolveProblem(problem, {.m_bWindow = bWindow, .m_bUseStoredResults = bUseSolvedResults});
        } catch (...) {
            m_sOutput = ::testing::internal::GetCapturedStdout(); // the next solve captures anew
            throw;
        }
        m_sOutput = ::testing::internal::GetCapturedStdout();
        // The line the file front end prints.
        if (!bWindow && result.m_bEnded)
            m_sOutput += FormatConsoleResultLine(problem, result);
        if (stats)
            *stats = result.m_StoredStats;
        if (elapsed)
            *elapsed = result.m_nMilliseconds;
        return result.m_vKeys;
    }
    // The result lines of the output (the progress lines end in carriage returns).
    std::string ResultLine() const
    {
        const size_t open = m_sOutput.rfind('[');
        return open == std::string::npos ? std::string() : m_sOutput.substr(open);
    }

    TTempDir m_Dir;
    TCurrentDirScope m_Cwd;
    TUserDataScope m_UserData;
    TMessageBoxHandler m_pPrevious = nullptr;
    std::string m_sOutput;
};

// Qg8 mates at once, whatever the stipulation.
constexpr const char* QUICK_MATE = "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1";

// What the window's board follower saw when the start board was replaced.
struct TBoardSwapSeen {
    const TChessboard* m_pOld = nullptr;
    int m_nCalls = 0;
    bool m_bDisplayLockHeld = false;
    bool m_bNewBoardInPlace = false;
    uint8_t m_cOldQueenField = 0;
};
TBoardSwapSeen g_BoardSwap;

void RecordBoardSwap(TChessProblem* problem, uint8_t)
{
    ++g_BoardSwap.m_nCalls;
    bool bFree = false;
    std::thread probe([&bFree] {
        if (g_csDisplay.TryEnter()) {
            bFree = true;
            g_csDisplay.Leave();
        }
    });
    probe.join();
    g_BoardSwap.m_bDisplayLockHeld = !bFree;
    g_BoardSwap.m_bNewBoardInPlace = problem->m_pStartChessboard != g_BoardSwap.m_pOld &&
                                     problem->m_pCurrentChessboard == problem->m_pStartChessboard;
    // The old board is freed only after this call (AddressSanitizer checks the read).
    g_BoardSwap.m_cOldQueenField = g_BoardSwap.m_pOld->m_cFields[FieldOf(6, 0)];
}

} // namespace

TEST_F(SolvingDriverThreads, RegisterBucketCountsFollowTheStipulation)
{
    for (const auto& [moves, buckets] : {std::pair{7, 0x4000u}, std::pair{8, 0x80000u}}) {
        auto problem = MakeMateProblem(QUICK_MATE, moves);
        const TUniqueMoveVector<TMove> keys = Solve(*problem);
        EXPECT_EQ(problem->Solving().m_TemporaryRegister.m_nSubregisterBucketCount.load(), buckets) << moves;
        EXPECT_EQ(keys.size(), 1u); // a first-solution solve: any key of the mate in n
    }
}

TEST_F(SolvingDriverThreads, SolveModeBitsOfThePreparation)
{
    const bool bManyProcessors = GetProcessorCount(true, true) > 1;
    struct Case {
        uint8_t requested, before;
        bool bAllSolutionsOption;
        uint8_t expected;
    };
    const uint8_t automatic = bManyProcessors ? 5 : 1;
    const Case cases[] = {
        {0, 0, false, automatic},
        {0, 0, true, static_cast<uint8_t>(automatic + 1)},
        {1, 0, false, 1},
        {1, 0, true, 2},
        {5, 0, true, 6},
        {2, 0, false, 2},
        {6, 0, true, 6},
        {1, 0x8 | 2, false, 2}, // kept through this preparation, the keep bit taken off
        {1, 0x8 | 5, true, 6},
    };
    for (const Case& c : cases) {
        auto problem = MakeMateProblem(QUICK_MATE, 2);
        problem->m_cSolutionsRequested = c.requested;
        problem->m_cSolutionMode = c.before;
        if (c.bAllSolutionsOption)
            problem->m_shOptions |= OPTION_ALLSOLUTIONS;
        problem->PrepareForSolving(0);
        EXPECT_EQ(problem->m_cSolutionMode, c.expected)
            << int(c.requested) << " " << int(c.before) << " " << c.bAllSolutionsOption;
    }
}

TEST_F(SolvingDriverThreads, TheThreadCountRebuildsTheStartBoardKeepingThePosition)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - e6 0 1", 2);
    problem->m_pStartChessboard->m_shPliesLeft = problem->m_pStartChessboard->m_shPliesAtRoot = 3;
    for (const uint8_t threads : {uint8_t{1}, uint8_t{3}, uint8_t{1}}) {
        // What an earlier run left in the old board's record is not the new board's.
        problem->m_pStartChessboard->m_nSpecialHeuristics = SH_SEASNAKE;
        problem->m_pStartChessboard->m_LastMove = TMove{FieldOf(4, 6), FieldOf(4, 4), 0, 0};
        problem->m_cThreadsPerLevel = threads;
        TChessboard* board = problem->PrepareForSolving(0);
        EXPECT_EQ(board, problem->m_pStartChessboard);
        EXPECT_EQ(board->m_pProblem, problem.get());
        EXPECT_EQ(problem->m_cThreads, threads);
        EXPECT_EQ(problem->m_cBoardFlags, threads > 1 ? BOARD_FLAGS_SOLVING_ROOT : BOARD_FLAGS_PLAIN);
        EXPECT_EQ(board->m_cFields[FieldOf(6, 0)], FIGURE_WHITE | FIGURE_QUEEN);
        EXPECT_EQ(board->m_nSpecialHeuristics, 0u);
        EXPECT_EQ(board->m_LastMove.m_cFrom, board->m_LastMove.m_cTo);
        EXPECT_EQ(board->m_shPliesLeft, 3);
        EXPECT_EQ(board->m_cBlackKingFile, 0);
        EXPECT_EQ(board->m_cFigureCounts[COUNT_WHITE_QUEENS], 1);
        EXPECT_TRUE(board->OwnsAnalysisContext());
    }
    // The header's THREADS wins over the count asked for.
    problem->m_cThreadsOption = 2;
    problem->m_cThreadsPerLevel = 1;
    problem->PrepareForSolving(0);
    EXPECT_EQ(problem->m_cThreads, 2);
    const TUniqueMoveVector<TMove> keys = Solve(*problem);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(SolvingDriverThreads, TheWindowFollowsANewStartBoardInsideTheDisplayLockBeforeTheOldIsFreed)
{
    auto problem = MakeMateProblem(QUICK_MATE, 2);
    problem->m_pfnShowBoardChange = RecordBoardSwap;
    for (const uint8_t threads : {uint8_t{3}, uint8_t{1}, uint8_t{1}}) {
        const bool bReplaced = problem->m_cThreads != threads || problem->m_cBoardThreadCount != threads;
        g_BoardSwap = TBoardSwapSeen();
        g_BoardSwap.m_pOld = problem->m_pStartChessboard;
        problem->m_cThreadsPerLevel = threads;
        problem->PrepareForSolving(0);
        if (!bReplaced) {
            EXPECT_EQ(g_BoardSwap.m_nCalls, 0); // the same board stays: nothing to follow
            EXPECT_EQ(problem->m_pStartChessboard, g_BoardSwap.m_pOld);
            continue;
        }
        EXPECT_EQ(g_BoardSwap.m_nCalls, 1) << int(threads);
        EXPECT_TRUE(g_BoardSwap.m_bDisplayLockHeld) << int(threads);
        EXPECT_TRUE(g_BoardSwap.m_bNewBoardInPlace) << int(threads);
        EXPECT_EQ(g_BoardSwap.m_cOldQueenField, FIGURE_WHITE | FIGURE_QUEEN) << int(threads);
    }
}

TEST_F(SolvingDriverThreads, AWindowStopGivenBeforeTheRunStartsEndsTheRun)
{
    // The window stops the solve while its thread is still on the way to the run: the run's
    // reset of the engine state (and the multithreaded pass's) must not lose the stop, or this
    // mate in nine from the initial position would run on until the time limit.
    auto problem = MakeMateProblem("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 9);
    problem->m_cThreadsPerLevel = 2;
    const auto number = static_cast<int32_t>(problem->m_nNumber);
    SetProblemSolving(true, number);
    ASSERT_TRUE(IsProblemBeingSolved(number, true));
    WriteEngineState(problem.get(), SCHEDULER_STOP, -1);
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(60); // a lost stop ends here
    problem->PrepareForSolving(0);
    ::testing::internal::CaptureStdout();
    const TSolveResult result = SolveProblem(*problem, {.m_bWindow = true});
    const TUniqueMoveVector<TMove>& keys = result.m_vKeys;
    ::testing::internal::GetCapturedStdout();
    g_nSolvingTimeLimit.store(savedLimit);
    SetProblemSolving(false, number);
    EXPECT_FALSE(result.m_bTimeLimitHit);
    EXPECT_EQ(result.m_Verdict, TSolveVerdict::Stopped);
    EXPECT_EQ(problem->Solving().m_nNodeCount.load(), 0u);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(problem->m_bStoppedByUser.load(), 1);
    EXPECT_TRUE(TEngineStateView::Read(*problem).IsStopOfAll());
}

TEST_F(SolvingDriverThreads, AllSolutionsTakeASlotAndRunWithoutOneWhenNoneIsFree)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1);
    problem->m_shOptions |= OPTION_ALLSOLUTIONS;
    const uint64_t before = g_SolvingSlots.m_nUsedCount.load();
    EXPECT_EQ(Solve(*problem, true).size(), 2u);
    EXPECT_EQ(problem->m_pSolvingSlot, nullptr);
    EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), before);
    EXPECT_TRUE(g_vBoxes.empty());

    TSolvingSlotGuard taken[SOLVING_SLOT_COUNT];
    TSolvingSlot* owners[SOLVING_SLOT_COUNT] = {};
    for (int i = 0; i < SOLVING_SLOT_COUNT; ++i)
        AcquireSolvingSlot(taken[i], &owners[i]);
    EXPECT_EQ(Solve(*problem, true).size(), 2u);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0], "Too many problems being solved at the same time.");
}

TEST_F(SolvingDriverThreads, ResultsOfThirteenPliesAreStoredAndAnswerLaterSolves)
{
    {
        auto shorter = MakeMateProblem(QUICK_MATE, 6); // 11 plies: nothing stored
        Solve(*shorter);
        EXPECT_FALSE(std::filesystem::exists(m_Dir.File("velmora/SolvedProblemsDB")));
    }
    auto problem = MakeMateProblem(QUICK_MATE, 7);
    uint64_t elapsed = 12345678;
    const TUniqueMoveVector<TMove> found = Solve(*problem, false, false, nullptr, &elapsed);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(elapsed, 12345678u);
    const std::string file = problem->Solving().m_SolvedProblemsRegister.m_sResultFile;
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string data = ReadTextFile(file);
    ASSERT_EQ(data.size(), 48u);
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(static_cast<unsigned char>(data[24]), found[0].m_cFrom);
    EXPECT_EQ(static_cast<unsigned char>(data[25]), found[0].m_cTo);
    ASSERT_NE(problem->m_pBoardAfterKeyMove, nullptr);
    EXPECT_EQ(problem->m_pBoardAfterKeyMove->m_cFields[found[0].m_cTo], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_EQ(problem->m_pBoardAfterKeyMove->m_pPrevious, problem->m_pStartChessboard);

    // Answered from the file: no pass, the stored key and its statistics.
    auto again = MakeMateProblem(QUICK_MATE, 7);
    TStoredResultStats stats;
    const TUniqueMoveVector<TMove> keys = Solve(*again, false, true, &stats);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(AreMovesEqual(keys[0], found[0]));
    EXPECT_EQ(again->Solving().m_nNodeCount.load(), 0u);
    EXPECT_GT(stats.m_nDate, 20000000);
    EXPECT_EQ(stats.m_nVersion, 972);
}

TEST_F(SolvingDriverThreads, ExpectedSortWhiteMovesFailure)
{
    auto problem = MakeMateProblem(QUICK_MATE, 2);
    problem->m_vExpectedSortWhiteMoves.push_back(TMove{6, 62, 0, 0});
    problem->m_vExpectedSortWhiteMoves.push_back(TMove{6 + 64, 14 + 64, 0, 0}); // marked as not met
    problem->m_vExpectedSortWhiteMoves.push_back(TMove{6 + 64, 22 + 64, 0, 0});
    problem->m_shOptions |= OPTION_EXPECTED_SORT_GIVEN;
    const std::string line = FormatRegressionResultLine(*problem, {}, 5, 0);
    EXPECT_NE(line.find("] Test #1 M0 failed: ExpectedSortWhiteMoves failed: move 2\n"), std::string::npos) << line;
    EXPECT_EQ(problem->m_vExpectedSortWhiteMoves[1].m_cFrom, 6);
    EXPECT_EQ(problem->m_vExpectedSortWhiteMoves[1].m_cTo, 14);
    EXPECT_EQ(problem->CheckExpectedSortWhiteMoves(), "ExpectedSortWhiteMoves failed: move 3");
    EXPECT_EQ(problem->CheckExpectedSortWhiteMoves(), "");
}

TEST_F(SolvingDriverThreads, ResultLinesOfARunWithoutWindow)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 42);
    problem->m_cThreadsPerLevel = 1;
    problem->m_cSolutionsRequested = 2;
    Solve(*problem);
    EXPECT_EQ(ResultLine().rfind("[AllSolutions, 1thrd(s)] Prob.#42 M0 ", 0), 0u) << m_sOutput;
    EXPECT_NE(ResultLine().find("Qg1-g8"), std::string::npos);
    EXPECT_NE(ResultLine().find("Rh1-h8"), std::string::npos);
    EXPECT_NE(ResultLine().find(" msec).\n"), std::string::npos);

    // With the expected answer: ok, or both lists.
    problem->m_shOptions |= OPTION_ANSWER_GIVEN;
    problem->m_vAnswer.push_back(TMove{FieldOf(6, 0), FieldOf(6, 7), 0, 0});
    problem->m_vAnswer.push_back(TMove{FieldOf(7, 0), FieldOf(7, 7), 0, 0});
    Solve(*problem);
    EXPECT_NE(ResultLine().find("] Test #42 M0 ok ("), std::string::npos) << ResultLine();
    problem->m_vAnswer.resize(1);
    Solve(*problem);
    EXPECT_NE(ResultLine().find("] Test #42 M0 failed:\n\tfound:\n\n1. "), std::string::npos) << ResultLine();
    EXPECT_NE(ResultLine().find("\tshould be:\n\n1. g1-g8\n"), std::string::npos) << ResultLine();

    // No mate in one: no solution.
    auto none = MakeMateProblem("k7/8/8/8/8/8/8/K6R w - - 0 1", 1, 43);
    none->m_cThreadsPerLevel = 1;
    none->m_cSolutionsRequested = 1;
    Solve(*none);
    EXPECT_NE(ResultLine().find("Prob.#43 M0 No solution ("), std::string::npos) << ResultLine();
}

TEST_F(SolvingDriverThreads, ManyQueensAndPawnsAreQuestionedWithAWindow)
{
    auto problem = MakeMateProblem("k7/8/1K6/PPPPPPPP/QQ6/8/8/6Q1 w - - 0 1", 1);
    EXPECT_FALSE(problem->ConfirmUnusualMaterial(false) == false);
    ::testing::internal::CaptureStdout();
    problem->ConfirmUnusualMaterial(false);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("more than 9 queens and pawns"), std::string::npos);
    EXPECT_TRUE(g_vBoxes.empty());
    EXPECT_TRUE(problem->ConfirmUnusualMaterial(true)); // answered Yes
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_NE(g_vBoxes[0].find("\nDo you want to continue anyway?"), std::string::npos);
}

TEST_F(SolvingDriverThreads, SolveFileThreadCountReachesTheStartBoard)
{
    std::vector<TReadProblem> problems(1);
    problems[0].m_pProblem = MakeMateProblem(QUICK_MATE, 2, 3);
    TSolveFileOptions options;
    options.m_nThreads = 1;
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    SolveProblems(problems, options, out);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(problems[0].m_pProblem->m_cThreads, 1);
    EXPECT_EQ(problems[0].m_pProblem->m_cBoardFlags, BOARD_FLAGS_PLAIN);
    EXPECT_EQ(out.str().rfind("3\t#2\tmate\tQg1-", 0), 0u) << out.str();
}

TEST_F(SolvingDriverThreads, MainVariantAsSortIndications)
{
    auto problem = MakeMateProblem("k7/8/2K5/8/8/8/8/3Q3R w - - 0 1", 3, 4);
    TVariant variant;
    variant.m_sName = GetMainVariantName(1);
    variant.m_vMoves.resize(3);
    variant.m_vMoves[0].m_Move = TMove{FieldOf(3, 0), FieldOf(3, 7), 0, 0}; // Qd8+
    variant.m_vMoves[1].m_Move = TMove{FieldOf(0, 7), FieldOf(0, 6), 0, 0}; // Ka7
    variant.m_vMoves[2].m_Move = TMove{FieldOf(7, 0), FieldOf(7, 6), 0, 0}; // Rh7#
    TChessboard& root = *problem->m_pStartChessboard;
    root.PrepareTask(problem->m_shPlies, true, nullptr);
    EXPECT_EQ(variant.ToSortIndicationText(root), "1.Qd1-d8+; 2.Rh1-h7+");
    variant.m_vMoves[1].m_Move = TMove{FieldOf(0, 7), FieldOf(1, 7), 0, 0}; // Kb8: not possible after Qd8+
    EXPECT_EQ(variant.ToSortIndicationText(root), "1.Qd1-d8+");
    {
        // Kxg7 leaves the bishop of the wrong colour with the rook pawn, the king in its corner:
        // the material rules of the window's make-move leave White no mate, and the walk ends.
        auto wrongBishop = MakeMateProblem("7k/8/8/5K1P/8/3B4/8/6R1 w - - 0 1", 5, 5);
        TVariant line;
        line.m_vMoves.resize(3);
        line.m_vMoves[0].m_Move = TMove{FieldOf(6, 0), FieldOf(6, 6), 0, 0}; // Rg7
        line.m_vMoves[1].m_Move = TMove{FieldOf(7, 7), FieldOf(6, 6), 0, 0}; // Kxg7
        line.m_vMoves[2].m_Move = TMove{FieldOf(7, 4), FieldOf(7, 5), 0, 0}; // h6+
        TChessboard& start = *wrongBishop->m_pStartChessboard;
        start.PrepareTask(wrongBishop->m_shPlies, true, nullptr);
        EXPECT_EQ(line.ToSortIndicationText(start), "1.Rg1-g7");
    }

    variant.m_vMoves[1].m_Move = TMove{FieldOf(0, 7), FieldOf(0, 6), 0, 0};
    problem->m_mapVariants[variant.m_sName] = variant;
    problem->m_shOptions |= OPTION_USEMAINVARIANTASSORTINDICATIONS;
    problem->m_cThreadsPerLevel = 1;
    const TUniqueMoveVector<TMove> keys = Solve(*problem);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(FormatSortIndications(problem->Solving().m_mapActiveSortIndications), "1.Qd1-d8+; 2.Rh1-h7+");
}

// MIRRORONLY picks the regression test's orientations; any other solve searches the position as
// it stands, or its "no solution" would be no search's.
TEST_F(SolvingDriverThreads, AMirrorOnlyProblemIsSolvedAsItStands)
{
    for (const bool bWindow : {false, true}) {
        SCOPED_TRACE(bWindow ? "window" : "no window");
        auto problem = MakeMateProblem(QUICK_MATE, 1);
        problem->m_shOptions |= OPTION_MIRRORONLY;
        const TUniqueMoveVector<TMove> keys = Solve(*problem, bWindow);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].m_cTo, FieldOf(6, 7)); // Qg8, not the mirror image's Qb8
    }
}

TEST_F(SolvingDriverThreads, TablebaseAnswersReleaseTheWaitingProblem)
{
    auto first = MakeMateProblem(QUICK_MATE, 8, 1);
    auto second = MakeMateProblem("k7/8/1K6/8/8/8/8/7Q w - - 0 1", 8, 2);
    for (TChessProblem* problem : {first.get(), second.get()}) {
        std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
        g_PendingLiChessProblems.push_back(problem);
        problem->m_shPendingLiChessQueries.fetch_add(1);
    }
    EXPECT_FALSE(second->WaitForLiChessAnswer(150, 0)); // no answer yet: gives up
    std::thread answer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        OnLiChessQueryDone("k7/8/1K6/8/8/8/8/7Q_w_-_-_0_1", 1);
    });
    EXPECT_TRUE(second->WaitForLiChessAnswer(1500, 0));
    answer.join();
    EXPECT_EQ(first->m_shPendingLiChessQueries.load(), 1);
    ASSERT_EQ(g_PendingLiChessProblems.size(), 1u);
    OnLiChessQueryDone("k7/8/1K6/8/8/8/8/6Q1_w_-_-_0_1", 0);
    EXPECT_EQ(first->m_shPendingLiChessQueries.load(), 0);
    EXPECT_TRUE(g_PendingLiChessProblems.empty());
    OnLiChessQueryDone("8/8/8/8/8/8/8/8_w", 1); // nobody waits for it
}

namespace {

int AnswerNo(const std::string& text, const std::string&, unsigned)
{
    g_vBoxes.push_back(text);
    return MESSAGE_BOX_ANSWER_NO;
}

} // namespace

TEST_F(SolvingDriverThreads, ADeclinedThreadCountIsNotProposedAgain)
{
    // 17 quiet root moves and 2 threads: the pass asks for 3 threads at once.
    auto problem = MakeMateProblem("7k/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", 8);
    problem->m_cThreadsPerLevel = 2;
    problem->PrepareForSolving(0);
    if (problem->m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    SetMessageBoxHandler(AnswerNo);
    const int32_t savedLimit = g_nSolvingTimeLimit.exchange(1); // the searches end after a second
    for (int run = 0; run < 2; ++run) {
        ::testing::internal::CaptureStdout();
        SolveProblem(*problem, {.m_bWindow = true});
        ::testing::internal::GetCapturedStdout();
    }
    g_nSolvingTimeLimit.store(savedLimit);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0], "Engine wants to force a different number of threads (3). Do you accept it?");
    EXPECT_EQ(problem->m_cThreads, 2);
}

// A key stored by a #7 solve proves a mate in 7 and more, never a shorter one: the position is
// a mate in 4, so #3 and #2 search and find nothing.
TEST_F(SolvingDriverThreads, AStoredKeyAnswersNoShorterStipulation)
{
    constexpr const char* MATE_IN_FOUR = "7k/4K3/4P3/5N2/N7/8/8/8 w - - 0 1";
    auto seven = MakeMateProblem(MATE_IN_FOUR, 7);
    const TUniqueMoveVector<TMove> found = Solve(*seven);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(seven->Solving().m_SolvedProblemsRegister.m_sResultFile));
    for (const int moves : {3, 2}) {
        SCOPED_TRACE(moves);
        auto shorter = MakeMateProblem(MATE_IN_FOUR, moves);
        TStoredResultStats stats;
        EXPECT_TRUE(Solve(*shorter, false, true, &stats).empty());
        EXPECT_EQ(stats.m_nDate, 0); // searched, not answered from the file
    }
    auto longer = MakeMateProblem(MATE_IN_FOUR, 8);
    TStoredResultStats stats;
    const TUniqueMoveVector<TMove> stored = Solve(*longer, false, true, &stats);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(AreMovesEqual(stored[0], found[0]));
    EXPECT_GT(stats.m_nDate, 20000000);
}

// A stored key that is no move of the start board (here from an empty field) is ignored: the
// solve searches and finds a real key.
TEST_F(SolvingDriverThreads, AStoredKeyTheBoardDoesNotHaveIsIgnored)
{
    auto problem = MakeMateProblem(QUICK_MATE, 7);
    ASSERT_EQ(Solve(*problem).size(), 1u);
    const std::string file = problem->Solving().m_SolvedProblemsRegister.m_sResultFile;
    std::string data = ReadTextFile(file);
    data[24] = static_cast<char>(FieldOf(3, 3)); // d4-d5
    data[25] = static_cast<char>(FieldOf(3, 4));
    WriteTextFile(file, data);

    auto again = MakeMateProblem(QUICK_MATE, 7);
    TStoredResultStats stats;
    const TUniqueMoveVector<TMove> keys = Solve(*again, false, true, &stats);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].m_cFrom, FieldOf(6, 0)); // a queen move: the position has many keys in 7
    EXPECT_EQ(stats.m_nDate, 0);               // not answered from the file
}

// Material that could overflow a move list is refused before any move is generated.
TEST_F(SolvingDriverThreads, TwentyFourQueensAreRefused)
{
    auto problem = MakeMateProblem("7k/8/8/3Q4/pppppppp/QQQQQQQQ/QQQQQQQQ/KQQQQQQQ w - - 0 1", 2);
    try {
        Solve(*problem);
        ADD_FAILURE() << "solved";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Too many white figures: White could have more than 248 moves.");
    }
}

TEST_F(SolvingDriverThreads, ALongProblemWithFewMenReadsItsTablebaseCacheAndEmptiesItAfterTheRun)
{
    // QUICK_MATE has four men; its cache file is damaged, so reading it shows its error.
    auto longProblem = MakeMateProblem(QUICK_MATE, 8, 7);
    const std::string file = GetLiChessCacheFileName(*longProblem->m_pStartChessboard);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteTextFile(file, "\x05\x01" "k7/8");
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        g_LiChessCache["8/8/8/8/8/8/8/k6K_w_-_-_0_64"] = TLiChessAnswer();
    }
    g_nConsoleSeconds.store(99);
    const TUniqueMoveVector<TMove> keys = Solve(*longProblem);
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0], "Error reading file " + file);
    // No connection: the query failed at once, the problem waits no longer, the run's answers
    // are gone with it.
    EXPECT_EQ(g_nLiChessQueries.load(), 0);
    EXPECT_EQ(longProblem->m_shPendingLiChessQueries.load(), 0);
    {
        std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
        EXPECT_TRUE(g_PendingLiChessProblems.empty());
    }
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        EXPECT_TRUE(g_LiChessCache.empty());
    }
    // The console line of the run: its problem, no mirror marker, the seconds counted anew.
    EXPECT_EQ(g_nConsoleProblemNumber.load(), 7u);
    EXPECT_FALSE(g_bMirroredRun.load());
    EXPECT_LT(g_nConsoleSeconds.load(), 99);

    // Thirteen plies: the tablebase is not asked, the file not read.
    g_vBoxes.clear();
    auto shortProblem = MakeMateProblem(QUICK_MATE, 7, 8);
    EXPECT_EQ(Solve(*shortProblem).size(), 1u);
    EXPECT_TRUE(g_vBoxes.empty());
}

// A new run starts without what the last run of the problem learnt of its positions: the
// blockable black figures are looked for again, the king regions and the move lists of the
// heuristics are built anew.
TEST(SolvingDriverPreparation, ANewRunForgetsWhatTheLastRunLearnt)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 3);
    problem->m_cThreadsPerLevel = 1; // the start board stays: a new one would start afresh anyway
    TChessboard* start = problem->PrepareForSolving(0);
    ASSERT_NE(start->m_pAnalysisContext, nullptr);
    TProblemSolvingState& state = problem->Solving();
    // What a finished run leaves behind.
    start->m_pAnalysisContext->m_Control.m_bBlockableFiguresFound = 1;
    const TMove move{6, 54, 0, 0};
    state.m_setMoves.insert(move);
    (*state.m_pMoveMap)[move] = TMoveMapEntry{};
    const int8_t fieldMap[64] = {};
    start->RecountAndValidate(false); // the king fields the region is flooded from
    state.m_KingRegionCache.Add(*start, fieldMap, 6, 54, 255, TKingStepMap{});
    ASSERT_EQ(state.m_KingRegionCache.Size(), 1u);

    ASSERT_EQ(problem->PrepareForSolving(0), start);
    EXPECT_EQ(start->m_pAnalysisContext->m_Control.m_bBlockableFiguresFound, 0);
    EXPECT_TRUE(state.m_setMoves.empty());
    EXPECT_TRUE(state.m_pMoveMap->empty());
    EXPECT_EQ(state.m_KingRegionCache.Size(), 0u);
}

// A run that requires heuristic parameters its root does not have searches nothing: no key, no
// stored result, no key move on the stack and no result line, single- or multithreaded.
TEST_F(SolvingDriverThreads, ARootWithoutARequiredHeuristicParameterEndsTheRunWithNothing)
{
    const struct {
        uint8_t m_cThreads;
        uint32_t m_nRequired;
        bool m_bRuns;
    } cases[] = {{1, 0, true}, {1, 0xFFFFFFFFu, false}, {2, 0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_cThreads) + " " + std::to_string(c.m_nRequired));
        std::filesystem::remove_all(m_Dir.File("velmora/SolvedProblemsDB"));
        auto problem = MakeMateProblem(QUICK_MATE, 7);
        problem->m_cThreadsPerLevel = c.m_cThreads;
        problem->m_nRequiredHeuristicParams = 5;
        ::testing::internal::CaptureStdout();
        const TSolveResult result = SolveProblem(*problem, {.m_nRequiredHeuristicParams = c.m_nRequired});
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(problem->m_nRequiredHeuristicParams, 5u); // the problem's own mask comes back
        EXPECT_EQ(result.m_vKeys.size(), c.m_bRuns ? 1u : 0u);
        EXPECT_EQ(result.m_bEnded, c.m_bRuns);
        EXPECT_EQ(result.m_Verdict, c.m_bRuns ? TSolveVerdict::Mate : TSolveVerdict::Stopped);
        EXPECT_EQ(problem->m_pBoardAfterKeyMove != nullptr, c.m_bRuns);
        EXPECT_EQ(std::filesystem::exists(m_Dir.File("velmora/SolvedProblemsDB")), c.m_bRuns);
    }
}

namespace {

TChessProblem* g_pStoppedProblem = nullptr;
int32_t g_nStoppedThread = 0;

// After a root move: a stop addressed to one worker, as the scheduler levels give it.
void StopOneWorker(TChessboard*, const char*)
{
    if (g_pStoppedProblem && g_nStoppedThread != 0)
        WriteEngineState(g_pStoppedProblem, SCHEDULER_STOP, g_nStoppedThread);
}

} // namespace

// A run that ends with a stop in force, addressed to all threads or to one worker, cut a
// search: its result is not stored. The mate in four needs several root moves searched.
TEST_F(SolvingDriverThreads, AStopOfOneWorkerKeepsTheResultOutOfTheFile)
{
    for (const int32_t thread : {0, 1}) {
        SCOPED_TRACE(thread);
        std::filesystem::remove_all(m_Dir.File("velmora/SolvedProblemsDB"));
        auto problem = MakeMateProblem("7k/4K3/4P3/5N2/N7/8/8/8 w - - 0 1", 7);
        problem->m_cThreadsPerLevel = 1;
        problem->m_cSolutionsRequested = 1;
        g_pStoppedProblem = problem.get();
        g_nStoppedThread = thread;
        ::testing::internal::CaptureStdout();
        const TSolveResult result = SolveProblem(*problem, {.m_pfnProgress = StopOneWorker});
        ::testing::internal::GetCapturedStdout();
        g_pStoppedProblem = nullptr;
        EXPECT_FALSE(result.m_vKeys.empty());
        EXPECT_EQ(TEngineStateView::Read(*problem).m_cState, thread ? SCHEDULER_STOP : SCHEDULER_RUN);
        EXPECT_EQ(std::filesystem::exists(problem->Solving().m_SolvedProblemsRegister.m_sResultFile), thread == 0);
    }
}

// The flag of an idle engine is held 0 for the run and given back as it was.
TEST_F(SolvingDriverThreads, TheEngineIdleFlagComesBackAsItWas)
{
    for (const uint8_t before : {uint8_t{1}, uint8_t{0}}) {
        auto problem = MakeMateProblem(QUICK_MATE, 2);
        problem->m_bEngineIdle.store(before);
        Solve(*problem);
        EXPECT_EQ(problem->m_bEngineIdle.load(), before);
    }
}

// A mirrored regression run: the result line carries the mirror marker, the console progress
// line of the passes none.
TEST_F(SolvingDriverThreads, TheProgressLineOfAMirroredRunHasNoMirrorMarker)
{
    auto problem = MakeMateProblem(QUICK_MATE, 2);
    problem->m_bMirrored = 1;
    g_bMirroredRun.store(true);
    ::testing::internal::CaptureStdout();
    const TSolveResult result = SolveProblem(*problem, {.m_bRegression = true});
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.m_nMirrorMarker, 1);
    EXPECT_FALSE(g_bMirroredRun.load());
    EXPECT_EQ(problem->m_bMirrored, 0);
}

// The start board learns before the pass whether precalculated data of its material is usable,
// whatever pass runs: a multithreaded #2, whose root list no preparation touches, starts on a
// start board that carries the mark.
TEST_F(SolvingDriverThreads, TheStartBoardKnowsItsPrecalculatedDataBeforeThePass)
{
    kqk::TLoadedRegister data;
    data.Load();
    auto problem = MakeMateProblem("k7/8/8/8/3Q4/2K5/8/8 w - - 0 1", 2);
    problem->m_cThreadsOption = 2;
    Solve(*problem);
    ASSERT_EQ(problem->m_cBoardFlags, BOARD_FLAGS_SOLVING_ROOT);
    EXPECT_NE(problem->m_pStartChessboard->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER, 0);
}

// The thread count the engine asks for, taken on a single-threaded start board, prepares the
// run anew: the long problem with few men asks the tablebase again, and its damaged cache file
// is read (and reported) a second time.
TEST_F(SolvingDriverThreads, AnAcceptedThreadCountPreparesTheRunAnew)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 8);
    problem->m_cThreadsPerLevel = 1;
    problem->m_cSolutionsRequested = 2;
    const std::string file = GetLiChessCacheFileName(*problem->m_pStartChessboard);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteTextFile(file, "\x05\x01" "k7/8");
    const TUniqueMoveVector<TMove> keys = Solve(*problem);
    EXPECT_GE(problem->m_cBoardThreadCount, 2); // the engine's count was taken
    EXPECT_FALSE(keys.empty());
    ASSERT_EQ(g_vBoxes.size(), 2u);
    EXPECT_EQ(g_vBoxes[0], "Error reading file " + file);
    EXPECT_EQ(g_vBoxes[1], g_vBoxes[0]);
}
