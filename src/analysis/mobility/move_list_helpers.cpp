// Small helpers over short move lists of the searches and the pass roots.
#include "board/chessboard.h"

bool ContainsMove(uint8_t count, const TMove* moves, const TMove& move)
{
    for (int i = 0; i < count; ++i)
        if (AreMovesEqual(moves[i], move))
            return true;
    return false;
}

uint8_t CountMarkedMoves(uint8_t count, const TMove* moves)
{
    uint8_t marked = 0;
    for (int i = 0; i < count; ++i)
        if ((moves[i].m_cPromotion & PROMOTION_FLAG_SORT_INDICATION) && moves[i].m_cValue != 0)
            ++marked;
    return marked;
}
