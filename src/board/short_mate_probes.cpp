// Short mate probes on the position stack.
#include "board/chessboard.h"

bool TChessboard::DoesEveryBlackMoveAllowMateInOne()
{
    if (!m_pAnalysisContext || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[MAX_MOVES];
    int count = 0;
    if (m_cBlackKingCheck != -1) {
        count = GenerateBlackCheckReplies(moves);
    } else {
        for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
            if (m_cFields[s] & FIGURE_BLACK)
                count += GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
    }
    bool bLegalMove = false;
    for (int i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t result = next->MakeBlackMove(move, false);
        if (result == 0)
            continue;
        if (result < 0)
            return false;
        bLegalMove = true;
        if (!next->HasWhiteMateInOne())
            return false;
    }
    // No legal move: mate counts, stalemate does not.
    return bLegalMove || m_cBlackKingCheck != -1;
}
