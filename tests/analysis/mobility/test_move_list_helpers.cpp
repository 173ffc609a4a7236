/*
 * Checks two helpers that scan a plain move array, a membership test and a counter, on
 * hand-written lists without a board; the count passed in, not the array's size, bounds the scan.
 */
#include "board/chessboard.h"

#include <gtest/gtest.h>

TEST(MoveListHelpers, ContainsMoveIgnoresThePromotionFlags)
{
    const TMove list[3] = {{12, 28, 0, 0}, {52, 60, FIGURE_QUEEN | PROMOTION_FLAG_SORT_INDICATION, 5}, {6, 21, 0, 0}};
    EXPECT_FALSE(ContainsMove(0, list, list[0])) << "an empty list";
    for (uint8_t flags : {0x00, 0x20, 0x40, 0x80, 0xE0}) {
        EXPECT_TRUE(ContainsMove(3, list, TMove{52, 60, static_cast<uint8_t>(FIGURE_QUEEN | flags), 0})) << int(flags);
        // The stored move has 0 in both last fields, so a match with flags 0xE0 and value 9 shows
        // that neither takes part in the comparison.
        EXPECT_TRUE(ContainsMove(3, list, TMove{12, 28, flags, 9})) << int(flags);
    }
    EXPECT_FALSE(ContainsMove(3, list, TMove{52, 60, FIGURE_KNIGHT, 0})) << "another promotion";
    EXPECT_FALSE(ContainsMove(3, list, TMove{28, 12, 0, 0}));
    EXPECT_FALSE(ContainsMove(2, list, list[2])) << "beyond the count";
}

TEST(MoveListHelpers, CountMarkedMovesNeedsTheMarkAndAValue)
{
    const TMove list[4] = {{1, 2, PROMOTION_FLAG_SORT_INDICATION, 3},
                           {1, 3, PROMOTION_FLAG_SORT_INDICATION, 0}, // marked, no value
                           {1, 4, 0, 7},                              // a value, no mark
                           {1, 5, PROMOTION_FLAG_SORT_INDICATION | FIGURE_ROOK, 1}};
    // Entries 0 and 3 count: the rook code beside the mark in entry 3 does not hide it.
    EXPECT_EQ(CountMarkedMoves(4, list), 2);
    EXPECT_EQ(CountMarkedMoves(1, list), 1);
    EXPECT_EQ(CountMarkedMoves(0, list), 0);
}
