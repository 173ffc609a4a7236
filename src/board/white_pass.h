// The White pass of the probes with a passing side: a null move recorded on a copy of the board
// in its next position-stack slot.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <cstdint>

// Records a White pass on this board, a fresh copy in its stack slot: the last move from = to =
// the white king's field with promotion 0 (the value byte stays as copied), one ply less, the
// repetition word of the new plies cleared, the black king out of check. No check test: the
// caller has made sure a slot and a ply are left. bClearWhiteCheck also takes the white king out
// of check, for the sea-snake tests that read it on the copy.
template <bool bClearWhiteCheck = false>
inline void RecordWhitePass(TChessboard& board)
{
    const uint8_t king = static_cast<uint8_t>(board.WhiteKingField());
    board.m_LastMove.m_cFrom = board.m_LastMove.m_cTo = king;
    board.m_LastMove.m_cPromotion = 0;
    --board.m_shPliesLeft;
    board.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[board.m_shPliesLeft] = 0;
    board.m_cBlackKingCheck = -1;
    if constexpr (bClearWhiteCheck)
        board.m_cWhiteKingCheck = -1;
}

// A White pass on a copy of the board in the next stack slot (made also while White is in check).
template <bool bClearWhiteCheck = false>
inline TChessboard* MakeWhitePassCopy(const TChessboard& board)
{
    TChessboard* copy = board.CopyToNextSlot();
    RecordWhitePass<bClearWhiteCheck>(*copy);
    return copy;
}
