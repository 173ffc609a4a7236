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
    // The walk ends at a safe move; one after which White can no longer force mate is as safe as
    // a move can be.
    auto kept = [&](const TMove& move) { return !bCapturesOnly || (m_cFields[move.m_cTo] & FIGURE_WHITE); };
    return TestBlackRepliesWhere(*this, moves, count, kept, [](TChessboard& after, const TMove&) {
               return after.IsLastMovedFigureEnPrise() || after.IsLastMovedFigureHanging() || after.HasWhiteMateInOne();
           }) < 0;
}
