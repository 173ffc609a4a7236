// Whether one black figure has a move White cannot punish at once.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

bool TChessboard::HasBlackFigureSafeMove(uint8_t field, bool bCapturesOnly)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_BLACK) || IsWhiteToMove() || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackFigureMoves(field, moves);
    count = RemoveIllegalBlackMoves(moves, count);
    for (uint8_t i = 0; i < count; ++i) {
        if (bCapturesOnly && !(m_cFields[moves[i].m_cTo] & FIGURE_WHITE))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove<false>(move);
        if (made == 0)
            continue;
        // White can no longer force mate after it: the move is as safe as a move can be.
        if (made < 0)
            return true;
        if (!after->IsLastMovedFigureEnPrise() && !after->IsLastMovedFigureHanging() && !after->HasWhiteMateInOne())
            return true;
    }
    return false;
}
