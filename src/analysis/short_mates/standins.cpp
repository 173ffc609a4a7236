// The short-mate and look-ahead routines not built yet, each in its least sound form: it never
// claims a mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "analysis/sea_snake/king_region.h"
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/sea_snake_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// STAND-IN: the real test answers from the geometry of the check (flights, captures,
// interpositions, en passant); this one tries White's check replies, so it never calls a check
// unanswerable that White can meet.
bool TChessboard::CanWhiteParryCheck()
{
    if (m_cWhiteKingCheck == -1 || !HasTrialSlot(*this))
        return true;
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateWhiteCheckReplies(replies);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        if (next->TryMakeWhiteMove<true>(replies[i]))
            return true;
    }
    return false;
}
