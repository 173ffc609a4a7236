// The mouse on the board and the figure palette: drag-and-drop moves with promotion by the
// quarter of the target field, and the set-up of the start position.
#pragma once

#include <cstdint>

// Column of the set-up palette -> figure type (no colour); throws the text
// "Cannot convert column to piece." above column 6.
uint8_t ColumnToPiece(uint8_t column);
// The column of g_cFigureInHand; 255 for none; throws "Unknown figure code passed to PieceToColumn.".
uint8_t PieceToColumn();
// True unless the start position is open for set-up.
bool IsPlayMode();
// The field under a client point of the board, or -1 off the board.
int FieldAtPoint(int x, int y);
// The promotion figure of the quarter of the target field the point lies in.
uint8_t PromotionOfQuarter(int x, int y);

class TChessboard;
#include <string>
// The status note after a hand-made Black move (White to move on the board): what the
// precalculated data, a mate in one or the problem's temporary register know of the position.
std::wstring NoteAfterBlackMove(TChessboard& next);
class TChessProblem;
// The status note after a hand-made White move: "Stalemate" or White's threats in a mate-in-n
// problem, else the mate kind or the description of Black's defences.
std::wstring NoteAfterWhiteMove(TChessboard& next, const TChessProblem& problem);

void OnBoardButtonDown(int x, int y);
void HandleMouseButtonUp(int x, int y, bool bMiddleButton);
void HandleMouseMove(int x, int y, bool bLeftDown);
void HandleRightButtonUp(int x, int y);
// The top-left corner of the start/stop button: a release of a button there asks the next solve
// to keep the temporary register and the stored results.
bool IsPointInToolCorner(int x, int y);
