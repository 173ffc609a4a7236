// FindMate under SH_SEASNAKE: the sea-snake list never makes a mate out of a position without
// one, and settled nodes are real mates.
#include "heuristics/special_heuristics.h"
#include "search/find_mate.h"
#include "search/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

struct SeaSnakeFindMateTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(SeaSnakeFindMateTest, NeverClaimsAFalseMate)
{
    const std::vector<TTableLine> table = ReadMateTable();
    ASSERT_GE(table.size(), 60u);
    int searched = 0, mates = 0;
    for (const TTableLine& line : table) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        // Some positions get a pendulum record, others none at all.
        context.m_cSeaSnakeProbeKind = -3;
        root.m_nSpecialHeuristics = SH_SEASNAKE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        const int8_t result = FindMate(&root, true);
        if (!line.m_bMate) {
            EXPECT_NE(result, RESULT_MATE) << line.m_sFen << " in " << line.m_nMoves;
        } else if (result == RESULT_MATE) {
            ++mates;
        }
        ++searched;
    }
    EXPECT_GE(searched, 20);
    EXPECT_GT(mates, 0);
}
