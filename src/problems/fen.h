// FEN: the placement alone for problem files, the clipboard and the logs; the six fields for
// the online tablebase queries. The reader takes only the placement, and tells through two
// flags whether the text denies a castling the position permits or names an en-passant field.
#pragma once

#include "board/chessboard.h"

#include <cstddef>
#include <string>

// Room for the longest full text with its terminator.
constexpr std::size_t FEN_BUFFER_SIZE = 90;

// Whether the text reads as a valid position (on a scratch board of its own).
bool IsValidFEN(const std::string& text);
