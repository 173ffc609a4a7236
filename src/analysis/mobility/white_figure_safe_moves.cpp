// Whether one white figure has moves after which Black cannot take it: the first such move that
// brings back no earlier position, or the number of them. Each move is tried on the next slot
// of the position stack; with Black to move the question is asked after a Black pass.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <cstring>

namespace {

// The position of two moves before comes back with the move made on `after`.
bool BringsBackPositionOfTwoMovesBefore(const TChessboard& after)
{
    const TChessboard* earlier = &after;
    for (int back = 0; back < 4 && earlier; ++back)
        earlier = earlier->m_pPrevious;
    return earlier && std::memcmp(earlier->m_cFields, after.m_cFields, sizeof after.m_cFields) == 0;
}

// White to move: the safe moves of the figure on the field; with bFirst the count stops at the
// first one that brings back no position of two moves before.
template <bool bFirst>
uint8_t CountSafeFigureMoves(TChessboard& board, uint8_t field)
{
    if (!HasTrialSlot(board) || !(board.m_cFields[field] & FIGURE_WHITE))
        return 0;
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateWhiteFigureMoves(field, moves);
    uint8_t count = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        if (bFirst && BringsBackPositionOfTwoMovesBefore(*after))
            continue;
        if (!IsArrivalFieldSafeForWhite(*after, moves[i].m_cTo))
            continue;
        ++count;
        if (bFirst)
            return count;
    }
    return count;
}

// The question asked for White: on this board, or after a Black pass (none while Black is in
// check).
template <bool bFirst>
uint8_t AskForWhite(TChessboard& board, uint8_t field)
{
    if (board.IsWhiteToMove())
        return CountSafeFigureMoves<bFirst>(board, field);
    if (board.m_cBlackKingCheck != -1 || !HasTrialSlot(board))
        return 0;
    TChessboard* passed = board.CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return 0;
    return CountSafeFigureMoves<bFirst>(*passed, field);
}

} // namespace

bool TChessboard::HasSafeNonRepeatingMoveOfWhiteFigure(uint8_t field, int) { return field < 64 && AskForWhite<true>(*this, field) != 0; }

uint8_t TChessboard::CountSafeMovesOfWhiteFigure(uint8_t field, int) { return field < 64 ? AskForWhite<false>(*this, field) : 0; }

bool TChessboard::HasWhiteQueenSafeMove()
{
    for (uint8_t s = 0; s < 64; ++s) {
        if (m_cFields[s] != WHITE_QUEEN)
            continue;
        if (!IsWhiteToMove() && (m_cBlackKingCheck == 64 || m_cBlackKingCheck == s))
            continue;
        if (HasSafeNonRepeatingMoveOfWhiteFigure(s, 0))
            return true;
    }
    return false;
}
