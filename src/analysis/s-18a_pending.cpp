// Routines of other subsystems the sea-snake tests ask, not built yet: the least that keeps the
// answers sound (a mate is claimed only when one is proven, nothing is cut).
#include "analysis/sea_snake_internal.h"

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

// STAND-IN: the real short search (mate in at most three moves, single-legal-reply checks)
// belongs to the mate searches; the mate-in-three test answers the same question.
bool FindMateShort(TChessboard* board) { return ShallowMate(*board); }


// STAND-IN: the real continuation plays the screened forcing moves again with the budget; the
// mate in one it keeps is a real mate.
bool TChessboard::ContinueForcedMateProbe(uint16_t) { return HasWhiteMateInOne(); }








