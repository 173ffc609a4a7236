// Position tests of the per-reply analysis whose rule is not known yet, in a form that leaves
// the analysis's facts at their cautious value.
#include "board/chessboard.h"

bool TChessboard::TestFieldForSequentialSearch(uint8_t)
{
    // STAND-IN: the real predicate weighs the White attackers of the field and their pins; true
    // keeps the queen-check rule from ever marking a check as parried.
    return true;
}
