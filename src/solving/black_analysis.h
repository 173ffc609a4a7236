// The analysis of a shown position with Black to move: Black's best defence or refutation
// against White's mate within the plies left, found by the registers where they know it and by
// the engine's defence search otherwise, shown in the status line and played on the board.
#pragma once

class TChessboard;

// The played line repeats the board's position (same fields, side to move and Black's castling
// rights, within the stipulation) with no pawn move or capture in between.
bool IsLineRepetition(const TChessboard& board);

// The thread procedure; the mode is g_bBlackDefenceQuick.
void BlackToMoveThreadProc();
