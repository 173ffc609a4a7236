// Predicates the analysis tests share: safe arrival fields, uncovered lines, pass checkers and
// repetitions. The board-level guards and reply loops they build on are in board/legal_replies.h.
#pragma once

#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "board/white_pass.h"

#include <cstdint>

// A white figure arriving on the field (already lifted from its own field) stays there: with
// the black king not in check, or in check from that field, neither the king (where White does
// not cover the field) nor another black figure takes it; in check from elsewhere only the king
// may take, judged with its own field emptied.
bool IsArrivalFieldSafeForWhite(TChessboard& board, uint8_t field);
// The white king's step uncovers a white line figure onto the black king: the kings share a
// clear line, the step leaves it, and the first figure behind the white king moves along it.
bool DoesWhiteKingStepUncoverLine(const TChessboard& board, const TMove& move);
// The White move opens a line from the king's field over its from-field to a white line figure
// of the line's kind (a discovered check); a move along that line opens nothing.
bool IsDiscoveredCheck(const TChessboard& board, const TMove& move, int king);
// The board is a White pass made while White was in check: the checker's field, else -1.
int GetPassCheckerField(const TChessboard& board);
// The position after the last move equals one 4, 6, 8 ... plies earlier, no pawn move, capture or
// pass between and Black's castling standing the same, and that board has 1 to maxPlies plies
// left (the caller's bound: the solve's plies or the stipulation's).
bool DoesBoardRepeatEarlierPosition(const TChessboard& board, uint16_t maxPlies);
// The bounds of the repetition rule: the plies of the solve in progress (below the stipulation's
// in a solve of a shown board) and the stipulation's plies; no limit without a problem.
uint16_t SolvePliesOf(const TChessboard& board);
uint16_t StipulationPliesOf(const TChessboard& board);
// Black's castling stands the same on both boards, as the repetition rule compares it.
bool DoCastlingStandingsAgree(const TChessboard& earlier, const TChessboard& now);
