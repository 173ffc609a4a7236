// The candidate-evaluation routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "board/chessboard.h"
#include "candidates/candidate_evaluation.h"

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

int EvaluateCandidateMoves(TChessboard*, int count, TMove*, int* settled, uint8_t* marked, uint8_t, bool* rerun)
{
    // STAND-IN: the real evaluation probes the registers and short mates, drops the moves the
    // special heuristics forbid and orders the rest; this keeps the list as it is.
    *settled = 0;
    *marked = 0;
    if (rerun)
        *rerun = false;
    return count;
}
