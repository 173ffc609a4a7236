// A black figure pinned by a White line figure against the black king, other than a pawn.
#include "board/chessboard.h"

uint8_t TChessboard::FindBlackFigurePinnedBySlider(uint8_t field) const
{
    const uint8_t pinned = FindBlackFigurePinnedBy(field);
    return pinned != 0 && (m_cFields[pinned] & FIGURE_TYPE_MASK) != FIGURE_PAWN ? pinned : 0;
}

bool TChessboard::DoesWhiteSliderPinBlackNonPawn(uint8_t field) const
{
    return FindBlackFigurePinnedBySlider(field) != 0;
}
