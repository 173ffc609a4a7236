// The queen-check test of the heuristic selection and its sub-search in a register of its own.
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

namespace {

TEST(QueenCheckSubsearch, ShortcutAnswers)
{
    EXPECT_EQ(MakeRootBoard("Kf7 Ra7 kh8 ph7", 19)->IsQueenCheckTwiceHeuristicUseful(), 0); // no black queen
    // Queen and rook against queen and rook: W = 14 > 2 x (14 - 9).
    EXPECT_EQ(MakeRootBoard("Kc1 Qd1 Rg1 kh8 qa8 rb8", 19)->IsQueenCheckTwiceHeuristicUseful(), 0);
    // Against queen and pawn (W = 10) the test goes on; 16 plies or fewer keep the heuristic.
    EXPECT_EQ(MakeRootBoard("Ka1 Qd1 Pa2 kh8 qa8 rb8", 15)->IsQueenCheckTwiceHeuristicUseful(), 1);
    // Two flights of the lifted king.
    EXPECT_EQ(MakeRootBoard("Ka1 Rb1 ke5 qh1", 19)->IsQueenCheckTwiceHeuristicUseful(), 1);
}

TEST(QueenCheckSubsearch, LeavesTheProblemRegisterUnchanged)
{
    TChessProblem problem;
    problem.m_TemporaryRegister.SetBucketCount(0x4000);
    auto marker = MakeRootBoard("Ka1 Rb1 kh8", 5);
    problem.m_TemporaryRegister.Insert(5, *marker, true);
    const uint32_t items = problem.m_TemporaryRegister.GetElementsCount();

    // Ra8 mates at once: the sub-search finds it and stores it in its own register.
    auto board = MakeRootBoard("Kf7 Ra7 kh8 ph7 pd5 qh1", 19);
    ASSERT_TRUE(board);
    board->m_pProblem = &problem;
    TChessboard* const root = board->m_pAnalysisContext->m_pRootBoard;
    const uint8_t hold = board->m_pAnalysisContext->m_bDontLetBlackKingMove;
    EXPECT_EQ(board->IsQueenCheckTwiceHeuristicUseful(), 0);
    EXPECT_EQ(problem.m_TemporaryRegister.GetElementsCount(), items);
    EXPECT_EQ(problem.m_TemporaryRegister.IsMate(5, *marker, 0, 0), 1);
    EXPECT_EQ(board->m_pAnalysisContext->m_pRootBoard, root);
    EXPECT_EQ(board->m_pAnalysisContext->m_bDontLetBlackKingMove, hold);

    // A solve from the shown position never searches.
    problem.m_bSolvingFromShownPosition = 1;
    EXPECT_EQ(board->IsQueenCheckTwiceHeuristicUseful(), 1);
    board->m_pProblem = nullptr;
}

} // namespace
