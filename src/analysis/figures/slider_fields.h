// The fields of a line figure's lines next to a target's box, as TChessboard's
// CountSliderFieldsNextToField counts them, with the board's occupied fields given as bits: a
// caller that has them spares the board's scan.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

uint8_t CountSliderFieldsNextToField(const TChessboard& board, uint8_t target, uint8_t figureField, uint64_t occupied);
