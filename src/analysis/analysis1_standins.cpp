// Board services the analysis calls that are not built yet; each keeps every line open.
#include "board/chessboard.h"

// STAND-IN: the real probe searches a mate by the figure with Black passing; none found keeps
// the line.
bool TChessboard::CanWhiteFigureMateWithBlackPassing(uint8_t) { return false; }
