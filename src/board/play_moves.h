// Playing moves that come as text (typed, pasted or stored in variants) on the position stack.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Called after a move was made: the move's four bytes and -1 (the shown problem).
using TMadeMoveCallback = void (*)(uint32_t move, int32_t problemNumber);

// The from field of the figure (a code, or a bare type of the side to move) that can reach
// `to`, by geometry only; disambiguation ' ', a file 'a'-'h' or a rank '1'-'8'. Throws the narrow
// text "Error in FindPosFrom()" when no figure or more than one fits.
uint8_t FindPosFrom(const TChessboard& board, uint8_t figure, uint8_t to, char disambiguation);

// Plays one move of the side to move given in long or short notation; the board after it in
// the position stack, or null when the text is no legal move. Never throws.
TChessboard* MakeMove(TChessboard& board, const char* text, TMadeMoveCallback callback);
