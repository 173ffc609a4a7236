// The separated black bishop's region.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

bool Walk(const char* pieces, const char* bishop, TSmallFieldSet& pawns, TFieldSet& region)
{
    auto board = MakeRootBoard(pieces, 3);
    uint8_t path[32];
    const uint8_t f = Field(bishop);
    return board->CollectSeparatedBishopRegion(static_cast<uint8_t>(FileOf(f)), static_cast<uint8_t>(RankOf(f)), path, 0, pawns, region);
}

TEST(SeparatedBishop, Region)
{
    TSmallFieldSet pawns;
    TFieldSet region;
    ASSERT_TRUE(Walk("Kh1 kh8 bb8 pa7 pc7 Pa6 Pc6", "b8", pawns, region));
    EXPECT_EQ(pawns.m_cCount, 2);
    EXPECT_TRUE(pawns.Contains(Field("a7")));
    EXPECT_TRUE(pawns.Contains(Field("c7")));
    EXPECT_EQ(region.m_cCount, 1);
    pawns.Clear();
    region.Clear();
    // The five upper ranks of the bishop's colour walled in on the third: a region of twenty
    // fields, each reached by many paths, collected once.
    ASSERT_TRUE(Walk("Ke1 ka1 bg8 pb3 pd3 pf3 ph3 Pb2 Pd2 Pf2 Ph2", "g8", pawns, region));
    EXPECT_EQ(pawns.m_cCount, 4);
    EXPECT_EQ(region.m_cCount, 20);

    pawns.Clear();
    region.Clear();
    // A black pawn that could take a white figure below it opens the region.
    EXPECT_FALSE(Walk("Kh1 kh8 bb8 pa7 pc7 Pa6 Pc6 Nb6", "b8", pawns, region));
    pawns.Clear();
    region.Clear();
    // An empty field with a figure beside it.
    EXPECT_FALSE(Walk("Kh1 kh8 bc8 pb7 Pb6 pe6 Pe5 Ne7", "c8", pawns, region));
    EXPECT_FALSE(MakeRootBoard("Kh1 kh8 ra1", 4)->IsOnlyMovableBlackFigureHeavyWithKingBoxed());
}

} // namespace
