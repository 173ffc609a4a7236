// The black queen's checks: the probe answers mate (drop SH_DONTLETBLACKQUEENCHECKTWICE) or no
// mate (keep it), also when a cut-off ended its lines; a bit the selection marked tentative goes
// early in the relaxation.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

struct QueenCheckTentative : ::testing::Test, TSearchSetup {
};

// White cannot mate with king and pawns; the held black king gets a flight after ...h6, and the
// sub-search's "no mate" rests on that cut-off.
constexpr const char* NO_MATE_WITH_KING_HELD = "7k/p4K1p/8/8/3q4/8/PPP5/8 w - -";

TEST_F(QueenCheckTentative, NoMateBehindACutOffKeepsTheBitPlainly)
{
    SetUpFen(NO_MATE_WITH_KING_HELD, 19);
    EXPECT_EQ(root.TestBlackQueenCheckTwice(), 1);
    EXPECT_EQ(root.IsQueenCheckTwiceHeuristicUseful(), 1);

    SetUpFen(NO_MATE_WITH_KING_HELD, 19);
    root.SelectSpecialHeuristics(TRootMoveGroups{});
    EXPECT_TRUE(root.m_nSpecialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE);
    EXPECT_EQ(context.m_Heuristics.m_bBlackQueenCheckTwiceTentative, 0);

    // Tentative, the bit goes before the single-queen mate; otherwise after it.
    for (const uint8_t tentative : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(tentative));
        SetUpFen(NO_MATE_WITH_KING_HELD, 19);
        root.m_nSpecialHeuristics = SH_DONTLETBLACKQUEENCHECKTWICE | SH_SINGLEQUEENMATE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        context.m_Heuristics.m_bBlackQueenCheckTwiceTentative = tentative;
        EXPECT_EQ(root.TryRelaxSpecialHeuristics(), 1);
        EXPECT_EQ(root.m_nSpecialHeuristics, tentative ? SH_SINGLEQUEENMATE : SH_DONTLETBLACKQUEENCHECKTWICE);
    }
}

// A mate the sub-search finds drops the bit for good; nothing is tentative.
TEST_F(QueenCheckTentative, ProvenMateDropsTheBit)
{
    SetUpFen("7k/R4K1p/8/3p4/8/8/8/7q w - -", 19);
    EXPECT_EQ(root.TestBlackQueenCheckTwice(), 0);
}

} // namespace
