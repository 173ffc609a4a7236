// Whether Black can start one of its two-move routes to a field without being mated at once.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

bool TChessboard::CanBlackHeadForFieldSafely(uint8_t field)
{
    // Without a slot to try moves in, Black is taken to get there: the caller's line stays
    // refuted rather than claimed.
    if (field >= 64 || !HasTrialSlot(*this))
        return true;
    TChessboard* board = this;
    if (IsWhiteToMove()) {
        board = CopyToNextSlot();
        if (!board->MakeWhitePassInPlace() || board->m_shPliesLeft == 0 || board->m_shPliesLeft >= POSITION_STACK_SLOTS)
            return true;
    }
    TMove moves[MAX_MOVES + 32];
    const uint8_t count = board->GenerateAllBlackMovesTowardField(FileOf(field), RankOf(field), moves, 64);
    // A refutation by the make-move routine's own probes, or no mate in one after the step.
    return TestBlackReplies(*board, moves, count, [](TChessboard& after, const TMove&) {
               return after.m_shPliesLeft != 0 && after.HasWhiteMateInOne();
           }) < 0;
}
