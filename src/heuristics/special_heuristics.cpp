#include "heuristics/special_heuristics.h"

#include "board/chessboard.h"

#include <algorithm>

uint8_t TChessboard::CountBlackPawnsNearBlackKing() const
{
    if (m_cBlackKingFile < 0 || m_cBlackKingRank < 0)
        return 0;
    uint8_t count = 0;
    for (int r = std::max(0, m_cBlackKingRank - 2); r <= std::min(7, m_cBlackKingRank + 2); ++r)
        for (int f = std::max(0, m_cBlackKingFile - 2); f <= std::min(7, m_cBlackKingFile + 2); ++f)
            if ((m_cFields[f + 8 * r] & (FIGURE_BLACK | FIGURE_PAWN)) == (FIGURE_BLACK | FIGURE_PAWN))
                ++count;
    return count;
}
