// The key moves a solve from the shown position reports while it runs.
#include "search/search_setup.h"
#include "solving/position_solve.h"
#include "solving/shown_board.h"
#include "solving/shown_board_solve.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

namespace {

struct PositionSolveReports : TShownBoardSolve {
    PositionSolveReports() : TShownBoardSolve(11) {}
};

} // namespace

// With all solutions asked every depth is searched; the line of keys found so far keeps what
// the shorter depths found instead of starting afresh after each pass.
TEST_F(PositionSolveReports, KeysFoundSoFarOutlastEachDepth)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    problem.m_cSolutionMode = SOLVE_ALL_SOLUTIONS;
    g_pDisplayedChessboard = &root;
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    EXPECT_EQ(GetSolutionsFoundText(11), L"Solutions found so far: Ra1-a8");
}
