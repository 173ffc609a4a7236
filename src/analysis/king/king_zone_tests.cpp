// The black king's surroundings (pressure score, walls, edge side, opposition distance), White's
// heavy-figure approaches, White moves whose figure stays safe (also without repeating the line),
// held fields, and the counts of safe White moves and safe mate threats.
#include "analysis/analysis_guards.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/ray_fields.h"
#include "board/tables.h"
#include "problems/repetition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Pairs of file and rank steps that go once around the king. They are not clipped to the board, so
// a loop over them has to test IsOnBoard before it forms a field index.
constexpr int KING_DIRECTIONS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

int CountBlackFiguresAroundKing(const TChessboard& board)
{
    int count = 0;
    for (const auto& d : KING_DIRECTIONS) {
        const int f = board.m_cBlackKingFile + d[0], r = board.m_cBlackKingRank + d[1];
        // The && stops at IsOnBoard, so m_cFields is not read for a step off the board. The result
        // is a bool and adds 0 or 1.
        count += IsOnBoard(f, r) && (board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK);
    }
    return count;
}

bool IsBlackKingInCorner(const TChessboard& board)
{
    return (board.m_cBlackKingFile == 0 || board.m_cBlackKingFile == 7) && (board.m_cBlackKingRank == 0 || board.m_cBlackKingRank == 7);
}

// The distance comes from m_shState and not from the king's file and rank, so callers that mix the
// two need both to be up to date. They read 0 as a king on the edge.
int EdgeDistanceBits(const TChessboard& board) { return (board.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

template <bool bCentral>
bool HasUnattackedNeighbour(const TChessboard& board)
{
    for (const auto& d : KING_DIRECTIONS) {
        const int f = board.m_cBlackKingFile + d[0], r = board.m_cBlackKingRank + d[1];
        if (!IsOnBoard(f, r))
            continue;
        // The plain variant leaves out files and ranks 0 and 7; the central one asks for a table
        // value of at least 2 on both coordinates. Occupancy is not tested, so a neighbour holding
        // a figure counts as well.
        const bool bInside = bCentral ? EDGE_DISTANCE[f] >= 2 && EDGE_DISTANCE[r] >= 2 : f > 0 && f < 7 && r > 0 && r < 7;
        if (bInside && !board.IsFieldAttackedByWhite(f, r))
            return true;
    }
    return false;
}

// Castling moves the king two files, so it has distance 2 and is not a step. The move filters
// below then treat it like the move of any other figure.
bool IsKingStep(const TMove& move) { return KingDistance(move.m_cFrom, move.m_cTo) == 1; }

// The boxes of radius 1 and 2 around each field, the field included, as bits.
constexpr std::array<std::array<uint64_t, 64>, 3> BOX_FIELDS = [] {
    std::array<std::array<uint64_t, 64>, 3> table{};
    for (int radius = 0; radius < 3; ++radius)
        for (int s = 0; s < 64; ++s)
            for (int t = 0; t < 64; ++t) {
                const int df = FileOf(s) - FileOf(t), dr = RankOf(s) - RankOf(t);
                // t runs over real fields only, so boxes are clipped at the edge without wrapping:
                // for field 0 and radius 1 the bits 0, 1, 8 and 9 are set. Radius 0 is the field
                // alone.
                if (df >= -radius && df <= radius && dr >= -radius && dr <= radius)
                    table[radius][s] |= uint64_t(1) << t;
            }
    return table;
}();

// One side's hold on the black king's zone, counted figure by figure: each attacker's fields are
// found once instead of listing the attackers of every zone field.
struct TZoneTally {
    int m_nOuter = 0;      // direct captures on the outer ring that no pin forbids
    int m_nRing = 0;       // weighted captures next to the king
    uint64_t m_nOnce = 0;  // fields next to the king with at least one capturer
    uint64_t m_nTwice = 0; // ... with at least two
};

// The fields a slider on `from` takes directly along its line kind (`direct`) and those it takes
// once the movers of its kind in front of it have (`behind`); on a diagonal also the field a pawn
// of its side in front of it captures on.
template <bool bBlack>
void AddSliderFields(const TChessboard& board, uint64_t occupied, int from, bool bDiagonal, bool bPawnFront,
                     uint64_t& direct, uint64_t& behind)
{
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    const uint8_t* fields = board.m_cFields;
    // A figure in front matches when it has the slider's colour and the bit of this line kind,
    // whatever else its code holds.
    const uint8_t mask = static_cast<uint8_t>(colour | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK));
    static constexpr TDirection DIAGONALS[4] = {DIR_UP_RIGHT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT};
    static constexpr TDirection STRAIGHTS[4] = {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT};
    for (const TDirection d : bDiagonal ? DIAGONALS : STRAIGHTS) {
        const uint64_t ray = RAY_FIELDS[from][d];
        uint64_t onRay = occupied & ray;
        if (!onRay) {
            direct |= ray;
            continue;
        }
        int s = NearestOnRay(onRay, d);
        // Removing what lies beyond the first occupied field keeps that field itself, whichever
        // colour stands there. For a rook on a1 and a figure on a4 this leaves a2, a3 and a4.
        direct |= ray & ~RAY_FIELDS[s][d];
        // Steps through own movers of the same kind one after another, adding the fields up to and
        // including the next occupied one. With rooks on a1 and a3 and a pawn on a6, the rook on
        // a1 gets a2 and a3 directly and a4, a5 and a6 behind; the pawn ends the loop.
        while ((fields[s] & mask) == mask) {
            onRay &= RAY_FIELDS[s][d];
            if (!onRay) {
                behind |= RAY_FIELDS[s][d];
                break;
            }
            const int next = NearestOnRay(onRay, d);
            behind |= RAY_FIELDS[s][d] & ~RAY_FIELDS[next][d];
            s = next;
        }
        // A pawn capturing toward the king's side of the line: the slider follows it up.
        if (bDiagonal && bPawnFront && (bBlack ? DIRECTION_OFFSET[d] < 0 : DIRECTION_OFFSET[d] > 0) && RAY_LENGTH[s][d] > 0) {
            // RAY_LENGTH above zero guarantees that this step stays on the board. A white bishop
            // on c1 behind a pawn on d2 gets e3 this way, one field and no further.
            const int target = s + DIRECTION_OFFSET[d];
            // A black pawn matches with or without FIGURE_BLOCKED, while a white pawn has to equal
            // WHITE_PAWN exactly, so a blocked white one does not pass the slider on.
            const bool bPawn = bBlack ? (fields[s] | FIGURE_BLOCKED) == (BLACK_PAWN | FIGURE_BLOCKED) : fields[s] == WHITE_PAWN;
            if (bPawn && (bBlack ? RankOf(target) <= 5 : RankOf(target) >= 2))
                behind |= uint64_t(1) << target;
        }
    }
}

// Adds one attacker: the zone fields it takes directly and those it takes behind its own movers.
// A pinned figure keeps only the fields on its pin line for the outer ring; next to the king it
// counts as a flagged capturer there.
template <bool bBlack>
void AddZoneAttacker(const TChessboard& board, int from, uint64_t direct, uint64_t behind, uint64_t ring, uint64_t outer,
                     int weight, TZoneTally& tally)
{
    // The outer ring is scored from direct captures alone, so fields behind a mover are kept only
    // where they touch the king. An attacker left with nothing returns before the pin tests.
    direct &= ring | outer;
    behind &= ring;
    if (!(direct | behind))
        return;
    uint64_t held = 0;
    const int file = FileOf(from), rank = RankOf(from);
    // MayFieldBePinnedToKing goes first as a filter, and the full pin test runs only when it
    // agrees. Fields in behind are not tested for pins, as they count 1 each in any case.
    if (direct && MayFieldBePinnedToKing<bBlack>(board, file, rank) &&
        (bBlack ? board.IsFieldPinnedToBlackKing(file, rank) : board.IsFieldPinnedToWhiteKing(file, rank))) {
        const int df = file - (bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile);
        const int dr = rank - (bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank);
        for (uint64_t rest = direct; rest; rest &= rest - 1) {
            const int t = std::countr_zero(rest);
            // A cross product tells whether the target lies on the line through king and figure.
            // With the king on e1 and the figure on e4, df is 0 and dr is 3: e7 gives 0 and 0 and
            // stays free, d5 gives 3 and 0 and is held.
            if ((file - FileOf(t)) * dr != (rank - RankOf(t)) * df)
                held |= uint64_t(1) << t;
        }
    }
    tally.m_nOuter += std::popcount(direct & outer & ~held);
    // A queen of weight 3 with two free ring fields and one behind another mover adds 3 * 2 + 1 =
    // 7.
    tally.m_nRing += weight * std::popcount(direct & ring & ~held) + std::popcount(direct & ring & held) + std::popcount(behind);
    const uint64_t entries = (direct | behind) & ring;
    // m_nTwice has to be updated before m_nOnce. In the other order an attacker would meet its own
    // fields in m_nOnce and mark them as attacked twice.
    tally.m_nTwice |= tally.m_nOnce & entries;
    tally.m_nOnce |= entries;
}

// The zone counts of one side: White with its king, Black without; a white queen next to the
// king weighs 3, every other direct capturer 2, a flagged one 1.
template <bool bBlack>
void TallyZoneAttackers(const TChessboard& board, uint64_t ring, uint64_t outer, TZoneTally& tally)
{
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    // The black counter of each kind directly follows the white one, so adding side selects the
    // colour.
    constexpr int side = bBlack ? 1 : 0;
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const bool bDiagonals = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side] != 0;
    const bool bStraights = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side] != 0;
    // Black's count may leave out blocked pawns, which still capture.
    const bool bPawns = bBlack || counts[COUNT_WHITE_PAWNS] != 0;
    const bool bKnights = counts[COUNT_WHITE_KNIGHTS + side] != 0;
    const bool bListedKnights = !bBlack && board.m_bWhiteFigureListsValid;
    const uint64_t occupied = OccupiedFields(fields);
    if constexpr (!bBlack) {
        const int k = board.WhiteKingField();
        // The king is never pinned; it counts on its own field too.
        const uint64_t box = BOX_FIELDS[1][k];
        tally.m_nOuter += std::popcount(box & outer);
        tally.m_nRing += 2 * std::popcount(box & ring);
        tally.m_nTwice |= tally.m_nOnce & box & ring;
        tally.m_nOnce |= box & ring;
    }
    // Knights taken from the list are added here, and the switch below skips knights in that case,
    // so none is tallied twice. An entry of 64 or more is no field and is passed over.
    if (bKnights && bListedKnights) {
        const int listed = counts[COUNT_WHITE_KNIGHTS] >= 2 ? 2 : 1;
        for (int i = 0; i < listed; ++i)
            if (const int from = board.m_cWhiteKnights[i]; from < 64)
                AddZoneAttacker<bBlack>(board, from, KNIGHT_JUMP_FIELDS[from], 0, ring, outer, 2, tally);
    }
    for (uint64_t figures = FieldsOfColour<colour>(fields); figures; figures &= figures - 1) {
        const int from = std::countr_zero(figures);
        const uint8_t code = fields[from];
        uint64_t direct = 0, behind = 0;
        int weight = 2;
        // Stripping the blocked flag along with the colour sends a blocked pawn to the pawn case,
        // where Black's still captures and White's is dropped by the exact comparison. A king
        // matches no case and falls to the default.
        switch (code & ~(colour | FIGURE_BLOCKED)) {
        case FIGURE_PAWN: {
            const bool bCaptures = bBlack ? (RankOf(from) >= 1 && RankOf(from) <= 6) : code == WHITE_PAWN && RankOf(from) >= 1 && RankOf(from) <= 6;
            if (!bPawns || !bCaptures)
                continue;
            const int ahead = from + (bBlack ? -8 : 8);
            // The file tests prevent wrapping around the board edge: from a2, field 8, ahead is
            // 16, and ahead - 1 would be 15, which is h2.
            if (FileOf(from) > 0)
                direct |= uint64_t(1) << (ahead - 1);
            if (FileOf(from) < 7)
                direct |= uint64_t(1) << (ahead + 1);
            break;
        }
        case FIGURE_KNIGHT:
            if (!bKnights || bListedKnights)
                continue;
            direct = KNIGHT_JUMP_FIELDS[from];
            break;
        case FIGURE_BISHOP:
        case FIGURE_ROOK:
        case FIGURE_QUEEN:
            // A figure with both line bits passes through both calls, which collect into the same
            // two sets. It is then added once, with one weight.
            if ((code & FIGURE_BISHOP) && bDiagonals)
                AddSliderFields<bBlack>(board, occupied, from, true, bPawns, direct, behind);
            if ((code & FIGURE_ROOK) && bStraights)
                AddSliderFields<bBlack>(board, occupied, from, false, bPawns, direct, behind);
            weight = !bBlack && code == WHITE_QUEEN ? 3 : 2;
            break;
        default:
            continue;
        }
        AddZoneAttacker<bBlack>(board, from, direct, behind, ring, outer, weight, tally);
    }
}

} // namespace

bool HasBlackKingUnattackedInnerNeighbour(const TChessboard& board) { return HasUnattackedNeighbour<false>(board); }
bool HasBlackKingUnattackedCentralNeighbour(const TChessboard& board) { return HasUnattackedNeighbour<true>(board); }

uint16_t TChessboard::GetBlackKingZonePressure()
{
    // The argument is not used for the count. The call lifts figures on this very board while it
    // runs and has put them back when it returns, so the tallies below see the full position.
    int score = CountSafeWhiteMoves(255);
    const int king = BlackKingField();
    // Ring and outer are disjoint, and neither holds the king's field. Inside the board they have
    // up to 8 and 16 fields; with the king in a corner they have 3 and 5.
    const uint64_t ring = BOX_FIELDS[1][king] & ~(uint64_t(1) << king);
    const uint64_t outer = BOX_FIELDS[2][king] & ~BOX_FIELDS[1][king];
    TZoneTally white, black;
    TallyZoneAttackers<false>(*this, ring, outer, white);
    TallyZoneAttackers<true>(*this, ring, outer, black);
    score += white.m_nOuter - black.m_nOuter + white.m_nRing - black.m_nRing;
    // A black figure next to the king that White attacks twice and Black does not defend.
    score += std::popcount(FieldsOfColour<FIGURE_BLACK>(m_cFields) & white.m_nTwice & ~black.m_nOnce);
    // A negative sum is returned modulo 65536, so -3 becomes 65533.
    return static_cast<uint16_t>(score);
}

bool TChessboard::IsBlackKingWalledIn() const
{
    const int count = CountBlackFiguresAroundKing(*this);
    // The required count equals the number of neighbours on the board: 3 in a corner, 5 on an
    // edge, 8 elsewhere. The corner is tested first because its edge distance is 0 too.
    if (IsBlackKingInCorner(*this))
        return count == 3;
    return count == (EdgeDistanceBits(*this) != 0 ? 8 : 5);
}

bool TChessboard::HasFewBlackFiguresAroundBlackKing() const
{
    const int count = CountBlackFiguresAroundKing(*this);
    if (IsBlackKingInCorner(*this))
        return count == 0;
    // Allows no black neighbour in a corner, at most one on an edge and at most three elsewhere.
    return count < (EdgeDistanceBits(*this) != 0 ? 4 : 2);
}

uint8_t TChessboard::GetBlackKingEdgeSide() const
{
    const int f = m_cBlackKingFile, r = m_cBlackKingRank;
    const int d = EdgeDistanceBits(*this);
    if (d == 0) {
        if (IsBlackKingInCorner(*this))
            return 255;
        // The last alternative needs no test of its own: the king is on the edge, and the two
        // files and rank 0 are already ruled out, so rank 7 remains. The sides are 0 for rank 0, 1
        // for file 0, 2 for rank 7 and 3 for file 7.
        return f == 0 ? 1 : f == 7 ? 3 : r == 0 ? 0 : 2;
    }
    if (d == 1) {
        // One field further in, the same numbering holds, and b2, b7, g2 and g7 belong to two
        // sides at once, so they give 255 like the corners.
        if ((f == 1 || f == 6) && (r == 1 || r == 6))
            return 255;
        return f == 1 ? 1 : f == 6 ? 3 : r == 1 ? 0 : 2;
    }
    return 255;
}

bool TChessboard::IsEdgeFieldGuardedOnlyByBlackKnight(uint8_t field) const
{
    const int f = FileOf(field), r = RankOf(field);
    if (f != 0 && f != 7 && r != 0 && r != 7)
        return false;
    uint8_t list[32];
    const uint8_t n = ListBlackAttackersOfFieldInclKing(f, r, list);
    int knights = 0;
    for (uint8_t i = 0; i < n; ++i) {
        // The mask removes any flags from the list entry and leaves the field index.
        const uint8_t code = m_cFields[list[i] & 63];
        if (code == BLACK_KNIGHT)
            ++knights;
        else if (code != BLACK_KING)
            return false;
    }
    if (knights == 0)
        return false;
    // A king further away is no guard, so the knight is the sole kind of defender. A king beside
    // the field may not capture there if White attacks it, which is what the last test asks.
    if (KingDistance(field, BlackKingField()) > 1)
        return true;
    return IsFieldAttackedByWhite(f, r);
}

void TChessboard::SpreadWhiteKingApproachMap(int8_t map[64], TFieldSet& frontier)
{
    TFieldSet next;
    next.Clear();
    for (uint8_t i = 0; i < frontier.m_cCount; ++i) {
        const int s = frontier.m_cFields[i];
        for (const auto& d : KING_DIRECTIONS) {
            const int f = FileOf(s) + d[0], r = RankOf(s) + d[1];
            if (!IsOnBoard(f, r))
                continue;
            const int n = FieldOf(f, r);
            if (map[n] != -1 || (m_cFields[n] & FIGURE_WHITE))
                continue;
            // A field attacked by Black still gets its number but is not put in the next wave. The
            // white king's own field is thus found even when he stands in check, while no walk
            // leads through an attacked field.
            map[n] = static_cast<int8_t>(map[s] + 1);
            if (!IsFieldAttackedByBlackExceptKing(f, r))
                next.Add(static_cast<uint8_t>(n));
        }
    }
    if (next.m_cCount == 0)
        return;
    frontier = next;
    // Each further wave has numbered at least one new field, so the recursion ends after fewer
    // than 64 levels. The caller's frontier is overwritten on the way and ends as the last wave
    // that was not empty.
    SpreadWhiteKingApproachMap(map, frontier);
}

uint8_t TChessboard::CountWhiteKingMovesToOpposition()
{
    int8_t map[64];
    std::fill(map, map + 64, static_cast<int8_t>(-1));
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    // The king has to be off the board here: a white figure blocks its field in the spreading, so
    // map[king] would stay at -1, and he would also shield fields behind him from black lines.
    TFieldRestore lifted(*this, king, 0);
    map[BlackKingField()] = 0;
    TFieldSet frontier;
    frontier.Clear();
    frontier.Add(static_cast<uint8_t>(BlackKingField()));
    SpreadWhiteKingApproachMap(map, frontier);
    const int d = map[king];
    // The map counts steps to the black king himself, and opposition is two steps short of that.
    // Kings on e1 and e8 with free fields between them give 7 - 2 = 5. A value below 2 covers both
    // an unreached king and kings side by side.
    return d < 2 ? 255 : static_cast<uint8_t>(d - 2);
}

bool TChessboard::CanWhiteFigureReachSupportedFieldNextToBlackKing(uint8_t s)
{
    auto passes = [&](int n, bool bAnswerOnFailure) -> int {
        // 1 passes, 0 fails, -1 not applicable (no line).
        const int df = FileOf(n) - FileOf(s), dr = RankOf(n) - RankOf(s);
        // True for a straight line or a diagonal, false when n equals s. The path loop below
        // depends on it, since on other geometry its step would miss n and run off the board.
        const bool bLine = (df == 0) != (dr == 0) || (df != 0 && std::abs(df) == std::abs(dr));
        if (!bLine)
            return -1;
        if (IsWhiteFigureHeldByPin(*this, s, n))
            return bAnswerOnFailure ? 0 : -1;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int x = s + sf + 8 * sr; x != n; x += sf + 8 * sr)
            if (m_cFields[x])
                return bAnswerOnFailure ? 0 : -1;
        uint8_t capturer;
        {
            // With the figure lifted, a black line that runs through s to n is seen as well. The
            // inner block puts it back before the position is saved for the next test.
            TFieldRestore lifted(*this, s, 0);
            if (FindBlackAttackerOfField(FileOf(n), RankOf(n), &capturer))
                return bAnswerOnFailure ? 0 : -1;
        }
        TPositionRestore restore(*this);
        // The moving figure must be gone here, or it would be found as its own cover. The white
        // king is accepted as cover.
        LiftFigure(s);
        uint8_t cover;
        return FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(n), RankOf(n), &cover) ? 1 : (bAnswerOnFailure ? 0 : -1);
    };
    // Without a check on the white king, one suitable neighbour of the black king is enough. In
    // check, the one target considered is the checking figure's field, and only if it touches the
    // black king; a value of 64 or more is no field and gives false.
    const int check = m_cWhiteKingCheck;
    if (check < 0) {
        for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            if (m_cFields[FieldOf(f, r)] & FIGURE_WHITE)
                continue;
            if (passes(FieldOf(f, r), false) == 1)
                return true;
        }
        return false;
    }
    if (check < 64 && KingDistance(check, BlackKingField()) == 1)
        return passes(check, true) == 1;
    return false;
}

bool TChessboard::IsQueenAndPawnCornerMatePattern() const
{
    auto pattern = [&](const char* king, const char* queen, const char* pawn, const char* empty, const char* centre) {
        // Turns a name into a field: "h7" is file 7 and rank 6, field 55.
        auto field = [](const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); };
        if (m_cFields[field(king)] != BLACK_KING || m_cFields[field(queen)] != WHITE_QUEEN ||
            (m_cFields[field(pawn)] & ~FIGURE_BLOCKED) != WHITE_PAWN || m_cFields[field(empty)] != 0)
            return false;
        const int c = field(centre);
        if (std::abs(m_cWhiteKingFile - FileOf(c)) > 2 || std::abs(m_cWhiteKingRank - RankOf(c)) > 2)
            return false;
        // The black king's own attack is left out because he stands next to the pawn, which the
        // queen beside it covers along the rank.
        return !IsFieldAttackedByBlackExceptKing(FileOf(field(queen)), RankOf(field(queen))) &&
               !IsFieldAttackedByBlackExceptKing(FileOf(field(pawn)), RankOf(field(pawn)));
    };
    // The second pattern mirrors the first across the middle of the board: h becomes a, g becomes
    // b and f becomes c.
    return pattern("h7", "f7", "g7", "g8", "g6") || pattern("a7", "c7", "b7", "b8", "b6");
}

uint8_t TChessboard::CountWhiteHeavyFigureApproaches() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
        return 0;
    uint8_t figures[16];
    int count = 0, queens = 0;
    if (m_bWhiteFigureListsValid) {
        // Rooks must come before queens in figures, because the diagonal loop takes the last
        // queens entries as the queens. The scan below runs twice over the board for the same
        // reason.
        for (int i = 0; i < n[COUNT_WHITE_ROOKS] && i < 2; ++i)
            figures[count++] = m_cWhiteRooks[i];
        if (n[COUNT_WHITE_QUEENS]) {
            figures[count++] = m_cWhiteQueen;
            queens = 1;
        }
    } else {
        for (int s = 0; s < 64 && count < 16; ++s)
            if (m_cFields[s] == WHITE_ROOK)
                figures[count++] = static_cast<uint8_t>(s);
        for (int s = 0; s < 64 && count < 16; ++s)
            if (m_cFields[s] == WHITE_QUEEN) {
                figures[count++] = static_cast<uint8_t>(s);
                ++queens;
            }
    }
    const int k = BlackKingField(), kf = FileOf(k), kr = RankOf(k);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const int g = FileOf(figures[i]), h = RankOf(figures[i]);
        if (std::abs(g - kf) <= 1) {
            // Near figures have to be settled first. The loop below starts two steps from the
            // figure and ends beside the king, so at a distance under 3 it would start past its
            // end.
            if (std::abs(kr - h) <= 2) {
                ++total;
                continue;
            }
            const int sr = kr > h ? 1 : -1;
            bool bOpen = true;
            // With the figure on rank 0 and the king on rank 7, ranks 2 to 5 are tested; the field
            // next to the figure and the one beside the king are not. At distance 3 nothing is
            // tested and the way counts as open.
            for (int r = h + 2 * sr; r != kr - sr; r += sr)
                bOpen &= m_cFields[FieldOf(g, r)] == 0;
            total += bOpen;
        } else if (std::abs(h - kr) <= 1) {
            if (std::abs(kf - g) <= 2) {
                ++total;
                continue;
            }
            const int sf = kf > g ? 1 : -1;
            bool bOpen = true;
            for (int f = g + 2 * sf; f != kf - sf; f += sf)
                bOpen &= m_cFields[FieldOf(f, h)] == 0;
            total += bOpen;
        }
    }
    // Queens were already judged along files and ranks above, so one queen can add 2 to the total.
    for (int i = count - queens; i < count; ++i) {
        const int q = figures[i];
        if (KingDistance(q, k) <= 2) {
            ++total;
            continue;
        }
        const int df = kf - FileOf(q), dr = kr - RankOf(q);
        // Accepts lines up to two fields off a true diagonal: differences of 5 and 3 pass, 6 and 3
        // do not. As the distance is at least 3 here, neither difference can be 0, so the step
        // below is diagonal.
        if (std::abs(std::abs(df) - std::abs(dr)) > 2)
            continue;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = FileOf(q) + sf, r = RankOf(q) + sr; IsOnBoard(f, r); f += sf, r += sr) {
            // Nearness is tested before occupancy, so a figure standing on the field beside the
            // king does not spoil the approach.
            if (KingDistance(FieldOf(f, r), k) == 1) {
                ++total;
                break;
            }
            if (m_cFields[FieldOf(f, r)])
                break;
        }
    }
    return static_cast<uint8_t>(total);
}

namespace {

// White to move: the moves whose moved figure stays safe (king steps only when they uncover a
// line figure); with bNoRepetition also none that takes the line back to an earlier position.
template <bool bNoRepetition>
uint8_t CollectWhiteMovesKeepingFigure(const TChessboard& board, TMove* out)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = board.GenerateAllWhiteMoves(moves);
    int kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove m = moves[i];
        if (board.m_cFields[m.m_cFrom] == WHITE_KING && IsKingStep(m) && !DoesWhiteKingStepUncoverLine(board, m))
            continue;
        TChessboard* next = board.CopyToNextSlot();
        // The trial works on its own copy, so out receives the move exactly as it was generated.
        TMove move = m;
        if (!next->MakeWhiteMove(move))
            continue;
        if constexpr (bNoRepetition) {
            if (RepeatsPositionWithinStipulation(*next))
                continue;
        }
        const int d = m.m_cTo, king = next->BlackKingField();
        const int check = next->m_cBlackKingCheck;
        bool bSafe;
        // With no check, or with the moved figure giving it, that figure must not be capturable,
        // and beside the king it needs white cover. When another figure gives the check, only
        // capture by the king is considered.
        if (check < 0 || check == d) {
            uint8_t capturer;
            bSafe = (KingDistance(d, king) > 1 || next->IsFieldAttackedByWhite(FileOf(d), RankOf(d))) &&
                    !next->FindBlackAttackerOfField(FileOf(d), RankOf(d), &capturer);
        } else {
            // Lifting the black king lets a white line that runs through him count as cover of the
            // field behind him.
            TFieldRestore lifted(*next, static_cast<uint8_t>(king), 0);
            bSafe = KingDistance(d, king) > 1 || next->IsFieldAttackedByWhiteByScan(FileOf(d), RankOf(d));
        }
        if (bSafe)
            out[kept++] = m;
    }
    return static_cast<uint8_t>(kept);
}

} // namespace

uint8_t TChessboard::CollectWhiteMovesWithSafeFigure(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0; // no pass out of check
        // The pass was made on a copy, so this board still has Black to move. The second call
        // finds White to move there and needs a trial slot of its own, which it tests again.
        return passed->CollectWhiteMovesWithSafeFigure(out);
    }
    return CollectWhiteMovesKeepingFigure<false>(*this, out);
}

uint8_t TChessboard::CollectSafeWhiteMoves(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        // Black in check cannot pass: nothing to collect.
        if (m_cBlackKingCheck != -1)
            return 0;
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0;
        // After a pass the variant without the repetition test is used, so repetitions are sorted
        // out only when White is to move in this position itself.
        return passed->CollectWhiteMovesWithSafeFigure(out);
    }
    return CollectWhiteMovesKeepingFigure<true>(*this, out);
}

bool TChessboard::IsFieldHeldAgainstWhite(int file, int rank, int otherFile, int otherRank, uint8_t& bSingleAttacker,
                                          TSmallFieldSet& capturers)
{
    uint8_t white[32];
    const uint8_t n = ListWhiteAttackersOfFieldWithXRays(file, rank, white);
    // This return and the one for 0xFF leave bSingleAttacker untouched, so the caller has to set
    // it beforehand.
    if (n == 0)
        return true;
    const uint8_t other = FieldOf(otherFile, otherRank);
    const uint8_t cheapest = FindCheapestListedAttacker(n, white, other);
    if (cheapest == 0xFF)
        return true;
    const uint8_t c = cheapest & 63;
    // A pawn as the cheapest attacker settles the matter without a look at Black's defenders, and
    // bSingleAttacker is cleared even if the pawn is alone.
    if ((m_cFields[c] & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
        // A full set drops the capturer, but the answer stays the same.
        if (capturers.m_cCount < 23)
            capturers.Add(c);
        bSingleAttacker = 0;
        return false;
    }
    uint8_t black[32];
    const uint8_t defenders = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    bSingleAttacker = n == 1 ? 1 : 0;
    if (defenders == 0) {
        if (capturers.m_cCount < 23)
            capturers.Add(c);
        return false;
    }
    // A lone defender holds the field unless its entry equals the other field; two or more hold it
    // in any case.
    if (defenders == 1)
        return black[0] != other;
    return true;
}

uint8_t TChessboard::CountSafeWhiteMoves(uint8_t unused)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0; // no pass out of check
        return passed->CountSafeWhiteMoves(unused);
    }
    // The legality filter judges each move alone: ask it only about the safe moves, which are
    // fewer, and count what it keeps.
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    uint8_t safe = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove m = moves[i];
        const bool bKingStep = m_cFields[m.m_cFrom] == WHITE_KING && IsKingStep(m);
        if (bKingStep && !DoesWhiteKingStepUncoverLine(*this, m))
            continue;
        // Without the lift, the figure would shield its target from a black line running through
        // its old field. The guard ends with each pass of the loop, so the board is complete again
        // for the legality filter.
        TFieldRestore lifted(*this, m.m_cFrom, 0);
        if (!IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo)))
            moves[safe++] = m;
    }
    return RemoveIllegalWhiteMoves(moves, safe);
}

uint8_t TChessboard::CountSafeThreatMoves(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return 0;
    int threats = 0;
    for (uint8_t i = 0; i < count; ++i) {
        // Each candidate gets a fresh copy of this position, so a failed or rejected move leaves
        // nothing behind for the next one.
        TChessboard* next = CopyToNextSlot();
        TMove move = list[i];
        // The order matters: the position is judged only after the move has succeeded. A move that
        // gives check is no threat here, nor is one that leaves its figure to be taken.
        if (!next->MakeWhiteMove(move) || next->m_cBlackKingCheck != -1 || next->IsLastMovedWhiteFigureEnPrise())
            continue;
        // The search for mate in two runs only when there is no mate in one, and a move with both
        // still counts once.
        if (next->ThreatensMateInOne() || next->ThreatensMateInTwo())
            ++threats;
    }
    return static_cast<uint8_t>(threats);
}

