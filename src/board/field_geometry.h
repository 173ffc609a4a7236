// Field and line geometry that needs no board record, or only its fields.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// IsFieldBetween(field, end1, end2) is declared with the board services in board/chessboard.h.

// The field is on one diagonal with both fields of the pair (low byte, high byte); index
// arithmetic only, board edges are not looked at.
bool AreFieldsOnOneDiagonal(uint8_t field, uint16_t pair);
// The figure on `field` stands between the move's target and a black slider of the line's kind.
bool IsBlackSliderBehindFieldFromMoveTarget(const uint8_t* fields, const TMove& move, uint8_t field);
// The move's target is covered by black sliders from two different lines.
bool IsFieldOnTwoBlackSliderLines(const TChessboard& board, const TMove& move);
// A figure on `start` can reach `target` by way of a field from which it checks the black king
// diagonally.
bool CanReachFieldViaDiagonalCheckField(const TChessboard& board, uint8_t start, uint8_t target);
bool IsBlackRookOrQueenOnListedField(const uint8_t* fields, uint8_t count, const uint8_t* list);
// A White pawn (the plain code) stuck for good: a black figure in front of it and none
// diagonally in front to take.
bool IsStuckWhitePawn(const uint8_t* fields, int file, int rank);
