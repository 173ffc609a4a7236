// The FindForcedMate kind estimate, until its own routines land.
#include "board/chessboard.h"

// STAND-IN: the real estimate judges from the material, the flights and the blockable black
// figures whether White's checks and threats of a kind suit the position; this one finds that
// they never do, so no relaxation step installs a kind from it.
uint16_t TChessboard::EstimateFindForcedMateKind(int16_t, int16_t, uint8_t) { return 0; }

// STAND-IN: the real routine installs the kind, the kind as set and the relaxations that the
// estimate encodes; the stand-in estimate gives none to install.
void TChessboard::SetFindForcedMateKind(uint16_t) {}
