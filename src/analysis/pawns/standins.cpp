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

// STAND-IN: the real test tells whether White's capture on the field leaves the promotion field
// guarded; no keeps the pawn's run doubtful instead of stopped.
bool TChessboard::IsCaptureClearOfPromotionGuard(uint8_t, uint8_t) { return false; }

// STAND-IN: the real test judges whether the black figures can stop the white pawn; no claims no
// unhindered run.
bool TChessboard::TestBlackFigureConstellation(int, int) { return false; }

// STAND-IN: the real test tells whether a white pawn can legally take on the field now; no adds
// no score.
bool TChessboard::CanWhitePawnCaptureOnFieldNow(uint8_t) { return false; }

// STAND-IN: the real test (candidate evaluation) looks for a black promotion threat beside the
// file; yes sends the rook probe the careful way.
bool TChessboard::HasBlackPromotionThreat(uint8_t) { return true; }
