// Small tests and scoring steps of the reply filters.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ReplyFilterTests, DistanceScoreAndSameField)
{
    auto board = MakeRootBoard("Ka1 ke7", 4);
    EXPECT_EQ(board->GetBlackKingDistanceScore(3, 6), 0);   // one file aside, same rank
    EXPECT_EQ(board->GetBlackKingDistanceScore(5, 4), 0);   // one file aside, lower
    EXPECT_EQ(board->GetBlackKingDistanceScore(4, 6), 255); // the king's own field
    EXPECT_EQ(MakeRootBoard("Ka1 ke6", 4)->GetBlackKingDistanceScore(4, 7), 24); // two ranks above

    auto pawn = MakeRootBoard("Ka1 kh8 pb5", 4);
    TMove moves[2] = {TMove{Field("b5"), Field("b4"), 0, 0}, TMove{Field("b5"), Field("b4"), 0, 0}};
    EXPECT_FALSE(pawn->DoAllMovesStartFromSameField(moves, 2));
    auto knight = MakeRootBoard("Ka1 kh8 nb5", 4);
    TMove jumps[3] = {TMove{Field("b5"), Field("a3"), 0, 0}, TMove{Field("b5"), Field("c3"), 0, 0}, TMove{Field("h8"), Field("g8"), 0, MOVE_DROPPED}};
    EXPECT_TRUE(knight->DoAllMovesStartFromSameField(jumps, 3));
}

TEST(ReplyFilterTests, KingMovesAtTheEdge)
{
    auto corner = MakeRootBoard("Ka1 kh8", 3);
    TMove list[3] = {TMove{Field("a1"), Field("b1"), 0, 0}, TMove{Field("a1"), Field("a2"), 0, 0}, TMove{Field("a1"), Field("b2"), 0, 0}};
    corner->AdjustWhiteKingMoveScoresAtEdge(list, 3);
    auto valueOf = [&](const char* to) {
        return static_cast<int8_t>(std::find_if(list, list + 3, [&](const TMove& m) { return m.m_cTo == Field(to); })->m_cValue);
    };
    EXPECT_EQ(valueOf("b1"), -18);
    EXPECT_EQ(valueOf("a2"), -18);
    EXPECT_EQ(valueOf("b2"), 0);

    auto centre = MakeRootBoard("Kd4 kh8", 3);
    TMove moves[3] = {TMove{Field("d4"), Field("c5"), 0, 0}, TMove{Field("d4"), Field("c4"), 0, 0}, TMove{Field("d4"), Field("d5"), 0, 0}};
    centre->AdjustWhiteKingMoveScoresAtEdge(moves, 3);
    EXPECT_EQ(static_cast<int8_t>(moves[0].m_cValue), -4);
    EXPECT_EQ(static_cast<int8_t>(moves[1].m_cValue), -4);
    EXPECT_EQ(moves[2].m_cTo, Field("c5"));

    // Lowered values stop at the first place: -111 - 18 would wrap to 127, the dropped mark, and
    // the reply would be cut from the list; -120 - 18 would sort last.
    TMove low[3] = {TMove{Field("a1"), Field("b1"), 0, static_cast<uint8_t>(-111)},
                    TMove{Field("a1"), Field("a2"), 0, static_cast<uint8_t>(-120)}, TMove{Field("a1"), Field("b2"), 0, 0}};
    corner->AdjustWhiteKingMoveScoresAtEdge(low, 3);
    EXPECT_EQ(static_cast<int8_t>(low[0].m_cValue), -128);
    EXPECT_EQ(static_cast<int8_t>(low[1].m_cValue), -128);
    EXPECT_TRUE(AreMovesEqual(low[2], TMove{Field("a1"), Field("b2"), 0, 0}));
}

TEST(ReplyFilterTests, WalksAndZones)
{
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

TEST(ReplyFilterTests, BlackMatesAndChecks)
{
    // Black to move: Ra1 mates on the back rank; without the h-pawn the king has h2.
    EXPECT_TRUE(MakeRootBoard("Kh1 Pg2 Ph2 ka8 ra7", 6)->CanBlackMateInTwo());
    EXPECT_FALSE(MakeRootBoard("Kh1 Pg2 Ph3 ka8 ra7", 6)->CanBlackMateInTwo());
    EXPECT_FALSE(MakeRootBoard("Kh1 Pg2 Ph2 ka8 ra7", 2)->CanBlackMateInTwo()); // too close to the leaves

    // White to move: h3 gives the king air; a White side without a legal move has neither.
    EXPECT_TRUE(MakeRootBoard("Kh1 Pg2 Ph2 ka8 ra7", 7)->HasWhiteMoveWithoutMateThreat());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pa2 pa3 kc2", 7)->HasWhiteMoveWithoutMateThreat());
    EXPECT_TRUE(MakeRootBoard("Kh1 Rb2 ka8", 7)->HasWhiteMoveSafeFromBlackChecks());
    EXPECT_FALSE(MakeRootBoard("Ka1 Pa2 pa3 kc2", 7)->HasWhiteMoveSafeFromBlackChecks());
    // Every White move lets the rook mate on the first rank: the king is boxed in by its pawns
    // and the bishop cannot cover the rank in time.
    EXPECT_FALSE(MakeRootBoard("Kh1 Pg2 Ph2 pg3 ph3 ka8 ra7", 7)->HasWhiteMoveSafeFromBlackChecks());

    // Black's queen checks the White king: taken by the king unless Black's king protects her.
    EXPECT_TRUE(MakeRootBoard("Ka1 qb2 kh8", 5)->CanWhiteParryCheck());
    EXPECT_FALSE(MakeRootBoard("Ka1 qb2 kc3", 5)->CanWhiteParryCheck());
}

TEST(ReplyFilterTests, PromotionBeyondTheWhiteKing)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pLastTo;
        const char* m_pPawn;
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Kd4 kh8 pb2 rb5 rd8", "b5", "b2", true},   // b1 three steps from the king
        {"Kd4 kh8 pb2 rb5", "b5", "b2", false},      // White not in check
        {"Kc3 kh8 pb2 rb5 rc8", "b5", "b2", false},  // the pawn next to the king, unprotected
        {"Kd4 kh8 pb2 rh5 rd8", "h5", "b2", false},  // the last move off every line with b1
        {"Kd4 kh8 pb2 rb5 rd8", "b5", "b3", false},  // not a pawn of the first two ranks
        {"Kd3 kh8 pb2 rb5 rd8", "b5", "b2", false},  // b1 on a diagonal with the king
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 6);
        board->m_LastMove = TMove{Field("a6"), Field(c.m_pLastTo), 0, 0};
        EXPECT_EQ(board->IsBlackPromotionFieldBeyondWhiteKing(Field(c.m_pPawn)), c.m_bExpected) << c.m_pPieces;
    }
}

TEST(ReplyFilterTests, KingStepFieldsAndMirroring)
{
    TSmallFieldSet set;
    EXPECT_EQ(GetKingStepFieldsBetween(Field("c3"), Field("b1"), set), 2);
    EXPECT_EQ(set.m_cFields[0], Field("c2"));
    EXPECT_EQ(set.m_cFields[1], Field("b2"));
    EXPECT_EQ(GetKingStepFieldsBetween(Field("a1"), Field("a3"), set), 2); // b2 and a2 on the board
    EXPECT_EQ(GetKingStepFieldsBetween(Field("a1"), Field("c3"), set), 1);
    EXPECT_EQ(GetKingStepFieldsBetween(Field("a1"), Field("d4"), set), 0);

    auto board = MakeRootBoard("Kh1 Pg2 ka8 ra7", 6);
    uint8_t before[64];
    std::copy(board->m_cFields, board->m_cFields + 64, before);
    board->SwapColoursAndMirrorRanks();
    EXPECT_EQ(board->m_cFields[Field("h8")], BLACK_KING);
    EXPECT_EQ(board->m_cFields[Field("g7")], BLACK_PAWN);
    EXPECT_EQ(board->m_cFields[Field("a2")], WHITE_ROOK);
    board->SwapColoursAndMirrorRanks();
    EXPECT_TRUE(std::equal(before, before + 64, board->m_cFields));
}

} // namespace
