// Position tests not built yet, each in its least sound form.
#include "board/chessboard.h"

// STAND-IN: the real test judges from the material and the lines of the last move whether the
// key white figure keeps its hold (false for a white rook on the black king's edge line). This
// one answers that it does not, so the relaxation never exchanges the edge heuristic for the
// surrounded king on its account.
bool TChessboard::TestKeyWhiteFigureForLastMove() { return false; }
