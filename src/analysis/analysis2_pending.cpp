// Routines that other work of this session builds; the least that keeps the analysis sound
// until they land.
#include "board/chessboard.h"
#include "board/pin_rule.h"

