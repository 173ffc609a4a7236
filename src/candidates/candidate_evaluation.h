// Routines of later subsystems that the mate search calls, in their least sound form until
// they are built: they never claim a mate and never cut a line.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Candidate-move evaluation: filters and orders the node's candidates; a non-zero *settled
// decides the node as mated. Returns the new count.
int EvaluateCandidateMoves(TChessboard* node, int count, TMove* list, int* settled, uint8_t* marked, uint8_t flag,
                           bool* rerun);


