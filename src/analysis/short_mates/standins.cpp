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

// STAND-IN: the real test finds Black's single defence against the short mates; none follows
// no line.
bool TChessboard::FindBlackSingleDefence(TMove&) { return false; }

// STAND-IN: the real tests judge queen moves and checks as decisive; none is, so a probe wins
// only by a mate it finds itself.
bool TChessboard::IsWhiteCheckDecisive() { return false; }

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

// STAND-IN: the real test looks for a black reply (other than taking the move back) that escapes
// White's short mates; "Black holds" claims no win for White.
bool TChessboard::HasBlackReplyAvoidingQuickMate(const TMove&) { return true; }

// STAND-IN: the real test also finds an uncapturable queen promotion and a White move after
// which every black reply passes its inner mate test; a mate in one alone is a short win too.
bool TChessboard::HasWhiteShortWin() { return HasWhiteMateInOne(); }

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

// STAND-IN: the real test recognises the queen-against-rook case; no deepens nothing.
bool TChessboard::IsQueenVersusRookDeepeningCase() { return false; }
