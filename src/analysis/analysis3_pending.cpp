// Routines another part of the engine provides; these answers keep every result sound until the
// real ones arrive.
#include "board/chessboard.h"

// STAND-IN: the real test tries the black figures' moves and asks for a quick mate after each;
// "there is such a move" makes the forced-return test reject its White move, which only widens
// the search.
int8_t TChessboard::HasBlackFigureMoveAvoidingQuickMate() { return 1; }

// STAND-IN: the real test tries the black figures' moves and asks for a mate in one after each;
// "there is such a move" makes the forced-return test reject its White move, which only widens
// the search.
int8_t TChessboard::HasBlackFigureMoveAvoidingMateInOne() { return 1; }

