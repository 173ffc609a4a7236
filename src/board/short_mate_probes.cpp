// Short mate probes on the position stack.
#include "board/chessboard.h"
#include "board/legal_replies.h"

bool TChessboard::DoesEveryBlackMoveAllowMateInOne()
{
    if (!m_pAnalysisContext || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, count, [](TChessboard& next, const TMove&) { return next.HasWhiteMateInOne(); });
    // No legal move: mate counts, stalemate does not.
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}
