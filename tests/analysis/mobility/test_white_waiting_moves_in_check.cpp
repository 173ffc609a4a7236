// White's harmless-move list asked while White is in check: the answer after the first legal
// king move, with the king listed on the field it started from.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(WhiteWaitingMovesInCheck, HarmlessListAfterTheKingMove)
{
    // The rook on e5 checks; the king steps off the e-file, the a1 rook has quiet moves.
    auto board = MakeRootBoard("Ke1 Ra1 kh8 re5", 7);
    ASSERT_NE(board->m_cWhiteKingCheck, -1);
    TFieldSet list;
    const uint8_t count = board->ListWhiteFiguresWithHarmlessMove(&list);
    EXPECT_EQ(count, list.m_cCount);
    EXPECT_TRUE(list.Contains(Field("a1")));
    EXPECT_TRUE(list.Contains(Field("e1")));
    for (const char* step : {"d1", "d2", "f1", "f2"})
        EXPECT_FALSE(list.Contains(Field(step))) << step;
}
