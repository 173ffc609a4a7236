// Predicates of the second scoring loop's node features whose rules are built elsewhere, in a
// form that leaves every feature at its neutral value.
#include "board/chessboard.h"

bool TChessboard::DoesBlackPawnWinRace(uint8_t)
{
    // STAND-IN: the real predicate weighs the black pawn against White's free runners; false.
    return false;
}
