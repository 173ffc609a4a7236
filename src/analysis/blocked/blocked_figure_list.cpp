// The list of black figures the search keeps blocked (SH_DONTLETFIGUREUNBLOCK), and the tests
// built on it.
#include "analysis/blocked/search_root_field.h"
#include "board/attacker_scan.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A promoted figure is treated like a pawn here: one flag, m_bBlockedFiguresIncludePawns, decides
// for both whether they may enter the list.
bool IsBlackPawnOrPromoted(const TChessboard& board, uint8_t field)
{
    return board.m_cFields[field] == BLACK_PAWN || board.IsPromotedBlackFigure(field);
}

// Off the board or held by a black figure.
bool IsClosed(const uint8_t* fields, int file, int rank)
{
    // The range tests come first, since a file of -1 or 8 would otherwise read a field of another
    // rank.
    return file < 0 || file > 7 || rank < 0 || rank > 7 || (fields[file + 8 * rank] & FIGURE_BLACK);
}

// Fields off the board count as closed, so a bishop on field 0 is shut in as soon as field 9 holds
// a black figure.
bool AreNeighboursClosed(const uint8_t* fields, int field, bool diagonal, bool straight)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            if (!((df && dr) ? diagonal : straight))
                continue;
            if (!IsClosed(fields, FileOf(field) + df, RankOf(field) + dr))
                return false;
        }
    return true;
}

} // namespace

// Appends to three parallel lists, where equal indices must name the same figure: the context's
// fields, its key fields and the board's m_cBlockedFigures. Returns the slot used, or NO_FIELD for
// a field off the board, a duplicate, a pawn that is not admitted or a ninth entry.
uint8_t TChessboard::AddBlockedFigure(uint8_t field)
{
    TAnalysisContext& c = *m_pAnalysisContext;
    if (field >= 64)
        return NO_FIELD;
    if (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        for (uint8_t slot : m_cBlockedFigures)
            if (slot == field)
                return NO_FIELD;
    } else {
        // The first add switches the heuristic on. Below the root it also notes the plies left,
        // and a pawn or promoted figure added now opens the list to its kind.
        m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        if (m_shPliesLeft != m_shPliesAtRoot) {
            c.m_Heuristics.m_shBlockedListPlies = m_shPliesLeft;
            c.m_Heuristics.m_bBlockedFiguresSetAtRoot = 0;
            if (IsBlackPawnOrPromoted(*this, field))
                c.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
        }
    }
    if (m_shPliesLeft == m_shPliesAtRoot && !c.m_Heuristics.m_bBlockedFiguresIncludePawns && IsBlackPawnOrPromoted(*this, field))
        c.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
    // The steps above admit pawns at the root and on a first add, so this refuses a pawn or
    // promoted figure that comes below the root to a list already in use without them.
    if (!c.m_Heuristics.m_bBlockedFiguresIncludePawns && IsBlackPawnOrPromoted(*this, field))
        return NO_FIELD;
    const uint8_t i = c.m_Heuristics.m_cBlockedFigureCount;
    if (i >= 8)
        return NO_FIELD;
    c.m_Heuristics.m_cBlockedFigureFields[i] = field;
    m_cBlockedFigures[i] = field;
    c.m_Heuristics.m_cBlockedFigureKeyFields[i] = GetSearchRootFieldOfFigure(*this, field);
    c.m_Heuristics.m_cBlockedFigureCount = static_cast<uint8_t>(i + 1);
    m_nHeuristicParams = ComputeHeuristicParams();
    return i;
}

// Later entries move down one index in all three lists: with 4 entries, removing index 1 moves 2
// and 3 to 1 and 2 and leaves a count of 3. The heuristic flag stays set even when the last entry
// goes.
void TChessboard::RemoveBlockedFigure(uint8_t index)
{
    TAnalysisContext& c = *m_pAnalysisContext;
    const int n = c.m_Heuristics.m_cBlockedFigureCount;
    if (index >= n)
        return;
    for (int j = index; j + 1 < n; ++j) {
        c.m_Heuristics.m_cBlockedFigureFields[j] = c.m_Heuristics.m_cBlockedFigureFields[j + 1];
        c.m_Heuristics.m_cBlockedFigureKeyFields[j] = c.m_Heuristics.m_cBlockedFigureKeyFields[j + 1];
        m_cBlockedFigures[j] = m_cBlockedFigures[j + 1];
    }
    // The vacated slot is freed, so that the duplicate test of a later add does not see it.
    m_cBlockedFigures[n - 1] = NO_FIELD;
    c.m_Heuristics.m_cBlockedFigureCount = static_cast<uint8_t>(n - 1);
}

// A field that is not in the board's list empties the list.
void TChessboard::KeepOnlyBlockedFigure(uint8_t field)
{
    TAnalysisContext& c = *m_pAnalysisContext;
    // The index advances past kept entries alone, because a removal brings the next entry into the
    // same slot. From 10, 20, 30 with 20 kept, slot 0 is removed, 20 is then found in slot 0, and
    // 30 is removed from slot 1.
    for (int i = 0; i < c.m_Heuristics.m_cBlockedFigureCount;)
        if (m_cBlockedFigures[i] != field)
            RemoveBlockedFigure(static_cast<uint8_t>(i));
        else
            ++i;
    // RemoveBlockedFigure leaves old values past the count in the context's two lists; they are
    // cleared here.
    for (int i = c.m_Heuristics.m_cBlockedFigureCount; i < 8; ++i) {
        c.m_Heuristics.m_cBlockedFigureFields[i] = NO_FIELD;
        c.m_Heuristics.m_cBlockedFigureKeyFields[i] = NO_FIELD;
        m_cBlockedFigures[i] = NO_FIELD;
    }
}

// Fields are taken in ascending order, so with more candidates than free slots the lower field
// numbers win. Figures already listed are not counted in the result.
uint8_t TChessboard::BlockAllBlackFigures()
{
    uint8_t added = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (m_cFields[field] >= BLACK_BISHOP && AddBlockedFigure(field) != NO_FIELD)
            ++added;
    return added;
}

// At the root the first pawn found opens the list to the others. Below it, a list in use without
// pawns refuses each add, and the result is 0.
uint8_t TChessboard::BlockAllBlackPawns()
{
    uint8_t added = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (m_cFields[field] == BLACK_PAWN && AddBlockedFigure(field) != NO_FIELD)
            ++added;
    return added;
}

void TChessboard::DropFarthestBlockedKnight(uint8_t* fields, uint8_t& count)
{
    const int king = BlackKingField();
    int chosen = -1, farthest = -1;
    // The strict comparison keeps the earliest entry among knights equally far from the king.
    for (int i = 0; i < count; ++i)
        if (fields[i] < 64 && m_cFields[fields[i]] == BLACK_KNIGHT && KingDistance(fields[i], king) > farthest) {
            farthest = KingDistance(fields[i], king);
            chosen = i;
        }
    if (chosen < 0)
        return;
    TAnalysisContext& c = *m_pAnalysisContext;
    // The count may be the context's own: both are read before either is written.
    const uint8_t remaining = static_cast<uint8_t>(count - 1);
    const int listed = c.m_Heuristics.m_cBlockedFigureCount;
    const bool bContextList = fields == c.m_Heuristics.m_cBlockedFigureFields;
    // For the context's list the shift runs to the larger of the two counts: with count 2, 5
    // listed and entry 1 chosen, entries 2 to 4 move down.
    for (int j = chosen; j + 1 < (bContextList ? std::max<int>(count, listed) : count); ++j)
        fields[j] = fields[j + 1];
    // The context's own list keeps its key fields and the board's list in step, whatever count
    // the caller passed.
    if (bContextList && chosen < listed) {
        for (int j = chosen; j + 1 < listed; ++j) {
            c.m_Heuristics.m_cBlockedFigureKeyFields[j] = c.m_Heuristics.m_cBlockedFigureKeyFields[j + 1];
            m_cBlockedFigures[j] = m_cBlockedFigures[j + 1];
        }
        m_cBlockedFigures[listed - 1] = NO_FIELD;
        c.m_Heuristics.m_cBlockedFigureCount = static_cast<uint8_t>(listed - 1);
    }
    // If count refers to the context's own counter, this stores the same number again instead of
    // lowering it twice.
    count = remaining;
}

// A distance of 0 passes as well, so a blocked figure's own field counts as next to it.
bool TChessboard::IsFieldNextToBlockedFigure(uint8_t field) const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return false;
    const int n = std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < n; ++i)
        if (m_cBlockedFigures[i] < 64 && KingDistance(m_cBlockedFigures[i], field) <= 1)
            return true;
    return false;
}

// Asks in turn whether the last move ended beside a listed figure on a line it can move along,
// whether the listed figures still stand on their listed fields, and whether each is still shut
// in. It refreshes m_cBlockedFigures on the way, so it changes the board object.
bool TChessboard::IsBlockadeIntactAfterLastMove()
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    const int n = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    if (n == 0)
        return false;
    const int t = m_LastMove.m_cTo;
    bool bNextToMover = false;
    for (int i = 0; i < n && !bNextToMover; ++i) {
        const int b = c.m_Heuristics.m_cBlockedFigureFields[i];
        if (b >= 64 || KingDistance(b, t) != 1)
            continue;
        const uint8_t code = m_cFields[b];
        const int d = std::abs(t - b);
        // The distance test above rules out wraps such as fields 7 and 8, which differ by 1 but
        // lie on opposite edges.
        bNextToMover = code == BLACK_QUEEN || (code != BLACK_KNIGHT && (code & FIGURE_ROOK) && (d == 8 || d == 1)) ||
                       (code != BLACK_KNIGHT && (code & FIGURE_BISHOP) && (d == 7 || d == 9));
    }
    if (!bNextToMover)
        return false;
    for (int i = 0; i < n; ++i) {
        const uint8_t now = GetFieldOfRootFigureNow(c.m_Heuristics.m_cBlockedFigureFields[i]);
        // The slot is written before the comparison, so a figure that moved has its new field in
        // the board's list, while the slots after it keep their old values.
        m_cBlockedFigures[i] = now;
        if (now != c.m_Heuristics.m_cBlockedFigureFields[i])
            return false;
    }
    for (int i = 0; i < n; ++i) {
        const int b = c.m_Heuristics.m_cBlockedFigureFields[i];
        // A slot without a field names no figure to test.
        if (b >= 64)
            continue;
        // A white figure on a way out leaves it open, because it could be captured. Codes without
        // a case are not tested and do not spoil the result.
        switch (m_cFields[b]) {
        case BLACK_BISHOP:
            if (!AreNeighboursClosed(m_cFields, b, true, false))
                return false;
            break;
        case BLACK_ROOK:
            if (!AreNeighboursClosed(m_cFields, b, false, true))
                return false;
            break;
        case BLACK_QUEEN:
            if (!AreNeighboursClosed(m_cFields, b, true, true))
                return false;
            break;
        case BLACK_KNIGHT: {
            const TKnightOffsets& row = KNIGHT_OFFSETS[b];
            for (int j = 0; j < row.m_cCount; ++j)
                if (!(m_cFields[b + row.m_cOffsets[j]] & FIGURE_BLACK))
                    return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Expects the board after the move, with the mover on the target field. True means that it has
// fewer than two open double steps, passes the loss test, and finds a capture or a tenable field
// along one of its lines. A knight gets no such walk, so its result is false.
bool TChessboard::TestBlackFigureTrap(uint16_t packedMove)
{
    const int s = packedMove & 0xFF, t = packedMove >> 8;
    if (s >= 64 || t >= 64)
        return false;
    const uint8_t code = m_cFields[t];
    const int tf = FileOf(t), tr = RankOf(t);

    // 1. Two open double steps: the figure is loose.
    int open = 0;
    if (code == BLACK_KNIGHT) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[t];
        for (int j = 0; j < row.m_cCount && open < 2; ++j)
            if (!(m_cFields[t + row.m_cOffsets[j]] & FIGURE_BLACK))
                ++open;
    } else if (code & FIGURE_BLACK) {
        for (int d = 0; d < 8 && open < 2; ++d) {
            if (!((IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK) & code) || RAY_LENGTH[t][d] < 2)
                continue;
            if (!m_cFields[t + DIRECTION_OFFSET[d]] && !m_cFields[t + 2 * DIRECTION_OFFSET[d]])
                ++open;
        }
    }
    if (open >= 2)
        return false;

    // 2. Having taken at most a pawn, the figure must not be lost on its new field.
    if (m_pPrevious && FigureValue(m_pPrevious->m_cFields[t]) < 3) {
        // For field 27 the white pawns that matter stand on 18 and 20. The file tests prevent
        // wraps at the edges.
        if (tr > 1 && ((tf > 0 && IsWhitePawnFigure(m_cFields[t - 9])) ||
                        (tf < 7 && IsWhitePawnFigure(m_cFields[t - 7]))))
            return false;
        if (IsFieldAttackedByWhite(tf, tr) && !IsFieldAttackedByBlack(tf, tr))
            return false;
    }

    const int value = FigureValue(code);
    // A direction whose first field is the origin is refused, so stepping straight back is no way
    // out.
    auto walk = [&](int fileStep, int rankStep) {
        if (s == t + fileStep + 8 * rankStep)
            return false;
        for (int f = tf + fileStep, r = tr + rankStep; f >= 0 && f < 8 && r >= 0 && r < 8; f += fileStep, r += rankStep) {
            const uint8_t there = m_cFields[f + 8 * r];
            if (there & FIGURE_BLACK)
                return false;
            if ((there & FIGURE_WHITE) && FigureValue(there) >= value)
                return true;
            // A field that a white pawn can capture on is passed over. Otherwise it will do if
            // White does not attack it, or if two black figures are listed for it, as the walking
            // figure itself reaches it too.
            if (!CanWhitePawnCaptureOnField(f, r)) {
                uint8_t attackers[16];
                if (!IsFieldAttackedByWhite(f, r) ||
                    ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, attackers) >= 2)
                    return true;
            }
            if (there)
                return false;
        }
        return false;
    };
    if (code & FIGURE_BLACK && code != BLACK_KNIGHT && (code & FIGURE_ROOK))
        for (auto [df, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            if (walk(df, dr))
                return true;
    if (code & FIGURE_BLACK && code != BLACK_KNIGHT && (code & FIGURE_BISHOP))
        for (auto [df, dr] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
            if (walk(df, dr))
                return true;
    return false;
}
