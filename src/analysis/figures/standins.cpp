// The per-figure and line routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real routine lists the white sliders whose lines run through the field; none
// scores no unmasked line.
uint8_t TChessboard::CollectWhiteSlidersThroughField(uint8_t, uint8_t*, uint8_t*) { return 0; }

// STAND-IN: the real count of the check lines of a queen's field; none.
uint8_t TChessboard::CountFiguresOnCheckLine(uint8_t) { return 0; }
