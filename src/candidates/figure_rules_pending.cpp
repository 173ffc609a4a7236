// Position services the per-figure rules call that are not built yet, in a form that gives no
// bonus and judges no pawn stopped.
#include "board/chessboard.h"

bool TChessboard::WinsAgainstEveryBlackReply(uint16_t)
{
    // STAND-IN: the real probe answers every legal Black reply with a White win (mate or
    // material) within the plies; false gives no promotion bonus.
    return false;
}

bool TChessboard::CanWhiteLineFigureReachField(uint8_t)
{
    // STAND-IN: the real test asks whether a White rook, bishop, queen or knight reaches the
    // field or one below it on its file; false leaves a black pawn's race to the runners.
    return false;
}
