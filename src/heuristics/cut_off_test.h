// The cut-off test of the heuristic passes: after a Black reply, is the line doubtful under the
// special heuristics active at the node? IsMateDoubtfulByHeuristics (declared with the board) is
// the plain instance; the move-logging searches get the one with bLogMoves set.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// 0 allowed, 1 doubtful, 2 mate impossible, -1 allowed through a tolerated exception. The node
// (White to move) and the context's nesting counter are as they were afterwards; the move, when
// given, may get marks in its flag bits.
template <bool bLogMoves>
int8_t RunCutOffTest(TChessboard* node, TMove* move);
