// Walks over the line of boards: where a figure of the first board stands now, where the figure
// on a field came from, promoted black figures, and cycles of White knight checks.
#include "board/chessboard.h"
#include "problems/chess_problem.h"

namespace {

// One entry per move of the line: the position stack and the moves played before the root.
constexpr int MAX_LINE_MOVES = 601;

// Follows the field through the moves of the line from its first board (plus skip moves) on.
uint8_t FollowForward(const TChessboard& board, uint8_t field, int skip)
{
    const TChessboard* line[MAX_LINE_MOVES];
    int n = 0;
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious) {
        // A longer line than the stack can hold is not a line of this search.
        if (n == MAX_LINE_MOVES)
            return NO_FIELD;
        line[n++] = b;
    }
    for (int i = n - 1 - skip; i >= 0; --i) {
        const TMove& move = line[i]->m_LastMove;
        if (move.m_cFrom == field)
            field = move.m_cTo;
        else if (move.m_cTo == field)
            return NO_FIELD;
    }
    return field;
}

} // namespace

uint8_t TChessboard::GetFieldOfRootFigureNow(uint8_t field) const { return FollowForward(*this, field, 0); }

uint8_t TChessboard::GetFieldOfRootFigureNowSkippingFirstMove(uint8_t field) const
{
    return FollowForward(*this, field, 1);
}

uint8_t TChessboard::GetRootFieldOfFigure(uint8_t field) const
{
    for (const TChessboard* b = this; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            field = b->m_LastMove.m_cFrom;
    return field;
}

bool TChessboard::IsPromotedBlackFigure(uint8_t field) const
{
    if (m_shPliesLeft == m_shPliesAtRoot && (!m_pPrevious || !m_pProblem || !m_pProblem->m_bSolvingFromPosition))
        return false;
    if (m_LastMove.m_cTo == field) {
        field = m_LastMove.m_cFrom;
        if (m_pPrevious && m_pPrevious->m_cFields[field] == BLACK_PAWN)
            return true;
    }
    // Two boards at a time: only Black's moves can bring the figure here.
    for (const TChessboard* c = this;;) {
        const TChessboard* a = c->m_pPrevious;
        const TChessboard* b = a ? a->m_pPrevious : nullptr;
        if (!b)
            return false;
        if (b->m_LastMove.m_cTo == field) {
            field = b->m_LastMove.m_cFrom;
            if (b->m_pPrevious && b->m_pPrevious->m_cFields[field] == BLACK_PAWN)
                return true;
        }
        c = b;
    }
}

bool TChessboard::IsRepetitionAfterWhiteKnightChecks(int16_t pairs) const
{
    if (static_cast<int>(m_shPliesAtRoot) - static_cast<int>(m_shPliesLeft) < 2 * pairs || !m_pPrevious ||
        !m_cFigureCounts[COUNT_WHITE_KNIGHTS])
        return false;
    int captures = 0, knightMoves = 0, pairCount = 0;
    for (const TChessboard* c = this;;) {
        const TChessboard* p = c->m_pPrevious;
        if (!p || p->m_cFields[c->m_LastMove.m_cTo])
            return false;
        const TChessboard* q = p->m_pPrevious;
        if (!q || p->m_cBlackKingCheck < 0)
            return false;
        const uint8_t to = p->m_LastMove.m_cTo;
        if (q->m_cFields[to])
            ++captures;
        if (p->m_cFields[to] == WHITE_KNIGHT)
            ++knightMoves;
        ++pairCount;
        if (pairCount >= pairs && captures && knightMoves) {
            bool same = true;
            for (int i = 0; i < 64 && same; ++i) {
                const uint8_t now = m_cFields[i], then = q->m_cFields[i];
                same = now == then || (!now && (then & FIGURE_BLACK));
            }
            if (same)
                return true;
        }
        c = q;
    }
}
