// White's move list narrowed to the moves the online tablebase answer shows winning in time
// (the answer grouped by score with GroupLiChessMovesByScore).
#pragma once

#include "board/chessboard.h"
#include "tablebase/lichess_cache.h"

// A score group applies to the board when it is a win without a distance (0x7FFF), a mate within
// the plies left, or nothing known (0x8000). Both filters keep only the list's moves of the
// applying groups, in their order, and leave the list alone when no group applies or it holds
// nothing; the count left. The first also writes each kept move's DTZ into its value byte (the
// last applying group that holds the move gives it).
int FilterMovesByLiChessScoresWithDtz(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores);
int FilterMovesByLiChessScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores);
// Some group carries a distance to mate (a score other than 0, 0x7FFF, 0x8001 and 0x8000).
bool HasLiChessScoreWithDistance(const TLiChessScoredMoves& scores);
