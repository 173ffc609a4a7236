// Mate in one: the checking geometry of every White figure walked field by field, each candidate
// tried at once; no move list is built. Also the one-move mate test with a follow-up and the
// plain mate in two over all moves.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "board/mate_in_one_walk.h"
#include "board/pin_rule.h"
#include "board/ray_fields.h"
#include "board/startup_tables.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsBlackFigure(uint8_t code) { return (code & FIGURE_BLACK) != 0; }
bool IsWhiteFigure(uint8_t code) { return (code & FIGURE_WHITE) != 0; }
constexpr bool IsKnightJump(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return (df < 0 ? -df : df) * (dr < 0 ? -dr : dr) == 2;
}

// Per black king field: the fields from which a white pawn may check it directly, two ranks
// below it at most two files aside (a step or a capture onto the rank below the king), on rank 2
// next to its file for a double step, and all of rank 7 to promote.
constexpr std::array<uint64_t, 64> BuildPawnCheckFields()
{
    std::array<uint64_t, 64> table{};
    for (int king = 0; king < 64; ++king) {
        uint64_t& fields = table[king];
        fields = uint64_t{0xFF} << 48;
        for (int file = 0; file < 8; ++file) {
            const int apart = file > FileOf(king) ? file - FileOf(king) : FileOf(king) - file;
            if (RankOf(king) >= 2 && apart <= 2)
                fields |= uint64_t{1} << FieldOf(file, RankOf(king) - 2);
            if (RankOf(king) == 4 && apart == 1)
                fields |= uint64_t{1} << FieldOf(file, 1);
        }
    }
    return table;
}

constexpr std::array<uint64_t, 64> PAWN_CHECK_FIELDS = BuildPawnCheckFields();
static_assert(PAWN_CHECK_FIELDS[FieldOf(0, 1)] == 0x00FF000000000000ull &&
              PAWN_CHECK_FIELDS[FieldOf(4, 4)] == 0x00FF0000007C2800ull &&
              PAWN_CHECK_FIELDS[FieldOf(7, 7)] == 0x00FFE00000000000ull);

// The occupied fields and the white men as field bits, and among the white ones the pawns
// (blocked ones too) and the figures: each byte's test moved onto its top bit and gathered,
// sixteen fields at a time where the processor has SSE2. The line figures are told from the
// others by their codes where they are asked about, which costs less than a set of their own.
struct TWhiteFieldBits {
    uint64_t m_nOccupied;
    uint64_t m_nWhite;
    uint64_t m_nPawns;
    uint64_t m_nFigures;
};

static_assert(FIGURE_BLACK == 0x80 && FIGURE_WHITE == 0x40 && FIGURE_PAWN == 0x02);

#if defined(__SSE2__)
// The top bits of the four quarters' bytes as one set of field bits.
[[gnu::always_inline]] inline uint64_t TopBits(__m128i q0, __m128i q1, __m128i q2, __m128i q3)
{
    auto bits = [](__m128i q) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(q))); };
    return bits(q0) | bits(q1) << 16 | bits(q2) << 32 | bits(q3) << 48;
}
#endif

[[gnu::always_inline]] inline TWhiteFieldBits WhiteFieldBits(const uint8_t* fields)
{
#if defined(__SSE2__)
    __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields));
    __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16));
    __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 32));
    __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 48));
    // Every man's code carries its colour bit: the black ones are the bytes' own top bits.
    const uint64_t black = TopBits(c0, c1, c2, c3);
    // The codes are shifted in place, each bit in turn brought to the top, so that no copy of
    // them is kept: a byte added to itself, then a shift of the 16-bit lanes, which moves each
    // byte's lower bits up within the byte.
    c0 = _mm_add_epi8(c0, c0), c1 = _mm_add_epi8(c1, c1), c2 = _mm_add_epi8(c2, c2), c3 = _mm_add_epi8(c3, c3);
    const uint64_t white = TopBits(c0, c1, c2, c3);
    c0 = _mm_slli_epi16(c0, 5), c1 = _mm_slli_epi16(c1, 5), c2 = _mm_slli_epi16(c2, 5), c3 = _mm_slli_epi16(c3, 5);
    const uint64_t pawnBits = TopBits(c0, c1, c2, c3);
    return {black | white, white, white & pawnBits, white & ~pawnBits};
#else
    uint64_t white = 0, pawnBits = 0;
    for (int rank = 0; rank < 8; ++rank) {
        const uint64_t word = FieldWord(fields, 8 * rank);
        white |= MarkerBits((word << 1) & EachByte(0x80)) << (8 * rank);
        pawnBits |= MarkerBits((word << 6) & EachByte(0x80)) << (8 * rank);
    }
    return {OccupiedFieldsByWords(fields), white, white & pawnBits, white & ~pawnBits};
#endif
}

constexpr uint8_t NO_FIELD = 0xFF;

// Per black king field and knight field: the fields, in the checking-move generator's order, onto
// which the knight jumps to check the king; NO_FIELD after the last. The cases are by the file
// and rank distances between the two.
constexpr std::array<std::array<std::array<uint8_t, 2>, 64>, 64> BuildKnightCheckTargets()
{
    std::array<std::array<std::array<uint8_t, 2>, 64>, 64> table{};
    for (int king = 0; king < 64; ++king)
        for (int s = 0; s < 64; ++s) {
            std::array<uint8_t, 2>& targets = table[king][s];
            targets = {NO_FIELD, NO_FIELD};
            const int file = FileOf(s), rank = RankOf(s);
            const int df = FileOf(king) - file, dr = RankOf(king) - rank;
            const int h = df < 0 ? -df : df, w = dr < 0 ? -dr : dr;
            const int sx = df > 0 ? 1 : -1, sy = dr > 0 ? 1 : -1;
            int n = 0;
            auto add = [&](int f, int r) {
                if (f >= 0 && f < 8 && r >= 0 && r < 8)
                    targets[n++] = static_cast<uint8_t>(FieldOf(f, r));
            };
            if (h == 1 && w == 1) {
                add(file + 2 * sx, rank - sy);
                add(file - sx, rank + 2 * sy);
            } else if (h == 1 && w == 3) {
                add(file + 2 * sx, rank + sy);
                add(file - sx, rank + 2 * sy);
            } else if (h == 3 && w == 1) {
                add(file + 2 * sx, rank - sy);
                add(file + sx, rank + 2 * sy);
            } else if (h == 2 && w == 0) {
                add(file + sx, rank + 2);
                add(file + sx, rank - 2);
            } else if (h == 0 && w == 2) {
                add(file + 2, rank + sy);
                add(file - 2, rank + sy);
            } else if (h == 4 && w == 0) {
                add(file + 2 * sx, rank + 1);
                add(file + 2 * sx, rank - 1);
            } else if (h == 0 && w == 4) {
                add(file + 1, rank + 2 * sy);
                add(file - 1, rank + 2 * sy);
            } else if (h == 3 && w == 3) {
                add(file + sx, rank + 2 * sy);
                add(file + 2 * sx, rank + sy);
            } else if (h == 2 && w == 4) {
                add(file + sx, rank + 2 * sy);
            } else if (h == 4 && w == 2) {
                add(file + 2 * sx, rank + sy);
            }
        }
    return table;
}

constexpr std::array<std::array<std::array<uint8_t, 2>, 64>, 64> KNIGHT_CHECK_TARGETS = BuildKnightCheckTargets();

// Per pair of files (of ranks): the files (the whole ranks) strictly between the two, as the
// bits of rank 1 (as field bits).
constexpr std::array<std::array<uint64_t, 8>, 8> BuildLinesBetween(bool bRanks)
{
    std::array<std::array<uint64_t, 8>, 8> table{};
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            for (int c = std::min(a, b) + 1; c < std::max(a, b); ++c)
                table[a][b] |= bRanks ? uint64_t{0xFF} << (8 * c) : uint64_t{1} << c;
    return table;
}

constexpr std::array<std::array<uint64_t, 8>, 8> FILES_BETWEEN = BuildLinesBetween(false);
constexpr std::array<std::array<uint64_t, 8>, 8> RANKS_BETWEEN = BuildLinesBetween(true);
static_assert(FILES_BETWEEN[1][5] == 0x1C && FILES_BETWEEN[5][1] == 0x1C && FILES_BETWEEN[3][4] == 0 &&
              RANKS_BETWEEN[0][2] == 0xFF00 && RANKS_BETWEEN[7][5] == 0x00FF000000000000ull);

constexpr uint8_t ON_KINGS_DIAGONAL = 0xFE;

// Per black king field and bishop field: the fields where the bishop's two diagonals heading
// toward the king (toward its file when the rank distance is the smaller one, else toward its
// rank) cross the king's diagonals, in that order, NO_FIELD after the last. None for a bishop on
// the other colour; ON_KINGS_DIAGONAL first for one on the king's diagonals.
constexpr std::array<std::array<std::array<uint8_t, 2>, 64>, 64> BuildBishopCrossings()
{
    std::array<std::array<std::array<uint8_t, 2>, 64>, 64> table{};
    for (int king = 0; king < 64; ++king)
        for (int s = 0; s < 64; ++s) {
            std::array<uint8_t, 2>& crossings = table[king][s];
            crossings = {NO_FIELD, NO_FIELD};
            const int file = FileOf(s), rank = RankOf(s), kf = FileOf(king), kr = RankOf(king);
            const int df = kf - file, dr = kr - rank;
            const int h = df < 0 ? -df : df, w = dr < 0 ? -dr : dr;
            if ((h + w) % 2 != 0)
                continue;
            if (h == w) {
                crossings[0] = ON_KINGS_DIAGONAL;
                continue;
            }
            const int steps[2][2] = {{w < h ? (df > 0 ? 1 : -1) : -1, w < h ? -1 : (dr > 0 ? 1 : -1)},
                                     {w < h ? (df > 0 ? 1 : -1) : 1, w < h ? 1 : (dr > 0 ? 1 : -1)}};
            int n = 0;
            for (const auto& step : steps)
                for (int f = file + step[0], r = rank + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += step[0], r += step[1]) {
                    const int af = kf - f, ar = kr - r;
                    if ((af < 0 ? -af : af) == (ar < 0 ? -ar : ar)) {
                        crossings[n++] = static_cast<uint8_t>(FieldOf(f, r));
                        break;
                    }
                }
        }
    return table;
}

constexpr std::array<std::array<std::array<uint8_t, 2>, 64>, 64> BISHOP_CROSSINGS = BuildBishopCrossings();
static_assert(BISHOP_CROSSINGS[FieldOf(4, 4)][FieldOf(2, 0)][0] == FieldOf(1, 1) &&
              BISHOP_CROSSINGS[FieldOf(4, 4)][FieldOf(2, 0)][1] == FieldOf(5, 3) &&
              BISHOP_CROSSINGS[FieldOf(4, 4)][FieldOf(2, 1)][0] == NO_FIELD &&
              BISHOP_CROSSINGS[FieldOf(4, 4)][FieldOf(1, 1)][0] == ON_KINGS_DIAGONAL);

// Per black king field, a byte per field: all bits but the knight's where a knight has no
// checking jump from there, and but the bishop's where a bishop has no crossing and is off the
// king's diagonals. A white knight or bishop there masks to the colour bit alone.
struct alignas(64) TMinorFigureMasks {
    std::array<std::array<uint8_t, 64>, 64> m_cMasks;
};

constexpr TMinorFigureMasks BuildMinorFigureMasks()
{
    TMinorFigureMasks table{};
    for (int king = 0; king < 64; ++king)
        for (int s = 0; s < 64; ++s)
            table.m_cMasks[king][s] = static_cast<uint8_t>(0xFF & ~(KNIGHT_CHECK_TARGETS[king][s][0] == NO_FIELD ? FIGURE_KNIGHT : 0) &
                                                           ~(BISHOP_CROSSINGS[king][s][0] == NO_FIELD ? FIGURE_BISHOP : 0));
    return table;
}

constexpr TMinorFigureMasks MINOR_FIGURE_MASKS = BuildMinorFigureMasks();
static_assert((WHITE_KNIGHT & MINOR_FIGURE_MASKS.m_cMasks[FieldOf(4, 4)][FieldOf(2, 2)]) == FIGURE_WHITE &&
              (WHITE_KNIGHT & MINOR_FIGURE_MASKS.m_cMasks[FieldOf(4, 4)][FieldOf(3, 3)]) == WHITE_KNIGHT &&
              (WHITE_BISHOP & MINOR_FIGURE_MASKS.m_cMasks[FieldOf(4, 4)][FieldOf(2, 1)]) == FIGURE_WHITE &&
              (WHITE_BISHOP & MINOR_FIGURE_MASKS.m_cMasks[FieldOf(4, 4)][FieldOf(1, 1)]) == WHITE_BISHOP &&
              (WHITE_QUEEN & MINOR_FIGURE_MASKS.m_cMasks[FieldOf(4, 4)][FieldOf(2, 1)]) != FIGURE_WHITE);

// The white knights and bishops with no check of their own against the king on `king`: the
// fields whose code, masked by the king's row above, is the white colour bit alone. No other
// man's is: the queen keeps its rook bit, the king and the pawns their own, a black man its colour.
[[gnu::always_inline]] inline uint64_t MinorFiguresWithoutChecksOnFields(const uint8_t* fields, int king)
{
    const uint8_t* masks = MINOR_FIGURE_MASKS.m_cMasks[king].data();
#if defined(__SSE2__)
    const __m128i white = _mm_set1_epi8(static_cast<char>(FIGURE_WHITE));
    auto quarter = [&](int at) {
        const __m128i code = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + at));
        return _mm_cmpeq_epi8(_mm_and_si128(code, _mm_load_si128(reinterpret_cast<const __m128i*>(masks + at))), white);
    };
    return TopBits(quarter(0), quarter(16), quarter(32), quarter(48));
#else
    uint64_t minors = 0;
    for (int s = 0; s < 64; ++s)
        minors |= uint64_t{(fields[s] & masks[s]) == FIGURE_WHITE} << s;
    return minors;
#endif
}

// The queen's rays in the order of the field-pair lists (board/startup_tables.cpp): by the
// file step, then the rank step, each from -1 up.
constexpr std::array<uint8_t, 8> BuildRaysInListOrder()
{
    std::array<uint8_t, 8> order{};
    int n = 0;
    for (int fileStep = -1; fileStep <= 1; ++fileStep)
        for (int rankStep = -1; rankStep <= 1; ++rankStep)
            for (int d = 0; d < 8; ++d)
                if (DIRECTION_FILE_STEP[d] == fileStep && DIRECTION_RANK_STEP[d] == rankStep)
                    order[n++] = static_cast<uint8_t>(d);
    return order;
}

constexpr std::array<uint8_t, 8> RAYS_IN_LIST_ORDER = BuildRaysInListOrder();
static_assert(RAYS_IN_LIST_ORDER[0] == DIR_DOWN_LEFT && RAYS_IN_LIST_ORDER[3] == DIR_DOWN && RAYS_IN_LIST_ORDER[7] == DIR_UP_RIGHT);

// The first path of a rook on one of the king's lines (or on the king's field): no path of
// field bits is all of them.
constexpr uint64_t ON_KINGS_LINE = ~uint64_t{0};

// Per black king field and rook field off the king's lines: the paths of the rook's two
// checks by one turn, to the crossing on the king's rank (the rook's file first, then the
// rank) and to the crossing on the king's file (the rook's rank first, then the file), each
// without its crossing field. Both paths span the files and the ranks strictly between the two.
constexpr std::array<std::array<std::array<uint64_t, 2>, 64>, 64> BuildRookCrossingPaths()
{
    constexpr uint64_t FILE_A = 0x0101010101010101ull;
    std::array<std::array<std::array<uint64_t, 2>, 64>, 64> table{};
    for (int king = 0; king < 64; ++king)
        for (int rook = 0; rook < 64; ++rook) {
            const int kf = FileOf(king), kr = RankOf(king), rf = FileOf(rook), rr = RankOf(rook);
            if (kf == rf || kr == rr) {
                table[king][rook] = {ON_KINGS_LINE, ON_KINGS_LINE};
                continue;
            }
            const uint64_t files = FILES_BETWEEN[rf][kf], ranks = RANKS_BETWEEN[rr][kr];
            table[king][rook][0] = (FILE_A << rf & ranks) | files << (8 * kr);
            table[king][rook][1] = files << (8 * rr) | (FILE_A << kf & ranks);
        }
    return table;
}

constexpr std::array<std::array<std::array<uint64_t, 2>, 64>, 64> ROOK_CROSSING_PATHS = BuildRookCrossingPaths();
static_assert(ROOK_CROSSING_PATHS[FieldOf(4, 7)][FieldOf(0, 0)][0] == 0x0E01010101010100ull &&
              ROOK_CROSSING_PATHS[FieldOf(4, 7)][FieldOf(0, 0)][1] == 0x001010101010100Eull &&
              ROOK_CROSSING_PATHS[FieldOf(3, 3)][FieldOf(4, 4)][0] == 0 &&
              ROOK_CROSSING_PATHS[FieldOf(3, 3)][FieldOf(3, 4)][0] == ON_KINGS_LINE);

// Per field: the fields from which a white pawn guards it.
constexpr std::array<uint64_t, 64> BuildPawnGuardFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 16; field < 64; ++field) {
        if (FileOf(field) > 0)
            table[field] |= uint64_t{1} << (field - 9);
        if (FileOf(field) < 7)
            table[field] |= uint64_t{1} << (field - 7);
    }
    return table;
}

constexpr std::array<uint64_t, 64> PAWN_GUARD_FIELDS = BuildPawnGuardFields();
static_assert(PAWN_GUARD_FIELDS[16] == uint64_t{1} << 9 && PAWN_GUARD_FIELDS[63] == uint64_t{1} << 54 &&
              PAWN_GUARD_FIELDS[27] == (uint64_t{1} << 18 | uint64_t{1} << 20) && PAWN_GUARD_FIELDS[15] == 0);

// Per field: the fields from which a black pawn guards it.
constexpr std::array<uint64_t, 64> BuildBlackPawnGuardFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 48; ++field) {
        if (FileOf(field) > 0)
            table[field] |= uint64_t{1} << (field + 7);
        if (FileOf(field) < 7)
            table[field] |= uint64_t{1} << (field + 9);
    }
    return table;
}

constexpr std::array<uint64_t, 64> BLACK_PAWN_GUARD_FIELDS = BuildBlackPawnGuardFields();
static_assert(BLACK_PAWN_GUARD_FIELDS[40] == uint64_t{1} << 49 && BLACK_PAWN_GUARD_FIELDS[0] == uint64_t{1} << 9 &&
              BLACK_PAWN_GUARD_FIELDS[35] == (uint64_t{1} << 42 | uint64_t{1} << 44) && BLACK_PAWN_GUARD_FIELDS[48] == 0);

// Whether the white pawn on s has a check of its own to try against the king on `king` (en passant
// aside). Most pawns asked stand two ranks below the king with their step blocked or nothing to
// take. From there the step lands where a pawn checks the king only on the files beside the
// king's, the captures only from the others, so one test asks all three: the step's field moved
// onto the left capture's. A bit it brings in from elsewhere only has the pawn looked at. The
// seventh rank's promotions are always looked at; after the test, the double step.
[[gnu::always_inline]] inline bool MayPawnCheckOnBits(const TWhiteFieldBits& bits, int king, int s)
{
    if (s >= 48)
        return true;
    const uint64_t checks = PAWN_GUARD_FIELDS[king];
    const uint64_t steps = checks & ~bits.m_nOccupied, takes = checks & bits.m_nOccupied & ~bits.m_nWhite;
    if (((steps >> 1 | takes) >> (s + 7)) & 5)
        return true;
    return s < 16 && ((steps >> (s + 16)) & 1) && !((bits.m_nOccupied >> (s + 8)) & 1);
}

// Whether a white man attacks the field, asked on field bits: the occupied fields, the white
// pawns (blocked ones count: they still take) and the other white men. Generous only where the
// full attack test is strict, so that a field it finds unattacked is unattacked. bScreens: an
// unattacked field also adds to *screens the lone men between it and a white line figure of the
// line's kind, the men whose move may open that line onto the field. bStepGuardsKnown: the
// caller has left out the fields the white king and pawns guard.
template <bool bScreens = false, bool bStepGuardsKnown = false>
[[gnu::always_inline]] inline bool IsFieldAttackedByWhiteOnBits(const TChessboard& board, int field, uint64_t occupied,
                                                                uint64_t pawns, uint64_t figures, uint64_t* screens = nullptr)
{
    const uint8_t* fields = board.m_cFields;
    if constexpr (!bStepGuardsKnown) {
        if ((KING_AREA_FIELDS[field] >> board.WhiteKingField()) & 1)
            return true;
        if (PAWN_GUARD_FIELDS[field] & pawns)
            return true;
    }
    for (uint64_t jumpers = KNIGHT_JUMP_FIELDS[field] & figures; jumpers != 0; jumpers &= jumpers - 1)
        if (fields[std::countr_zero(jumpers)] & FIGURE_KNIGHT)
            return true;
    // The diagonals and the straight lines apart: the line's kind is known without the direction
    // looked up per figure. The answer and the screens do not depend on the order.
    auto lineAttacks = [&](uint64_t sliders, uint8_t kind) {
        for (; sliders != 0; sliders &= sliders - 1) {
            const int slider = std::countr_zero(sliders);
            if (!(fields[slider] & kind))
                continue;
            const uint64_t between = FIELDS_BETWEEN[field][slider] & occupied;
            if (between == 0)
                return true;
            if constexpr (bScreens)
                if ((between & (between - 1)) == 0)
                    *screens |= between;
        }
        return false;
    };
    return lineAttacks(figures & DIAGONAL_LINE_FIELDS[field], FIGURE_BISHOP) ||
           lineAttacks(figures & STRAIGHT_LINE_FIELDS[field], FIGURE_ROOK);
}

// The black king's file and rank both within 0..7: the two bytes read as one word, in which no
// bit above the low three of either may be set (a negative byte sets them all).
[[gnu::always_inline]] inline bool IsBlackKingOnBoard(const TChessboard& b)
{
    static_assert(offsetof(TChessboard, m_cBlackKingRank) == offsetof(TChessboard, m_cBlackKingFile) + 1);
    uint16_t fileAndRank;
    std::memcpy(&fileAndRank, &b.m_cBlackKingFile, sizeof(fileAndRank));
    return (fileAndRank & 0xF8F8) == 0;
}

// The flight count behind the test below, out of line: most boards fail the material test.
[[gnu::noinline]] bool AreFlightsTooMany(const TChessboard& b, int pieces, bool& bPawnsOnly)
{
    const uint8_t* n = b.m_cFigureCounts;
    // A pawn on the seventh rank may promote with check: no count decides then.
    if (WhitePawnBytes(FieldWord(b.m_cFields, 48)) != 0)
        return false;
    uint8_t bTwoOnDiagonal = 0, bThreeOnRank = 0;
    const uint8_t flights = b.MapBlackKingFlightFields(bTwoOnDiagonal, bThreeOnRank);
    if (pieces == 0)
        return flights >= 1;
    if (n[COUNT_WHITE_ROOKS])
        return flights >= 3;
    if (n[COUNT_WHITE_BISHOPS]) {
        bPawnsOnly = flights == 2 && !bTwoOnDiagonal;
        return flights >= 3;
    }
    bPawnsOnly = flights == 3;
    return flights >= 4 || (flights == 3 && !bThreeOnRank);
}

// With little White material and the black king inside the board its flight fields exclude a
// mate at once (true), or leave only the pawns' direct checks to try (bPawnsOnly).
[[gnu::always_inline]] inline bool IsMateInOneExcluded(const TChessboard& b, bool& bPawnsOnly)
{
    bPawnsOnly = false;
    const uint8_t* n = b.m_cFigureCounts;
    // A white queen or more than one other figure ends the test: asked first, the queen on a
    // branch of its own, which decides it for the full boards at once.
    if (n[COUNT_WHITE_QUEENS] != 0)
        return false;
    const int pieces = n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    if (pieces > 1)
        return false;
    if ((b.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) || !b.m_bWhiteFigureListsValid || b.m_cBlackKingFile == 0 ||
        b.m_cBlackKingFile == 7 || b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7)
        return false;
    return AreFlightsTooMany(b, pieces, bPawnsOnly);
}

// The position after a White capture onto `to` (made on after): the captor stands between the
// black king and a white line figure, or, a line figure itself, aims at the king through one
// figure: a black one held on the line, or a White one whose move will uncover a check.
bool DoesCaptorShieldOrPin(const TChessboard& after, uint8_t to)
{
    const uint8_t type = after.m_cFields[to] & FIGURE_TYPE_MASK;
    return after.IsFieldBetweenBlackKingAndWhiteSlider(to) ||
           ((type == FIGURE_BISHOP || type == FIGURE_ROOK || type == FIGURE_QUEEN) && after.DoesWhiteSliderPinBlackFigure(to));
}

// The walk over White's checking moves for one board. Each candidate is probed the moment the
// geometry yields it; a probe that mates ends the walk. bOrForcedCheck: the twin of the small
// mate searches, which makes every candidate with the full make-move on a copy and takes the
// castlings, the promotions, the checking en-passant captures and the discovered checks also
// when every Black reply to the check allows a mate in one (plies left permitting).
// bFlightTest: the mate walk skips the probe of a candidate that leaves a flight free.
template <bool bOrForcedCheck, bool bFlightTest = !bOrForcedCheck>
class TMateInOneWalk {
public:
    [[gnu::always_inline]] explicit TMateInOneWalk(TChessboard& board)
        : m_Board(board), m_pFields(board.m_cFields), m_nKing(board.BlackKingField()), m_nKingFile(board.m_cBlackKingFile),
          m_nKingRank(board.m_cBlackKingRank), m_Bits(WhiteFieldBits(m_pFields)), m_nScreens(Screens()),
          m_RookPaths(ROOK_CROSSING_PATHS[m_nKing]), m_nUnknownFlights(KING_STEP_FIELDS[m_nKing])
    {
    }

    // White not in check. bPawnsOnly: the figure-count shortcut leaves only the pawns' direct
    // checks and everybody's discovered checks. A copy of the walk for each, so that a figure's
    // visit does not ask it again; the same for a board without screens, most of them.
    bool Run(bool bPawnsOnly)
    {
        if (m_nScreens == 0)
            return bPawnsOnly ? RunWith<true, false>() : RunWith<false, false>();
        return bPawnsOnly ? RunWith<true, true>() : RunWith<false, true>();
    }

    // The fields from which a white pawn may give a direct or a discovered check: screening a
    // white line figure from the king, those of PAWN_CHECK_FIELDS, and beside a black pawn that
    // has just made its double step (en passant).
    uint64_t PawnFieldsThatMayCheck() const
    {
        constexpr uint64_t RANK = 0xFF;
        uint64_t fields = m_nScreens | PAWN_CHECK_FIELDS[m_nKing];
        // The last move's field first: it is a field of every board, and most moves end off the
        // fifth rank, so the board before is seldom asked about.
        const TMove& last = m_Board.m_LastMove;
        if (last.m_cTo >= 32 && last.m_cTo < 40 && m_Board.m_pPrevious && last.m_cFrom == last.m_cTo + 16 &&
            m_pFields[last.m_cTo] == BLACK_PAWN)
            fields |= ((uint64_t{1} << (last.m_cTo - 1)) | (uint64_t{1} << (last.m_cTo + 1))) & RANK << 32;
        return fields;
    }

    // White in check: the reply probed as a candidate of the walk.
    bool ProbeReply(const TMove& reply) { return Probe(reply.m_cFrom, reply.m_cTo, reply.m_cPromotion & FIGURE_TYPE_MASK); }

    // The move that mated, after Run or ProbeReply answered true (castling as the king's
    // two-field step).
    const TMove& MatingMove() const { return m_Mate; }

private:
    template <bool bPawnsOnly, bool bScreens>
    bool RunWith()
    {
        // The white figures a1..h8 as one set of field bits, so the empty and black fields
        // cost no step of their own. A probe puts back what it moved, so the sets read before
        // the walk stay true. A pawn off the fields from which it can check at all is left
        // out before the dispatch, and so is the king that screens no line unless it may
        // castle with check: on e1, the black king on the d- or f-file.
        uint64_t men = m_Bits.m_nWhite & ~(m_Bits.m_nPawns & ~PawnFieldsThatMayCheck());
        // So are the knights and the bishops that have no check of their own and screen no
        // line (asked where the counts show any), and with the pawns' checks only, every other
        // figure that screens none.
        if constexpr (bPawnsOnly) {
            men &= m_Bits.m_nPawns | m_nScreens;
        } else {
            const uint8_t* n = m_Board.m_cFigureCounts;
            if ((n[COUNT_WHITE_KNIGHTS] | n[COUNT_WHITE_BISHOPS]) != 0)
                men &= ~(MinorFiguresWithoutChecksOnFields(m_pFields, m_nKing) & ~m_nScreens);
        }
        const int king = m_Board.WhiteKingField();
        if ((bPawnsOnly || king != 4 || ((0x28 >> m_nKingFile) & 1) == 0) && !(bScreens && ((m_nScreens >> king) & 1)))
            men &= ~(uint64_t{1} << king);
        for (uint64_t white = men; white != 0; white &= white - 1)
            if (Walk<bPawnsOnly, bScreens>(std::countr_zero(white)))
                return true;
        return false;
    }

    // The checking moves of the white figure on s. Tests on the code's bits rather than a
    // jump table: the figures come in a board's own order, which the branches learn, while
    // the one indirect jump for them all is mispredicted most of the time. The kinds by how
    // often a full board has them: the rooks and the king, always there, before the bishops.
    template <bool bPawnsOnly, bool bScreens>
    bool Walk(int s)
    {
        const uint8_t code = m_pFields[s];
        if (code & FIGURE_ROOK) {
            if (code == WHITE_ROOK)
                return (!bPawnsOnly && RookChecks(s)) || DiscoveredChecks<bScreens>(s, FIGURE_ROOK);
            return code == WHITE_QUEEN && !bPawnsOnly && QueenChecks(s);
        }
        if (code == WHITE_KING)
            return (!bPawnsOnly && KingChecks(s)) || DiscoveredChecks<bScreens>(s, FIGURE_KING);
        if (code & FIGURE_BISHOP)
            return code == WHITE_BISHOP && ((!bPawnsOnly && BishopChecks(s)) || DiscoveredChecks<bScreens>(s, FIGURE_BISHOP));
        // A blocked pawn is visited too: it still takes, with check or uncovering one.
        if (code & FIGURE_PAWN)
            return IsWhitePawnFigure(code) && ((MayPawnCheck(s) && PawnChecks(s)) || DiscoveredChecks<bScreens>(s, FIGURE_PAWN));
        return code == WHITE_KNIGHT && ((!bPawnsOnly && KnightChecks(s)) || DiscoveredChecks<bScreens>(s, FIGURE_KNIGHT));
    }

    bool Mates(int from, int to, uint8_t promotion, bool bMate)
    {
        if (bMate)
            m_Mate = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion, 0};
        return bMate;
    }

    // kType: the moving figure's kind where the caller knows it, else 0.
    template <uint8_t kType = 0>
    bool Probe(int from, int to, uint8_t promotion = 0)
    {
        if constexpr (bOrForcedCheck)
            return Mates(from, to, promotion, m_Board.TryWhiteMoveMates(FileOf(from), RankOf(from), FileOf(to), RankOf(to)));
        if (bFlightTest && !MayMate<kType>(from, to, promotion))
            return false;
        return Mates(from, to, promotion,
                     m_Board.ProbeMateByTrialMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion));
    }

    // The pre-test of a probe: every free flight covered (the queen's, with its guard next to
    // the king, in ProbeQueen).
    template <uint8_t kType>
    bool MayMate(int from, int to, uint8_t promotion)
    {
        return CoversEveryFlight<kType>(from, to, promotion);
    }

    // No white figure but the checker's guards its field `to` next to the king: the king takes
    // it. The vacated field and the king's count as empty. Asked on the walk's field bits, and
    // generous where it may be: a blocked pawn counts as a guard, so that a capture it allows
    // is always legal.
    [[gnu::noinline]] bool IsCheckerTakenByKing(int from, int to) const
    {
        const uint64_t lifted = ~(uint64_t{1} << from | uint64_t{1} << m_nKing);
        return !IsFieldAttackedByWhiteOnBits(m_Board, to, m_Bits.m_nOccupied & lifted, m_Bits.m_nPawns, m_Bits.m_nFigures & lifted);
    }

    // The queen's check from `to` is answered by a black figure that takes the queen or steps
    // between: no mate. Asked on the walk's field bits as they stand after the move, and only
    // when the move uncovers no second check. A figure is held when nothing stands between it
    // and its king and the first man behind it is a white line figure of the line's kind (the
    // queen on `to` counted as one), so that an answer it finds is legal.
    [[gnu::noinline]] bool IsQueenCheckAnsweredByFigure(int from, int to) const
    {
        if ((m_nScreens >> from) & 1)
            return false;
        const uint64_t occupied = (m_Bits.m_nOccupied & ~(uint64_t{1} << from)) | uint64_t{1} << to;
        const uint64_t black = m_Bits.m_nOccupied & ~m_Bits.m_nWhite & ~(uint64_t{1} << to);
        const uint64_t kingLines = QUEEN_LINE_FIELDS[m_nKing];
        const std::array<uint64_t, 64>& fromKing = FIELDS_BETWEEN[m_nKing];
        auto isFree = [&](int b) {
            if (!((kingLines >> b) & 1) || (fromKing[b] & occupied) != 0)
                return true;
            const int d = DIRECTION_BETWEEN[m_nKing][b];
            const uint64_t behind = RAY_FIELDS[b][d] & occupied;
            if (behind == 0)
                return true;
            const int p = NearestOnRay(behind, d);
            const uint8_t kind = IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK;
            return p != to && (m_pFields[p] & (FIGURE_WHITE | kind)) != (FIGURE_WHITE | kind);
        };
        // A black knight or line figure that reaches the field f and is free to go.
        auto figureReaches = [&](int f) {
            for (uint64_t jumpers = KNIGHT_JUMP_FIELDS[f] & black; jumpers != 0; jumpers &= jumpers - 1) {
                const int b = std::countr_zero(jumpers);
                if (m_pFields[b] == BLACK_KNIGHT && isFree(b))
                    return true;
            }
            auto lineReaches = [&](uint64_t sliders, uint8_t kind) {
                for (; sliders != 0; sliders &= sliders - 1) {
                    const int b = std::countr_zero(sliders);
                    if ((m_pFields[b] & kind) && (FIELDS_BETWEEN[f][b] & occupied) == 0 && isFree(b))
                        return true;
                }
                return false;
            };
            return lineReaches(black & DIAGONAL_LINE_FIELDS[f], FIGURE_BISHOP) || lineReaches(black & STRAIGHT_LINE_FIELDS[f], FIGURE_ROOK);
        };
        for (uint64_t pawns = BLACK_PAWN_GUARD_FIELDS[to] & black; pawns != 0; pawns &= pawns - 1) {
            const int b = std::countr_zero(pawns);
            if ((m_pFields[b] & BLACK_PAWN) == BLACK_PAWN && isFree(b))
                return true;
        }
        if (figureReaches(to))
            return true;
        // The fields between are empty: the queen checks across them. A black pawn steps onto
        // one from the field above it, or from two above on its home rank (a pawn marked as
        // blocked is left out, and so is one the queen takes).
        auto isPawn = [&](int b) { return ((black >> b) & 1) && m_pFields[b] == BLACK_PAWN && isFree(b); };
        for (uint64_t between = fromKing[to]; between != 0; between &= between - 1) {
            const int f = std::countr_zero(between);
            if (f < 56 && isPawn(f + 8))
                return true;
            if (RankOf(f) == 4 && !((occupied >> (f + 8)) & 1) && isPawn(f + 16))
                return true;
            if (figureReaches(f))
                return true;
        }
        return false;
    }

    // The flight tests count a neighbour found attacked as covered for every move, but an
    // attack by the queen from its old field s goes with the move. A neighbour the queen reached
    // from s and does not cover from `to` is asked again on the fields after the move: found
    // unattacked, the king steps there and the check is no mate. Asked after the cover loop,
    // which leaves unasked only the neighbours the queen covers from `to`; the queen's own
    // neighbours on `to` are left out in line, as it covers them whatever stands around.
    [[gnu::always_inline]] bool LeavesFlightFreedByQueen(int s, int to) const
    {
        const uint64_t black = m_Bits.m_nOccupied & ~m_Bits.m_nWhite;
        const uint64_t attacked = KING_STEP_FIELDS[m_nKing] & QUEEN_LINE_FIELDS[s] &
                                  ~(black | m_nUnknownFlights | m_nFreeFlightFields | KING_AREA_FIELDS[to]);
        return attacked != 0 && IsAttackedFlightFreedByQueen(s, to, attacked);
    }

    [[gnu::noinline]] bool IsAttackedFlightFreedByQueen(int s, int to, uint64_t attacked) const
    {
        const uint64_t before = m_Bits.m_nOccupied & ~(uint64_t{1} << m_nKing);
        const uint64_t after = (before & ~(uint64_t{1} << s)) | uint64_t{1} << to;
        for (; attacked != 0; attacked &= attacked - 1) {
            const int f = std::countr_zero(attacked);
            if ((FIELDS_BETWEEN[s][f] & before) != 0 || (((QUEEN_LINE_FIELDS[to] >> f) & 1) && (FIELDS_BETWEEN[to][f] & after) == 0))
                continue;
            if (!IsFieldAttackedByWhiteOnBits(m_Board, f, after, m_Bits.m_nPawns, m_Bits.m_nFigures & ~(uint64_t{1} << s)))
                return true;
        }
        return false;
    }

    // The king's neighbour f, found free: not held by Black and not attacked by White with the
    // king lifted off its field. screens: its lone screens.
    void AddFreeFlight(int f, uint64_t screens)
    {
        m_nFreeFlightFields |= uint64_t{1} << f;
        m_nFlightScreens |= screens;
        m_nScreensOfFlight[f] = screens;
    }

    // The fields the figure of kind kType covers from `to` by a step or a jump: all of its direct
    // cover for the pawn, the knight and the king; for the queen its neighbours, the cover it
    // gives most often when it checks next to the king. Once per move, for all its flights.
    template <uint8_t kType>
    static uint64_t StepCover(int to)
    {
        if constexpr (kType == FIGURE_PAWN) {
            const uint64_t target = uint64_t{1} << to;
            return (target << 7 & ~FILE_H_FIELDS) | (target << 9 & ~FILE_A_FIELDS);
        } else if constexpr (kType == FIGURE_KNIGHT) {
            return KNIGHT_JUMP_FIELDS[to];
        } else if constexpr (kType == FIGURE_KING || kType == FIGURE_QUEEN) {
            return KING_STEP_FIELDS[to];
        } else {
            return 0;
        }
    }

    // The fields a line figure of kind kType reaches from `to` along its own lines, board edge to
    // board edge; none for the others.
    template <uint8_t kType>
    static uint64_t LineCover(int to)
    {
        if constexpr (kType == FIGURE_BISHOP)
            return DIAGONAL_LINE_FIELDS[to];
        else if constexpr (kType == FIGURE_ROOK)
            return STRAIGHT_LINE_FIELDS[to];
        else if constexpr (kType == FIGURE_QUEEN)
            return QUEEN_LINE_FIELDS[to];
        else
            return 0;
    }

    // After a move from -> to, a free flight f is attacked only by the moved figure itself or
    // by a line figure behind the vacated field; every other attack on f existed before. The
    // figure's steps (StepCover) are taken out of the flights before they are looked at; lines:
    // its LineCover, worked out once for all its flights, so that a flight on the figure's lines
    // needs only the fields between it and `to` asked. blockers: the occupied fields without the
    // vacated one and the king's, as the answer test lifts the king for a line check. The vacated
    // field opens a line onto f when it is one of f's lone screens, listed by f's attack test
    // (m_nScreensOfFlight).
    [[gnu::always_inline]] static bool CoversByMovedLine(int to, int f, uint64_t lines, uint64_t blockers)
    {
        return ((lines >> f) & 1) && (FIELDS_BETWEEN[to][f] & blockers) == 0;
    }

    // An exact pre-test of a mate probe: false when some free flight stays free after the move.
    // Castling and en passant change more than two fields and are always probed, and so are the
    // promotions that come here (the walk's own take their new figure's test). A
    // kind the caller names is not read from the board; a knight or a line figure makes none of
    // those moves.
    template <uint8_t kType = 0>
    bool CoversEveryFlight(int from, int to, uint8_t promotion)
    {
        if constexpr (kType == FIGURE_KNIGHT || kType == FIGURE_BISHOP || kType == FIGURE_ROOK || kType == FIGURE_QUEEN) {
            return CoversEveryFlightBy<kType>(from, to);
        } else if constexpr (kType == FIGURE_PAWN) {
            return promotion || (FileOf(to) != FileOf(from) && !m_pFields[to]) || CoversEveryFlightBy<FIGURE_PAWN>(from, to);
        } else {
            const uint8_t type = m_pFields[from] & FIGURE_TYPE_MASK;
            if (promotion || (type == FIGURE_KING && std::abs(FileOf(to) - FileOf(from)) > 1) ||
                (type == FIGURE_PAWN && FileOf(to) != FileOf(from) && !m_pFields[to]))
                return true;
            // One copy of the loops per figure kind, so the geometry is not chosen per flight.
            switch (type) {
            case FIGURE_PAWN: return CoversEveryFlightBy<FIGURE_PAWN>(from, to);
            case FIGURE_KNIGHT: return CoversEveryFlightBy<FIGURE_KNIGHT>(from, to);
            case FIGURE_KING: return CoversEveryFlightBy<FIGURE_KING>(from, to);
            case FIGURE_BISHOP: return CoversEveryFlightBy<FIGURE_BISHOP>(from, to);
            case FIGURE_ROOK: return CoversEveryFlightBy<FIGURE_ROOK>(from, to);
            default: return CoversEveryFlightBy<FIGURE_QUEEN>(from, to);
            }
        }
    }

    // A flight known to be free is covered only from a field the figure's step, jump or line
    // reaches from `to`, or by a line that its move opens, which needs it to be a lone screen of
    // a free flight. One such flight out of reach answers before the loop is called: it would
    // answer there too, before any flight not asked about yet.
    template <uint8_t kType>
    [[gnu::always_inline]] bool CoversEveryFlightBy(int from, int to)
    {
        return !LeavesFlightOutOfReach<kType>(from, to) && CoversEveryFlightInTurn<kType>(from, to);
    }

    // bMayScreen: the moving man may be a lone screen of a free flight. The queen of the queen's
    // walk never is (it would attack the flight along that line itself); a pawn promoting to one
    // may be. The queen's steps lie on its lines.
    template <uint8_t kType, bool bMayScreen = true>
    [[gnu::always_inline]] bool LeavesFlightOutOfReach(int from, int to) const
    {
        const uint64_t reach = kType == FIGURE_QUEEN ? LineCover<kType>(to) : StepCover<kType>(to) | LineCover<kType>(to);
        return (m_nFreeFlightFields & ~reach) != 0 && !(bMayScreen && ((m_nFlightScreens >> from) & 1));
    }

    // The flights known to be free first; then the cheap geometry before the attack test of a
    // neighbour not asked about yet. Both as field bits: the flights the figure's steps reach
    // (all a figure without a line of its own covers, the queen's neighbours) are left out at
    // once, so only the rest are looked at. bMayScreen as above.
    template <uint8_t kType, bool bMayScreen = true>
    [[gnu::noinline]] bool CoversEveryFlightInTurn(int from, int to)
    {
        constexpr bool bLine = (kType & FIGURE_QUEEN) != 0;
        const uint64_t covered = StepCover<kType>(to), lines = LineCover<kType>(to);
        const uint64_t blockers = m_Bits.m_nOccupied & ~(uint64_t{1} << from | uint64_t{1} << m_nKing);
        // A free flight's lone screens are known: a line opened onto it is one bit test.
        for (uint64_t flights = m_nFreeFlightFields & ~covered; flights != 0; flights &= flights - 1) {
            const int f = std::countr_zero(flights);
            if (!(bLine && CoversByMovedLine(to, f, lines, blockers)) && !(bMayScreen && ((m_nScreensOfFlight[f] >> from) & 1)))
                return false;
        }
        // The neighbours asked about are kept in a local and stored once: a store of the walk's
        // members in the loop would have the board's fields read again. A neighbour Black holds is
        // no flight: all of them left out at once, and never asked again.
        uint64_t unknown = m_nUnknownFlights & ~(m_Bits.m_nOccupied & ~m_Bits.m_nWhite);
        for (uint64_t flights = unknown & ~covered; flights != 0; flights &= flights - 1) {
            const int f = std::countr_zero(flights);
            if (bLine && CoversByMovedLine(to, f, lines, blockers))
                continue;
            // The attack test before any line test, on the walk's field bits (they hold while no
            // probe is under way): a free flight has its lone screens listed, so a line the move
            // opens onto it is one bit test, and an attacked one needs none.
            unknown &= ~(uint64_t{1} << f);
            uint64_t screens = 0;
            if (IsFieldAttackedByWhiteOnBits<true>(m_Board, f, m_Bits.m_nOccupied & ~(uint64_t{1} << m_nKing), m_Bits.m_nPawns,
                                                   m_Bits.m_nFigures, &screens))
                continue;
            AddFreeFlight(f, screens);
            if (!(bMayScreen && ((screens >> from) & 1))) {
                m_nUnknownFlights = unknown;
                return false;
            }
        }
        m_nUnknownFlights = unknown;
        return true;
    }

    // The candidates whose check may also force: the twin takes a forcing check, the mate walk
    // a mate only.
    template <uint8_t kType = 0>
    bool ProbeForcing(int from, int to, uint8_t promotion = 0)
    {
        if constexpr (bOrForcedCheck)
            return Mates(from, to, promotion,
                         m_Board.TryWhiteMoveMatesOrForces(static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion));
        return Probe<kType>(from, to, promotion);
    }

    // The quiet rook, bishop and knight checks: in place for the mate walk, on a copy for the twin.
    template <uint8_t kType, class TInPlace>
    bool ProbeQuiet(int from, int to, TInPlace inPlace)
    {
        if constexpr (bOrForcedCheck)
            return Probe<kType>(from, to);
        if (bFlightTest && !MayMate<kType>(from, to, 0))
            return false;
        return Mates(from, to, 0, inPlace());
    }

    // Castling that checks with the rook along the f- or d-file. The field tests in line, on the
    // walk's occupied fields: the rook at home, the fields between king and rook and the line
    // from the rook's new field to the black king empty. The king on e1 stands there on most
    // boards, and the call is made only when castling can check.
    [[gnu::always_inline]] bool KingChecks(int s)
    {
        if (s != 4)
            return false;
        if (m_nKingFile == 5)
            return m_pFields[7] == WHITE_ROOK && (m_Bits.m_nOccupied & (0x60 | FIELDS_BETWEEN[5][m_nKing])) == 0 &&
                   CastlingChecks<true>();
        return m_nKingFile == 3 && m_pFields[0] == WHITE_ROOK && (m_Bits.m_nOccupied & (0x0E | FIELDS_BETWEEN[3][m_nKing])) == 0 &&
               CastlingChecks<false>();
    }

    template <bool bShort>
    [[gnu::noinline]] bool CastlingChecks()
    {
        constexpr uint8_t target = bShort ? 6 : 2;
        if constexpr (bOrForcedCheck)
            return CanWhiteCastle<bShort>(m_Board) && Mates(4, target, 0, m_Board.TryWhiteMoveMatesOrForces(target));
        return CanWhiteCastle<bShort>(m_Board) && ProbeForcing(4, target);
    }

    // The black pawn that has just made its double step onto the field beside the pawn on s, or -1.
    int EnPassantVictim(int s) const
    {
        if (RankOf(s) != 4 || !m_Board.m_pPrevious)
            return -1;
        const TMove& last = m_Board.m_LastMove;
        if (last.m_cFrom != last.m_cTo + 16 || last.m_cTo >= 64 || m_pFields[last.m_cTo] != BLACK_PAWN)
            return -1;
        if (RankOf(last.m_cTo) != 4 || std::abs(FileOf(last.m_cTo) - FileOf(s)) != 1)
            return -1;
        return last.m_cTo;
    }

    // Whether the pawn on s has a move for PawnChecks to try, in line before its call: most
    // pawns visited have none. Per pawn visited, which costs less than a set once per walk: most
    // walks visit none. A pawn on the fifth rank after a double step may take en passant.
    [[gnu::always_inline]] bool MayPawnCheck(int s) const
    {
        if (MayPawnCheckOnBits(m_Bits, m_nKing, s))
            return true;
        const TMove& last = m_Board.m_LastMove;
        return RankOf(s) == 4 && last.m_cFrom == last.m_cTo + 16;
    }

    bool PawnChecks(int s)
    {
        const int file = FileOf(s), rank = RankOf(s);
        const int victim = EnPassantVictim(s);
        // A blocked pawn has its captures only: no step, double step or promotion ahead.
        const bool bMaySteps = m_pFields[s] == WHITE_PAWN;

        // En passant that opens a diagonal or the fifth rank through the taken pawn.
        if (victim >= 0) {
            const int d = DirectionBetweenOnBoard(m_nKing, victim);
            const bool bDiagonal = d >= 0 && IsDiagonalDirection(d);
            if (d >= 0 && (bDiagonal || m_nKingRank == 4)) {
                const uint8_t mask = FIGURE_WHITE | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK);
                const int step = DIRECTION_OFFSET[d];
                int t = m_nKing;
                for (int n = RAY_LENGTH[m_nKing][d]; n > 0; --n) {
                    t += step;
                    const uint8_t code = m_pFields[t];
                    if (!code || t == victim || t == s)
                        continue;
                    if ((code & mask) == mask && Probe<FIGURE_PAWN>(s, victim + 8))
                        return true;
                    break;
                }
            }
        }

        // Direct checks onto the rank below the king.
        if (m_nKingRank - rank == 2) {
            if (std::abs(m_nKingFile - file) == 1) {
                if (bMaySteps && !m_pFields[s + 8] && Probe<FIGURE_PAWN>(s, s + 8))
                    return true;
            } else {
                if (m_nKingFile == file) {
                    if (file > 0 && IsBlackFigure(m_pFields[s + 7]) && Probe<FIGURE_PAWN>(s, s + 7))
                        return true;
                    if (file < 7 && IsBlackFigure(m_pFields[s + 9]) && Probe<FIGURE_PAWN>(s, s + 9))
                        return true;
                } else if (std::abs(m_nKingFile - file) == 2) {
                    const int to = s + 8 + (m_nKingFile - file) / 2;
                    if (IsBlackFigure(m_pFields[to]) && Probe<FIGURE_PAWN>(s, to))
                        return true;
                }
                if (victim >= 0 && std::abs(FileOf(victim) - m_nKingFile) == 1 && ProbeForcing<FIGURE_PAWN>(s, victim + 8))
                    return true;
            }
        }

        // Double step.
        if (bMaySteps && rank == 1 && m_nKingRank == 4 && std::abs(m_nKingFile - file) == 1 && !m_pFields[s + 8] && !m_pFields[s + 16] &&
            Probe<FIGURE_PAWN>(s, s + 16))
            return true;

        // Promotions that check: straight, then taking toward file + 1, then toward file - 1, as
        // the checking-move generator lists them, so that of two mating captures the one to the
        // right is the move stored.
        if (rank == 6) {
            if (bMaySteps && !m_pFields[s + 8] && PromotionChecks(s, s + 8))
                return true;
            if (file < 7 && IsBlackFigure(m_pFields[s + 9]) && PromotionChecks(s, s + 9))
                return true;
            if (file > 0 && IsBlackFigure(m_pFields[s + 7]) && PromotionChecks(s, s + 7))
                return true;
        }
        return false;
    }

    bool PromotionChecks(int s, int to)
    {
        if (IsWhiteFigureHeldByPin(m_Board, s, to))
            return false;
        const int file = FileOf(to);
        // The pawn's own field is empty once it has moved.
        const bool bStraightLine = (m_nKingRank == 7 || m_nKingFile == file) && IsOpenLineOnBoard(m_pFields, to, m_nKing, s);
        const bool bDiagonalLine = std::abs(m_nKingFile - file) == std::abs(m_nKingRank - 7) && m_nKingRank != 7 &&
                                   IsOpenLineOnBoard(m_pFields, to, m_nKing, s);
        if (bStraightLine && (ProbePromotion<FIGURE_QUEEN>(s, to) || ProbePromotion<FIGURE_ROOK>(s, to)))
            return true;
        if (bDiagonalLine && (ProbePromotion<FIGURE_QUEEN>(s, to) || ProbePromotion<FIGURE_BISHOP>(s, to)))
            return true;
        return IsKnightJump(to, m_nKing) && ProbePromotion<FIGURE_KNIGHT>(s, to);
    }

    // A promotion leaves `from` and fills `to` as any capture or step does, only with a figure of
    // the new kind: the mate walk's pre-test asks that figure's cover from `to`.
    template <uint8_t kPromoted>
    bool ProbePromotion(int s, int to)
    {
        if constexpr (bOrForcedCheck || !bFlightTest) {
            return ProbeForcing(s, to, kPromoted);
        } else {
            if (!CoversEveryFlightBy<kPromoted>(s, to))
                return false;
            return Mates(s, to, kPromoted,
                         m_Board.ProbeMateByTrialMove(static_cast<uint8_t>(s), static_cast<uint8_t>(to), kPromoted));
        }
    }

    // A line figure already on a line with the king (blocked) can only take the blocker.
    template <typename TProbe>
    [[gnu::always_inline]] bool CaptureOfSingleBlocker(int s, TProbe probe)
    {
        const int d = DIRECTION_BETWEEN[s][m_nKing];
        const int step = DIRECTION_OFFSET[d];
        int t = s + step;
        while (t != m_nKing && !m_pFields[t])
            t += step;
        if (t == m_nKing || !IsBlackFigure(m_pFields[t]) || !IsOpenLineOnBoard(m_pFields, t, m_nKing))
            return false;
        return probe(t);
    }

    [[gnu::always_inline]] bool BishopChecks(int s)
    {
        auto probe = [&](int to) {
            return ProbeQuiet<FIGURE_BISHOP>(
                s, to, [&] { return m_Board.ProbeMateByBishopMove(FileOf(s), RankOf(s), FileOf(to), RankOf(to)); });
        };
        // The fields where the bishop's two diagonals heading toward the king cross the king's,
        // from the table: none for a bishop on the other colour, a mark for one on the king's
        // diagonals. A crossing is tried when the fields between it and both ends are empty. A
        // bishop without crossings, the most common, answers before anything else is looked up.
        const std::array<uint8_t, 2>& crossings = BISHOP_CROSSINGS[m_nKing][s];
        if (crossings[0] == NO_FIELD)
            return false;
        if (crossings[0] == ON_KINGS_DIAGONAL)
            return CaptureOfSingleBlocker(s, probe);
        for (const uint8_t t : crossings) {
            if (t == NO_FIELD)
                return false;
            const uint64_t path = FIELDS_BETWEEN[s][t] | FIELDS_BETWEEN[t][m_nKing];
            if ((path & m_Bits.m_nOccupied) == 0 && !IsWhiteFigure(m_pFields[t]) && probe(t))
                return true;
        }
        return false;
    }

    [[gnu::always_inline]] bool RookChecks(int s)
    {
        auto probe = [&](int to) {
            return ProbeQuiet<FIGURE_ROOK>(
                s, to, [&] { return m_Board.ProbeMateByRookMove(FileOf(s), RankOf(s), FileOf(to), RankOf(to)); });
        };
        // The two crossing fields: the rook's file on the king's rank, the king's file on the
        // rook's rank. Written out, not looped over a list, which would go through the stack.
        // Each path is read from the table, asked of the walk's occupied fields at once; the
        // table marks a rook on one of the king's lines, which can only take a blocker.
        const std::array<uint64_t, 2>& paths = m_RookPaths[s];
        if (paths[0] == ON_KINGS_LINE)
            return CaptureOfSingleBlocker(s, probe);
        // The path first: it is blocked far more often than the crossing field holds a white man.
        // The crossing field is worked out behind an open path only, not at every visit.
        auto cross = [&](uint64_t path, auto crossing) {
            if (path & m_Bits.m_nOccupied)
                return false;
            const int t = crossing();
            return !IsWhiteFigure(m_pFields[t]) && probe(t);
        };
        return cross(paths[0], [&] { return (s & 7) | (m_nKing & 56); }) || cross(paths[1], [&] { return (m_nKing & 7) | (s & 56); });
    }

    // Out of line: the queen's ray walk would crowd the walk's registers.
    [[gnu::noinline]] bool QueenChecks(int s)
    {
        const uint16_t entry = g_FieldPairLines[m_nKing * 64 + s];
        if (entry == FIELD_PAIR_NEAR)
            return false;
        // Its checks land on its own lines and the king's, on no white man and where its pin
        // lets it go: once the free flights leave none of those fields, nothing is tried.
        const uint64_t pinned = FieldsLeftByPin(s);
        const uint64_t candidates = QUEEN_LINE_FIELDS[m_nKing] & QUEEN_LINE_FIELDS[s] & ~m_Bits.m_nWhite & pinned;
        const uint64_t allowed = pinned & FieldsReachingFreeFlights(candidates);
        if (allowed == 0)
            return false;
        auto probe = [&](int to) { return ((allowed >> to) & 1) && ProbeQueen(s, to); };
        // A field is tried when the queen reaches it, it holds no white man, its own king lets the
        // queen go there and it sees the king: per ray of the queen the fields on the king's lines
        // it reaches up to its first man, as field bits, each then asked for an open line to the
        // king. A full board has few of them, fewer than the king's eight rays would cost to walk
        // first. The rays and their fields in the order of the field-pair lists, nearest first; the
        // loop unrolled, so that each ray's direction is a constant.
        const uint64_t occupied = m_Bits.m_nOccupied;
        uint64_t kingLines = QUEEN_LINE_FIELDS[m_nKing] & ~m_Bits.m_nWhite & allowed;
        // On a common line the queen can only take a lone black blocker; that line's two rays
        // have nothing else to try.
        if (entry & FIELD_PAIR_ALIGNED) {
            if (CaptureOfSingleBlocker(s, probe))
                return true;
            const int d = DIRECTION_BETWEEN[s][m_nKing];
            kingLines &= ~(RAY_FIELDS[s][d] | RAY_FIELDS[s][OPPOSITE_DIRECTION[d]]);
        }
        const std::array<uint64_t, 64>& between = FIELDS_BETWEEN[m_nKing];
#pragma GCC unroll 8
        for (const int d : RAYS_IN_LIST_ORDER) {
            const uint64_t ray = RAY_FIELDS[s][d];
            if ((ray & kingLines) == 0)
                continue;
            uint64_t fields = ray & kingLines;
            if (const uint64_t blockers = ray & occupied)
                fields &= ~RAY_FIELDS[NearestOnRay(blockers, d)][d];
            while (fields != 0) {
                const int t = NearestOnRay(fields, d);
                fields &= ~(uint64_t{1} << t);
                if ((between[t] & occupied) == 0 && ProbeQueen(s, t))
                    return true;
            }
        }
        return false;
    }

    // The fields the queen on s may go to as far as its own king is concerned: all of them, or,
    // where a black line figure pins it, its king's ray through s, up to the pinner and taking it
    // (the queen reaches no field beyond its king). Worked out on the walk's field bits once for
    // all its moves, where a pin walk would ask the fields per move that leaves the line.
    [[gnu::always_inline]] uint64_t FieldsLeftByPin(int s) const
    {
        constexpr uint64_t ALL = ~uint64_t{0};
        const int king = m_Board.WhiteKingField();
        if (static_cast<unsigned>(king) >= 64)
            return ALL;
        const int d = DIRECTION_BETWEEN[king][s];
        if (d < 0 || (FIELDS_BETWEEN[king][s] & m_Bits.m_nOccupied) != 0)
            return ALL;
        const uint64_t beyond = RAY_FIELDS[s][d] & m_Bits.m_nOccupied;
        if (beyond == 0)
            return ALL;
        const uint8_t mask = FIGURE_BLACK | (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK);
        return (m_pFields[NearestOnRay(beyond, d)] & mask) == mask ? RAY_FIELDS[king][d] : ALL;
    }

    // The fields from which the queen covers every free flight, its lines board edge to board
    // edge (its steps lie on them): the others are refused by LeavesFlightOutOfReach, so they are
    // left out before the rays are looked at. A queen is never the lone screen of a free flight:
    // it would attack the flight along that line itself. candidates: the fields the queen may
    // check from; 0 once none of them is left.
    [[gnu::always_inline]] uint64_t FieldsReachingFreeFlights(uint64_t candidates)
    {
        if constexpr (!bFlightTest || bOrForcedCheck) {
            return ~uint64_t{0};
        } else {
            uint64_t fields = ~uint64_t{0};
            for (uint64_t flights = m_nFreeFlightFields; flights != 0; flights &= flights - 1)
                fields &= QUEEN_LINE_FIELDS[std::countr_zero(flights)];
            if ((fields & candidates) == 0)
                return 0;
            return m_nUnknownFlights == 0 ? fields : FindFreeFlights(fields, candidates);
        }
    }

    // The king's neighbours not asked about yet, in turn, each flight found narrowing the
    // queen's fields, until no candidate is left or all are asked: most of the queen's candidates
    // are refused by a free flight, which is cheaper known before the rays are looked at than
    // found by the cover loop candidate by candidate. The white king's and the pawns' guards are
    // worked out once for all the neighbours, which pass over the guarded ones in their order; the
    // neighbours after the one that ends the search stay unknown, as when each is asked in turn.
    // In line in the queen's visit, which asks it nearly every time: one call and one register
    // save for both, not two.
    [[gnu::always_inline]] uint64_t FindFreeFlights(uint64_t fields, uint64_t candidates)
    {
        const uint64_t occupied = m_Bits.m_nOccupied & ~(uint64_t{1} << m_nKing);
        const uint64_t unknown = m_nUnknownFlights & ~(m_Bits.m_nOccupied & ~m_Bits.m_nWhite);
        // The king table is symmetric; no pawn stands on the first rank, where the pawns' guard
        // table has none either.
        const uint64_t pawns = m_Bits.m_nPawns & ~uint64_t{0xFF};
        const int king = m_Board.WhiteKingField() & 63;
        const uint64_t guarded = KING_AREA_FIELDS[king] | (pawns << 7 & ~FILE_H_FIELDS) | (pawns << 9 & ~FILE_A_FIELDS);
        // The white king's guard is known, and it is neither a knight nor a line figure: left out
        // of the figures, it costs the tests no step where it stands on a neighbour's line.
        const uint64_t figures = m_Bits.m_nFigures & ~(uint64_t{1} << king);
        for (uint64_t asked = unknown & ~guarded; asked != 0; asked &= asked - 1) {
            const int f = std::countr_zero(asked);
            uint64_t screens = 0;
            if (!IsFieldAttackedByWhiteOnBits<true, true>(m_Board, f, occupied, m_Bits.m_nPawns, figures, &screens)) {
                AddFreeFlight(f, screens);
                fields &= QUEEN_LINE_FIELDS[f];
                if ((fields & candidates) == 0) {
                    m_nUnknownFlights = unknown & ~((uint64_t{2} << f) - 1);
                    return 0;
                }
            }
        }
        m_nUnknownFlights = 0;
        return fields;
    }

    // A queen's candidate. Before the first one every neighbour of the king is known, free or
    // not (those the white king and pawns guard without a test of their own), and every free
    // flight lies on the queen's lines from the candidate (FieldsReachingFreeFlights), so the
    // cover loop asks no neighbour's attackers, only whether the queen's lines to the free
    // flights are open. Checking next to the king, as it often does, it is refused far more often
    // by the king taking it: asked here, that spares most such checks the call of the rest. The
    // cover loop, the tests of a flight the queen gives up or a black answer, and the probe
    // follow out of line.
    [[gnu::always_inline]] bool ProbeQueen(int s, int to)
    {
        if constexpr (bFlightTest && !bOrForcedCheck) {
            if (((KING_STEP_FIELDS[m_nKing] >> to) & 1) && IsCheckerTakenByKing(s, to))
                return false;
        }
        return ProbeQueenInFull(s, to);
    }

    [[gnu::noinline]] bool ProbeQueenInFull(int s, int to)
    {
        if constexpr (bFlightTest && !bOrForcedCheck) {
            if (!CoversEveryFlightInTurn<FIGURE_QUEEN, false>(s, to) || LeavesFlightFreedByQueen(s, to) || IsQueenCheckAnsweredByFigure(s, to))
                return false;
            return Mates(s, to, 0, m_Board.ProbeMateByTrialMove(static_cast<uint8_t>(s), static_cast<uint8_t>(to), 0));
        } else {
            return Probe<FIGURE_QUEEN>(s, to);
        }
    }

    // Most knights have no checking jump at all: the first entry tells, asked before the loop so
    // that nothing the loop keeps at hand is worked out for them.
    bool KnightChecks(int s)
    {
        const std::array<uint8_t, 2>& targets = KNIGHT_CHECK_TARGETS[m_nKing][s];
        if (targets[0] == NO_FIELD)
            return false;
        for (const uint8_t t : targets) {
            if (t == NO_FIELD)
                return false;
            if (!IsWhiteFigure(m_pFields[t]) &&
                ProbeQuiet<FIGURE_KNIGHT>(s, t, [&] { return m_Board.ProbeMateByKnightMove(FileOf(s), RankOf(s), FileOf(t), RankOf(t)); }))
                return true;
        }
        return false;
    }

    // The figure on s screens a white line figure from the king: every move of it is tried.
    // Most figures screen nothing, or are of the line's kind; those answer before any move.
    template <bool bScreens>
    [[gnu::always_inline]] bool DiscoveredChecks(int s, uint8_t type)
    {
        if constexpr (!bScreens)
            return false;
        if (!((m_nScreens >> s) & 1))
            return false;
        const int d = DIRECTION_BETWEEN[m_nKing][s];
        if (type == (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK))
            return false;
        return ScreenMoves(s, type);
    }

    // The white figures that stand alone between the king and a white line figure checking
    // along their line, once per walk: every probe puts back what it moved.
    uint64_t Screens() const
    {
        // The diagonals and the straight lines apart, so that a figure of the wrong kind for
        // its line is passed over before the fields between are looked up.
        uint64_t screens = 0;
        auto add = [&](uint64_t sliders, uint8_t kind) {
            for (; sliders != 0; sliders &= sliders - 1) {
                const int slider = std::countr_zero(sliders);
                if (!(m_pFields[slider] & kind))
                    continue;
                const uint64_t between = FIELDS_BETWEEN[m_nKing][slider] & m_Bits.m_nOccupied;
                if (between != 0 && (between & (between - 1)) == 0 && (between & m_Bits.m_nWhite) != 0)
                    screens |= between;
            }
        };
        add(m_Bits.m_nFigures & DIAGONAL_LINE_FIELDS[m_nKing], FIGURE_BISHOP);
        add(m_Bits.m_nFigures & STRAIGHT_LINE_FIELDS[m_nKing], FIGURE_ROOK);
        return screens;
    }

    // Every move of the screen, probed in the generator's order. Kept out of line: its move
    // array would weigh on every call of the test above.
    [[gnu::noinline]] bool ScreenMoves(int s, uint8_t type)
    {
        TMove moves[16];
        uint8_t count = 0;
        const int file = FileOf(s), rank = RankOf(s);
        switch (type) {
        case FIGURE_KING: count = m_Board.GenerateWhiteKingMoves(file, rank, moves); break;
        case FIGURE_PAWN: count = m_Board.GenerateWhitePawnMovesForMateTest(file, rank, moves); break;
        case FIGURE_ROOK: count = m_Board.GenerateWhiteRookMoves(static_cast<uint8_t>(s), moves); break;
        case FIGURE_BISHOP: count = m_Board.GenerateWhiteBishopMoves(static_cast<uint8_t>(s), moves); break;
        default: count = m_Board.GenerateWhiteKnightMoves(file, rank, moves); break;
        }
        // A blocked pawn's straight steps are no moves of it.
        const bool bBlockedPawn = type == FIGURE_PAWN && m_pFields[s] != WHITE_PAWN;
        for (int i = 0; i < count; ++i) {
            if (bBlockedPawn && FileOf(moves[i].m_cTo) == file)
                continue;
            if (ProbeForcing(moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion & FIGURE_TYPE_MASK))
                return true;
        }
        return false;
    }

    TChessboard& m_Board;
    const uint8_t* m_pFields;
    const int m_nKing;
    const int m_nKingFile;
    const int m_nKingRank;
    const TWhiteFieldBits m_Bits;
    const uint64_t m_nScreens;
    // The king's row of the rook table, looked up once: most boards have two rooks to visit.
    const std::array<std::array<uint64_t, 2>, 64>& m_RookPaths;
    TMove m_Mate{};
    // The king's neighbours not asked about yet, as field bits.
    uint64_t m_nUnknownFlights;
    // The free flights as field bits, and the lone screens between them and a white line figure.
    uint64_t m_nFreeFlightFields = 0;
    uint64_t m_nFlightScreens = 0;
    // Per free flight (by its field) its own lone screens; set when it is found free.
    uint64_t m_nScreensOfFlight[64];
};

} // namespace

namespace {

// The white figure that stands alone on the ray d from the black king before a white line figure
// of the ray's kind (a screen of that line, as the walk's screens list it), or -1. Asked on the
// fields: a board in check that has only the king's replies to try builds no field bits.
int LoneWhiteScreenOnRay(const TChessboard& b, int d)
{
    const int king = b.BlackKingField(), step = DIRECTION_OFFSET[d];
    const uint8_t mask = FIGURE_WHITE | (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK);
    int screen = -1;
    for (int t = king + step, n = RAY_LENGTH[king][d]; n > 0; --n, t += step) {
        const uint8_t code = b.m_cFields[t];
        if (!code)
            continue;
        if (screen >= 0)
            return (code & mask) == mask ? screen : -1;
        if (!(code & FIGURE_WHITE))
            return -1;
        screen = t;
    }
    return -1;
}

// The white king screens a line to the black king.
bool IsWhiteKingAScreen(const TChessboard& b)
{
    const int screen = b.WhiteKingField();
    const int d = DIRECTION_BETWEEN[b.BlackKingField()][screen];
    return d >= 0 && LoneWhiteScreenOnRay(b, d) == screen;
}

// A white figure other than the king screens a line to the black king: moving it off the line
// may uncover a check.
bool HasWhiteFigureScreen(const TChessboard& b)
{
    for (int d = 0; d < 8; ++d)
        if (const int screen = LoneWhiteScreenOnRay(b, d); screen >= 0 && screen != b.WhiteKingField())
            return true;
    return false;
}

// Only the king's replies can give check: every other reply (a capture of the checker, a block, or
// the en-passant capture) lands on a field that has no line and no knight's jump to the black king,
// so the figure, or a promoted one, gives no check from there, and the taken checker opens no line;
// and no figure that could move screens a line. Asked before the list is built.
bool CanOnlyKingReplyCheck(const TChessboard& b)
{
    const int checker = b.m_cWhiteKingCheck;
    if (checker < 0 || checker >= 64)
        return true;
    const int king = b.BlackKingField();
    uint64_t targets = (uint64_t(1) << checker) | FIELDS_BETWEEN[b.WhiteKingField()][checker];
    if (b.m_cFields[checker] == BLACK_PAWN && checker < 56)
        targets |= uint64_t(1) << (checker + 8);
    if (targets & (QUEEN_LINE_FIELDS[king] | KNIGHT_JUMP_FIELDS[king]))
        return false;
    return !HasWhiteFigureScreen(b);
}

// White in check: each reply probed as a candidate of the walk, so that one which leaves a flight
// free needs no probe. A king's reply checks only by uncovering a line it screens (it cannot
// castle out of check): the mate walk passes over the others, and needs no walk at all where
// nothing else is left, as on most such boards. Out of line: the walk's own registers stay with
// the common case.
template <bool bFlightTest>
[[gnu::noinline]] bool SearchMatingCheckReply(TChessboard& b, TMove* matingMove)
{
    const bool bKingMayCheck = !bFlightTest || IsWhiteKingAScreen(b);
    if (bFlightTest && !bKingMayCheck && CanOnlyKingReplyCheck(b))
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t count = b.GenerateWhiteCheckReplies(replies);
    auto isTried = [&](const TMove& reply) { return bKingMayCheck || b.m_cFields[reply.m_cFrom] != WHITE_KING; };
    int first = 0;
    while (first < count && !isTried(replies[first]))
        ++first;
    if (first == count)
        return false;
    TMateInOneWalk<false, bFlightTest> walk(b);
    for (int i = first; i < count; ++i)
        if (isTried(replies[i]) && walk.ProbeReply(replies[i])) {
            if (matingMove)
                *matingMove = walk.MatingMove();
            return true;
        }
    return false;
}

// The mate test itself; bFlightTest false is the walk that probes every candidate.
template <bool bFlightTest>
bool SearchMateInOne(TChessboard& b, TMove* matingMove)
{
    if (!b.m_pAnalysisContext || b.m_shPliesLeft == 0 || b.m_shPliesLeft >= POSITION_STACK_SLOTS || !IsBlackKingOnBoard(b))
        return false;

    // In check only the replies count.
    if (b.m_cWhiteKingCheck != -1)
        return SearchMatingCheckReply<bFlightTest>(b, matingMove);

    // With little White material and the black king inside the board, its flight fields
    // exclude a mate or leave only pawn checks to try.
    bool bPawnsOnly = false;
    if (IsMateInOneExcluded(b, bPawnsOnly))
        return false;
    TMateInOneWalk<false, bFlightTest> walk(b);
    if (!walk.Run(bPawnsOnly))
        return false;
    if (matingMove)
        *matingMove = walk.MatingMove();
    return true;
}

} // namespace

bool IsFieldAttackedByWhiteOnFieldBits(const TChessboard& board, int field)
{
    const TWhiteFieldBits bits = WhiteFieldBits(board.m_cFields);
    return IsFieldAttackedByWhiteOnBits(board, field, bits.m_nOccupied, bits.m_nPawns, bits.m_nFigures);
}

uint64_t PawnFieldsThatMayCheckDirectly(const uint8_t* fields, int king)
{
    const TWhiteFieldBits bits = WhiteFieldBits(fields);
    uint64_t tried = 0;
    for (uint64_t pawns = PAWN_CHECK_FIELDS[king]; pawns != 0; pawns &= pawns - 1)
        if (const int s = std::countr_zero(pawns); MayPawnCheckOnBits(bits, king, s))
            tried |= uint64_t{1} << s;
    return tried;
}

uint64_t MinorFiguresWithoutChecks(const TChessboard& board) { return MinorFiguresWithoutChecksOnFields(board.m_cFields, board.BlackKingField()); }

std::array<uint8_t, 2> KnightCheckTargets(int king, int knight) { return KNIGHT_CHECK_TARGETS[king][knight]; }

std::array<uint8_t, 2> BishopCheckCrossings(int king, int bishop) { return BISHOP_CROSSINGS[king][bishop]; }

template <bool bInterface>
bool TChessboard::SearchWhiteMateInOne(TMove* matingMove)
{
    return SearchMateInOne<true>(*this, matingMove);
}

bool SearchWhiteMateInOneByEveryProbe(TChessboard& board, TMove* matingMove)
{
    return SearchMateInOne<false>(board, matingMove);
}

template bool TChessboard::SearchWhiteMateInOne<false>(TMove*);
template bool TChessboard::SearchWhiteMateInOne<true>(TMove*);

bool FindMatingMoveOrForcedCheck(TChessboard* board)
{
    TChessboard& b = *board;
    if (!b.m_pAnalysisContext || b.m_shPliesLeft == 0 || b.m_shPliesLeft >= POSITION_STACK_SLOTS || !IsBlackKingOnBoard(b))
        return false;
    // Forcing lines need a Black reply and a mate after it within the plies left.
    const bool bDeep = b.m_shPliesLeft >= 3;
    const int king = b.BlackKingField();

    // In check: a mating reply, or a capture near the king, shielding or pinning after which
    // every Black reply allows a mate in one.
    if (b.m_cWhiteKingCheck != -1) {
        TMove replies[MAX_MOVES];
        const uint8_t count = b.GenerateWhiteCheckReplies(replies);
        for (int i = 0; i < count; ++i) {
            const uint8_t to = replies[i].m_cTo;
            const bool bCapture = to < 64 && IsBlackFigure(b.m_cFields[to]);
            TChessboard* after = b.CopyToNextSlot();
            TMove move{replies[i].m_cFrom, to, static_cast<uint8_t>(replies[i].m_cPromotion & FIGURE_TYPE_MASK), 0};
            if (!after->MakeWhiteMove(move))
                continue;
            if (after->m_cBlackKingCheck != -1) {
                if (!after->CanBlackAnswerCheck())
                    return true;
                continue;
            }
            if (bDeep && bCapture && (KingDistance(to, king) <= 1 || DoesCaptorShieldOrPin(*after, to)) &&
                after->DoesEveryBlackMoveAllowMateInOne())
                return true;
        }
        return false;
    }

    bool bPawnsOnly = false;
    if (IsMateInOneExcluded(b, bPawnsOnly))
        return false;
    if (TMateInOneWalk<true>(b).Run(bPawnsOnly))
        return true;
    if (!bDeep)
        return false;

    // The quiet captures that shield the king's line or pin a black figure and leave Black only
    // replies that allow a mate in one.
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteFigure(b.m_cFields[s]))
            continue;
        TMove captures[MAX_MOVES];
        const uint8_t count = b.GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), captures);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = b.CopyToNextSlot();
            TMove move = captures[i];
            if (after->MakeWhiteMove(move) && DoesCaptorShieldOrPin(*after, captures[i].m_cTo) &&
                after->DoesEveryBlackMoveAllowMateInOne())
                return true;
        }
    }
    return false;
}

bool TChessboard::HasWhiteMateInOne()
{
    return SearchWhiteMateInOne<false>();
}

bool TChessboard::FindWhiteMateInOne()
{
    return SearchWhiteMateInOne<true>();
}

namespace {

// The twin's probes: the move made with the full make-move on a copy; the copy when it checks,
// else null.
TChessboard* MakeCheckingWhiteMoveOnCopy(TChessboard& board, uint8_t from, uint8_t to, uint8_t promotion)
{
    if (!board.m_pAnalysisContext || board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return nullptr;
    TChessboard* copy = board.CopyToNextSlot();
    TMove move{from, to, promotion, 0};
    if (!copy->MakeWhiteMove(move) || copy->m_cBlackKingCheck == -1)
        return nullptr;
    return copy;
}

} // namespace

bool TChessboard::TryWhiteMoveMates(int fromFile, int fromRank, int toFile, int toRank)
{
    TChessboard* after = MakeCheckingWhiteMoveOnCopy(*this, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank), 0);
    return after && !after->CanBlackAnswerCheck();
}

bool TChessboard::TryWhiteMoveMatesOrForces(uint8_t from, uint8_t to, uint8_t promotion)
{
    TChessboard* after = MakeCheckingWhiteMoveOnCopy(*this, from, to, promotion);
    if (!after)
        return false;
    if (!after->CanBlackAnswerCheck())
        return true;
    // A forced line needs Black's reply and White's mate after it.
    return m_shPliesLeft > 1 && after->DoesEveryBlackMoveAllowMateInOne();
}

bool TChessboard::TryWhiteMoveMatesOrForces(uint8_t from, uint8_t to)
{
    return TryWhiteMoveMatesOrForces(from, to, 0);
}

bool TChessboard::TryWhiteMoveMatesOrForces(uint8_t kingTarget)
{
    return TryWhiteMoveMatesOrForces(4, kingTarget, 0);
}

bool TChessboard::IsWhiteMoveMate(uint8_t from, uint8_t to, uint8_t promotion)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* copy = CopyToNextSlot();
    TMove move{from, to, promotion, 0};
    if (!copy->MakeWhiteMove(move) || copy->m_cBlackKingCheck == -1)
        return false;
    if (!copy->CanBlackAnswerCheck())
        return true;
    if (m_shPliesLeft > 1) {
        const int checker = copy->m_cBlackKingCheck;
        if (checker == 64 || !copy->IsFieldDefendedByBlack(FileOf(checker), RankOf(checker)))
            return copy->DoesEveryBlackMoveAllowMateInOne();
    }
    return false;
}

bool TChessboard::IsWhiteMoveMate(uint8_t from, uint8_t to)
{
    return IsWhiteMoveMate(from, to, 0);
}

bool TChessboard::IsWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return IsWhiteMoveMate(FieldOf(fromFile, fromRank), FieldOf(toFile, toRank), 0);
}

bool TChessboard::IsWhiteMoveMate(uint8_t kingTarget)
{
    return IsWhiteMoveMate(4, kingTarget, 0);
}

bool TChessboard::HasWhiteMateInTwoExhaustive()
{
    if (!m_pAnalysisContext || m_shPliesLeft < 3 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    // Mate in two: a White move after which every legal reply allows a mate in one (mate counts
    // where Black has none, stalemate does not).
    return AnyWhiteTrialMove(*this, [](TChessboard& afterWhite, const TMove&, uint8_t) {
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = GenerateBlackTrialMoves(afterWhite, replies);
        const int made = TestBlackReplies(afterWhite, replies, replyCount,
                                          [](TChessboard& afterBlack, const TMove&) { return afterBlack.FindWhiteMateInOne(); });
        return made > 0 || (made == 0 && afterWhite.m_cBlackKingCheck != -1);
    });
}
