// The mate probe of the relaxed extended-edge rule: it runs only while the root's blockable-figure
// search left no black figure unblocked; otherwise the king off the extended edge is cut.
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ExtendedEdgeMateProbe, FollowsTheRootCountOfUnblockedFigures)
{
    struct TCase {
        int8_t m_cRootUnblocked;  // the root count (-1: not counted)
        uint8_t m_cLooseFigures;  // each of the per-kind counts of loose figures
        int8_t m_cExpected;
        const char* m_sWhy;
    };
    // After Ke6-f5 White (Kd3, Rb4, Qg1) mates in three (Rb4-b6 first), not in one or two.
    const TCase cases[] = {
        {0, 0xFF, CUT_OFF_ALLOWED, "none left unblocked: the probe finds the mate"},
        {0, 0, CUT_OFF_ALLOWED, "none left unblocked, kinds counted"},
        {2, 0, CUT_OFF_DOUBTFUL, "two left unblocked: no probe, no deferral"},
        {-1, 0, CUT_OFF_DOUBTFUL, "not counted at the root"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen("8/8/4k3/8/1R6/3K4/8/6Q1 b - - 0 1", 10);
        s.CountStartFiguresAtRoot();
        s.root.m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
        s.root.m_nHeuristicParams = s.root.ComputeHeuristicParams();
        s.context.m_Heuristics.m_bDontLetBlackKingMove = 0;
        s.context.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
        s.context.m_Heuristics.m_cRootUnblockedBlackFigureCount = t.m_cRootUnblocked;
        std::memset(s.context.m_Control.m_cUnblockedBlackFigureCounts, t.m_cLooseFigures, sizeof s.context.m_Control.m_cUnblockedBlackFigureCounts);
        TChessboard* node = s.Black(s.root, "e6f5");
        ASSERT_NE(node, nullptr);
        TMove move = TSearchSetup::ParseMove("e6f5");
        EXPECT_EQ(IsMateDoubtfulByHeuristics(node, &move), t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ(RunCutOffTest<true>(node, nullptr), t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0) << t.m_sWhy;
    }
}

} // namespace
