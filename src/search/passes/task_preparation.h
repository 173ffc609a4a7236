// The figure-code test of a solve's positions (the task preparation itself is the board's,
// declared in board/chessboard.h).
#pragma once

#include "board/chessboard.h"

#include <cstdint>

bool IsValidFigureCode(uint8_t code);
