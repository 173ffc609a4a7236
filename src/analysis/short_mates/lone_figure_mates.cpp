// Does one White figure mate by its own moves while Black only passes? Moves and passes are made
// on the position stack; the probed board is not changed.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>

namespace {

// The figure gets at most three moves: enough for the pattern mates its callers look for, and
// with Black passing a queen's tree stays small (27 moves a ply, checks only at the last).
constexpr uint16_t LONE_FIGURE_MATE_PLIES = 5;

// White to move: the figure on the field mates within `plies` (odd) while Black passes; it never
// goes back to the field it left one move earlier.
bool DoesFigureMateAlone(TChessboard& board, uint8_t field, uint16_t plies, uint8_t left)
{
    if (!HasTrialSlot(board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = board.GenerateWhiteFigureMoves(field, moves);
    for (uint8_t i = 0; i < count; ++i) {
        if (moves[i].m_cTo == left)
            continue;
        // Only a check can mate at the last ply (the queen's test leaves discovered checks out).
        if (plies < 3 && !board.DoesWhiteMoveGiveCheck(moves[i]) && !IsDiscoveredCheck(board, moves[i], board.BlackKingField()))
            continue;
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!after->TryMakeWhiteMove(move))
            continue;
        if (after->m_cBlackKingCheck != -1) {
            // Black cannot pass in check: the check mates or the line ends.
            if (!after->CanBlackAnswerCheck())
                return true;
            continue;
        }
        if (plies < 3 || !HasTrialSlot(*after))
            continue;
        TChessboard* passed = after->CopyToNextSlot();
        if (passed->MakeBlackPass() && DoesFigureMateAlone(*passed, moves[i].m_cTo, static_cast<uint16_t>(plies - 2), field))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanWhiteFigureMateWithBlackPassing(uint8_t field)
{
    if (field >= 64 || !(m_cFields[field] & FIGURE_WHITE))
        return false;
    if (IsWhiteToMove())
        return DoesFigureMateAlone(*this, field, std::min(m_shPliesLeft, LONE_FIGURE_MATE_PLIES), NO_FIELD);
    if (m_cBlackKingCheck != -1 || !HasTrialSlot(*this))
        return false;
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return false;
    return DoesFigureMateAlone(*passed, field, std::min(passed->m_shPliesLeft, LONE_FIGURE_MATE_PLIES), NO_FIELD);
}
