// Small tests and scoring steps of the reply filters.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The cases run on small hand-set boards, and files and ranks passed as numbers count from 0: (3,
// 6) is d7.
TEST(ReplyFilterTests, DistanceScoreAndSameField)
{
    auto board = MakeRootBoard("Ka1 ke7", 4);
    EXPECT_EQ(board->GetBlackKingDistanceScore(3, 6), 0);   // one file aside, same rank
    EXPECT_EQ(board->GetBlackKingDistanceScore(5, 4), 0);   // one file aside, lower
    EXPECT_EQ(board->GetBlackKingDistanceScore(4, 6), 255); // the king's own field
    EXPECT_EQ(MakeRootBoard("Ka1 ke6", 4)->GetBlackKingDistanceScore(4, 7), 24); // two ranks above

    auto pawn = MakeRootBoard("Ka1 kh8 pb5", 4);
    TMove moves[2] = {TMove{Field("b5"), Field("b4"), 0, 0}, TMove{Field("b5"), Field("b4"), 0, 0}};
    // Both moves start on b5, yet the answer is false: one shared start field is not enough when a
    // pawn stands on it.
    EXPECT_FALSE(pawn->DoAllMovesStartFromSameField(moves, 2));
    auto knight = MakeRootBoard("Ka1 kh8 nb5", 4);
    // The king move from h8 carries MOVE_DROPPED in its value, so it is passed over and the two
    // knight jumps still share one start field.
    TMove jumps[3] = {TMove{Field("b5"), Field("a3"), 0, 0}, TMove{Field("b5"), Field("c3"), 0, 0}, TMove{Field("h8"), Field("g8"), 0, MOVE_DROPPED}};
    EXPECT_TRUE(knight->DoAllMovesStartFromSameField(jumps, 3));
}

TEST(ReplyFilterTests, KingMovesAtTheEdge)
{
    auto corner = MakeRootBoard("Ka1 kh8", 3);
    TMove list[3] = {TMove{Field("a1"), Field("b1"), 0, 0}, TMove{Field("a1"), Field("a2"), 0, 0}, TMove{Field("a1"), Field("b2"), 0, 0}};
    corner->AdjustWhiteKingMoveScoresAtEdge(list, 3);
    // The call may reorder the list, so a move is found by its target, which must be in the list
    // because the result is dereferenced at once. Read as a signed byte, a penalty compares as -18
    // and not as 238.
    auto valueOf = [&](const char* to) {
        return static_cast<int8_t>(std::find_if(list, list + 3, [&](const TMove& m) { return m.m_cTo == Field(to); })->m_cValue);
    };
    EXPECT_EQ(valueOf("b1"), -18);
    EXPECT_EQ(valueOf("a2"), -18);
    EXPECT_EQ(valueOf("b2"), 0);

    auto centre = MakeRootBoard("Kd4 kh8", 3);
    TMove moves[3] = {TMove{Field("d4"), Field("c5"), 0, 0}, TMove{Field("d4"), Field("c4"), 0, 0}, TMove{Field("d4"), Field("d5"), 0, 0}};
    centre->AdjustWhiteKingMoveScoresAtEdge(moves, 3);
    // c5 goes in first and comes out last, so the first two places now hold the other king moves
    // with their -4.
    EXPECT_EQ(static_cast<int8_t>(moves[0].m_cValue), -4);
    EXPECT_EQ(static_cast<int8_t>(moves[1].m_cValue), -4);
    EXPECT_EQ(moves[2].m_cTo, Field("c5"));
}

TEST(ReplyFilterTests, WalksAndZones)
{
    // From a1 the king could step to a2, b1 or b2, and the queen on b3 covers all three.
    EXPECT_FALSE(MakeRootBoard("Kc3 Qb3 ka1", 4)->CanBlackKingWalkToOpenField(1, 0, 0));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka1", 4)->CanBlackKingWalkToOpenField(1, 0, 0));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 Pb2", 4)->IsLowFileZoneObstructed(0, 3));
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 Pc2", 4)->IsLowFileZoneObstructed(0, 3)); // files a and b only
    TSmallFieldSet set;
    set.Add(Field("c2"));
    set.Add(Field("h2"));
    EXPECT_EQ(MakeRootBoard("Kh8 kc3", 4)->CountLowFieldsNearBlackKing(set), 1);
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8", 3)->HasUncoveredFieldNextToWhiteKing());
    EXPECT_FALSE(MakeRootBoard("Ka1 Qc1 Rh2 kh8", 3)->HasUncoveredFieldNextToWhiteKing()); // a2, b2 and b1 covered
}

} // namespace
