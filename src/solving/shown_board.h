// What the main window shows and keeps per problem that the engine's services read: the shown
// board and the redo lists of the problems.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>
#include <map>
#include <vector>

// The board shown in the main window (the current problem's current board); null when none.
extern TChessboard* g_pDisplayedChessboard;

// Per problem number the moves taken back that the redo command can play again, the next one
// last. Guarded by g_csDisplay: the window's thread takes moves back and redoes them while a
// solving thread plays its key move into the lists.
using TRedoList = std::vector<TMoveWithText>;
extern std::map<uint32_t, TRedoList> g_mapRedoLists;

// After a move on the board of the problem (-1: the shown problem): the redo list loses its
// last entry when that is the move, else it is emptied.
void UpdateRedoListAfterMove(const TMove& move, int32_t problemNumber);

// The boards from the shown board back to its root, both included; 0 when none is shown.
uint16_t CountDisplayedPositions();

// Plays a line such as "1.e4 e5 2.Nf3 Nc6"; the position after the last move, or null when a
// move fails (the redo lists and the stack slots of the line are then put back).
TChessboard* PlayMovesFromText(TChessboard& board, const char* text);
