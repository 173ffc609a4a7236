// Routines another part of the engine provides; these answers keep every result sound until the
// real ones arrive.
#include "board/chessboard.h"

