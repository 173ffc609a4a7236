// The depth bound of the bounded quicker-mate probe under the sweeping rook: the full plies are
// searched only by the outermost probe, a probe nested inside another starts one ply lower.
#include "board/special_heuristic_bits.h"
#include "search/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

struct QuickerMateBoundNestingTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(QuickerMateBoundNestingTest, SweepingRookFullPliesOnlyAtTheOutermostProbe)
{
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 7);
    root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    struct Case {
        uint8_t nesting; // probes already running when this one is asked
        uint16_t bound;
    };
    for (const Case& c : {Case{0, 7}, Case{1, 6}, Case{2, 6}}) {
        context.m_cQuickerMateNesting = c.nesting;
        EXPECT_EQ(QuickerMateBound(root), c.bound) << "nesting " << int(c.nesting);
    }
    context.m_cQuickerMateNesting = 0;
    // On the 1st rank the Black king is no sweeping-rook target: one ply below the node's.
    SetUpFen("8/8/8/8/8/8/R7/K5k1 w - - 0 1", 7);
    root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_EQ(QuickerMateBound(root), 6);
}
