// The routines the selection's tests call before their own subsystem provides them, each in
// its least sound form.
#include "board/chessboard.h"

bool TChessboard::CanBlackSpoilWhiteMoveWithoutFFM()
{
    // STAND-IN: the real test tries Black's replies and asks the cut-off test and the register
    // about each; "Black can spoil it" claims nothing for White.
    return true;
}
