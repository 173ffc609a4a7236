// The order of the Black moves onto a field: knights in the order of the knight-jump table.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(BlackMovesOntoFieldOrder, KnightsInJumpTableOrder)
{
    TMove moves[64];
    // Onto e4: d2 is the jump -17, c5 the jump +6, f6 the jump +10.
    auto board = MakeRootBoard("Ka1 kh8 nf6 nc5 nd2", 6);
    ASSERT_EQ(board->GenerateBlackMovesOntoField(Field("e4"), moves), 3);
    EXPECT_EQ(moves[0].m_cFrom, Field("d2"));
    EXPECT_EQ(moves[1].m_cFrom, Field("c5"));
    EXPECT_EQ(moves[2].m_cFrom, Field("f6"));
}
