// Last-move tests, the reach of figures near the kings, and the one-colour play conditions.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TMove Mv(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, 0}; }

TEST(LastMoveTests, MinorFigureLeavesEdge)
{
    auto before = MakeRootBoard("Kh1 ka6 na8 pc7", 4);
    auto after = MakeRootBoard("Kh1 ka6 nb6 pc7", 3);
    after->m_pPrevious = before.get();
    after->m_LastMove = Mv("a8", "b6");
    EXPECT_TRUE(after->DidBlackMinorFigureLeaveEdge());
    auto unprotected = MakeRootBoard("Kh1 kd2 nb6", 3);
    auto unprotectedBefore = MakeRootBoard("Kh1 kd2 na8", 4);
    unprotected->m_pPrevious = unprotectedBefore.get();
    unprotected->m_LastMove = Mv("a8", "b6");
    EXPECT_FALSE(unprotected->DidBlackMinorFigureLeaveEdge());
    // A bishop from h8 (g7 its only open diagonal neighbour) to f6, protected by the pawn on e7.
    auto bishopBefore = MakeRootBoard("Ka1 ka8 bh8 pe7", 4);
    auto bishop = MakeRootBoard("Ka1 ka8 bf6 pe7", 3);
    bishop->m_pPrevious = bishopBefore.get();
    bishop->m_LastMove = Mv("h8", "f6");
    EXPECT_TRUE(bishop->DidBlackMinorFigureLeaveEdge());
    auto guarded = MakeRootBoard("Ka1 ka8 bf6 pg7", 3);
    auto guardedBefore = MakeRootBoard("Ka1 ka8 bh8 pg7", 4);
    guarded->m_pPrevious = guardedBefore.get();
    guarded->m_LastMove = Mv("h8", "f6");
    EXPECT_FALSE(guarded->DidBlackMinorFigureLeaveEdge()); // h8 has no open diagonal neighbour
    EXPECT_TRUE(IsStrictlyInsideRectangle(3, 3, 5, 1, 1, 5));
    EXPECT_FALSE(IsStrictlyInsideRectangle(1, 3, 1, 1, 5, 5));

    auto one = MakeRootBoard("Kh1 ka8", 4);
    TChessboard previous(false);
    one->m_pPrevious = &previous;
    EXPECT_FALSE(one->DoesLastMoveUndoOwnPreviousMove());
    TChessboard twoBack(false);
    twoBack.m_LastMove = Mv("g1", "h1");
    previous.m_pPrevious = &twoBack;
    one->m_LastMove = Mv("h1", "g1");
    EXPECT_TRUE(one->DoesLastMoveUndoOwnPreviousMove());
}

TEST(ReachTests, KingsSurroundings)
{
    EXPECT_TRUE(MakeRootBoard("Kh1 Qe4 ke8", 3)->CanWhiteQueenReachBlackKingZone(Field("e4")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Qd1 ka8", 3)->CanWhiteQueenLandSupportedNextTo(3, 4)); // the queen alone
    EXPECT_TRUE(MakeRootBoard("Kh1 Qd1 Rd8 ka8", 3)->CanWhiteQueenLandSupportedNextTo(3, 4)); // d4 covered twice

    // A rook far out on the file counts even behind other figures.
    EXPECT_TRUE(MakeRootBoard("Kh1 Rd1 Nd2 ke5", 3)->HasWhiteHeavyFigureBehindField(3, 3));
    EXPECT_FALSE(MakeRootBoard("Kh1 Nd2 ke5", 3)->HasWhiteHeavyFigureBehindField(3, 3));

    EXPECT_TRUE(MakeRootBoard("Ke1 kh8 nc4", 4)->CanBlackFigureReachWhiteKingZone(2, 3));  // two files, three ranks
    EXPECT_FALSE(MakeRootBoard("Ke1 kh8 nb4", 4)->CanBlackFigureReachWhiteKingZone(1, 3)); // three and three
    EXPECT_TRUE(MakeRootBoard("Ke1 kh8 ra2", 4)->CanBlackFigureReachWhiteKingZone(0, 1));
    EXPECT_TRUE(MakeRootBoard("Ke1 kg3", 4)->CanBlackFigureReachWhiteKingZone(6, 2));

    EXPECT_TRUE(MakeRootBoard("Kh1 Ra8 Nd8 kh8", 3)->HasWhiteLineBlockerToBlackKing());
    EXPECT_TRUE(MakeRootBoard("Kh1 Ra8 Bd8 kh8", 3)->HasWhiteLineBlockerToBlackKing());
    EXPECT_TRUE(MakeRootBoard("Kh1 Qa1 Rd4 kh8", 3)->HasWhiteLineBlockerToBlackKing());
    EXPECT_FALSE(MakeRootBoard("Kh1 Qa1 Bd4 kh8", 3)->HasWhiteLineBlockerToBlackKing()); // a bishop on the diagonal
    EXPECT_FALSE(MakeRootBoard("Kh1 Qa8 Rd8 kh8", 3)->HasWhiteLineBlockerToBlackKing()); // a rook on the rank
}

TEST(OneColourPlay, KnightsAndPawns)
{
    const auto approach = GetKnightApproachFields(Field("c3"), Field("e5"));
    ASSERT_EQ(approach.m_cCount, 2);
    EXPECT_EQ(FieldOf(approach.m_cFields[0][0], approach.m_cFields[0][1]), Field("e4"));
    EXPECT_EQ(FieldOf(approach.m_cFields[1][0], approach.m_cFields[1][1]), Field("d5"));
    EXPECT_EQ(GetKnightApproachFields(Field("a1"), Field("e5")).m_cCount, 0);
    EXPECT_FALSE(MakeRootBoard("Kh1 Na5 ke5", 3)->AreWhiteKnightsFitForOneColourPlay()); // four files away
    EXPECT_TRUE(MakeRootBoard("Kh1 Nc3 ke5", 3)->AreWhiteKnightsFitForOneColourPlay());
    EXPECT_FALSE(MakeRootBoard("Kh1 Nb2 ke5", 3)->AreWhiteKnightsCloseToBlackKing()); // three and three

    // A white pawn on the 2nd rank: only a black pawn right in front keeps it fit.
    const uint8_t colour = static_cast<uint8_t>((FileOf(Field("d2")) + RankOf(Field("d2"))) & 1);
    EXPECT_FALSE(MakeRootBoard("Kh1 Pd2 ka8", 3)->ArePawnsFitForOneColourPlay(colour));
    EXPECT_TRUE(MakeRootBoard("Kh1 Pd2 Pe3 ka8 pd3", 3)->ArePawnsFitForOneColourPlay(colour));
    EXPECT_FALSE(MakeRootBoard("Kh1 Pd2 Pe3 ka8 pd3", 3)->ArePawnsFitForOneColourPlay(static_cast<uint8_t>(1 - colour)));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8", 3)->ArePawnsFitForOneColourPlay(0));
    // Whatever stands in front of the d2 pawn: a black pawn holds it, its blocked mark or not.
    struct {
        uint8_t code;
        bool bFit;
    } const fronts[] = {{BLACK_PAWN, true}, {BLACK_BLOCKED_PAWN, true}, {BLACK_KNIGHT, false}, {WHITE_BLOCKED_PAWN, false}};
    for (const auto& t : fronts) {
        auto board = MakeRootBoard("Kh1 Pd2 Pe3 ka8 pd3", 3);
        board->m_cFields[Field("d3")] = t.code;
        EXPECT_EQ(board->ArePawnsFitForOneColourPlay(colour), t.bFit) << int(t.code);
    }

    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 bb8", 3)->IsBlackBishopFitForOneColourPlay(Field("b8"))); // next to the king, unattacked
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 bd5", 3)->IsBlackBishopFitForOneColourPlay(Field("d5")));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 bb8", 3)->HasBlackFigureMoreThanFourMoves(Field("b8")));
}

} // namespace
