// Black moves onto a field, single steps under a pin, and the White king's route step.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <set>

namespace {
std::set<std::pair<int, int>> FromPromotion(const TMove* moves, int count)
{
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i)
        out.insert({moves[i].m_cFrom, moves[i].m_cPromotion});
    return out;
}
} // namespace

TEST(BlackMovesOntoField, CheckPromotionsAndEnPassant)
{
    TMove moves[64];
    // Double check by the rook and the bishop: only the king's step, and only next to the king.
    auto check = MakeRootBoard("Ka1 Re2 Bb5 ke8 nf6", 6);
    ASSERT_EQ(check->m_cBlackKingCheck, 64);
    ASSERT_EQ(check->GenerateBlackMovesOntoField(Field("d7"), moves), 1);
    EXPECT_EQ(moves[0].m_cFrom, Field("e8"));
    EXPECT_EQ(check->GenerateBlackMovesOntoField(Field("a5"), moves), 0);
    // A single check by the rook: the knight may interpose on e4, not go to d5.
    auto single = MakeRootBoard("Ka1 Re1 ke8 nf6", 6);
    EXPECT_EQ(FromPromotion(moves, single->GenerateBlackMovesOntoField(Field("e4"), moves)),
              (std::set<std::pair<int, int>>{{Field("f6"), 0}}));
    EXPECT_EQ(single->GenerateBlackMovesOntoField(Field("d5"), moves), 0);
    // A pawn taking onto the first rank: four moves, queen, rook, bishop, knight.
    auto promotion = MakeRootBoard("Kh3 Ra1 kh8 pb2", 6);
    ASSERT_EQ(promotion->GenerateBlackMovesOntoField(Field("a1"), moves), 4);
    EXPECT_EQ(moves[0].m_cPromotion, FIGURE_QUEEN);
    EXPECT_EQ(moves[1].m_cPromotion, FIGURE_ROOK);
    EXPECT_EQ(moves[2].m_cPromotion, FIGURE_BISHOP);
    EXPECT_EQ(moves[3].m_cPromotion, FIGURE_KNIGHT);
    // En passant onto e3 only right after e2-e4.
    auto ep = MakeRootBoard("Ka1 Pe4 kh8 pd4", 6);
    EXPECT_EQ(ep->GenerateBlackMovesOntoField(Field("e3"), moves), 0);
    TChessboard previous;
    ASSERT_TRUE(SetDoubleStepLastMove(*ep, previous, Field("e4")));
    ASSERT_EQ(ep->GenerateBlackMovesOntoField(Field("e3"), moves), 1);
    EXPECT_EQ(moves[0].m_cFrom, Field("d4"));
    ep->m_pPrevious = nullptr;
}

TEST(BlackMovesOntoField, StepsUnderAPinAndTheKingRoute)
{
    // The rook pinned on the e-file steps along it only; the bishop pinned on the diagonal too.
    auto rook = MakeRootBoard("Ka1 Re1 ke8 re5", 6);
    EXPECT_TRUE(rook->TestFieldsBesideField(4, 4));
    EXPECT_FALSE(rook->TestFieldsDiagonalToField(4, 4));
    auto bishop = MakeRootBoard("Kh1 Ba4 ke8 bc6", 6);
    EXPECT_FALSE(bishop->TestFieldsBesideField(2, 5));
    EXPECT_TRUE(bishop->TestFieldsDiagonalToField(2, 5));
    // The kings alone: the route starts one rank up; a black rook on the fourth rank bars it.
    const uint8_t step = MakeRootBoard("Ke1 ke8", 21)->FindWhiteKingRouteToBlackKing();
    EXPECT_TRUE(step == Field("d2") || step == Field("e2") || step == Field("f2")) << int(step);
    EXPECT_EQ(MakeRootBoard("Ke1 ke8 ra4", 21)->FindWhiteKingRouteToBlackKing(), 255);
}
