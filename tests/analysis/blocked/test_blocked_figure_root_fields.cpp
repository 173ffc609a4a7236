// The root fields of blocked figures when the search starts from a shown position: the moves
// played before it are followed back to the line's first board, as the line's own moves are.
#include "board/special_heuristic_bits.h"
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

TEST(BlockedFigureRootFields, WalkGoesOnPastTheShownPosition)
{
    // The rook went a8-a5 before the shown position, then a5-b5-c5 in the search.
    auto first = MakeRootBoard("Ke1 Ph2 ke8 ra8", 11);
    TChessboard* shown = Play(*first, "Ke1-d1 Ra8-a5");
    ASSERT_NE(shown, nullptr);
    shown->m_shPliesAtRoot = shown->m_shPliesLeft;
    TChessboard* below = Play(*shown, "Kd1-e1 Ra5-b5 Ke1-d1 Rb5-c5");
    ASSERT_NE(below, nullptr);
    TAnalysisContext& c = *below->m_pAnalysisContext;

    // A set-up below the root.
    const uint8_t rook[1] = {Field("c5")};
    below->SetBlockedFigures(1, rook);
    EXPECT_FALSE(c.m_Heuristics.m_bBlockedFiguresSetAtRoot);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[0], Field("a8"));
    EXPECT_EQ(below->m_nHeuristicParams, below->ComputeHeuristicParams());

    // A candidate merged below the root, and a figure added one at a time, follow the same walk.
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    c.m_Analysis.m_BlockedFigureCandidates.Add(Field("c5"));
    below->ApplyBlockedFigures();
    ASSERT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 1);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[0], Field("a8"));
    c.m_Analysis.m_BlockedFigureCandidates = TSmallFieldSet();
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    below->m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    ASSERT_EQ(below->AddBlockedFigure(Field("c5")), 0);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[0], Field("a8"));

    // At the shown position itself the single add traces the rook back too.
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    shown->m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    ASSERT_EQ(shown->AddBlockedFigure(Field("a5")), 0);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[0], Field("a8"));
}
