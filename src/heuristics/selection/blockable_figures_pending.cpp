// The blockable-figure search, built elsewhere at the same time: until it lands, its least sound
// form finds nothing to block.
#include "board/chessboard.h"

#include <cstring>

uint8_t TChessboard::FindBlockableBlackFigures(uint8_t out[8], uint8_t)
{
    // STAND-IN: the real search lists the black figures White can keep hemmed in; finding none
    // switches no blockade on.
    std::memset(out, NO_FIELD, 8);
    return 0;
}
