// White's move list ordered by the online tablebase answer (the answer grouped by score with
// GroupLiChessMovesByScore). The answer comes from outside the program: it orders the list and
// never shortens it, so a mate or its absence is only ever proved by the search.
#pragma once

#include "board/chessboard.h"
#include "tablebase/lichess_cache.h"

// A score group applies to the board when it is a win without a distance (0x7FFF), a mate within
// the plies left, or nothing known (0x8000).
struct TLiChessOrder {
    int m_nApplying = 0;    // the moves of applying groups, now in front
    int m_nMatesInTime = 0; // of these the mates within the plies left, in front of the others
};
// Stable order by rank: the mates within the plies left (the shorter first), the wins without a
// distance, the moves rated unknown, the moves the answer does not rate, and last its slow wins,
// draws and losses. The first writes the DTZ of each applying group's move into its value byte
// (the last applying group that holds the move gives it) and 255 into every other move's, unless
// no group applies: the value bytes then stay as they came.
TLiChessOrder OrderMovesByLiChessScoresWithDtz(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores);
TLiChessOrder OrderMovesByLiChessScores(const TChessboard& board, TMove* list, int count, const TLiChessScoredMoves& scores);
// Some group carries a distance to mate (a score other than 0, 0x7FFF, 0x8001 and 0x8000).
bool HasLiChessScoreWithDistance(const TLiChessScoredMoves& scores);
