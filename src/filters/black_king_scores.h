// The parts of the black king replies' scores that live in files of their own.
#pragma once

#include "filters/defence_scoring.h"

// What the king's move changes around it: white figures it now touches, black pawns beside its
// new field, black figures it leaves without cover, and how near it stays to the black pawns
// when White is weak.
void ScoreBlackKingNeighbourhood(TDefenceScoring& s);
