// The mate-in-one walk as the tests compare it: the same walk without the flight pre-test, so
// that every candidate is probed.
#pragma once

#include "board/chessboard.h"

// SearchWhiteMateInOne's answer and mating move, found by probing every candidate.
bool SearchWhiteMateInOneByEveryProbe(TChessboard& board, TMove* matingMove);
