// The reply filter's questions about the shut-in black figures (SH_DONTLETFIGUREUNBLOCK) and the
// wider list of black figures White might shut in: which one stands on a field, and whether a
// Black reply frees one that can hardly move.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Files and ranks are compared because index differences can wrap: 7 and 24 differ by 17, as 1 and
// 18 do, but lie seven files apart.
bool IsKnightJump(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

// Ways out of the field, counted up to 2 (a figure with two is mobile): for a line figure the
// directions whose first two fields are empty, for a knight the jumps not onto a black figure.
// Only the plain black bishop, rook, queen and knight codes count.
int CountWaysOut(const TChessboard& board, int field)
{
    const uint8_t code = board.m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    int ways = 0;
    if (code == BLACK_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        // A jump onto a white figure counts as a way out, whereas for a line figure any figure on
        // the first two fields closes the direction.
        for (int i = 0; i < jumps.m_cCount && ways < 2; ++i)
            ways += !(board.m_cFields[field + jumps.m_cOffsets[i]] & FIGURE_BLACK);
        return ways;
    }
    // Callers skip figures with two or more ways out, so the 0 returned here for pawns and other
    // codes keeps them among the hardly mobile ones.
    if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN)
        return 0;
    for (int d = 0; d < 8 && ways < 2; ++d) {
        if (!(code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
            continue;
        const int f1 = file + DIRECTION_FILE_STEP[d], r1 = rank + DIRECTION_RANK_STEP[d];
        const int f2 = f1 + DIRECTION_FILE_STEP[d], r2 = r1 + DIRECTION_RANK_STEP[d];
        // If the second field is on the board, the first one between it and the figure is too, so
        // one range test covers both reads.
        ways += IsOnBoard(f2, r2) && board.m_cFields[FieldOf(f1, r1)] == 0 && board.m_cFields[FieldOf(f2, r2)] == 0;
    }
    return ways;
}

bool IsOnDiagonalOf(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return df == dr && df != 0;
}

bool IsOnFileOrRankOf(int a, int b) { return a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b)); }

// With the blocked figures followed on the board, a blockable figure counts only while it
// stands where it stood at the root and no move of the line has come to its field.
bool IsBlockableFigureStill(const TChessboard& board, int field)
{
    // The comparison with the owner board alone would miss a figure that was replaced by one of
    // the same code, or that left and came back; the walk through the earlier moves catches both.
    const TChessboard* owner = board.m_pAnalysisContext->m_Pass.m_pOwnerBoard;
    const uint8_t code = board.m_cFields[field];
    if (!(code & FIGURE_BLACK) || !owner || owner->m_cFields[field] != code)
        return false;
    // The walk stops at the board without a predecessor, whose own last move is therefore not
    // tested.
    for (const TChessboard* b = &board; b && b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            return false;
    return true;
}

} // namespace

// The index returned fits the board's list and the context's parallel lists alike. The test of the
// slot against NO_FIELD keeps a lookup of NO_FIELD from matching an empty slot.
uint8_t TChessboard::FindActiveBlockedFigureIndex(uint8_t field) const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext)
        return NO_FIELD;
    const int count = std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < count; ++i)
        if (m_cBlockedFigures[i] != NO_FIELD && m_cBlockedFigures[i] == field)
            return static_cast<uint8_t>(i);
    return NO_FIELD;
}

// Looks at the board's own list, which can differ from the context's initial fields once a figure
// has moved.
bool TChessboard::IsBlockedFigureField(uint8_t field) const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext)
        return false;
    const int count = std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8);
    return std::find(m_cBlockedFigures, m_cBlockedFigures + count, field) != m_cBlockedFigures + count;
}

// Rates how far a reply from one field to another frees a figure that is blockable but not yet
// blocked: 0 for not at all, 1 for a single field gained next to it, 2 for more. The first figure
// in list order that the reply affects settles the result.
uint8_t TChessboard::RateBlockableFigureUnblock(uint8_t from, uint8_t to) const
{
    if (!m_pAnalysisContext || from >= 64 || to >= 64)
        return 0;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int blocked = std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    const int blockable = std::min<int>(context.m_Analysis.m_cBlockableFigureCount, 16);
    // A blockable list no longer than the blocked one is taken to offer no further figure.
    if (blockable <= blocked)
        return 0;
    const bool bUseBoard = context.m_Heuristics.m_bUseBoardBlockedFigures != 0;
    for (int i = 0; i < blockable; ++i) {
        const int g = context.m_Analysis.m_cBlockableFigureFields[i];
        if (g >= 64 || std::find(context.m_Heuristics.m_cBlockedFigureFields, context.m_Heuristics.m_cBlockedFigureFields + blocked, g) !=
                           context.m_Heuristics.m_cBlockedFigureFields + blocked)
            continue;
        // The replying figure itself is skipped, as are figures that already have two ways out.
        // The test of standing still applies when the board's list is in use.
        if ((bUseBoard && !IsBlockableFigureStill(*this, g)) || g == from || CountWaysOut(*this, g) >= 2)
            continue;
        const uint8_t code = m_cFields[g];
        if (code == BLACK_KNIGHT) {
            // A knight gains a whole jump when its target field is vacated, so there is no weaker
            // rating for it.
            if (IsKnightJump(g, from))
                return 2;
            continue;
        }
        const int gap = std::abs(from - g);
        const bool bNext = KingDistance(from, g) == 1;
        // The differences 1, 8, 7 and 9 mean a neighbouring field only together with bNext, which
        // excludes wraps round the board's edge.
        const bool bAlong = code == BLACK_QUEEN || (code == BLACK_ROOK && (gap == 1 || gap == 8)) ||
                            (code == BLACK_BISHOP && (gap == 7 || gap == 9));
        if (bNext && bAlong) {
            // Mirrors the figure through the vacated field to find the next one on the line. For a
            // rook on 0 and a reply from 8 that is field 16: held by Black, the rook gains field 8
            // alone and the rating is 1; otherwise it is 2.
            const int f = 2 * FileOf(from) - FileOf(g), r = 2 * RankOf(from) - RankOf(g);
            return !IsOnBoard(f, r) || (m_cFields[FieldOf(f, r)] & FIGURE_BLACK) ? 1 : 2;
        }
        if (bUseBoard && KingDistance(from, g) == 2) {
            const bool bLine = ((code == BLACK_BISHOP || code == BLACK_QUEEN) && IsOnDiagonalOf(from, g)) ||
                               ((code == BLACK_ROOK || code == BLACK_QUEEN) && IsOnFileOrRankOf(from, g));
            // The mean is the field between the two when they lie two steps apart on a line, as 9
            // is for 0 and 18. For other pairs it means nothing, hence bLine is tested first. A
            // reply that lands on the middle field closes the line again.
            const int middle = (g + from) / 2;
            if (bLine && m_cFields[middle] == 0 && middle != to)
                return 2;
        }
    }
    return 0;
}

// Tells whether the field given lies where a hardly mobile blocked figure could make use of it.
// The present field comes from the board's list and the distance limit of 2 is measured from the
// context's initial field.
bool TChessboard::TestBlockedFiguresMobility(uint8_t to) const
{
    if (!m_pAnalysisContext || to >= 64)
        return false;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int count = std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < count; ++i) {
        const int c = m_cBlockedFigures[i], s = context.m_Heuristics.m_cBlockedFigureFields[i];
        if (c >= 64 || c == to || s >= 64 || CountWaysOut(*this, c) >= 2 || KingDistance(to, s) > 2)
            continue;
        const uint8_t code = m_cFields[c];
        if ((code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT) {
            if (IsKnightJump(c, to))
                return true;
            continue;
        }
        if (code & FIGURE_PAWN) {
            // Black pawns move towards rank 0, so the field straight ahead is 8 lower. Captures
            // are not considered here.
            if (to == c - 8)
                return true;
            continue;
        }
        const uint8_t type = code & FIGURE_TYPE_MASK;
        // A type that is neither bishop nor rook is tested on both kinds of line.
        const bool bOnLine = type == FIGURE_BISHOP ? IsOnDiagonalOf(c, to)
                             : type == FIGURE_ROOK ? IsOnFileOrRankOf(c, to)
                                                   : IsOnDiagonalOf(c, to) || IsOnFileOrRankOf(c, to);
        if (!bOnLine || !IsLineEmptyBetween(m_cFields, c, to))
            continue;
        // Each difference of comparisons gives -1, 0 or 1. From 0 to 18 both steps are 1, and the
        // field behind the target is 27.
        const int sf = (FileOf(to) > FileOf(c)) - (FileOf(to) < FileOf(c));
        const int sr = (RankOf(to) > RankOf(c)) - (RankOf(to) < RankOf(c));
        const int bf = FileOf(to) + sf, br = RankOf(to) + sr;
        if (IsOnBoard(bf, br) && !(m_cFields[FieldOf(bf, br)] & FIGURE_BLACK))
            return true;
        // The fields round a point beside the reply's field, where the figure might slip out.
        const int pf = FileOf(to) - sr, pr = RankOf(to) + sr;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (df == 0 && dr == 0)
                    continue;
                const bool bDiagonal = df != 0 && dr != 0;
                if (!bDiagonal && !(code & (FIGURE_ROOK | FIGURE_BISHOP)))
                    continue;
                const int f = pf + df, r = pr + dr;
                if (IsOnBoard(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && FieldOf(f, r) != c)
                    return true;
            }
    }
    return false;
}
