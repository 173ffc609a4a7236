// The root threat moves of the FindForcedMate root lists: run once per root move and pass, so
// the costly search for a single Black escape is made here and at no inner node.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "candidates/ffm_tests.h"

bool TChessboard::FindOnlyBlackEscapeFFM(TMove& escape)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, replies);
    int escapes = 0;
    const int made = TestBlackReplies(*this, replies, n, [&](TChessboard& reply, const TMove& r) {
        bool bRefuted = reply.HasWhiteMateInOne();
        if (!bRefuted && reply.m_shPliesLeft >= 2) {
            if (reply.m_shPliesLeft <= 5) {
                bRefuted = reply.HasWhiteMateInThree();
            } else {
                TChessboard* capped = reply.CopyToNextSlot();
                capped->m_shPliesLeft = 5;
                capped->m_pPrevious = this;
                bRefuted = capped->HasWhiteMateInThree();
            }
        }
        if (!bRefuted)
            bRefuted = reply.ProbeForcedMateUpTo7Plies();
        if (bRefuted)
            return true;
        if (++escapes > 1)
            return false;
        escape = r;
        return true;
    });
    return made >= 0 && escapes == 1;
}

uint8_t TChessboard::AppendRootThreatMoves(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteTrialMoves(*this, moves);
    uint8_t total = count;
    for (uint8_t i = 0; i < n; ++i) {
        if (ContainsMove(count, list, moves[i]))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = moves[i];
        if (!after->MakeWhiteMove(made))
            continue;
        TMove escape{};
        // The single escape is searched on the board after the move; the threat test then
        // reuses the slots below it, so it comes second.
        bool bAccept = after->FindOnlyBlackEscapeFFM(escape) && after->ThreatensMateFFM<8>();
        if (!bAccept)
            bAccept = IsQuietSqueezeFFM(*this, *after, moves[i]);
        if (bAccept)
            list[total++] = moves[i];
    }
    return total;
}
