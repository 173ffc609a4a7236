// The blocked-figure routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "board/chessboard.h"

// STAND-IN: the real test recognises the single-queen mate pattern and switches its heuristic
// on; no pattern switches nothing on.
bool TChessboard::UpdateSingleQueenMate() { return false; }
