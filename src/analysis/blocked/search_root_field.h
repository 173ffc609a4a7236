// Where a blocked figure stood at the root of the search.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// The field at the line's first board of the figure now on `field`: the line is followed back
// from the board through every board that has a previous one, the moves played before a shown
// position included (the line's first board's own last move is not looked at).
inline uint8_t GetSearchRootFieldOfFigure(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            field = b->m_LastMove.m_cFrom;
    return field;
}
