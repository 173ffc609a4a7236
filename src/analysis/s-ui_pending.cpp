#include "board/chessboard.h"

std::vector<TMoveEntry>& AddMoveEntry(std::vector<TMoveEntry>& entries, const TMove* move)
{
    // STAND-IN: the candidate evaluation's own move tree; this one keeps the same shape.
    entries.push_back(TMoveEntry{move ? *move : TMove{0, 0, 0, 0}, {}});
    return entries.back().m_vChildren;
}

void EraseMoveEntry(std::vector<TMoveEntry>& entries, const TMove& move)
{
    // STAND-IN: the candidate evaluation's own move tree; this one keeps the same shape.
    std::erase_if(entries, [&move](const TMoveEntry& e) {
        return e.m_Move.m_cFrom == move.m_cFrom && e.m_Move.m_cTo == move.m_cTo;
    });
}

int8_t IsMateDoubtfulByHeuristics(TChessboard*, const TMove*)
{
    // STAND-IN: the special heuristics' verdict on a line (a line they forbid makes any mate
    // found doubtful); without the heuristics every line is allowed.
    return 0;
}
