// The shared steps of the small queen-against-rook searches.
#include "board/geometry.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TEST(QueenRookSearches, DecisiveWhiteMoves)
{
    struct TCase {
        const char* m_pPieces;
        bool m_bDecisive;
    };
    const TCase cases[] = {
        {"Kg1 Qd5 ke8", true},               // the last rook is gone and the queen is safe
        {"Kg1 Qd7 ke8", false},              // the king takes the queen
        {"Kh2 Qh8 ka8 pa7 pb7 rc1", true},   // only the rook interposes, on an unprotected field
        {"Kc6 Qh8 ka8 pa7 rb1", false},      // the interposition next to the king is hit once only
        {"Kh2 Qh8 ka8 pa7 pb7 rb1", true},   // mate: the rook cannot interpose
        {"Kg1 Qh8 ka8 pa7 pb7 ne6 rb2", true},  // the knight interposes, yet the queen takes the rook then
        {"Kg1 Qh8 ka8 pa7 pb7 ne6 rb2 pa3", false}, // ... unless the rook is covered
        {"Kh2 Qh3 ka8 pa7 pb7 rb1", false},  // no check
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_pPieces, 6)->IsWhiteMoveDecisive(), c.m_bDecisive) << c.m_pPieces;
}

TEST(QueenRookSearches, TakingAfterEveryBlackMove)
{
    // The queen on a5 covers a8, b6 and c7: wherever the knight goes it is taken.
    EXPECT_TRUE(MakeRootBoard("Kg1 Qa5 kh8 na8", 6)->CanWhiteTakeFigureAfterEveryBlackMove(Field("a8")));
    EXPECT_FALSE(MakeRootBoard("Kg1 Qa5 kh8 nb8", 6)->CanWhiteTakeFigureAfterEveryBlackMove(Field("b8"))); // c6 and d7 are free
    // The Black node: a mate is lost, a stalemate is not.
    EXPECT_TRUE(MakeRootBoard("Kb6 Qb7 ka8", 6)->DoAllBlackMovesLoseWithin(3));
    EXPECT_FALSE(MakeRootBoard("Kb6 Qc7 ka8", 6)->DoAllBlackMovesLoseWithin(3));
    TMove move{};
    EXPECT_EQ(MakeRootBoard("Kb6 Qc7 ka8 rh1", 7)->FindRookWinByDeepening(move, 0), 0);
}

TEST(QueenRookSearches, QuickMateAfterTheTrackedMove)
{
    auto board = MakeRootBoard("Kf7 Qg5 kh8", 6);
    board->m_LastMove = TMove{Field("d2"), Field("g5"), 0, 0};
    EXPECT_FALSE(board->DoAllBlackAnswersAllowQuickMate()); // nothing tracked
    board->m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField = static_cast<int8_t>(Field("g5"));
    EXPECT_TRUE(board->DoAllBlackAnswersAllowQuickMate()); // Kh7 Qh5 mate
    auto stalemate = MakeRootBoard("Kf7 Qg6 kh8", 6);
    stalemate->m_LastMove = TMove{Field("d3"), Field("g6"), 0, 0};
    stalemate->m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField = static_cast<int8_t>(Field("g6"));
    EXPECT_FALSE(stalemate->DoAllBlackAnswersAllowQuickMate());
}

TEST(QueenRookSearches, BlackPawnAdvances)
{
    EXPECT_TRUE(MakeRootBoard("Kh1 kf8 pd6", 6)->CanBlackPawnAdvanceToAttackField(Field("e4")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Bb4 kf8 pd6", 6)->CanBlackPawnAdvanceToAttackField(Field("e4"))); // pinned on the diagonal
    EXPECT_FALSE(MakeRootBoard("Kh1 kf8 pd7", 6)->CanBlackPawnAdvanceToAttackField(Field("e6")));     // rank 6 never
    EXPECT_TRUE(MakeRootBoard("Kh1 kf8 pd7", 6)->CanBlackPawnAdvanceToAttackField(Field("e4")));      // by the double step
    EXPECT_FALSE(MakeRootBoard("Kh1 kf8 pd7 Nd6", 6)->CanBlackPawnAdvanceToAttackField(Field("e4")));
}

TEST(QueenRookSearches, MoveScores)
{
    auto mate = MakeRootBoard("Kb6 Qh1 ka8", 5);
    TMove list[3] = {TMove{Field("h1"), Field("h2"), 0, 0}, TMove{Field("b6"), Field("b7"), 0, 0}, TMove{Field("h1"), Field("h8"), 0, 0}};
    EXPECT_EQ(mate->ScoreWhiteMovesForMateProbe(list, 3), 2);
    EXPECT_EQ(list[0].m_cTo, Field("h8"));
    EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), -128);
    EXPECT_EQ(list[2].m_cValue, MOVE_DROPPED);

    auto doubleCheck = MakeRootBoard("Ka1 Re1 Ne5 ke8", 5);
    TMove moves[2] = {TMove{Field("a1"), Field("a2"), 0, 0}, TMove{Field("e5"), Field("f6"), 0, 0}};
    EXPECT_EQ(doubleCheck->ScoreWhiteMovesForMateProbe(moves, 2), 2);
    EXPECT_EQ(moves[0].m_cTo, Field("f6"));
    EXPECT_EQ(static_cast<int8_t>(moves[0].m_cValue), -32);

    auto rook = MakeRootBoard("Ka1 Qd1 kh8 rd5", 5);
    TMove take[1] = {TMove{Field("d1"), Field("d5"), 0, 0}};
    rook->ScoreWhiteMovesForMateProbe(take, 1);
    EXPECT_EQ(static_cast<int8_t>(take[0].m_cValue), -64);
}

TEST(QueenRookSearches, WinningTheRookByDeepening)
{
    // Taken at once: a win at depth 1 records no move, so an earlier one must not come back.
    auto atOnce = MakeRootBoard("Kh1 Qd1 ka8 rd5", 5);
    atOnce->m_pAnalysisContext->m_Analysis.m_QuickWinMove = TMove{Field("a1"), Field("a2"), 0, 0};
    TMove move{Field("b1"), Field("b2"), 0, 0};
    EXPECT_EQ(atOnce->FindRookWinByDeepening(move, 3), 1);
    EXPECT_EQ(MoveKey(move), MoveKey(TMove{}));
    // A skewer along the long diagonal: check, the king steps aside, the queen takes the rook.
    auto skewer = MakeRootBoard("Kh3 Qh2 kc6 ra8", 7);
    EXPECT_EQ(skewer->FindRookWinByDeepening(move, 3), 2);
    EXPECT_EQ(move.m_cFrom, Field("h2"));
    EXPECT_TRUE(move.m_cTo == Field("g2") || move.m_cTo == Field("h1")) << int(move.m_cTo);
    // The rook guarded by its king: no win within two White moves.
    EXPECT_EQ(MakeRootBoard("Kh3 Qh2 kb7 ra8", 7)->FindRookWinByDeepening(move, 2), 0);
}

} // namespace
