// Board services the rook-line rating calls that are not built yet.
#include "board/chessboard.h"

// STAND-IN: the real test accepts a file or rank between two fields that holds only straight
// movers, at most one of the other colour; no line is accepted, so no partner adds to a rating.
bool TChessboard::IsRookLineBetweenSound(int, int, int, int) { return false; }
