/*
 * Fallback of GetReversiblePlies for a board whose link is not its previous board.
 */
#include "board/reversible_plies.h"

uint16_t CountReversiblePlies(const TChessboard& board)
{
    uint16_t plies = 0;
    for (const TChessboard* b = &board; IsReversibleMoveOnto(*b); b = b->m_pPrevious) {
        ++plies;
        const TChessboard& before = *b->m_pPrevious;
        if (before.m_pReversibleLink == before.m_pPrevious) {
            // Two moves walked back to a kept count of 5 give 7.
            plies = static_cast<uint16_t>(plies + before.m_shReversiblePlies);
            break;
        }
    }
    return plies;
}
