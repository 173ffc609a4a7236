// PENDING-MERGE: plain forms of the problem branch's members, removed when it lands.
#include "board/chessboard.h"

uint32_t TChessboard::ComputeHeuristicParams() const { return m_nHeuristicParams; }

// Recounts the attackers of the king of the side that did not move; the unnamed arguments are
// ignored, so the fields must already show the move.
template <bool bWhiteMoved>
void TChessboard::UpdateCheckStateAfterMove(uint8_t, uint8_t, bool)
{
    if constexpr (bWhiteMoved)
        m_cBlackKingCheck = ListWhiteAttackersOfField(m_cBlackKingFile, m_cBlackKingRank, nullptr, nullptr);
    else
        m_cWhiteKingCheck = ListBlackAttackersOfField(m_cWhiteKingFile, m_cWhiteKingRank, nullptr, nullptr);
}

template <bool bWhiteMoved>
void TChessboard::ProbeGlobalRegisterAfterMaterialChange()
{
}

// The bodies live in a source file, so callers elsewhere need their form instantiated here.
template void TChessboard::UpdateCheckStateAfterMove<false>(uint8_t, uint8_t, bool);
template void TChessboard::ProbeGlobalRegisterAfterMaterialChange<false>();
