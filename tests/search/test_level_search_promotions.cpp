// The defence step of the level searches steps over the other promotions of a pawn move only
// after a search of its own found the mate of the promotion that took the new figure: a mate
// the temporary register knows says nothing about how it was given.
#include "search/node/level_searches.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {
struct LevelSearchPromotionTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(LevelSearchPromotionTest, ARegisterMateOfAPromotionLeavesTheOtherPromotionsToBeExamined)
{
    // Black to move, 4 plies: ...b1=Q and ...b1=R, then Rxb1 and Rh1 mate; ...Kh7 Rh1 mates.
    const char* fen = "7k/5K2/8/8/8/8/1p6/6R1 b - - 0 1";
    for (int variant : {1, 2}) {
        SetUpFen(fen, 4);
        root.m_shPliesAtRoot = 12;
        ClearRegister();
        // The register knows the queen promotion as mated and holds "no mate" for the rook
        // promotion: only the look-up of that reply can give the step its "no mate".
        for (const uint8_t figure : {FIGURE_QUEEN, FIGURE_ROOK}) {
            TChessboard* after = root.CopyToNextSlot();
            TMove made{FieldOf(1, 1), FieldOf(1, 0), figure, 0};
            ASSERT_GT(after->MakeBlackMove<false>(made), 0);
            Register().Insert(after->m_shPliesLeft, *after, figure == FIGURE_QUEEN);
        }
        // A mate found earlier in the thread took a promoted figure.
        context.m_Control.m_bPromotionShortcut = 1;
        context.m_Control.m_shDefenceRootPlies = 0;
        const int8_t r = variant == 1 ? FindMateDefenceVariant<1, false>(&root) : FindMateDefenceVariant<2, false>(&root);
        EXPECT_EQ(r, RESULT_NO_MATE) << "variant " << variant;
    }
}
