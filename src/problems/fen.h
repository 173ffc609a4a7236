// FEN: the placement alone for problem files, the clipboard and the logs; the six fields for
// the online tablebase queries. The reader takes only the placement, and tells through two
// flags whether the text denies a castling the position permits or names an en-passant field.
#pragma once

#include "board/chessboard.h"

#include <cstddef>
#include <string>
#include <vector>

// Room for the longest full text with its terminator.
constexpr std::size_t FEN_BUFFER_SIZE = 90;

// Whether the text reads as a valid position (on a scratch board of its own).
bool IsValidFEN(const std::string& text);

// The 64 fields of the placement that starts text (blanks around it ignored), unvalidated;
// false, with fields untouched, when the placement does not parse.
bool ReadFENPlacement(const std::string& text, uint8_t fields[64]);

// The blank-separated words after the placement of a FEN text (side, castling, en passant, the
// two counters).
std::vector<std::string> FENFieldWords(const std::string& text);

// The fields after the placement, judged against the start position read from it: a problem holds
// none of them, so only the reading every problem gets passes (White to move, every castling
// the position permits, no en-passant capture on the first move; the counters are free).
// Empty when the fields pass, none given included; otherwise the message naming the field.
std::string FENFieldsFault(const TChessboard& board, const std::vector<std::string>& fields);
