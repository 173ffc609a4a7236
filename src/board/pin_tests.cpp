// Pin test of a field number toward the black king.
#include "board/chessboard.h"
#include "board/pin_rule.h"

bool TChessboard::IsFieldIndexPinnedToBlackKing(uint8_t field) const
{
    // The walk alone, without the figure-count shortcuts of IsFieldPinnedToBlackKing.
    return IsFieldPinnedByWalk<true, false>(*this, FileOf(field), RankOf(field));
}
