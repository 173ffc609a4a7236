// White king routes, the black king's distance to its pawns and covered middle fields.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WhiteKingRoutes, RouteStepsAndPawnDistances)
{
    const uint8_t step = MakeRootBoard("Ke1 ke8", 21)->GetWhiteKingRouteStep();
    EXPECT_TRUE(step == Field("d2") || step == Field("e2") || step == Field("f2")) << int(step);
    EXPECT_EQ(MakeRootBoard("Ke1 ke8 ra4", 21)->GetWhiteKingRouteStep(), 255);
    // The black rook's moves that attack g5 are weighed against its guard of e8: the relaxed
    // route through g5 needs a 7th-rank white pawn, and a blocked one is such a pawn.
    EXPECT_EQ(MakeRootBoard("Kf6 Pe7 kh4 re1", 9)->GetWhiteKingRouteStep(), Field("g5"));
    EXPECT_EQ(MakeRootBoard("Kf6 Xe7 kh4 re1", 9)->GetWhiteKingRouteStep(), Field("g5"));

    auto board = MakeRootBoard("Kh1 kh8 pa2 pg6", 21);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    TSmallFieldSet none;
    EXPECT_EQ(board->RateBlackKingDistanceToPawns(none), 1);
    TSmallFieldSet far;
    far.Add(Field("a2"));
    EXPECT_EQ(board->RateBlackKingDistanceToPawns(far), 255);
    TSmallFieldSet near;
    near.Add(Field("g6"));
    EXPECT_EQ(board->RateBlackKingDistanceToPawns(near), 0);
    // A blocked black pawn is still one of Black's pawns the king walks to.
    EXPECT_EQ(MakeRootBoard("Kh1 kh8 xa2 pg6", 21)->RateBlackKingDistanceToPawns(far), 255);
    EXPECT_EQ(MakeRootBoard("Kh1 kh8 pa2 xg6", 21)->RateBlackKingDistanceToPawns(near), 0);
    // Black owning a figure: 0 whatever the pawns.
    EXPECT_EQ(MakeRootBoard("Kh1 kh8 pa2 nb8", 21)->RateBlackKingDistanceToPawns(far), 0);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
}

TEST(WhiteKingRoutes, CoveredMiddleFields)
{
    auto board = MakeRootBoard("Ka1 Rb8 kh8", 21);
    EXPECT_TRUE(board->AreKingStepFieldsBetweenCovered(0, 0, 5, 5)) << "not two king steps apart";
    // d5 and d7: the middle fields c6, d6, e6 are not covered.
    EXPECT_FALSE(board->AreKingStepFieldsBetweenCovered(3, 4, 3, 6));
    // b6 and d8: c7 alone, on the queen's file.
    EXPECT_TRUE(MakeRootBoard("Ka1 Qc1 kh8", 21)->AreKingStepFieldsBetweenCovered(1, 5, 3, 7));
    EXPECT_FALSE(MakeRootBoard("Ka1 Qb1 kh8", 21)->AreKingStepFieldsBetweenCovered(1, 5, 3, 7));
}
