// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "board/chessboard.h"






// STAND-IN: the real test (Position analysis II) tells whether a White runner promotes within the
// White moves left; no claims no promotion.
bool TChessboard::CanWhitePawnPromoteWithinPlies() { return false; }

