#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SingleRefutations, OnlyMovesWithExactlyOneRefutingReply)
{
    auto board = MakeRootBoard("Kc6 Rh1 ka8", 3);
    ASSERT_TRUE(board);
    std::vector<std::array<uint8_t, 64>> positions;
    board->CollectSingleRefutationPositions(positions, true);
    ASSERT_FALSE(positions.empty());
    // Rh7 leaves only Kb8, and no mate in one follows: that position is collected.
    auto expected = MakeBoard("Kc6 Rh7 kb8");
    std::array<uint8_t, 64> wanted;
    std::copy(expected->m_cFields, expected->m_cFields + 64, wanted.begin());
    EXPECT_NE(std::find(positions.begin(), positions.end(), wanted), positions.end());
    for (const auto& fields : positions) {
        // Rh2 is refuted by both Kb8 and Ka7: nothing after it.
        EXPECT_NE(fields[Field("h2")], WHITE_ROOK);
        // Kb6 leaves Kb8 only and Rh8 mates: nothing after it.
        EXPECT_NE(fields[Field("b6")], WHITE_KING);
    }

    std::vector<std::array<uint8_t, 64>> none;
    auto last = MakeRootBoard("Kc6 Rh1 ka8", 1);
    last->CollectSingleRefutationPositions(none, true);
    EXPECT_TRUE(none.empty()) << "one ply left";
}
