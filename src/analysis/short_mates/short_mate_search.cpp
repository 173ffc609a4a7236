// The short mate search: mate in at most three moves, every White move tried against every
// legal Black reply (moves made on the position stack).
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

bool FindMateShort(TChessboard* board)
{
    if (!board || !HasTrialSlot(*board) || !board->IsWhiteToMove())
        return false;
    if (board->m_shPliesLeft < 3)
        return board->HasWhiteMateInOne();
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = board->GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = board->CopyToNextSlot();
        TMove move = moves[i];
        // Every reply met by a mate in one or two (capped at three plies); a mate has none.
        if (after->MakeWhiteMove(move) && after->CanWhiteMateAfterEveryBlackReply())
            return true;
    }
    return false;
}
