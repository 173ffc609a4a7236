// The bounded quicker-mate probe: its depth bound under the sweeping rook (the full plies are
// searched only by the outermost probe) and the material grip of its quiet candidates.
#include "board/special_heuristic_bits.h"
#include "search/node/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

struct QuickerMateBoundRulesTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(QuickerMateBoundRulesTest, SweepingRookFullPliesOnlyAtTheOutermostProbe)
{
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 7);
    root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    struct Case {
        uint8_t nesting; // probes already running when this one is asked
        uint16_t bound;
    };
    for (const Case& c : {Case{0, 7}, Case{1, 6}, Case{2, 6}}) {
        context.m_Heuristics.m_cQuickerMateNesting = c.nesting;
        EXPECT_EQ(QuickerMateBound(root), c.bound) << "nesting " << int(c.nesting);
    }
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    // On the 1st rank the Black king is no sweeping-rook target: one ply below the node's.
    SetUpFen("8/8/8/8/8/8/R7/K5k1 w - - 0 1", 7);
    root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_EQ(QuickerMateBound(root), 6);
}

// The quiet candidates of the probe: with one flight field left, Black must keep a move worth
// making; a legal king move into a mate in one is none.
TEST_F(QuickerMateBoundRulesTest, MaterialGripNeedsABlackMoveWorthMaking)
{
    SetUpFen("7k/5n2/4K3/8/8/8/8/6R1 w - - 0 1", 5);
    TChessboard* after = root.CopyToNextSlot();
    TMove capture{Field("e6"), Field("f7"), 0, 0};
    ASSERT_TRUE(after->MakeWhiteMove(capture));
    // Kh7 is Black's only move, and Rh1 mates.
    EXPECT_FALSE(after->CanBlackMove(true));
    EXPECT_FALSE(PassesMaterialGripTest(root, *after, TMove{Field("e6"), Field("f7"), 0, 0}));
}
