// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "board/chessboard.h"



// STAND-IN: the real test (pawn fields and pawn paths) tells whether the White pawn can walk and
// take its way to the field; no keeps every pawn difference from a target position recorded.
bool CanWhitePawnReachField(const uint8_t*, int, int, uint8_t) { return false; }


// STAND-IN: the real test (Black two-move reach) tells whether a black figure reaches the field
// within two moves; yes lets Black stop every pawn.
bool TChessboard::CanAnyBlackFigureReachFieldInTwoMoves(int, int) { return true; }


// STAND-IN: the real pawn test (pawn fields and pawn paths) tells whether the black pawn on the
// field runs through; 0 (it does not) sorts no pawn as a runner.
uint8_t TChessboard::TestFieldRecursively(int, int, uint8_t*) { return 0; }
