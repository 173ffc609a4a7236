// The plies a FindForcedMate node stores its mate under: never fewer than the mate was proven
// within. A reply that escapes the node's budget and is mated by the capture fallback's full
// search makes the node's mate one of its plies left, not of its budget.
#include "board/special_heuristic_bits.h"
#include "search/ffm/ffm_search.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

namespace {

struct FFMMateBoundsTest : ::testing::Test, TFFMNodeSetup {
    // The register's answer for the root at so many plies, under the root's heuristics.
    bool RegisterSaysMate(uint16_t plies)
    {
        const uint8_t answer = Register().IsMate(plies, root, root.m_nSpecialHeuristics, root.m_nHeuristicParams);
        return answer != TEMPREG_NO_ENTRY && static_cast<int8_t>(answer) > 0;
    }
};

TEST_F(FFMMateBoundsTest, AMateFoundByTheCaptureFallbackIsStoredUnderThePliesItTook)
{
    // Nine plies, a budget of three moves (five plies): Rxh8+ Ka7 (or Kb7) leaves a mate in
    // four that only the fallback finds. White mates in nine plies here, but not in five: a
    // register that answered mate for five plies would hand the shorter mate to the next
    // look-up.
    const char* fen = "k6q/8/3K4/8/8/8/8/5B1R w - - 0 1";
    SetUpSearch(fen, 9, 0);
    ASSERT_FALSE(BruteWhiteMates(BruteFrom(root), 5));
    ASSERT_TRUE(BruteWhiteMates(BruteFrom(root), 9));

    const struct {
        const char* m_sName;
        uint8_t m_cKind;
        int8_t (*m_pSearch)(TChessboard*, uint16_t);
    } searches[] = {
        {"template node", 0, &FindMateFFM<0, false, -1, true, false, 9>},
        {"sequential node", 3, &FindMateFFMSequential<3>},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.m_sName);
        SetUpSearch(fen, 9, s.m_cKind);
        root.m_shPliesAtRoot = 11; // a node below a root, as the register stores for
        ASSERT_EQ(s.m_pSearch(&root, 3), RESULT_MATE);
        EXPECT_FALSE(RegisterSaysMate(5));
        EXPECT_FALSE(RegisterSaysMate(7));
        EXPECT_TRUE(RegisterSaysMate(9));
        // The node tells the one above that its mate took its plies left.
        EXPECT_EQ(context.m_Control.m_bFFMMateBeyondBudget, 1);
    }
}

} // namespace
