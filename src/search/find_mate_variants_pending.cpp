// Stand-ins for routines of the level searches that are being built elsewhere.
#include "board/chessboard.h"
#include "search/find_mate.h"

template <int nVariant, bool bLogMoves>
int8_t FindMateDefenceVariant(TChessboard* board)
{
    // STAND-IN: the real defence step of the level searches filters with the level-search copy
    // (variant 1, reporting refutations) or the small filter (variant 2), keeps per-reply
    // statistics and deepens adaptively; this runs the defender's step of the same variant.
    return FindMateDefence<bLogMoves, nVariant>(board);
}

template int8_t FindMateDefenceVariant<1, false>(TChessboard*);
template int8_t FindMateDefenceVariant<1, true>(TChessboard*);
template int8_t FindMateDefenceVariant<2, false>(TChessboard*);
template int8_t FindMateDefenceVariant<2, true>(TChessboard*);
