// The march fields of the White king, built elsewhere at the same time: until they land, the
// march avoids no field of its own.
#include "board/chessboard.h"

void TChessboard::CollectMarchFields()
{
    // STAND-IN: the real routine lists the fields a black figure could reach or attack while the
    // White king marches; listing none leaves the route as the position gives it.
}
