// Field and figure predicates of the position-feature tests: hemmed-in White figures, a White
// knight's jump to a field, the White king's tempo triangle, fields two figures control
// together, and whether White wins a black figure standing on a field.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Answers yes-or-no and field-finding questions about White's figures by looking at the board
// arrays and the attacker lists. The two public hemmed-in tests share one template, which briefly
// lifts a figure off the board and so needs a mutable board. The line test walks outward from a
// field and hands fields it passes to the capture test, which also fills the caller's set of
// capturers. That capture test leaves the choice of capturer to the list picker, whose entries
// carry flag bits above the field number.
int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

template <bool bInclKing>
bool IsWhiteBlocker(uint8_t code)
{
    // Without the king as a blocker, a figure whose last neighbour field holds its own king is not
    // hemmed in; with him it is.
    return (code & FIGURE_WHITE) && (bInclKing || code != WHITE_KING);
}

// Looks one step ahead: a figure is hemmed in when no adjacent field, or knight jump, is free of
// White blockers. A black figure on such a field counts as a way out. Pawns and the king give
// false.
template <bool bInclKing>
bool IsHemmedIn(TChessboard& board, uint8_t field)
{
    const uint8_t code = board.m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    if (code == WHITE_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i)
            if (!IsWhiteBlocker<bInclKing>(board.m_cFields[field + jumps.m_cOffsets[i]]))
                return false;
        return true;
    }
    // A queen's code has both the rook and the bishop bit, so she passes through this block and
    // the diagonal one, and must be shut in on both.
    if (code & FIGURE_ROOK) {
        constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& step : steps) {
            const int f = file + step[0], r = rank + step[1];
            if (IsOnBoard(f, r) && !IsWhiteBlocker<bInclKing>(board.m_cFields[FieldOf(f, r)]))
                return false;
        }
    }
    // A plain rook that got this far found no way out; a figure with neither slider bit is not
    // judged.
    if (!(code & FIGURE_BISHOP))
        return (code & FIGURE_ROOK) != 0;
    constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r) || IsWhiteBlocker<bInclKing>(board.m_cFields[FieldOf(f, r)]))
            continue;
        // An edge field next to the black king that White does not hold without the bishop.
        const bool bEdge = f == 0 || f == 7 || r == 0 || r == 7;
        // Example: with a bishop on b2 and the black king on a2, the fields a1 and a3 count as
        // ways out only if White holds them without the bishop.
        if (bEdge && KingDistance(FieldOf(f, r), board.BlackKingField()) == 1) {
            // The figure is lifted so that it cannot count as its own support. It must be put back
            // before any return, or the board stays damaged.
            board.m_cFields[field] = 0;
            const bool bHeld = board.IsFieldAttackedByWhiteByScan(f, r);
            board.m_cFields[field] = code;
            if (!bHeld)
                continue;
        }
        return false;
    }
    return true;
}

} // namespace

bool TChessboard::IsWhiteFigureHemmedIn(uint8_t field)
{
    return IsHemmedIn<false>(*this, field);
}

bool TChessboard::IsWhiteFigureHemmedInInclKing(uint8_t field)
{
    return IsHemmedIn<true>(*this, field);
}

bool TChessboard::CanWhiteKnightJumpToField(int8_t file, int8_t rank) const
{
    if (m_cFigureCounts[COUNT_WHITE_KNIGHTS] == 0)
        return false;
    const int target = FieldOf(file, rank);
    // Knight jumps are symmetric, so the offsets from the target lead to the fields a knight could
    // come from. What stands on the target is not looked at.
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[target];
    for (int i = 0; i < jumps.m_cCount; ++i) {
        const int from = target + jumps.m_cOffsets[i];
        if (m_cFields[from] == WHITE_KNIGHT && !IsWhiteFigureHeldByPin(*this, from, target))
            return true;
    }
    return false;
}

// Three fields that are all neighbours of each other let the king return after three moves instead
// of two, which passes the move to Black. Returns the first corner found, or 255, also when the
// kings stand more than 3 apart.
uint8_t TChessboard::FindWhiteKingTriangleField() const
{
    if (KingDistance(WhiteKingField(), BlackKingField()) > 3)
        return 255;
    auto isSafe = [&](int f, int r) { return !IsFieldAttackedByBlack(f, r); };
    // File by file: a1, a2 ... a8, b1 ...
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const int s = FieldOf(file, rank);
            if (m_cFields[s] || !isSafe(file, rank) || KingDistance(s, BlackKingField()) <= 3)
                continue;
            int safe[8], n = 0;
            for (const uint8_t neighbour : KING_NEIGHBOURS[s])
                if (isSafe(FileOf(neighbour), RankOf(neighbour)))
                    safe[n++] = neighbour;
            // Both fields already touch s, so one pair at distance 1 closes the triangle, as a2
            // and b1 do for a1.
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (KingDistance(safe[i], safe[j]) == 1)
                        return static_cast<uint8_t>(s);
        }
    return 255;
}

// An entry holds the field in its low six bits, the pin flag in bit 6, and bit 7 marks entries to
// pass over. So 92 is a pinned figure on field 28. The winner is returned with its flag, and
// callers must mask it with 63.
uint8_t TChessboard::FindCheapestListedAttacker(uint8_t count, const uint8_t* list, uint8_t target) const
{
    uint8_t best = NO_FIELD;
    for (int i = 0; i < count; ++i) {
        const uint8_t entry = list[i];
        if (entry & 128)
            continue;
        const int from = entry & 63;
        if (entry & 64) {
            // A pinned figure takes only along its pin line.
            const bool bWhite = (m_cFields[from] & FIGURE_WHITE) != 0;
            const bool bHeld = bWhite ? IsWhiteFigureHeldByPin(*this, from, target) : IsBlackFigureHeldByPin(*this, from, target);
            if (bHeld)
                continue;
        }
        // The strict comparison keeps the first of several figures of equal value, so the list
        // order decides ties.
        if (best == NO_FIELD || ValueOf(m_cFields[from]) < ValueOf(m_cFields[best & 63]))
            best = entry;
    }
    return best;
}

// True means that White cannot hold the field. False comes with the capturer added to the set,
// except where the sole black attacker is the figure on the target itself: then nothing is added.
bool TChessboard::TestWhitePawnCaptureBetween(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank, uint8_t& bSingle,
                                              TSmallFieldSet& set) const
{
    const int target = FieldOf(targetFile, targetRank);
    if (!IsFieldAttackedByWhite(file, rank))
        return true;
    uint8_t white[32];
    const uint8_t n = ListWhiteAttackersOfFieldWithPinFlags(file, rank, white);
    // A pinned attacker counts when it could take on the target along its pin line.
    const uint8_t picked = FindCheapestListedAttacker(n, white, static_cast<uint8_t>(target));
    if (picked == NO_FIELD)
        return true;
    const int capturer = picked & 63;
    if (IsWhitePawnFigure(m_cFields[capturer])) {
        set.Add(static_cast<uint8_t>(capturer));
        bSingle = 0;
        return false;
    }
    bSingle = n == 1;
    uint8_t black[32];
    const uint8_t m = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    if (m == 0) {
        set.Add(static_cast<uint8_t>(capturer));
        return false;
    }
    // The whole list counts here, x-ray entries included, so a second figure behind the first
    // already makes the answer true.
    return m >= 2 || (black[0] & 63) != target;
}

// Follows the four rook lines from the field. The first true ends the search at once, so the set
// may then hold capturers from the fields tested before.
bool TChessboard::CanWhiteFigureControlFieldLines(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank,
                                                  uint8_t bAnyFigure, TSmallFieldSet& set) const
{
    const int target = FieldOf(targetFile, targetRank);
    constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    uint8_t single = 0;
    for (const auto& step : steps) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const int s = FieldOf(f, r);
            const uint8_t code = m_cFields[s];
            if (code & FIGURE_BLACK)
                break;
            if (code == 0) {
                // Fields on or next to the target are not tested, but the walk goes on beyond
                // them.
                if (KingDistance(s, target) < 2)
                    continue;
                if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), targetFile, targetRank, single, set))
                    return true;
                continue;
            }
            // The mask lets a queen pass as a rook, since her code contains the rook's bits. Any
            // other White figure has its own field tested and then ends the line.
            if (bAnyFigure ? code > (FIGURE_WHITE | 3) : (code & WHITE_ROOK) == WHITE_ROOK)
                return true;
            if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), targetFile, targetRank, single, set))
                return true;
            break;
        }
    }
    return false;
}

// True with an empty map means that another figure controls the field itself; true with entries
// lists, for each other figure, the fields it shares with this one. The map is not emptied at the
// start, so entries of an earlier call stay unless the first case occurs.
bool TChessboard::CollectSharedControlFields(uint8_t field, const TSmallFieldSet& others, std::map<uint8_t, TSmallFieldSet>& shared)
{
    if (others.m_cCount == 0 || field >= 64)
        return false;
    TSmallFieldSet own;
    AddFieldsControlledByFigure(field, own);
    const bool bWhite = (m_cFields[field] & FIGURE_WHITE) != 0;
    bool bAnswer = false;
    uint8_t attackers[40];
    for (int i = 0; i < others.m_cCount; ++i) {
        const uint8_t other = others.m_cFields[i];
        if (other >= 64)
            continue;
        TSmallFieldSet controlled;
        AddFieldsControlledByFigure(other, controlled);
        if (controlled.Contains(field)) {
            shared.clear();
            return true;
        }
        for (int j = 0; j < controlled.m_cCount; ++j) {
            const uint8_t s = controlled.m_cFields[j];
            if (!own.Contains(s))
                continue;
            const uint8_t n = bWhite ? ListWhiteAttackersWithPinFlags(FileOf(s), RankOf(s), attackers)
                                     : ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(s), RankOf(s), attackers);
            if (n == 1) {
                TSmallFieldSet& set = shared[other];
                // A full set drops further fields, but the answer still becomes true.
                if (set.m_cCount < 23)
                    set.Add(s);
                bAnswer = true;
            }
        }
    }
    return bAnswer;
}
