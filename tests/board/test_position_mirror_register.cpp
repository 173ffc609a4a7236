// Mirroring a problem's board left to right loads the solved-problem register of the mirrored
// position, so that results found afterwards are kept under that position's files.
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

TEST(PositionMirror, ReloadsSolvedProblemsOfMirroredPosition)
{
    TChessProblem problem;
    auto board = MakeRootBoard("Kb1 Nc3 pg7 kf8", 9);
    board->m_pProblem = &problem;
    auto& solved = problem.Solving().m_SolvedProblemsRegister;
    solved.LoadSolvedProblems(*board);
    ASSERT_TRUE(solved.IsLoadedFor(*board));
    EXPECT_TRUE(board->MirrorLeftRight());
    EXPECT_TRUE(solved.IsLoadedFor(*board));
    board->m_pProblem = nullptr;
}
