// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "board/chessboard.h"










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
