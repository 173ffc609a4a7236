// Small position tests the candidate evaluation asks: whether a white figure is protected on
// its field, whether Black can contest a field, and White's rook surplus.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"

bool TChessboard::TestFieldForSequentialSearch(uint8_t field) const
{
    if (field >= 64)
        return false;
    uint8_t entries[32];
    const uint8_t n = ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), entries);
    for (uint8_t i = 0; i < n; ++i)
        if (entries[i] < 64) // a pinned defender (+64) cannot take back
            return true;
    return false;
}

bool TChessboard::TestBlackMovesAgainstField(uint8_t, uint8_t field)
{
    // Without room for a trial Black is given the benefit of the doubt.
    if (field >= 64 || IsWhiteToMove() || !HasTrialSlot(*this))
        return true;
    const int file = FileOf(field), rank = RankOf(field);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    return TestBlackReplies(*this, moves, count, [&](TChessboard& after, const TMove& move) {
               return move.m_cTo != field && !after.IsFieldAttackedByBlackExceptKing(file, rank);
           }) < 0;
}

uint8_t TChessboard::TestRookMaterialBalance() const
{
    const uint8_t* n = m_cFigureCounts;
    const int surplus = n[COUNT_WHITE_ROOKS] - n[COUNT_BLACK_QUEENS] - n[COUNT_BLACK_ROOKS];
    return static_cast<uint8_t>(surplus > 0 ? surplus : 0);
}
