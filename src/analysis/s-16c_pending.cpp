// Routines the pawn-stopping probe calls that are not built yet.
#include "board/chessboard.h"

// STAND-IN: the real probe lists White's answers to the check that also stop the pawn (the
// king's unmasking steps among them), marked as the probe marks its answers; an empty list
// establishes nothing.
uint8_t TChessboard::ProbeKeepKingOnTheEdgeInCheck(uint8_t, uint8_t, uint8_t, uint8_t, TMove*) { return 0; }
