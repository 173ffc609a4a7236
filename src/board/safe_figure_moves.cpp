// Can a white figure move to safety without repeating the line? The cut-off rules ask it of the
// white queen before they let a line with a free black king go on.
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstring>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// The position after White's move equals the one after White's move two moves earlier.
bool RepeatsTwoMovesBack(const TChessboard& before, const TChessboard& after)
{
    const TChessboard* p = before.m_pPrevious;
    p = p ? p->m_pPrevious : nullptr;
    p = p ? p->m_pPrevious : nullptr;
    return p && std::memcmp(p->m_cFields, after.m_cFields, sizeof after.m_cFields) == 0;
}

bool IsMovedFigureSafe(TChessboard& after, uint8_t to)
{
    const int blackKing = after.BlackKingField();
    const bool bNextToKing = KingDistance(to, blackKing) == 1;
    const int check = after.m_cBlackKingCheck;
    if (check == -1 || check == to) {
        if (bNextToKing && !after.IsFieldAttackedByWhite(FileOf(to), RankOf(to)))
            return false;
        uint8_t attacker;
        return !after.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker);
    }
    // Another figure checks: only the king could take, and only an uncovered figure.
    return !bNextToKing ||
           after.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(blackKing));
}

} // namespace

bool TChessboard::HasSafeNonRepeatingMoveOfWhiteFigure(uint8_t field, uint8_t)
{
    if (field >= 64 || !m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    if (!IsWhiteToMove()) {
        if (m_cBlackKingCheck != -1)
            return false;
        TChessboard* passed = CopyToNextSlot();
        return passed->MakeBlackPass() && passed->HasSafeNonRepeatingMoveOfWhiteFigure(field, 0);
    }
    if (!(m_cFields[field] & FIGURE_WHITE))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateWhiteFigureMoves(field, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move) || RepeatsTwoMovesBack(*this, *after))
            continue;
        if (IsMovedFigureSafe(*after, move.m_cTo))
            return true;
    }
    return false;
}

bool TChessboard::HasWhiteQueenSafeMove()
{
    const bool bBlackToMove = !IsWhiteToMove();
    for (uint8_t f = 0; f < 64; ++f) {
        if ((m_cFields[f] & ~FIGURE_BLOCKED) != WHITE_QUEEN)
            continue;
        if (bBlackToMove && (m_cBlackKingCheck == 64 || m_cBlackKingCheck == f))
            continue;
        if (HasSafeNonRepeatingMoveOfWhiteFigure(f, 0))
            return true;
    }
    return false;
}
