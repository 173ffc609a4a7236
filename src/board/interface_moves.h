// Trying a move of the side to move on the position stack, for the services that check and play
// moves outside the search (move text, the user interface, variant replay).
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <cstdint>

// The next position-stack slot of the board filled with its copy (m_pPrevious = the board), or
// null when the board has no slot left for its plies.
inline TChessboard* CopyToStackSlot(const TChessboard& board)
{
    if (board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return nullptr;
    return board.CopyToNextSlot();
}

// Makes the move of the side to move on a slot filled by CopyToStackSlot with the user
// interface's make-move copies (no search-only refusals, no material verdicts): 1 made,
// 0 refused, -1 made but White can no longer force mate.
inline int8_t MakeMoveOnSlot(TChessboard& slot, TMove& move)
{
    if (slot.IsWhiteToMove())
        return slot.MakeWhiteMove<true>(move) ? 1 : 0;
    return slot.MakeBlackMove<false, true>(move);
}
