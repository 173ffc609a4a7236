// The keep-the-king-on-the-edge test at a first-rank field, and whether a pawn move uncovers a
// line to the black king.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int KEEP_LIST_SIZE = TChessboard::MAX_EDGE_PROBE_ANSWERS;

int Sign(int x) { return (x > 0) - (x < 0); }

// The verdict of one answer list: 1 when the first answer holds (value 0), 2 when the last one
// is a 2, else -1.
int8_t VerdictOf(const TMove* list, int count)
{
    // The list must not be empty, as both ends are read; the caller returns 0 before that. Values
    // 0, 2 give 1; values 1, 2 give 2; values 1, 1 give -1.
    if (list[0].m_cValue == 0)
        return 1;
    return list[count - 1].m_cValue == 2 ? 2 : -1;
}

} // namespace

// First a white figure on the first-rank field is tested for being lost, which gives -1. Then,
// only for flag 1 and a black pawn above the field, White needs an answer that fits each of the
// pawn's possible moves: 0 means there is none.
int8_t TChessboard::TestKeepKingOnTheEdgeAtFile(uint8_t x, uint8_t flag)
{
    const uint8_t base = FieldOf(x, 0), above = FieldOf(x, 1);
    const int bk = BlackKingField();
    if (m_cFields[base] & FIGURE_WHITE) {
        if (IsWhiteWeakForPawnStops<true>()) {
            // The black king can take only an unprotected figure, while for another black attacker
            // protection doesn't matter.
            const bool bTaken = (KingDistance(bk, base) == 1 && !IsFieldAttackedByWhite(x, 0)) || IsFieldAttackedByBlackExceptKing(x, 0);
            const bool bAboveWeak = KingDistance(bk, above) == 1 || IsFieldAttackedByBlackExceptKing(x, 1) || !IsFieldAttackedByWhite(x, 1);
            if (bTaken && bAboveWeak) {
                TMove moves[MAX_MOVES];
                const uint8_t count = GenerateWhiteMovesTowardField(FileOf(base), RankOf(base), moves);
                bool bElsewhere = false;
                // A move by some other white figure is enough to avoid the -1. An empty move list
                // leaves the flag false and so gives -1 as well.
                for (uint8_t i = 0; i < count && !bElsewhere; ++i)
                    bElsewhere = moves[i].m_cFrom != base;
                if (!bElsewhere)
                    return -1;
            }
        }
    }
    if (flag != 1 || m_cFields[above] != BLACK_PAWN)
        return 1;
    int options[3];
    int k = 0;
    auto allowed = [&](int to) {
        // A pawn on a line with the black king may leave it only when it is not pinned.
        const int d = DirectionBetween(bk, above);
        if (d < 0)
            return true;
        // On the a and h files the pin is looked at only when the king shares the file and bits 3
        // and 4 of m_shState are both clear.
        const bool bEdgeFile = x == 0 || x == 7;
        if (bEdgeFile && !(FileOf(bk) == x && ((m_shState >> 3) & 3) == 0))
            return true;
        return DirectionBetween(bk, to) == d || !IsFieldPinnedToBlackKing(x, 1);
    };
    if (!m_cFields[base] && allowed(base))
        options[k++] = base;
    // The file limits matter: for x = 7, base + 1 would be field 8, on the second rank, and for x
    // = 0, base - 1 would be negative.
    if (x > 0 && (m_cFields[base - 1] & FIGURE_WHITE) && allowed(base - 1))
        options[k++] = base - 1;
    if (x < 7 && (m_cFields[base + 1] & FIGURE_WHITE) && allowed(base + 1))
        options[k++] = base + 1;
    if (!k)
        return 1;
    TMove common[KEEP_LIST_SIZE];
    int commonCount = 0;
    for (int i = 0; i < k; ++i) {
        TMove list[KEEP_LIST_SIZE];
        // The count is cut to the array's size because the loops below index by it.
        const int count = std::min<int>(ProbeKeepKingOnTheEdge(x, 1, static_cast<uint8_t>(FileOf(options[i])), 0, list), KEEP_LIST_SIZE);
        // One pawn move without an answer settles the result, whatever the others would give.
        if (count <= 0)
            return 0;
        if (k == 1)
            return VerdictOf(list, count);
        if (i == 0) {
            std::copy(list, list + count, common);
            commonCount = count;
            continue;
        }
        int kept = 0;
        // Keeps in place the moves found in both lists. `kept` never passes `c`, so no unread
        // entry is overwritten, and the break stops a move from being kept twice. The kept entry,
        // value included, is the first list's.
        for (int c = 0; c < commonCount; ++c)
            for (int j = 0; j < count; ++j)
                if (AreMovesEqual(common[c], list[j])) {
                    common[kept++] = common[c];
                    break;
                }
        commonCount = kept;
    }
    if (!commonCount)
        return 0;
    // VerdictOf looks only at the two ends, so the merged list has to be in value order first.
    SortMovesByUnsignedValue(common, commonCount);
    return VerdictOf(common, commonCount);
}

// Handles a pawn capture that empties two fields: after the pawn's own check, the lines from the
// king through each emptied field are searched for a white line figure.
bool TChessboard::DoesPawnMoveUncoverBlackKing(const TMove& move)
{
    const int bk = BlackKingField();
    const int to = move.m_cTo, from = move.m_cFrom;
    if (RankOf(to) == RankOf(bk) - 1 && std::abs(FileOf(to) - FileOf(bk)) == 1)
        return true;
    // The captured pawn stands beside the mover: e5 takes d6 (36 to 43) gives side field 35, d5.
    const int side = FieldOf(FileOf(to), RankOf(from));
    TFieldRestore liftedMover(*this, static_cast<uint8_t>(from), 0);
    // Both fields are emptied before either line is tested, since on a shared rank one would block
    // the other's line. If both are the same field, the guards' reverse order of destruction still
    // brings the pawn back last.
    TFieldRestore liftedSide(*this, static_cast<uint8_t>(side), 0);
    auto opensLine = [&](int field, bool bFromField) {
        const int d = DirectionBetween(bk, field);
        if (d < 0)
            return false;
        for (int s = bk + DIRECTION_OFFSET[d]; s != field; s += DIRECTION_OFFSET[d])
            if (m_cFields[s])
                return false;
        const int sf = Sign(FileOf(field) - FileOf(bk)), sr = Sign(RankOf(field) - RankOf(bk));
        if (bFromField && IsMoveAlongDirection(move, static_cast<int8_t>(sf), static_cast<int8_t>(sr)))
            return false;
        const bool bDiagonal = IsDiagonalDirection(d);
        int s = field;
        for (int i = 0; i < RAY_LENGTH[field][d]; ++i) {
            s += DIRECTION_OFFSET[d];
            const uint8_t code = m_cFields[s];
            if (!code)
                continue;
            return bDiagonal ? (code == WHITE_BISHOP || code == WHITE_QUEEN) : (code == WHITE_ROOK || code == WHITE_QUEEN);
        }
        return false;
    };
    // When side equals from, a second test would ignore that the pawn may stay on the line.
    return opensLine(from, true) || (side != from && opensLine(side, false));
}
