// The figure move scan: one body per kind of figure whose switches make the move and capture
// generators of both sides. The members of TChessboard that name them are one-line wrappers.
// Plain byte scans, no allocation, no legality test (the make-move routines and the legality
// filters settle that). Only from, to and promotion of an entry are written; its value byte
// keeps what the list held.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// bBlack: the moving side. bCaptures: only the moves that take a figure (en passant included);
// a pawn then promotes only by taking.

// The figure on the field by its exact code; a blocked pawn or any other code has no moves. The
// queen's rook moves come before its bishop moves.
template <bool bBlack, bool bCaptures>
uint8_t ScanFigureMoves(const TChessboard& board, uint8_t field, TMove* out);

// bOffKingLine: less the moves after which the pawn still stands on its line to the other
// side's king (the moves that can uncover a check from behind it). White's pawn gives only its
// check answers while White is in check.
template <bool bBlack, bool bCaptures, bool bOffKingLine>
uint8_t ScanPawnMoves(const TChessboard& board, int file, int rank, TMove* out);

template <bool bBlack, bool bCaptures>
uint8_t ScanKnightMoves(const TChessboard& board, int file, int rank, TMove* out);

// bStraight: the rook's lines, else the bishop's diagonals.
template <bool bBlack, bool bCaptures, bool bStraight>
uint8_t ScanLineMoves(const TChessboard& board, uint8_t field, TMove* out);

// The steps (not tested for attack), then castling from the home field (legal ones only).
template <bool bBlack, bool bCaptures>
uint8_t ScanKingMoves(const TChessboard& board, int file, int rank, TMove* out);

// The king's steps that leave its line (rank, file or diagonal) with the other side's king, in
// the order of the king's steps; written from out[count] on.
template <bool bBlack>
void PutKingStepsOffKingLine(const TChessboard& board, int file, int rank, TMove* out, uint8_t& count);
