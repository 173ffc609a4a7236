// The safe-mode decision with the one useful black figure blocked: a White pawn with a tempo move
// ends the decision there, before the key-figure tests.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

struct SafeModeBlocked : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(SafeModeBlocked, TempoPawnEndsTheDecision)
{
    // Only the blocked bishop a8 can move; White's rook b1 is the key figure, and the pawn a2 has
    // tempo moves.
    for (const bool bPawn : {true, false}) {
        SetUpFen(bPawn ? "b6k/5K1p/7P/8/8/8/P7/1R6 w - - 0 1" : "b6k/5K1p/7P/8/8/8/8/1R6 w - - 0 1", 13);
        root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE;
        root.m_cBlockedFigures[0] = Field("a8");
        context.m_Heuristics.m_cBlockedFigureFields[0] = Field("a8");
        context.m_Heuristics.m_cBlockedFigureCount = 1;
        context.m_Heuristics.m_cKeyWhiteFigureField = Field("b1");
        context.m_Control.m_cKeyPinnedFigureField = Field("b8");
        problem.m_bSafeMode = 0;
        EXPECT_EQ(root.DecideSafeMode(false, nullptr), !bPawn) << bPawn;
        EXPECT_EQ(problem.m_bSafeMode, bPawn ? 0 : 1);
    }
}
