/*
 * Decides whether the line played up to a board agrees with the sort indications stored for
 * earlier moves. The line is followed backwards through m_pPrevious, one stored move number at a
 * time, and the board reached is tested against the items of that number or those under 0.
 */
#include "problems/sort_indication_lines.h"

#include "board/figures.h"

const std::vector<TSortIndication>* FindSortIndicationsForMove(const TSortIndicationMap& map, int16_t number)
{
    const auto found = map.find(number);
    return found == map.end() ? nullptr : &found->second;
}

namespace {

// The board n full moves back (two previous boards per move), null when the line is shorter.
const TChessboard* WalkBack(const TChessboard* board, int moves)
{
    for (int i = 0; i < 2 * moves && board; ++i)
        board = board->m_pPrevious;
    return board;
}

bool MatchesItem(const TSortIndication& item, const TChessboard& board)
{
    const TChessboard* before = board.m_pPrevious;
    if (!before)
        return false;
    const TMove& move = board.m_LastMove;
    if (item.m_cTo != move.m_cTo || (item.m_cFrom != 255 && item.m_cFrom != move.m_cFrom))
        return false;
    // Read on the board before the move, where a figure captured on the target field still stands.
    const uint8_t bCaptured = before->m_cFields[move.m_cTo] != 0 ? 1 : 0;
    if (item.m_cCapture != 255 && item.m_cCapture != bCaptured)
        return false;
    if (item.m_cFigure != 0 && item.m_cFigure != before->m_cFields[move.m_cFrom])
        return false;
    // Brought to the item's scale of 0 to 2, so "+" also accepts a double check and an unmarked
    // item ignores check.
    const int check = board.m_cBlackKingCheck == -1 ? 0 : board.m_cBlackKingCheck == 64 ? 2 : 1;
    if (check < item.m_cCheck)
        return false;
    return item.m_cPromotion == 0 || item.m_cPromotion == (move.m_cPromotion & FIGURE_TYPE_MASK);
}

bool MatchesAny(const std::vector<TSortIndication>* items, const TChessboard& board)
{
    if (items)
        for (const TSortIndication& item : *items)
            if (MatchesItem(item, board))
                return true;
    return false;
}

} // namespace

bool DoesLineMatchSortIndications(const TSortIndicationMap& map, int16_t moveNumber, const TChessboard* board)
{
    int16_t m = moveNumber;
    const TChessboard* at = board;
    for (;;) {
        // The entry before lower_bound is the highest number below m. With keys 0, 1 and 3 and a
        // start at 4, the walk goes back two plies for 3, four more for 1, then ends true at 0.
        auto it = map.lower_bound(m);
        if (it == map.begin())
            return true;
        --it;
        const int16_t n = it->first;
        if (n == 0)
            return true;
        at = WalkBack(at, m - n);
        if (!at)
            return false;
        if (!MatchesAny(&it->second, *at) && !MatchesAny(FindSortIndicationsForMove(map, 0), *at))
            return false;
        m = n;
    }
}
