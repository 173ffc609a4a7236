// The earlier board of a line that a board's repetition ply names: every board of a line has
// plies left of its own, so the ply finds the board.
#pragma once

#include "problems/repetition.h"

inline const TChessboard* RepeatedBoardOf(const TChessboard& board)
{
    const uint16_t ply = board.GetRepetitionPly();
    if (ply == 0)
        return nullptr;
    const TChessboard* b = board.m_pPrevious;
    while (b && b->m_shPliesLeft != ply)
        b = b->m_pPrevious;
    return b;
}
