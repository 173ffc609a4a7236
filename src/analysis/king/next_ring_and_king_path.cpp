// One ring further out from a neighbour of a king: how many of its own neighbours White does
// not hold; and a king path over fields Black does not attack.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t NOT_COMPUTED = 255;

// Fields of the next ring around `field`, the excluded directions left out: the queen rule
// takes all eight neighbours without the step and its opposite, the rook rule the four
// orthogonal ones without the step.
template <bool bRookRule>
uint8_t CountOpenNextRing(TChessboard& board, uint8_t field, int fileStep, int rankStep)
{
    if (field >= 64)
        return 0;
    // The field itself is emptied for the attack tests: the king would have left it.
    TFieldRestore emptied(board, field, 0);
    const int f0 = FileOf(field), r0 = RankOf(field);
    uint8_t count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || (bRookRule && std::abs(df) + std::abs(dr) != 1))
                continue;
            if (df == fileStep && dr == rankStep)
                continue;
            if (!bRookRule && df == -fileStep && dr == -rankStep)
                continue;
            const int f = f0 + df, r = r0 + dr;
            if (!IsOnBoard(f, r) || (board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
                continue;
            if (!board.IsFieldAttackedByWhiteByScan(f, r)) {
                ++count;
                continue;
            }
            // Held only by a figure Black can take there: the hold is shaky, the field counts.
            if (board.IsFieldAttackedByBlackExceptKing(f, r)) {
                const uint8_t cheapest = board.GetCheapestWhiteAttackerOfField(static_cast<int8_t>(f), static_cast<int8_t>(r));
                if (bRookRule ? cheapest == WHITE_ROOK || cheapest == WHITE_QUEEN : cheapest == WHITE_QUEEN)
                    ++count;
            }
        }
    return count;
}

bool IsStopRequested(const TChessboard& board)
{
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    const TEngineStateView view = TEngineStateView::Read(*board.m_pProblem);
    return view.m_cState >= SCHEDULER_STOP && view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

bool IsAttackedCached(TChessboard& board, uint8_t field, uint8_t* attacked)
{
    if (attacked[field] == NOT_COMPUTED) {
        const int king = board.WhiteKingField();
        TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
        attacked[field] = board.IsFieldAttackedByBlack(FileOf(field), RankOf(field)) ? 1 : 0;
    }
    return attacked[field] != 0;
}

} // namespace

uint8_t TChessboard::CountOpenNextRingFieldsQueenRule(uint8_t field, int fileStep, int rankStep)
{
    return CountOpenNextRing<false>(*this, field, fileStep, rankStep);
}

uint8_t TChessboard::CountOpenNextRingFieldsRookRule(uint8_t field, int fileStep, int rankStep)
{
    return CountOpenNextRing<true>(*this, field, fileStep, rankStep);
}

bool TChessboard::FindUnattackedKingPath(uint8_t depth, uint8_t* path, uint8_t from, uint8_t to, uint8_t* attacked,
                                         const uint8_t* allowed)
{
    if (from >= 64 || to >= 64 || depth >= 63 || IsStopRequested(*this))
        return false;
    // Breadth first, so that the target's place in the path is the fewest king steps; each
    // field is entered once.
    uint8_t parent[64];
    std::memset(parent, NOT_COMPUTED, sizeof parent);
    uint8_t queue[64];
    int head = 0, tail = 0;
    queue[tail++] = from;
    parent[from] = from;
    while (head < tail) {
        const uint8_t at = queue[head++];
        if (KingDistance(at, to) <= 1) {
            uint8_t reversed[64];
            int n = 0;
            for (uint8_t s = at;; s = parent[s]) {
                reversed[n++] = s;
                if (s == from)
                    break;
            }
            const int length = n + (at != to ? 1 : 0);
            if (depth + length > 64)
                return false;
            for (int i = 0; i < n; ++i)
                path[depth + i] = reversed[n - 1 - i];
            if (at != to)
                path[depth + n] = to;
            return true;
        }
        for (const uint8_t next : KING_NEIGHBOURS[at]) {
            if (parent[next] != NOT_COMPUTED)
                continue;
            parent[next] = at;
            if (!allowed[next] || (m_cFields[next] & FIGURE_WHITE) || IsAttackedCached(*this, next, attacked))
                continue;
            queue[tail++] = next;
        }
    }
    return false;
}
