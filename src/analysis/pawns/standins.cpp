// The pawn and promotion routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real test tells whether White may use a field Black attacks on the king's route
// (a promotion field); no keeps the route off it.
bool TChessboard::TestWhitePromotionField(uint8_t) { return false; }

