// The blockable-figure count after a black move, built elsewhere at the same time: until it
// lands, its least form finds nothing to block.
#include "board/chessboard.h"

uint8_t TChessboard::FindBlockableBlackFiguresAfterBlackMove(TMove)
{
    // STAND-IN: the real routine makes the move on the position stack and counts the black
    // figures that can be hemmed in afterwards.
    return 0;
}
