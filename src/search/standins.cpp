// The mate-search routines not built yet, each in its least sound form: it never claims a mate and
// never cuts a line until the real routine replaces it here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "search/results.h"

// STAND-IN: the real defence step answers every Black reply with the global register's
// precalculated results and the search within the budget; this one proves no mate.
int8_t TChessboard::SearchDefenceWithGlobalRegister(uint16_t) { return RESULT_NO_MATE; }
