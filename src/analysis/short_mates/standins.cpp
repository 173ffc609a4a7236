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

// STAND-IN: the real probe judges White's quick replies; non-zero only in check, so a Black
// node does not count White's grip as lost.
uint8_t TChessboard::ProbeQuickWhiteReply(uint8_t arg) { return arg == 0 && m_cWhiteKingCheck >= 0 ? 1 : 0; }

// STAND-IN: the real probe searches a mate by the figure with Black passing; none found keeps
// the line.
bool TChessboard::CanWhiteFigureMateWithBlackPassing(uint8_t) { return false; }

// STAND-IN: the real search finds a mate pattern near the black king with Black passing; none
// found keeps the king march test false.
bool TChessboard::SearchWhiteMateWithBlackPassing(uint8_t, uint8_t) { return false; }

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

// STAND-IN: the real White node of the small queen-against-rook search tries White's moves;
// no win found keeps every line open.
bool TChessboard::CanWhiteWinBlackRookWithin(uint16_t) { return false; }
bool TChessboard::CanWhiteWinBlackRookWithinRecording(uint16_t) { return false; }

// STAND-IN: the real test makes every answer to the check; no claims no loss.
bool TChessboard::DoAllBlackAnswersLoseToMateOrCapture() { return false; }

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// Mate within three moves on a copy capped at five plies: a real mate, found by a shallower test.
bool ShallowMate(TChessboard& board)
{
    return sea_snake::MateInThreeCapped(board);
}

} // namespace

// STAND-IN: the real test searches mate within the plies left (up to nine); the mate in three
// it asks instead misses the longer mates but never claims a false one.
bool TChessboard::HasWhiteMateInFive() { return ShallowMate(*this); }

// STAND-IN: the real mini search finds mate within the plies left (up to nine); the shallower
// mate in three never claims a false mate.
bool FindMateMiniSearch(TChessboard* board) { return ShallowMate(*board); }
