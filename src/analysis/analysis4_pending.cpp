// Routines that other work of this session builds; the least that keeps the analysis sound until
// they land.
#include "analysis/analysis4_pending.h"
#include "board/chessboard.h"

// STAND-IN: the real search walks the king from the field to the target over the map (steps
// toward the target first, never a field twice, the pawn-guarded fields and the step map
// respected, bounded by best and the plies left) and writes the route from route[depth] on. This
// one only recognises the target itself; 255 (no route) never lets a walk claim more.
uint8_t TChessboard::FindKingRoute(int fromFile, int fromRank, int toFile, int toRank, const uint8_t*, uint8_t* route,
                                   uint8_t depth, const TKingStepMap*, int8_t) const
{
    if (fromFile != toFile || fromRank != toRank || depth >= 64)
        return 255;
    route[depth] = FieldOf(fromFile, fromRank);
    return static_cast<uint8_t>(depth + 1);
}
