// The level searches of the FindMate variants: the defence step of variants 1 and 2. Variant 1
// is the root level of Black's defence analysis (a shown position with Black to move): it
// examines every Black reply, enters each refutation in the problem's answer list and reports
// it; variant 2 is every level below.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Black to move: RESULT_MATE when White mates after every legal reply within the board's plies
// left; otherwise RESULT_NO_MATE, RESULT_DOUBTFUL or RESULT_REPETITION. A stopped step returns
// RESULT_NO_MATE.
template <int nVariant, bool bLogMoves>
int8_t FindMateDefenceVariant(TChessboard* board);
