// Playing one move in a problem without stipulation: a small material evaluator picks the move
// of the side to move on the shown board, and a thread of its own plays it on the board.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

// The figure's worth by its type bits: king 10, pawn 1, bishop and knight 3, rook 5, queen 9.
int32_t PlayFigureValue(uint8_t code);
// 1 when no figure of the colour (FIGURE_WHITE or FIGURE_BLACK) hangs, else 0.
int IsSideSafe(const TChessboard& board, uint8_t colour);
// What the side to move can win by a sequence of captures (0 or more).
int32_t WhiteCaptureGain(TChessboard& board);
int32_t BlackCaptureGain(TChessboard& board);
// The score of the move for the side that made it; board is the position after it.
int32_t ScorePlayedMove(TChessboard& board, const TMove& move);
// Appends the best move of the side to move on the board (nothing when it has none).
void PickPlayMove(TChessboard& board, TUniqueMoveVector<TMove>& list);
// The thread procedure: picks and plays one move on the shown board.
void PlayMoveThreadProc();
