// Is the White queen in danger: attacked, and (out of check) without a field to go to where
// Black cannot take her, or (in check) unable to be saved together with the king. The board is
// left as it was found.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"

namespace {

// The field of the single White queen, or NO_FIELD when there is none or more than one that the
// lists do not name.
uint8_t WhiteQueenField(const TChessboard& board)
{
    if (board.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
        return NO_FIELD;
    if (board.m_bWhiteFigureListsValid)
        return board.m_cWhiteQueen < 64 ? board.m_cWhiteQueen : NO_FIELD;
    if (board.m_cFigureCounts[COUNT_WHITE_QUEENS] > 1)
        return NO_FIELD;
    for (uint8_t field = 0; field < 64; ++field)
        if (board.m_cFields[field] == WHITE_QUEEN)
            return field;
    return NO_FIELD;
}

// With the queen lifted and no black figure but the king able to take on the target: the black
// king cannot reach it, or White covers it.
bool IsSafeFromBlackKing(const TChessboard& board, uint8_t target)
{
    return KingDistance(target, board.BlackKingField()) > 1 || board.IsFieldAttackedByWhite(FileOf(target), RankOf(target));
}

bool HasSafeQueenMove(TChessboard& board, uint8_t queen)
{
    TMove moves[32]; // a queen has at most 27 moves
    uint8_t count = board.GenerateWhiteFigureMoves(queen, moves);
    count = board.RemoveWhiteMovesOfPinnedFigures(moves, count);
    TPositionRestore restore(board);
    board.m_cFields[queen] = 0;
    --board.m_cFigureCounts[COUNT_WHITE_QUEENS];
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t target = moves[i].m_cTo;
        uint8_t attacker;
        if (board.FindBlackAttackerOfField(FileOf(target), RankOf(target), &attacker))
            continue;
        if (IsSafeFromBlackKing(board, target))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::IsWhiteQueenEndangered(uint8_t* out)
{
    *out = 0;
    const uint8_t queen = WhiteQueenField(*this);
    if (queen == NO_FIELD)
        return false;
    uint8_t attackers[32];
    const uint8_t a = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(queen), RankOf(queen), attackers);
    if (a == 0)
        return false;
    const int check = m_cWhiteKingCheck;
    if (check == 64)
        return true;
    if (check < 0)
        return !HasSafeQueenMove(*this, queen);
    // Single check: the queen matters only when she can answer it on the line to the checker.
    bool bCheckerAttacksQueen = false;
    for (uint8_t i = 0; i < a; ++i)
        bCheckerAttacksQueen |= attackers[i] == check;
    // No common line with the checker, or a figure between them (false for fields on no line).
    if (!IsLineEmptyBetween(m_cFields, queen, check))
        return true;
    uint8_t list[32];
    const uint8_t g = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(check), RankOf(check), list);
    const uint8_t w = ListWhiteAttackersWithPinFlags(FileOf(check), RankOf(check), list);
    if (g == 0)
        return false;
    if (a == 1 && bCheckerAttacksQueen) {
        if (w > 1)
            return false;
        *out = 1;
        return true;
    }
    return !(w > g && a == 1);
}
