// The pawn and promotion routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real evaluation judges a white promotion; out[0] = 0 calls it impossible.
uint8_t* TChessboard::EvaluateWhitePromotionMove(uint8_t out[2], int, int, int, int)
{
    out[0] = 0;
    out[1] = 0;
    return out;
}

// STAND-IN: the real test tells whether White may use a field Black attacks on the king's route
// (a promotion field); no keeps the route off it.
bool TChessboard::TestWhitePromotionField(uint8_t) { return false; }

// STAND-IN: the real test judges whether the promotion checks the black king; no marks none.
bool TChessboard::DoesWhitePromotionGiveCheck(const TMove&) { return false; }

// STAND-IN: the real test judges the black pawns of b5..f6 capturing toward the centre; no
// keeps the back-rank defence from counting.
bool TChessboard::TestBlackPawnCentre() { return false; }
