#include "board/analysis_context.h"
#include "board/play_moves.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"

#include <gtest/gtest.h>

namespace {

TMove M(uint8_t from, uint8_t to, uint8_t promotion = 0)
{
    return TMove{from, to, promotion, 0};
}

} // namespace

TEST(ChessProblem, DefaultRecord)
{
    TChessProblem problem;
    EXPECT_EQ(problem.GetProblemType(), PROBLEM_MATE);
    EXPECT_EQ(problem.m_shPlies, 3);
    EXPECT_EQ(problem.m_shSolvePlies, 3);
    EXPECT_EQ(problem.GetStipulationText(), L"#2");
    EXPECT_EQ(problem.m_cThreadsOption, 0xFF);
    EXPECT_EQ(problem.m_nGlobRegMB, -1);
    EXPECT_EQ(problem.m_cKeyLine, 255);
    EXPECT_EQ(problem.m_shKeyDiagonal, -1);
    ASSERT_NE(problem.GetStartChessboard(), nullptr);
    EXPECT_EQ(problem.GetCurrentChessboard(), problem.GetStartChessboard());
    EXPECT_EQ(problem.GetStartChessboard()->m_pProblem, &problem);
    EXPECT_EQ(problem.GetStartChessboard()->m_shPliesLeft, 5);
    EXPECT_EQ(problem.GetStartChessboard()->m_shPliesAtRoot, 5);
    // The analysis context comes with the first solve or played move, owned by the start board.
    EXPECT_EQ(problem.GetStartChessboard()->m_pAnalysisContext, nullptr);
    TAnalysisContext& context = problem.GetStartChessboard()->EnsureAnalysisContext();
    EXPECT_EQ(context.m_Pass.m_pRootBoard, problem.GetStartChessboard());
    EXPECT_TRUE(problem.GetStartChessboard()->OwnsAnalysisContext());
    EXPECT_EQ(problem.Solving().m_TemporaryRegister.m_pProblem, &problem);
    EXPECT_TRUE(problem.Solving().m_TemporaryRegister.m_bNoFiles);
    EXPECT_EQ(problem.Solving().m_TemporaryRegister.IsMate(3, *problem.GetStartChessboard(), 0, 0), TEMPREG_NO_ENTRY);
    ASSERT_NE(problem.Solving().m_pMoveMap, nullptr);
    EXPECT_TRUE(problem.Solving().m_pMoveMap->empty());
    // A machine with more than one core gets the multithreaded start board.
    if (problem.GetThreadCount() > 1)
        EXPECT_EQ(problem.m_cBoardFlags, BOARD_FLAGS_SOLVING_ROOT);
    else
        EXPECT_EQ(problem.m_cBoardFlags, BOARD_FLAGS_PLAIN);
}

TEST(ChessProblem, StipulationText)
{
    TChessProblem problem;
    problem.SetSelfmateMoves(3);
    EXPECT_EQ(problem.m_shPlies, 7);
    problem.SetProblemType(PROBLEM_SELFMATE);
    EXPECT_EQ(problem.GetStipulationText(), L"s#3");
    problem.SetProblemType(PROBLEM_MATE);
    problem.SetMateMoves(3);
    EXPECT_EQ(problem.m_shPlies, 5);
    EXPECT_EQ(problem.GetStipulationText(), L"#3");
    problem.SetProblemType(PROBLEM_MATE);
    EXPECT_EQ(problem.m_shPlies, 5);
    problem.SetProblemType(PROBLEM_NO_STIPULATION);
    EXPECT_EQ(problem.m_shPlies, 255);
    EXPECT_EQ(problem.m_shSolvePlies, 255);
    EXPECT_EQ(problem.GetStipulationText(), L"");
    problem.SetProblemType(3);
    try {
        (void)problem.GetStipulationText();
        FAIL() << "type 3 must throw";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Only mate problems (type=1) supported currently.");
    }
}

TEST(ChessProblem, DefenceMoveMarks)
{
    TChessProblem problem;
    problem.MarkDefenceMove(M(52, 44), true);
    problem.MarkDefenceMove(M(51, 43), false);
    ASSERT_EQ(problem.Solving().m_vDefenceMoves.size(), 2u);
    // A clear mark stays clear; the flag bits are no part of the move.
    problem.MarkDefenceMove(M(51, 43, 0x80), true);
    EXPECT_FALSE(problem.Solving().m_vDefenceMoveMarks[1]);
    EXPECT_FALSE(problem.RemoveMarkedDefenceMove(M(51, 43)));
    EXPECT_EQ(problem.Solving().m_vDefenceMoves.size(), 2u);
    problem.MarkDefenceMove(M(52, 44), false);
    EXPECT_FALSE(problem.Solving().m_vDefenceMoveMarks[0]);
    problem.MarkDefenceMove(M(52, 44), true);
    EXPECT_FALSE(problem.Solving().m_vDefenceMoveMarks[0]);
    problem.MarkDefenceMove(M(12, 4, 12), true);
    EXPECT_TRUE(problem.RemoveMarkedDefenceMove(M(12, 4, 12)));
    EXPECT_EQ(problem.Solving().m_vDefenceMoves.size(), 2u);
    EXPECT_FALSE(problem.RemoveMarkedDefenceMove(M(12, 4, 8)));
}

TEST(ChessProblem, SelectBestDefence)
{
    struct Case {
        std::vector<TMoveStatisticsEntry> entries;
        int marked; // index of the marked entry, -1 none
    };
    const Case cases[] = {
        // The first unflagged later entry replaces entry 0; the time rule picks it as well.
        {{{M(1, 2), 20, 10, 1}, {M(3, 4), 5, 200, 0}}, 1},
        // Entry 1 replaces entry 0, entry 2 wins by nodes; 60 is not below 33.
        {{{M(1, 2), 40, 10, 0}, {M(3, 4), 30, 20, 0}, {M(5, 6), 60, 5, 0}}, 2},
        // Entry 0 is never tested for its flag.
        {{{M(1, 2), 7, 10, 1}}, 0},
        {{{M(1, 2), 0, 10, 0}}, -1},
        // Few nodes but a slow defence elsewhere: the slow one is shown.
        {{{M(1, 2), 10, 300, 0}, {M(3, 4), 20, 10, 0}, {M(5, 6), 25, 5, 0}}, 0},
    };
    for (const Case& c : cases) {
        TChessProblem problem;
        TMoveStatistics statistics{c.entries, &problem};
        statistics.SelectBestDefence();
        if (c.marked < 0) {
            EXPECT_TRUE(problem.Solving().m_vDefenceMoves.empty());
            continue;
        }
        ASSERT_EQ(problem.Solving().m_vDefenceMoves.size(), 1u);
        EXPECT_TRUE(AreMovesEqual(problem.Solving().m_vDefenceMoves[0], c.entries[c.marked].m_Move));
        EXPECT_TRUE(problem.Solving().m_vDefenceMoveMarks[0]);
        size_t nonZero = 0;
        for (const auto& e : c.entries)
            nonZero += e.m_nNodes != 0;
        EXPECT_EQ(problem.Solving().m_mapDefenceNodeCounts.size(), nonZero);
    }

    // Nothing is chosen while defence moves are already listed.
    TChessProblem problem;
    problem.MarkDefenceMove(M(9, 10), false);
    problem.Solving().m_mapDefenceNodeCounts[1] = 5;
    TMoveStatistics statistics{{{M(1, 2), 50, 10, 0}}, &problem};
    statistics.SelectBestDefence();
    EXPECT_EQ(problem.Solving().m_vDefenceMoves.size(), 1u);
    EXPECT_EQ(problem.Solving().m_mapDefenceNodeCounts.size(), 1u);
}

TEST(ChessProblem, CopyForTrialPass)
{
    TChessProblem source;
    source.m_nNumber = 17;
    source.SetMateMoves(8);
    source.m_sDescription = L"not copied";
    source.m_setTags.insert(L"tag");
    source.m_mapVariants[L"Main variant"].m_sName = L"Main variant";
    source.m_vAnswer.push_back(M(1, 2));
    source.m_vAnswer.m_bUnique = true;
    source.Solving().m_cSchedulerLock = 1;
    source.Solving().m_nNodeCount = 99;
    source.GetStartChessboard()->m_cFields[4] = WHITE_KING;
    source.GetStartChessboard()->m_shPliesAtRoot = 15;
    source.GetStartChessboard()->EnsureAnalysisContext(); // as a solve makes it
    TMoveMapEntry entry;
    entry.m_Position = *source.GetStartChessboard();
    entry.m_Fields.Add(12);
    (*source.Solving().m_pMoveMap)[M(4, 12)] = entry;

    TChessProblem copy(source);
    EXPECT_EQ(copy.m_nNumber, 17u);
    EXPECT_EQ(copy.m_shPlies, 15);
    EXPECT_TRUE(copy.m_sDescription.empty());
    EXPECT_TRUE(copy.m_mapVariants.empty());
    EXPECT_EQ(copy.m_setTags.count(L"tag"), 1u);
    EXPECT_TRUE(copy.m_vAnswer.m_bUnique);
    EXPECT_EQ(copy.Solving().m_cSchedulerLock.load(), 0);
    EXPECT_EQ(copy.Solving().m_nNodeCount.load(), 0u);
    EXPECT_EQ(copy.m_cBoardFlags, BOARD_FLAGS_PLAIN);
    ASSERT_NE(copy.GetStartChessboard(), source.GetStartChessboard());
    EXPECT_EQ(copy.GetStartChessboard()->m_pProblem, &copy);
    EXPECT_EQ(copy.GetStartChessboard()->m_pPrevious, nullptr);
    EXPECT_EQ(copy.GetStartChessboard()->m_cFields[4], WHITE_KING);
    EXPECT_NE(copy.GetStartChessboard()->m_pAnalysisContext, source.GetStartChessboard()->m_pAnalysisContext);
    EXPECT_EQ(copy.Solving().m_TemporaryRegister.m_pProblem, &copy);
    EXPECT_EQ(copy.Solving().m_TemporaryRegister.m_Table.m_nBucketCount, 524288u);
    ASSERT_NE(copy.Solving().m_pMoveMap, source.Solving().m_pMoveMap);
    ASSERT_EQ(copy.Solving().m_pMoveMap->size(), 1u);
    EXPECT_TRUE(copy.Solving().m_pMoveMap->begin()->second.m_Fields.Contains(12));

    source.GetStartChessboard()->m_shPliesAtRoot = 14;
    TChessProblem small(source);
    EXPECT_EQ(small.Solving().m_TemporaryRegister.m_Table.m_nBucketCount, 16384u);
}

TEST(ChessProblem, ProgressPercent)
{
    TChessProblem problem;
    problem.m_nProgressTotal = 8;
    problem.m_nPassCount = 2;
    problem.AdvanceProgress();
    problem.AdvanceProgress();
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 12.5f);
    // A pass added by a relaxation during the solve enlarges the whole at once.
    problem.m_nPassCount = 4;
    problem.AdvanceProgress();
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 100.0f * 3 / 32);
    // More root work than the passes counted so far: the percentage stays at 100.
    problem.m_nPassCount = 1;
    for (int i = 0; i < 10; ++i)
        problem.AdvanceProgress();
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 100.0f);
    problem.m_bBlackDefenceRunning = 1;
    problem.AdvanceProgress();
    EXPECT_EQ(problem.m_nProgressDone.load(), 13);
}

// A solve from the shown position divides by the passes it expects over all its depths; the
// pass count of a solve from the start position does not reach it.
TEST(ChessProblem, ProgressPercentOfAShownPosition)
{
    TChessProblem problem;
    problem.m_nProgressTotal = 8;
    problem.m_nPassCount = 1;
    problem.m_nProgressPassTotal = 4;
    problem.m_bSolvingFromPosition = 1;
    problem.AdvanceProgress();
    problem.AdvanceProgress();
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 100.0f * 2 / 32);
    problem.m_bSolvingFromPosition = 0;
    problem.AdvanceProgress();
    EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 100.0f * 3 / 8);
}

// A problem gets its analysis context with its first solve; until then its start position
// castles like any other.
TEST(ChessProblem, ANeverSolvedProblemCastles)
{
    const auto castlings = [](TChessboard& board) {
        TMove moves[MAX_MOVES];
        uint8_t count = board.GenerateAllWhiteMoves(moves);
        count = board.RemoveIllegalWhiteMoves(moves, count);
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += moves[i].m_cFrom == 4 && (moves[i].m_cTo == 6 || moves[i].m_cTo == 2);
        return found;
    };
    for (const char* castling : {"0-0", "0-0-0"}) {
        SCOPED_TRACE(castling);
        TChessProblem problem;
        TChessboard& start = *problem.m_pStartChessboard;
        bool bCastlingDenied = false, bEnPassantGiven = false;
        ASSERT_TRUE(start.ReadFEN("4k3/8/8/8/8/8/8/R3K2R", bCastlingDenied, bEnPassantGiven));
        ASSERT_EQ(start.m_pAnalysisContext, nullptr);
        EXPECT_EQ(castlings(start), 2);
        EXPECT_TRUE(start.IsMoveLegal(M(4, castling[3] ? 2 : 6)));
        const TChessboard* played = MakeMove(start, castling, nullptr);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->m_cFields[castling[3] ? 3 : 5], WHITE_ROOK);
    }
}

// The multithreaded start board counts the machine's logical processors when it is built; a
// count the engine forces keeps the one it replaces.
TEST(MultithreadedChessboard, LogicalProcessorsAndTheForcedThreadCount)
{
    TMultithreadedChessboard board(3);
    static_assert(std::is_same_v<decltype(board.m_shProcessorCount), uint16_t>);
    EXPECT_EQ(board.m_shProcessorCount, GetProcessorCount(true, true));
    EXPECT_EQ(board.m_shThreadCount, 3);
    EXPECT_EQ(board.m_nPreviousThreadCount, 0u);
    board.ForceThreadCount(5);
    EXPECT_EQ(board.m_shThreadCount, 5);
    EXPECT_EQ(board.m_nPreviousThreadCount, 3u);
}
