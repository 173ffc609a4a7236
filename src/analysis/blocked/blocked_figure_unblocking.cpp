// SH_DONTLETFIGUREUNBLOCK: does a Black move open a way for one of the shut-in black figures?
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Ways out that are open two fields deep (a knight: jump fields without a black figure).
int CountOpenWays(const TChessboard& board, int field, uint8_t code)
{
    // A knight's result counts its landing fields that are empty or hold a White figure. The line
    // figures below need both fields of a direction empty, so a White figure on either one closes
    // that way for them.
    const int file = FileOf(field), rank = RankOf(field);
    if ((code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT) {
        int open = 0;
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i)
            open += !(board.m_cFields[field + jumps.m_cOffsets[i]] & FIGURE_BLACK);
        return open;
    }
    int open = 0;
    for (int d = 0; d < 8; ++d) {
        if (!(code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
            continue;
        const int f1 = file + DIRECTION_FILE_STEP[d], r1 = rank + DIRECTION_RANK_STEP[d];
        const int f2 = f1 + DIRECTION_FILE_STEP[d], r2 = r1 + DIRECTION_RANK_STEP[d];
        // The board test on the second field also vouches for the first, so it has to come before
        // both array reads. A queen on a1 with b1, c1 and a2 empty but a3 occupied has one way
        // along the rank and none along the file.
        open += IsOnBoard(f2, r2) && board.m_cFields[FieldOf(f1, r1)] == 0 && board.m_cFields[FieldOf(f2, r2)] == 0;
    }
    return open;
}

// The figure moves along the line from `a` to `b` (straight for the rook bit, diagonal for the
// bishop bit).
bool MovesAlongLine(uint8_t code, int a, int b)
{
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    if (df == 0 && dr == 0)
        return false;
    if (df == 0 || dr == 0)
        return (code & FIGURE_ROOK) != 0;
    return std::abs(df) == std::abs(dr) && (code & FIGURE_BISHOP) != 0;
}

} // namespace

// Answers 2 when the move opens a way, 1 when it only gives up a neighbouring field with nothing
// usable behind it, and 0 otherwise. The slots are tried in list order and the first answer ends
// the loop, so an earlier 1 is returned without looking at later slots.
uint8_t TChessboard::CheckBlockedFiguresAfterMove(uint8_t from, uint8_t to)
{
    if (!m_pAnalysisContext || from >= 64 || to >= 64)
        return 0;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const bool bUseBoard = context.m_Heuristics.m_bUseBoardBlockedFigures != 0;
    const int count = std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < count; ++i) {
        const int root = context.m_Heuristics.m_cBlockedFigureFields[i];
        // `root` is the listed field and `here` the figure's field on this board; without the
        // board list the two are the same.
        const int here = bUseBoard ? m_cBlockedFigures[i] : root;
        if (root >= 64 || here >= 64 || here == from)
            continue;
        const uint8_t code = m_cFields[here];
        // With two open ways the figure is no longer shut in, so one more opening says nothing.
        if (!(code & FIGURE_BLACK) || CountOpenWays(*this, here, code) >= 2)
            continue;
        const int fd = std::abs(FileOf(from) - FileOf(root)), rd = std::abs(RankOf(from) - RankOf(root));
        if ((code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT) {
            // Only a step of one by two gives the product 2: for a knight listed on b8 and a mover
            // on c6 it is 1 * 2.
            if (fd * rd == 2)
                return 2;
            continue;
        }
        const int k = std::max(fd, rd);
        if (bUseBoard && here != root) {
            if (k > 2)
                continue;
            // Moved since the root: the vacated field opens its line when the mover leaves it.
            if (MovesAlongLine(code, here, from) && IsLineEmptyBetween(m_cFields, here, from) &&
                (std::abs(FileOf(to) - FileOf(here)) > std::abs(FileOf(from) - FileOf(here)) ||
                 std::abs(RankOf(to) - RankOf(here)) > std::abs(RankOf(from) - RankOf(here))))
                return 2;
        } else if (k < 2) {
            if (!MovesAlongLine(code, root, from))
                continue;
            const int beyondFile = 2 * FileOf(from) - FileOf(root), beyondRank = 2 * RankOf(from) - RankOf(root);
            // `beyond` mirrors the root field through the mover's field: a bishop on c8 and a
            // mover on d7 give e6. Off the board or held by a black figure, the figure gains d7
            // alone.
            if (!IsOnBoard(beyondFile, beyondRank) || (m_cFields[FieldOf(beyondFile, beyondRank)] & FIGURE_BLACK))
                return 1;
            return 2;
        } else if (k == 2 && bUseBoard) {
            if ((fd != 0 && fd != 2) || (rd != 0 && rd != 2) || !MovesAlongLine(code, root, from))
                continue;
            // The offsets are 0 or 2 here, so the mean of the two field numbers is exact: a1 (0)
            // and c3 (18) give b2 (9). A mover that lands on this middle field would close the
            // line again.
            const int middle = (root + from) / 2;
            if (m_cFields[middle] == 0 && to != middle)
                return 2;
        }
    }
    return 0;
}
