// Board services the analysis calls that are not built yet; each keeps every line open.
#include "board/chessboard.h"

// STAND-IN: the real probe searches a mate by the figure with Black passing; none found keeps
// the line.
bool TChessboard::CanWhiteFigureMateWithBlackPassing(uint8_t) { return false; }

// STAND-IN: the real search finds a mate pattern near the black king with Black passing; none
// found keeps the king march test false.
bool TChessboard::SearchWhiteMateWithBlackPassing(uint8_t, uint8_t) { return false; }

// STAND-IN: the real count of black figures with a safe move; 2 counts Black as mobile.
uint8_t TChessboard::CountBlackFiguresWithSafeMove() { return 2; }

// STAND-IN: the real generator gives White's forcing moves; none looks no further.
uint8_t TChessboard::GenerateForcingWhiteMoves(uint8_t, TMove*) { return 0; }

// STAND-IN: the real test finds Black's single defence against the short mates; none follows
// no line.
bool TChessboard::FindBlackSingleDefence(TMove&) { return false; }
