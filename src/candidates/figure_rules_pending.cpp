// A position service the per-figure rules call that is not built yet, in a form that gives no
// bonus.
#include "board/chessboard.h"

bool TChessboard::WinsAgainstEveryBlackReply(uint16_t)
{
    // STAND-IN: the real probe answers every legal Black reply with a White win (mate or
    // material) within the plies; false gives no promotion bonus.
    return false;
}
