// Counts and collections around the two kings that the heuristic selection asks, and the
// removal of the sea-snake pendulum figures from the blocked-figure list.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// The zone order of the collections: around the king, starting below-left, clockwise.
constexpr int ZONE_ORDER[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

// A return inside fn ends the work on one field, not the walk, so a caller that wants to stop
// early has to keep its own mark. A king on an edge gives five fields, one in a corner three.
template <class TFn>
void ForEachZoneField(const TChessboard& board, TFn fn)
{
    for (const auto& step : ZONE_ORDER) {
        const int f = board.m_cBlackKingFile + step[0], r = board.m_cBlackKingRank + step[1];
        if (IsOnBoard(f, r))
            fn(f, r);
    }
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The white line figure on `from` gets to `target` along its file or rank: every field from
// the one after the figure up to the target is empty.
bool IsPathEmpty(const uint8_t* fields, int from, int target)
{
    // The target is tested by itself because the line test covers only the fields between the two.
    return !fields[target] && IsLineEmptyBetween(fields, from, target);
}

} // namespace

uint8_t TChessboard::CountWhitePawnsOnSeventhRank() const
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return 0;
    uint8_t count = 0;
    for (int s = A7; s <= H7; ++s)
        count += IsWhitePawnFigure(m_cFields[s]);
    return count;
}

uint8_t TChessboard::CountMobileWhitePawnsOnSeventhRank() const
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS])
        return 0;
    uint8_t count = 0;
    for (int s = A7; s <= H7; ++s) {
        if (!IsWhitePawnFigure(m_cFields[s]))
            continue;
        const int f = FileOf(s);
        // The file tests stop captures from wrapping round the board: from a7 (48), s + 7 would be
        // h7 (55) on the same rank, and from h7, s + 9 would be 64, past the last field.
        count += !m_cFields[s + 8] || (f > 0 && (m_cFields[s + 7] & FIGURE_BLACK)) || (f < 7 && (m_cFields[s + 9] & FIGURE_BLACK));
    }
    return count;
}

uint8_t TChessboard::CountWhitePawnsInFrontOfBlackKing() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    // Ranks count from 0 and stay within 1 to 6, where pawns can stand. A king on rank index 7
    // looks at 5 and 6, one on 5 at 3 to 6; index 4 alone reaches down to 1 instead of 2.
    const int low = kr == 4 ? 1 : std::max(1, kr - 2), high = std::min(kr + 1, 6);
    uint8_t count = 0;
    for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
        for (int r = low; r <= high; ++r)
            count += m_cFields[FieldOf(f, r)] == WHITE_PAWN;
    return count;
}

uint8_t TChessboard::CountBlackKingZoneFieldsOnWhiteRookLines() const
{
    uint8_t count = 0;
    ForEachZoneField(*this, [&](int f, int r) {
        // Looks outward from the zone field along files and ranks to the first man in each
        // direction. The black king stays on the board and stops a line like any other man.
        for (int d = DIR_DOWN; d < 8; ++d) {
            int file = f + DIRECTION_FILE_STEP[d], rank = r + DIRECTION_RANK_STEP[d];
            for (; IsOnBoard(file, rank); file += DIRECTION_FILE_STEP[d], rank += DIRECTION_RANK_STEP[d])
                if (m_cFields[FieldOf(file, rank)])
                    break;
            if (IsOnBoard(file, rank) && m_cFields[FieldOf(file, rank)] == WHITE_ROOK) {
                ++count;
                // One rook is enough, so a field seen by two rooks still counts once.
                return;
            }
        }
    });
    return count;
}

uint8_t TChessboard::CountBlackRooksGuardingWhiteKingZone() const
{
    TSmallFieldSet rooks;
    for (uint8_t s : KING_NEIGHBOURS[WhiteKingField()]) {
        uint8_t entries[32];
        const uint8_t n = ListBlackAttackersOfFieldWithXRay(FileOf(s), RankOf(s), entries);
        for (uint8_t i = 0; i < n; ++i) {
            // The low six bits hold the field and the higher ones flags. Masking them off lets
            // flagged entries count as well, unlike the collections of white guards below.
            const uint8_t field = entries[i] & 63;
            if (m_cFields[field] == BLACK_ROOK)
                rooks.Add(field);
        }
    }
    return rooks.m_cCount;
}

// Adds to out without clearing it, so the caller decides whether to start from an empty set.
void TChessboard::CollectWhiteGuardsOfBlackKingZone(TSmallFieldSet& out) const
{
    ForEachZoneField(*this, [&](int f, int r) {
        uint8_t entries[32];
        const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, entries);
        for (uint8_t i = 0; i < n; ++i)
            if (entries[i] < 64 && !IsWhitePawnFigure(m_cFields[entries[i]]))
                out.Add(entries[i]);
    });
}

void TChessboard::CollectWhiteLineGuardsOfBlackKingZone(TSmallFieldSet& out) const
{
    ForEachZoneField(*this, [&](int f, int r) {
        uint8_t entries[32];
        const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, entries);
        // Differs from CollectWhiteGuardsOfBlackKingZone only in this filter, which takes a range
        // of figure codes instead of everything but pawns.
        for (uint8_t i = 0; i < n; ++i)
            if (entries[i] < 64 && m_cFields[entries[i]] >= WHITE_BISHOP && m_cFields[entries[i]] <= 0x4F)
                out.Add(entries[i]);
    });
}

// Gives at most one field, the first guard found in zone order; out is emptied first, so an empty
// set means none was found.
TSmallFieldSet& TChessboard::FindVulnerableSoleGuardOfBlackKingZone(TSmallFieldSet& out)
{
    out.Clear();
    ForEachZoneField(*this, [&](int f, int r) {
        uint8_t entries[32];
        // The walk cannot be broken off, so once a guard is found the remaining fields are skipped
        // here. A field with no white attacker or with several has no sole guard.
        if (out.m_cCount || ListWhiteAttackersWithPinFlags(f, r, entries) != 1)
            return;
        const uint8_t a = entries[0] & 63;
        uint8_t black[32];
        const uint8_t n = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(a), RankOf(a), black);
        int direct = 0;
        // Only entries without flags count as direct attackers.
        for (uint8_t i = 0; i < n; ++i)
            direct += black[i] < 64;
        // A queen that can step away safely is no guard Black wins.
        const bool bQueenEscapes = m_cFields[a] == WHITE_QUEEN && HasSafeNonRepeatingMoveOfWhiteFigure(a, 0);
        // The list of attackers includes the black king. Away from him, one direct attacker is
        // enough, whether or not the guard is covered. Next to him a covered guard needs two,
        // since he may not take it himself: a covered rook on d7 beside a king on e8 needs a
        // second attacker. An uncovered guard next to him can simply be taken.
        bool bVulnerable;
        if (KingDistance(a, BlackKingField()) != 1)
            bVulnerable = direct >= 1;
        else if (IsFieldAttackedByWhite(FileOf(a), RankOf(a)))
            bVulnerable = direct >= 2;
        else
            bVulnerable = true;
        if (bVulnerable && !bQueenEscapes)
            out.Add(a);
    });
    return out;
}

bool TChessboard::CanBlackTakeAnyField(const TSmallFieldSet& set) const
{
    for (int i = 0; i < set.m_cCount; ++i) {
        const uint8_t s = set.m_cFields[i];
        uint8_t attacker = 0;
        if (FindBlackAttackerOfField(FileOf(s), RankOf(s), &attacker))
            return true;
        // The king is asked separately because he can take only on a neighbouring field that White
        // does not cover. An empty set gives false.
        if (KingDistance(s, BlackKingField()) == 1 && !IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
            return true;
    }
    return false;
}

bool TChessboard::CanWhiteHeavyFigureReachBlackKingZone() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
        return false;
    const int king = BlackKingField(), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    uint8_t figures[16];
    int count = 0;
    // Valid lists spare the scan of the board and give at most two rooks and one queen; the scan
    // is bounded by the 16 places of the array.
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < n[COUNT_WHITE_ROOKS] && i < 2; ++i)
            figures[count++] = m_cWhiteRooks[i];
        if (n[COUNT_WHITE_QUEENS])
            figures[count++] = m_cWhiteQueen;
    } else {
        for (uint8_t code : {WHITE_ROOK, WHITE_QUEEN})
            for (int s = 0; s < 64 && count < 16; ++s)
                if (m_cFields[s] == code)
                    figures[count++] = static_cast<uint8_t>(s);
    }
    for (int i = 0; i < count; ++i) {
        const int s = figures[i];
        // A list entry may hold no field, and it must not index the board.
        if (s >= 64)
            continue;
        const int g = FileOf(s), h = RankOf(s);
        // On the king's file or the one beside it, the figure heads for the zone rank on its own
        // side. A rook on e1 against a king on e8 needs e2 to e7 empty; within two ranks the path
        // is not looked at.
        if (std::abs(g - kf) <= 1) {
            if (std::abs(h - kr) < 3 || IsPathEmpty(m_cFields, s, FieldOf(g, kr + Sign(h - kr))))
                return true;
        }
        // The same test with file and rank exchanged.
        if (std::abs(h - kr) <= 1) {
            if (std::abs(g - kf) < 3 || IsPathEmpty(m_cFields, s, FieldOf(kf + Sign(g - kf), h)))
                return true;
        }
        if (m_cFields[s] != WHITE_QUEEN)
            continue;
        if (KingDistance(s, king) <= 2)
            return true;
        const int df = kf - g, dr = kr - h;
        // A diagonal touches the zone only if the two distances differ by at most 2. From a1 to a
        // king on e7 they are 4 and 6, and the walk meets the zone on f6; to a king on d8 they are
        // 3 and 7, so it is not walked.
        if (std::abs(std::abs(df) - std::abs(dr)) > 2)
            continue;
        // Neither step can be 0 here: a queen on the king's file or rank that passes the test
        // above stands within two fields of him and has already returned true.
        for (int file = g + Sign(df), rank = h + Sign(dr); IsOnBoard(file, rank); file += Sign(df), rank += Sign(dr)) {
            // Tested before the stop at a man, so a zone field counts as reached even when it is
            // occupied.
            if (KingDistance(FieldOf(file, rank), king) <= 1)
                return true;
            if (m_cFields[FieldOf(file, rank)])
                break;
        }
    }
    return false;
}

uint8_t TChessboard::CountUnattackedSecondRingFields() const
{
    // The mask has one bit for each field, so the number of set bits is the count.
    return static_cast<uint8_t>(std::popcount(SecondRingFieldsNotAttackedByWhite(BlackKingField())));
}

// A given pair takes precedence over the fields kept in the context; without a pair, and with the
// sea-snake bit off, nothing is removed.
void TChessboard::RemoveSeaSnakeFieldsFromBlockedList(const uint8_t* pair)
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext)
        return;
    TAnalysisContext& c = *m_pAnalysisContext;
    uint8_t fields[2];
    if (pair) {
        fields[0] = pair[0];
        fields[1] = pair[1];
    } else if (m_nSpecialHeuristics & SH_SEASNAKE) {
        fields[0] = c.m_cSeaSnakePendulumField2;
        fields[1] = c.m_cSeaSnakePendulumField1;
    } else {
        return;
    }
    for (uint8_t i = 0; i < c.m_Heuristics.m_cBlockedFigureCount && i < 8;) {
        const uint8_t field = m_cBlockedFigures[i];
        // The NO_FIELD test matters because an unset pendulum field could otherwise match an empty
        // slot.
        if (field != NO_FIELD && (field == fields[0] || field == fields[1])) {
            RemoveBlockedFigure(i);
            // Only the removal of the last blocked figure ends the heuristic; the caller rekeys.
            if (c.m_Heuristics.m_cBlockedFigureCount == 0)
                m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
        } else {
            // Moves on only when nothing was removed, since a removal brings the next figure into
            // slot i.
            ++i;
        }
    }
}
