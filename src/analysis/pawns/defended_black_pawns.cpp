// A black pawn that a black piece covers and that can still advance or capture.
#include "board/chessboard.h"
#include "board/geometry.h"

// Looks for one black pawn that has both a non-pawn in its attacker list and a field to step or
// capture onto; starting at field 8 keeps the s - 8 lookup on the board.
bool TChessboard::HasMobileBlackPawnDefendedByPiece()
{
    for (int s = 8; s < 64; ++s) {
        if ((m_cFields[s] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        uint8_t defenders[32];
        const uint8_t n = ListBlackAttackersOfFieldLegal(f, r, defenders);
        bool bPiece = false;
        for (int i = 0; i < n && !bPiece; ++i) {
            const uint8_t code = m_cFields[defenders[i] & 63] & ~FIGURE_BLOCKED;
            bPiece = code != BLACK_PAWN;
        }
        if (!bPiece)
            continue;
        const uint8_t below = m_cFields[s - 8];
        // A black king directly in front does not count as a block, unlike other black figures.
        bool bMobile = below == 0 || below == BLACK_KING;
        for (int df : {-1, 1})
            bMobile = bMobile || (IsOnBoard(f + df, r - 1) && (m_cFields[FieldOf(f + df, r - 1)] & FIGURE_WHITE));
        if (bMobile)
            return true;
    }
    return false;
}
