// The safe moves of one white figure, the white queen's safe move, and the covered black pawn
// that can still move: small positions whose answers can be read off the board.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WhiteFigureSafeMoves, CountsTheMovesBlackCannotTake)
{
    struct {
        const char* m_pPosition;
        uint16_t m_shPlies;
        const char* m_pField;
        int m_nSafe;
        const char* m_pWhy;
    } cases[] = {
        // Up the b-file the black rook takes; along the first rank and on b8 nothing does.
        {"Ka1 Rb1 kh8 rb8", 5, "b1", 7, "the capture and the six rank moves"},
        {"Ka1 Rb1 kh8 rb8", 4, "b1", 7, "Black to move: asked after a Black pass"},
        // The pinned queen may only take the pawn-covered bishop.
        {"Ka1 Qb2 kh8 bc3 pd4", 5, "b2", 0, "pinned, its one move into a capture"},
        {"Ka1 Qb2 kh8 bc3", 5, "b2", 1, "the uncovered bishop is taken safely"},
        {"Ka1 Rb1 kh8 rb8", 5, "c4", 0, "no white figure there"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        EXPECT_EQ(board->CountSafeMovesOfWhiteFigure(Field(c.m_pField), 0), c.m_nSafe) << c.m_pPosition << ": " << c.m_pWhy;
        EXPECT_EQ(board->HasSafeNonRepeatingMoveOfWhiteFigure(Field(c.m_pField), 0), c.m_nSafe > 0)
            << c.m_pPosition << ": " << c.m_pWhy;
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0) << c.m_pPosition;
    }
}

TEST(WhiteFigureSafeMoves, QueenSafeMove)
{
    EXPECT_TRUE(MakeRootBoard("Ka1 Qd4 kh8", 5)->HasWhiteQueenSafeMove());
    EXPECT_FALSE(MakeRootBoard("Ka1 Qb2 kh8 bc3 pd4", 5)->HasWhiteQueenSafeMove());
    EXPECT_FALSE(MakeRootBoard("Ka1 Rb1 kh8", 5)->HasWhiteQueenSafeMove()) << "no queen";
    // Black in check by the queen: the checking queen is not asked.
    EXPECT_FALSE(MakeRootBoard("Ka1 Qh4 kh8", 4)->HasWhiteQueenSafeMove());
}

TEST(DefendedBlackPawns, CoveredByAPieceAndAbleToMove)
{
    struct {
        const char* m_pPosition;
        bool m_bExpected;
        const char* m_pWhy;
    } cases[] = {
        {"Ka1 kh8 pd5 nb6", true, "the knight covers it and d4 is free"},
        {"Ka1 Pd4 kh8 pd5 nb6", false, "held by the white pawn, nothing to take"},
        {"Ka1 Pd4 Pe4 kh8 pd5 nb6", true, "it can take on e4"},
        {"Ka1 kh8 pd5 pe6", false, "covered by a pawn only"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 5);
        ASSERT_TRUE(board) << c.m_pPosition;
        EXPECT_EQ(board->HasMobileBlackPawnDefendedByPiece(), c.m_bExpected) << c.m_pPosition << ": " << c.m_pWhy;
    }
}

} // namespace
