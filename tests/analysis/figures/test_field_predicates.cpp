// Field and figure predicates of the position-feature tests.
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <utility>

TEST(FieldPredicates, HemmedInWhiteFigures)
{
    auto men = MakeBoard("Kh1 kh8 Ra1 Pa2 Nb1");
    EXPECT_TRUE(men->IsWhiteFigureHemmedIn(Field("a1")));
    auto king = MakeBoard("Kb1 kh8 Ra1 Pa2");
    EXPECT_FALSE(king->IsWhiteFigureHemmedIn(Field("a1")));
    EXPECT_TRUE(king->IsWhiteFigureHemmedInInclKing(Field("a1")));
    // A knight whose jump fields all hold White men.
    EXPECT_TRUE(MakeBoard("Kh1 kh8 Na1 Pb3 Pc2")->IsWhiteFigureHemmedIn(Field("a1")));
    EXPECT_FALSE(MakeBoard("Kh1 kh8 Na1 Pb3")->IsWhiteFigureHemmedIn(Field("a1")));
}

TEST(FieldPredicates, CheapestListedAttacker)
{
    // The rook on d2 is pinned by the rook d5: it may take the pinner along the line, and is
    // chosen there over the queen.
    auto board = MakeBoard("Kd1 kh8 Rd2 rd5 Qa5");
    uint8_t list[32];
    const uint8_t n = board->ListWhiteAttackersOfFieldWithPinFlags(3, 4, list);
    ASSERT_GE(n, 2);
    const uint8_t picked = board->FindCheapestListedAttacker(n, list, Field("d5"));
    ASSERT_NE(picked, 0xFF);
    EXPECT_EQ(picked & 63, Field("d2"));
    // The same pinned rook cannot take off its line.
    uint8_t pinned[1] = {static_cast<uint8_t>(Field("d2") | 64)};
    EXPECT_EQ(board->FindCheapestListedAttacker(1, pinned, Field("e2")), 0xFF);
    EXPECT_EQ(board->FindCheapestListedAttacker(0, pinned, Field("e2")), 0xFF);
}

// The rook on d2, pinned on the d-file, attacks e2 off its line: it is picked only when the
// target lies on that line, and with no black attacker of e2 the test fails and lists it.
TEST(FieldPredicates, PawnCaptureBetweenPicksForTarget)
{
    const std::pair<const char*, bool> cases[] = {{"d4", false}, {"h2", true}};
    for (const auto& [target, expected] : cases) {
        auto board = MakeBoard("Kd1 Rd2 rd6 kh8");
        uint8_t single = 2;
        TSmallFieldSet set;
        EXPECT_EQ(board->TestWhitePawnCaptureBetween(4, 1, static_cast<int8_t>(FileOf(Field(target))),
                                                     static_cast<int8_t>(RankOf(Field(target))), single, set),
                  expected)
            << target;
        EXPECT_EQ(set.Contains(Field("d2")), !expected) << target;
    }
}

TEST(FieldPredicates, KnightJumpAndKingTriangle)
{
    EXPECT_TRUE(MakeBoard("Kh1 kh8 Nb1")->CanWhiteKnightJumpToField(2, 2));
    // Pinned along the first rank.
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Nb1 rh1")->CanWhiteKnightJumpToField(2, 2));
    EXPECT_EQ(MakeBoard("Ka1 kh8")->FindWhiteKingTriangleField(), 255); // kings 7 apart
    EXPECT_EQ(MakeBoard("Ke4 kh8")->FindWhiteKingTriangleField(), 255); // four apart
    EXPECT_EQ(MakeBoard("Ke5 kh8")->FindWhiteKingTriangleField(), Field("a1"));
}
