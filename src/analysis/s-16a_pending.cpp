// Board services of neighbouring analysis that the king-zone rules call; until they land these
// keep the rules sound.
#include "board/chessboard.h"
#include "board/tables.h"

// STAND-IN: the real counts look one ring further out for fields White does not hold; 1 calls
// the ring open, so no neighbour is taken as shut for lack of them.
uint8_t TChessboard::CountOpenNextRingFieldsQueenRule(uint8_t, int, int) { return 1; }
uint8_t TChessboard::CountOpenNextRingFieldsRookRule(uint8_t, int, int) { return 1; }

// STAND-IN: the real test looks for a move of the figure that White cannot punish; yes counts
// the figure as free.
bool TChessboard::HasBlackFigureSafeMove(uint8_t, bool) { return true; }

// STAND-IN: the real test tells whether White's capture on the field leaves the promotion field
// guarded; no keeps the pawn's run doubtful instead of stopped.
bool TChessboard::IsCaptureClearOfPromotionGuard(uint8_t, uint8_t) { return false; }

// STAND-IN: the real test judges whether the black figures can stop the white pawn; no claims no
// unhindered run.
bool TChessboard::TestBlackFigureConstellation(int, int) { return false; }

// STAND-IN: the real test tells whether a white pawn can legally take on the field now; no adds
// no score.
bool TChessboard::CanWhitePawnCaptureOnFieldNow(uint8_t) { return false; }
