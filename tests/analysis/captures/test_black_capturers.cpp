// Black capturers of a field by figure type, and the small predicates around a field.
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <utility>

TEST(BlackCapturers, ByFigureType)
{
    // Only the first figure of a line counts.
    EXPECT_TRUE(MakeBoard("Ka1 kh8 ra4")->CanBlackRookCaptureOnField(4, 3));
    EXPECT_FALSE(MakeBoard("Ka1 kh8 ra4 nb4")->CanBlackRookCaptureOnField(4, 3));
    // A knight on the a-file beside its king's diagonal is free (no pin across the edge).
    EXPECT_TRUE(MakeBoard("Kh1 kb8 na7 Bh7")->CanBlackKnightCaptureOnField(2, 5));
    // A bishop pinned on the king's diagonal may take along it ...
    EXPECT_TRUE(MakeBoard("Ka1 kh8 be5 Bb2")->CanBlackBishopCaptureOnField(1, 1));
    // ... but not off it.
    EXPECT_FALSE(MakeBoard("Ka1 kh8 be5 Bb2")->CanBlackBishopCaptureOnField(6, 2));
    // A queen pinned on the diagonal takes along it only.
    EXPECT_TRUE(MakeBoard("Ka1 kh8 qe5 Bb2")->CanBlackQueenCaptureOnField(3, 3));  // d4, on the pin line
    EXPECT_FALSE(MakeBoard("Ka1 kh8 qe5 Bb2")->CanBlackQueenCaptureOnField(4, 1)); // e2, off it
    // The pinned queen closes only its own direction: a free queen on another line takes.
    EXPECT_TRUE(MakeBoard("Ka1 kh8 qe5 Bb2 qh2")->CanBlackQueenCaptureOnField(4, 1));
    EXPECT_FALSE(MakeBoard("Ka1 kh8")->CanBlackQueenCaptureOnField(4, 1));
}

TEST(BlackCapturers, SmallPredicates)
{
    EXPECT_FALSE(MakeBoard("Ka1 kb6 pb7")->AreKnightJumpFieldsHeldByBlackFigures(0, 7)); // the king on b6
    EXPECT_TRUE(MakeBoard("Ka1 kh8 pb6 pc7")->AreKnightJumpFieldsHeldByBlackFigures(0, 7));
    // Every pawn blocked with nothing to take: no safe move.
    EXPECT_FALSE(MakeBoard("Ka1 kh8 pd5 Pd4")->HasBlackPawnSafeMove());
    // The advance field attacked by White is safe only when Black defends it.
    EXPECT_TRUE(MakeBoard("Ka1 kh8 pd5 Nc2 ne6")->HasBlackPawnSafeMove());
    EXPECT_FALSE(MakeBoard("Ka1 kh8 pd5 Nc2")->HasBlackPawnSafeMove());
    // A blocked pawn does not step but still takes.
    for (const auto& [setup, bSafe] : {std::pair{"Ka1 kh8 pd5", false}, std::pair{"Ka1 kh8 pd5 Pc4", true}}) {
        auto board = MakeBoard(setup);
        board->m_cFields[Field("d5")] = BLACK_BLOCKED_PAWN;
        EXPECT_EQ(board->HasBlackPawnSafeMove(), bSafe) << setup;
    }
    EXPECT_TRUE(MakeBoard("Kh1 ka1 Pb7")->HasWhitePawnReadyToPromoteNearBlackKing());
    EXPECT_FALSE(MakeBoard("Kh1 ka1 Pc7")->HasWhitePawnReadyToPromoteNearBlackKing());
}

// A blocked pawn is a pawn of its colour in every pawn pattern of these predicates.
TEST(BlackCapturers, BlockedPawnsCountInPawnPatterns)
{
    struct TCase {
        const char* m_sSetup;
        const char* m_sBlocked; // the pawn's field, marked blocked
        int m_nPredicate;       // 0 backed black pawn, 1 pawn ready to promote, 2 protected white pawn
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Kc1 Nb1 kh8 pb2 rb6", "b2", 0, true},     // the pawn before the knight
        {"Kc1 Nb1 kh8 pb2 pa2 rb6", "a2", 0, false}, // a neighbour pawn
        {"Kh1 ka1 Pb7", "b7", 1, true},
        {"Kh1 ke5 Pe4 Pd3", "e4", 2, true},         // the pawn next to the king
        {"Kh1 ke5 Pe4 Pd3", "d3", 2, true},         // the pawn behind it
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sSetup);
        board->m_cFields[Field(c.m_sBlocked)] |= FIGURE_BLOCKED;
        const bool r = c.m_nPredicate == 0   ? board->IsBlackPawnBackedBeforeWhiteMinor()
                       : c.m_nPredicate == 1 ? board->HasWhitePawnReadyToPromoteNearBlackKing()
                                             : board->HasProtectedWhitePawnNextToBlackKing();
        EXPECT_EQ(r, c.m_bExpected) << c.m_sSetup << " " << c.m_sBlocked;
    }
}
