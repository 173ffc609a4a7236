// The candidate evaluation's small position tests: a protected white figure, Black contesting a
// field, White's rook surplus.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TEST(CandidateFieldTests, ProtectedWhiteFigure)
{
    EXPECT_TRUE(MakeRootBoard("Ka1 Qd4 Pe3 kh8", 5)->TestFieldForSequentialSearch(Field("d4")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Qd4 kh8", 5)->TestFieldForSequentialSearch(Field("d4")));
    // The bishop on b4 is pinned to its king along the diagonal and cannot take back on a5.
    EXPECT_FALSE(MakeRootBoard("Ka3 Bb4 Qa5 kh8 be7", 5)->TestFieldForSequentialSearch(Field("a5")));
    EXPECT_TRUE(MakeRootBoard("Ka3 Bb4 Qa5 kh8", 5)->TestFieldForSequentialSearch(Field("a5")));
}

TEST(CandidateFieldTests, BlackMovesAgainstField)
{
    // Black to move: the rook can take on d4, or come to attack it.
    EXPECT_TRUE(MakeRootBoard("Ka1 Nd4 kh8 rd8", 4)->TestBlackMovesAgainstField(0, Field("d4")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Nd4 kh8 ra8", 4)->TestBlackMovesAgainstField(0, Field("d4")));
    // The lone black king cannot get near d4 in one move.
    EXPECT_FALSE(MakeRootBoard("Ka1 Nd4 kh8", 4)->TestBlackMovesAgainstField(0, Field("d4")));
}

TEST(CandidateFieldTests, RookMaterialBalance)
{
    EXPECT_EQ(MakeRootBoard("Ka1 Ra2 Rb2 kh8", 5)->TestRookMaterialBalance(), 2);
    EXPECT_EQ(MakeRootBoard("Ka1 Ra2 Rb2 kh8 rh7", 5)->TestRookMaterialBalance(), 1);
    EXPECT_EQ(MakeRootBoard("Ka1 Ra2 kh8 qh7 rg7", 5)->TestRookMaterialBalance(), 0);
}

} // namespace
