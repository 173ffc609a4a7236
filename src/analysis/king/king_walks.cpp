// Walks of the White king over the fields it may use: the route to a field and the walking
// distance between the kings (node features of the candidate evaluation).
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstring>

namespace {

// Breadth-first king steps from `from`; a field is entered when `open` allows it, the target
// always when it is reached. The step count to the target into *pSteps and the predecessor of
// every reached field into previous; false when the target is not reached.
template <class TOpen>
bool WalkKing(uint8_t from, uint8_t to, TOpen&& open, uint8_t previous[64], int* pSteps)
{
    int8_t distance[64];
    std::memset(distance, -1, sizeof distance);
    uint8_t queue[64];
    int head = 0, tail = 0;
    distance[from] = 0;
    previous[from] = from;
    queue[tail++] = from;
    while (head < tail) {
        const uint8_t field = queue[head++];
        if (field == to) {
            *pSteps = distance[field];
            return true;
        }
        for (const uint8_t next : KING_NEIGHBOURS[field]) {
            if (distance[next] >= 0 || (next != to && !open(next)))
                continue;
            distance[next] = static_cast<int8_t>(distance[field] + 1);
            previous[next] = field;
            queue[tail++] = next;
        }
    }
    return false;
}

} // namespace

bool TChessboard::FindWhiteKingRoute(uint8_t from, uint8_t to, uint8_t* route, const TSmallFieldSet* blocked)
{
    if (from >= 64 || to >= 64 || from == to)
        return false;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    TFieldRestore lifted(*this, king, 0);
    auto open = [&](uint8_t s) {
        if ((m_cFields[s] & FIGURE_WHITE) || (blocked && blocked->Contains(s)))
            return false;
        return !IsFieldAttackedByBlack(FileOf(s), RankOf(s));
    };
    // The target must be a field the king may stand on, too.
    if (!open(to))
        return false;
    uint8_t previous[64];
    int steps = 0;
    if (!WalkKing(from, to, open, previous, &steps))
        return false;
    for (int i = steps, s = to; i >= 0; --i, s = previous[s])
        route[i] = static_cast<uint8_t>(s);
    return true;
}

uint8_t TChessboard::GetKingWalkDistance()
{
    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField());
    const uint8_t blackKing = static_cast<uint8_t>(BlackKingField());
    TFieldRestore lifted(*this, whiteKing, 0);
    // The black king's own reach does not close a field: the walk ends beside it.
    auto open = [&](uint8_t s) {
        return !(m_cFields[s] & FIGURE_WHITE) && !IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s));
    };
    uint8_t previous[64];
    int steps = 0;
    if (!WalkKing(whiteKing, blackKing, open, previous, &steps) || steps < 2)
        return NO_FIELD;
    return static_cast<uint8_t>(steps - 2);
}
