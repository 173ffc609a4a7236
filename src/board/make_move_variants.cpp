// The make-move copies for the user interface, variant replay and the verification of
// precalculated data, and the pin query of the mate classification.
#include "board/chessboard.h"
#include "board/tables.h"

uint8_t TChessboard::FindBlackFigurePinnedBy(uint8_t field) const
{
    if (field >= 64 || m_cBlackKingFile < 0 || m_cBlackKingFile > 7 || m_cBlackKingRank < 0 || m_cBlackKingRank > 7)
        return 0;
    const int king = BlackKingField();
    const int d = DirectionBetween(field, king);
    if (d < 0)
        return 0;
    const bool bDiagonal = IsDiagonalDirection(d);
    const uint8_t code = m_cFields[field];
    const uint8_t whiteMask = FIGURE_WHITE | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK);
    if ((code & whiteMask) != whiteMask)
        return 0;
    // A black slider of the same kind is no pinned figure: it could take the pinner.
    const uint8_t blackMask = FIGURE_BLACK | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK);
    const int step = DIRECTION_OFFSET[d];
    int s = field + step;
    while (s != king && !m_cFields[s])
        s += step;
    if (s == king || !(m_cFields[s] & FIGURE_BLACK) || (m_cFields[s] & blackMask) == blackMask)
        return 0;
    const int pinned = s;
    for (s += step; s != king; s += step)
        if (m_cFields[s])
            return 0;
    return static_cast<uint8_t>(pinned);
}
