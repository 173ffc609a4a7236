// The early FindForcedMate estimate with Black far ahead and its pawns and figures defended round
// the king: the kind hangs on whether the white queen has a check the position allows.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TEST(ForcedMateEstimateCheckLine, DefendedKingZoneAsksTheQueensChecks)
{
    struct TCase {
        const char* m_pPieces;
        uint16_t m_nExpected;
    };
    // W = 9, B = 13 > 9 + 3, one flight; pawns c5, d6, f6, g5 defended, the bishop on e5 too.
    const TCase cases[] = {
        {"Kh1 Qb8 ke6 ra8 be5 pe7 pd6 pf6 pc5 pg5", 1}, // Qc8+
        // In check from the bishop: Qc8+ leaves the king in check, and Qxe5 is shut off by d6.
        {"Kh2 Qb8 ke6 ra8 be5 pe7 pd6 pf6 pc5 pg5", 2},
        // In check, and the queen can take the checker with check.
        {"Kh2 Qa1 ke6 ra8 be5 pe7 pd6 pf6 pc5 pg5", 1},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 9);
        ASSERT_TRUE(board) << c.m_pPieces;
        EXPECT_EQ(board->EstimateFindForcedMateKindEarly(9, 13, 1), c.m_nExpected) << c.m_pPieces;
        // Blocked pawns are pawns: blocking c5 and g5 leaves the count of defended pawns at 4.
        board->m_cFields[Field("c5")] = BLACK_BLOCKED_PAWN;
        board->m_cFields[Field("g5")] = BLACK_BLOCKED_PAWN;
        EXPECT_EQ(board->EstimateFindForcedMateKindEarly(9, 13, 1), c.m_nExpected) << c.m_pPieces << " blocked c5, g5";
    }
}

} // namespace
