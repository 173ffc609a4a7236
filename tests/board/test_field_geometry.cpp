/*
 * Tests the board's line geometry: which fields lie between two others, which share a diagonal,
 * and which lines sliders hold towards a king or a move's target. The pure field functions are
 * compared with a plain walk or a count, while those that need figures get small positions from
 * MakeBoard, written with capitals for White and small letters for Black. Expected hits stand
 * beside near misses that change one thing, such as the slider's kind, a blocker or the field
 * asked about.
 */
#include "board/field_geometry.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

TEST(FieldGeometry, IsFieldBetweenAgreesWithWalking)
{
    EXPECT_TRUE(IsFieldBetween(Field("e4"), Field("e2"), Field("e7")));
    EXPECT_FALSE(IsFieldBetween(Field("e2"), Field("e2"), Field("e7")));
    EXPECT_TRUE(IsFieldBetween(Field("d4"), Field("b2"), Field("f6")));
    EXPECT_FALSE(IsFieldBetween(Field("d5"), Field("b2"), Field("f6")));
    // Every pair of ends: the fields met walking from one end to the other, ends excluded.
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            uint64_t between = 0;
            const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
            // Only ends on a common file, rank or diagonal are walked. From a1 to b3 the steps
            // would be b2, c3 and on, never meeting b3, so the loop would not end. Other pairs
            // keep an empty mask, and every field must then answer false.
            if (a != b && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) {
                const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
                // From a1 to d4 the step is (1, 1) and the walk marks b2 and c3, bits 9 and 18.
                // For neighbouring ends it stops at once.
                for (int f = FileOf(a) + sf, r = RankOf(a) + sr; f != FileOf(b) || r != RankOf(b); f += sf, r += sr)
                    between |= uint64_t{1} << (f + 8 * r);
            }
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(IsFieldBetween(static_cast<uint8_t>(x), static_cast<uint8_t>(a), static_cast<uint8_t>(b)),
                          ((between >> x) & 1) != 0)
                    << x << " " << a << " " << b;
        }
}

TEST(FieldGeometry, FieldsOnOneDiagonal)
{
    // Both ends travel in one 16-bit value, the first in the low byte and the second in the high
    // byte.
    const uint16_t a1h8 = static_cast<uint16_t>(Field("a1") | Field("h8") << 8);
    EXPECT_TRUE(AreFieldsOnOneDiagonal(Field("c3"), a1h8));
    // None of these eight fields lies on a1 to h8, yet all must pass, so a true answer alone does
    // not place a field on the line between the ends.
    for (const char* f : {"a8", "b7", "c6", "d5", "e4", "f3", "g2", "h1"})
        EXPECT_TRUE(AreFieldsOnOneDiagonal(Field(f), a1h8)) << f;
    const uint16_t a2g8 = static_cast<uint16_t>(Field("a2") | Field("g8") << 8);
    int count = 0;
    for (int f = 0; f < 64; ++f)
        count += AreFieldsOnOneDiagonal(static_cast<uint8_t>(f), a2g8);
    EXPECT_EQ(count, 7);
}

TEST(FieldGeometry, BetweenBlackKingAndWhiteSlider)
{
    EXPECT_TRUE(MakeBoard("Ka1 ke8 Re1")->IsFieldBetweenBlackKingAndWhiteSlider(Field("e5")));
    EXPECT_FALSE(MakeBoard("Ka1 ke8 Be1")->IsFieldBetweenBlackKingAndWhiteSlider(Field("e5")));
    EXPECT_FALSE(MakeBoard("Ka1 ke8 ne6 Re1")->IsFieldBetweenBlackKingAndWhiteSlider(Field("e5")));
    EXPECT_TRUE(MakeBoard("Ka1 ke8 Qa4")->IsFieldBetweenBlackKingAndWhiteSlider(Field("c6")));
    EXPECT_FALSE(MakeBoard("Ka1 ke8 Qa4")->IsFieldBetweenBlackKingAndWhiteSlider(Field("e8")));
}

TEST(FieldGeometry, BlackSliderLines)
{
    const TMove toD4{Field("a1"), Field("d4"), 0, 0};
    auto board = MakeBoard("Ka1 kh8 Nf4 rh4");
    EXPECT_TRUE(IsBlackSliderBehindFieldFromMoveTarget(board->m_cFields, toD4, Field("f4")));
    // The target itself gives no direction to look along.
    EXPECT_FALSE(IsBlackSliderBehindFieldFromMoveTarget(board->m_cFields, toD4, Field("d4")));
    auto bishop = MakeBoard("Ka1 kh8 Nf4 bh4");
    EXPECT_FALSE(IsBlackSliderBehindFieldFromMoveTarget(bishop->m_cFields, toD4, Field("f4")));

    // Rooks left and right on one rank: one line; a rook on the file and a bishop: two.
    EXPECT_FALSE(IsFieldOnTwoBlackSliderLines(*MakeBoard("Ka1 kh8 ra4 rh4"), toD4));
    EXPECT_TRUE(IsFieldOnTwoBlackSliderLines(*MakeBoard("Ka1 kh8 rd8 bg7"), toD4));
    EXPECT_TRUE(IsFieldOnTwoBlackSliderLines(*MakeBoard("Ka1 kh8 rd8 bg7 Nd4"), toD4)); // white on the target
    EXPECT_FALSE(IsFieldOnTwoBlackSliderLines(*MakeBoard("Ka1 kh8 rd8 bg7 nd4"), toD4)); // black on the target
    // On the edge a line whose far neighbour is off the board records nothing.
    const TMove toA4{Field("a1"), Field("a4"), 0, 0};
    // The rook d4 and the bishop e8, by way of b5, both reach a4, but each line would leave the
    // board beyond it.
    EXPECT_FALSE(IsFieldOnTwoBlackSliderLines(*MakeBoard("Kh1 kh8 rd4 be8"), toA4));

    const uint8_t list[] = {Field("d4"), Field("h4")};
    EXPECT_TRUE(IsBlackRookOrQueenOnListedField(board->m_cFields, 2, list));
    // Only the first count entries are read: the rook on h4 is second in the list, so a count of 1
    // misses it.
    EXPECT_FALSE(IsBlackRookOrQueenOnListedField(board->m_cFields, 1, list));
}

TEST(FieldGeometry, DiagonalCheckFieldAndPlacedFigure)
{
    // Queen e5 below the king e8: b5 checks diagonally and c4 lies diagonally from b5.
    auto route = MakeBoard("Ka1 ke8 Qe5");
    EXPECT_TRUE(CanReachFieldViaDiagonalCheckField(*route, Field("e5"), Field("c4")));
    // The queen could go straight to c3 by d4, but the route must pass a field that checks
    // diagonally.
    EXPECT_FALSE(CanReachFieldViaDiagonalCheckField(*route, Field("e5"), Field("c3")));
    auto blocked = MakeBoard("Ka1 ke8 Qe5 nd5");
    EXPECT_FALSE(CanReachFieldViaDiagonalCheckField(*blocked, Field("e5"), Field("c4")));
    // Too far from the king for any field of its rank to check diagonally.
    EXPECT_FALSE(CanReachFieldViaDiagonalCheckField(*MakeBoard("Ka1 ke8 Qe2"), Field("e2"), Field("c4")));

    auto line = MakeBoard("Ka1 kh8 Ra8");
    EXPECT_FALSE(line->IsLineFreeWithFigurePlaced(0, 7, 7, 7, WHITE_KNIGHT, Field("d8")));
    // The knight is on d8 only for the question; the board must come back unchanged.
    EXPECT_EQ(line->m_cFields[Field("d8")], 0);
    EXPECT_TRUE(line->IsLineFreeWithFigurePlaced(0, 7, 7, 7, WHITE_KNIGHT, Field("d7")));
    EXPECT_EQ(line->m_cFields[Field("d7")], 0);
}
