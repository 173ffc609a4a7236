// The run of reversible moves (no pawn moved, nothing taken) that leads to a board: the
// repetition tests compare a position only with boards inside that run. The search's make-move
// routines keep the run's length on each board they make, so that the tests need not walk the
// line back just to find where it ends.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// The move into the board moved no pawn and took nothing. A blocked pawn counts as a figure
// (it only captures); a pass takes the king's own field and is never reversible.
inline bool IsReversibleMoveOnto(const TChessboard& board)
{
    const TChessboard* before = board.m_pPrevious;
    const TMove& m = board.m_LastMove;
    return before && (m.m_cFrom | m.m_cTo) < 64 && (before->m_cFields[m.m_cFrom] & 0x3F) != FIGURE_PAWN &&
           before->m_cFields[m.m_cTo] == 0;
}

inline bool TChessboard::IsLastMoveIrreversible() const
{
    // The figure now on the to-field: a blocked pawn (it only captures) counts as a figure, and
    // so does a promoted one; a pass lands on the king's own field.
    const uint8_t to = m_LastMove.m_cTo;
    if (to >= 64 || !m_pPrevious)
        return true;
    return (m_cFields[to] & 0x3F) == FIGURE_PAWN || m_pPrevious->m_cFields[to] != 0;
}

// The run counted board by board, taking over the kept count of the first board that has one
// (a board relinked or copied outside the make-move routines has none).
uint16_t CountReversiblePlies(const TChessboard& board);

// The number of boards from this one back whose move into them is reversible.
inline uint16_t GetReversiblePlies(const TChessboard& board)
{
    if (board.m_pReversibleLink == board.m_pPrevious) [[likely]]
        return board.m_shReversiblePlies;
    return CountReversiblePlies(board);
}

// Keeps the count on a board a move was just made on, its previous board being the position
// before the move; bReversible is the routine's own reading of the fields it moved from and to
// before the move, which are the previous board's fields there. Every board of a line is a slot
// of some thread's position stack, so no run comes near the count's limit. A build with
// REVERSIBLE_PLIES_CHECK stops where the two readings differ. bRunKept: the caller knows that the
// previous board's count is its own (its link is its previous board).
template <bool bRunKept = false>
inline void KeepReversiblePlies(TChessboard& board, bool bReversible)
{
    const TChessboard* before = board.m_pPrevious;
#ifdef REVERSIBLE_PLIES_CHECK
    if (before && bReversible != ((before->m_cFields[board.m_LastMove.m_cFrom] & 0x3F) != FIGURE_PAWN &&
                                  before->m_cFields[board.m_LastMove.m_cTo] == 0))
        __builtin_trap();
#endif
    uint16_t plies = 0;
    if (bReversible && before)
        plies = static_cast<uint16_t>((bRunKept ? before->m_shReversiblePlies : GetReversiblePlies(*before)) + 1);
    board.m_shReversiblePlies = plies;
    board.m_pReversibleLink = before;
}

// The boards behind `board` that a position can come back to: the one `skip` plies back, then
// every second one before it, as long as the moves between are reversible. The first `known`
// plies are the run kept on the board (GetReversiblePlies) and are taken unread. visit(earlier)
// answers false to end the walk.
template <class Visit>
[[gnu::always_inline]] inline void WalkReversibleRun(const TChessboard& board, uint16_t known, int skip, Visit&& visit)
{
    auto isReversible = [&known](const TChessboard& b) {
        if (known == 0)
            return !b.IsLastMoveIrreversible();
        --known;
        return true;
    };
    const TChessboard* b = &board;
    for (int i = 0; i < skip; ++i, b = b->m_pPrevious)
        if (!isReversible(*b))
            return;
    for (;;) {
        if (!visit(*b))
            return;
        const TChessboard* between = b->m_pPrevious;
        if (known >= 2) {
            known = static_cast<uint16_t>(known - 2);
        } else if (!between || !between->m_pPrevious || !isReversible(*b) || !isReversible(*between)) {
            return;
        }
        b = between->m_pPrevious;
    }
}
