// Routines of other work of this session that the probes here call; each answer keeps every
// result sound until the real routine lands.
#include "analysis/analysis_guards.h"

// STAND-IN: the real test (candidate evaluation) looks for a black promotion threat beside the
// file; yes sends the rook probe the careful way.
bool TChessboard::HasBlackPromotionThreat(uint8_t) { return true; }

// STAND-IN: the real last-ply search visits only the checking moves of each White figure; this
// one tries every White move and keeps the first that mates.
bool FindMatingMove(TChessboard* board)
{
    if (!HasTrialSlot(*board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteTrialMoves(*board, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = board->CopyToNextSlot();
        TMove move = moves[i];
        if (after->TryMakeWhiteMove(move) && after->m_cBlackKingCheck >= 0 && !after->CanBlackAnswerCheck()) {
            board->m_pAnalysisContext->m_MatingMove = moves[i];
            return true;
        }
    }
    return false;
}

// STAND-IN: the real near-leaf search step searches the position fully; this one answers from the
// short mate tests, whose mates are real.
int8_t FindMateNearLeavesDefence(TChessboard* board)
{
    if (!HasTrialSlot(*board))
        return 0;
    if (!board->IsWhiteToMove())
        return board->DoesEveryBlackMoveAllowMateInOne() ? 1 : 0;
    return (board->m_shPliesLeft >= 3 ? board->HasWhiteMateInTwo() : board->HasWhiteMateInOne()) ? 1 : 0;
}

