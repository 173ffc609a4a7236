// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "board/chessboard.h"

// STAND-IN: the real test tells whether the last Black move left a lone black queen on a diagonal
// White can take on safely; no keeps the move as useful.
bool TChessboard::IsLoneBlackQueenExposedByLastMove() const { return false; }

// STAND-IN: the real test tells whether the figure Black just moved hangs; no keeps the move as
// useful.
bool TChessboard::IsLastMovedFigureHanging() const { return false; }

// STAND-IN: the real probe tells whether the black king keeps a flight after every White move;
// no lets the plain loss tests decide.
bool TChessboard::DoesBlackKingKeepEscapeAfterEveryWhiteMove() { return false; }

// STAND-IN: the real test follows the black pawn's captures down its file; no lets the pawn count
// as able to move.
bool TChessboard::IsBlackPawnStuck(int8_t, int8_t) const { return false; }

// STAND-IN: the real collector lists White's forcing moves; none finds no forcing move.
uint8_t TChessboard::CollectForcingWhiteMoves(TMove*) { return 0; }

// STAND-IN: the real test tells whether the move frees a blocked figure; 0 frees none.
uint8_t TChessboard::CheckBlockedFiguresAfterMove(uint8_t, uint8_t) { return 0; }

// STAND-IN: the real test looks for a White move whose figure cannot be taken; yes keeps the
// blocked-figure test from firing.
bool TChessboard::HasWhiteSafeMove(uint8_t, uint8_t) { return true; }

// STAND-IN: the real test looks for a White pawn in the rectangle; yes counts no black pawn as
// running away.
bool TChessboard::HasWhitePawnInRange(int, int, int, int) const { return true; }

// STAND-IN: the real test follows the black figure's two-move routes to the field; yes lets
// Black stop the pawn.
bool TChessboard::CanBlackFigureReachFieldInTwoMoves(uint8_t, uint8_t) { return true; }

// STAND-IN: the real test finds a black pawn that runs to promotion; none keeps the lone-queen
// probe from running.
uint8_t TChessboard::FindRunningBlackPawn() { return NO_FIELD; }

// STAND-IN: the real measures count the black king's region; 0 now and 255 after any move keep
// every king move counting as a widening one.
uint8_t TChessboard::MeasureBlackKingRegion() { return 0; }
uint8_t TChessboard::MeasureBlackKingRegionAfterMove(const TMove&) { return 255; }

// STAND-IN: the real test looks the reply up in the list kept for the previous White move; no
// lets the deepening run.
bool TChessboard::IsReplyListedForPreviousMove() const { return false; }
