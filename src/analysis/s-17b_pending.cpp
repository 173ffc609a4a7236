// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "board/chessboard.h"

// STAND-IN: the real test looks the reply up in the list kept for the previous White move; no
// lets the deepening run.
bool TChessboard::IsReplyListedForPreviousMove() const { return false; }
