// Move text that needs more than one move or a position: long move texts checked against a
// board, short notation of the last move and numbered move lists. Long notation: [figure] from
// '-' or ':' to [promotion] (Ng1-f3, e5:d6, e7-e8Q); short: Nf3, Nbd2, ed5, N:d5; castling "0-0"
// and "0-0-0" in both.
#pragma once

#include "board/figures.h"

#include <cstdint>
#include <vector>

class TChessboard;

// Long notation of one move. With fields (the 64 fields before the move): figure letter, ':' for
// captures and castling symbols; without: the bare "e2-e4" form. Null out prints to stdout.
// out needs room for 7 characters.
void WriteMoveText(const TMove& move, char* out, const uint8_t* fields);

// The move as the user interface shows it: figure letter from the board it is made on, ':' for
// a capture.
void FormatRootMove(const TChessboard& root, const TMove& move, char* out);

// "1. e2-e4" "2. e7-e5" ... one after another, or with bNewLines starting with a line feed and
// each ending with one. Null out prints to stdout; out needs 30 characters per move and one more.
void WriteMoveList(const std::vector<TMove>& moves, char* out, bool bNewLines, const uint8_t* fields);

// From, to or promotion type differ.
constexpr bool AreMovesDifferent(const TMove& a, const TMove& b) { return !AreMovesEqual(a, b); }
