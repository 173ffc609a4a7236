// The black king's flight fields for the mate-in-one pre-test, and Black's defence of a field.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Which of the king's neighbours a white king or knight covers, by the figure's file and rank
// offset from the black king (-3..4 each, so that one unsigned test of both finds the range;
// at 4 it covers none). The neighbour at file offset a, rank offset b (-1..1) is bit
// (a + 1) * 3 + (b + 1); bit 4 is the king's own field.
constexpr std::array<uint16_t, 64> BuildNeighbourCover(bool bKnight)
{
    std::array<uint16_t, 64> table{};
    for (int dx = -3; dx <= 4; ++dx)
        for (int dy = -3; dy <= 4; ++dy) {
            uint16_t mask = 0;
            for (int i = 0; i < 9; ++i) {
                if (i == 4)
                    continue;
                // std::abs is not constexpr in every standard library.
                const int a = dx - (i / 3 - 1), b = dy - (i % 3 - 1);
                const int fa = a < 0 ? -a : a, fb = b < 0 ? -b : b;
                if (bKnight ? fa * fb == 2 : fa <= 1 && fb <= 1)
                    mask = static_cast<uint16_t>(mask | 1u << i);
            }
            table[(dx + 3) * 8 + dy + 3] = mask;
        }
    return table;
}

constexpr std::array<uint16_t, 64> KING_COVER = BuildNeighbourCover(false);
constexpr std::array<uint16_t, 64> KNIGHT_COVER = BuildNeighbourCover(true);

// Per map bit: the neighbour's file and rank offset, and its field offset from the king.
constexpr int8_t BIT_FILE_OFFSET[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr int8_t BIT_RANK_OFFSET[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int8_t BIT_FIELD_OFFSET[9] = {-9, -1, 7, -8, 0, 8, -7, 1, 9};

// The map bits of the neighbours on the board, by the king's field.
constexpr std::array<uint16_t, 64> BuildNeighbourBits()
{
    std::array<uint16_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int i = 0; i < 9; ++i) {
            const int file = FileOf(field) + BIT_FILE_OFFSET[i], rank = RankOf(field) + BIT_RANK_OFFSET[i];
            if (i != 4 && file >= 0 && file <= 7 && rank >= 0 && rank <= 7)
                table[field] = static_cast<uint16_t>(table[field] | 1u << i);
        }
    return table;
}

constexpr std::array<uint16_t, 64> NEIGHBOUR_BITS = BuildNeighbourBits();

// The map with every neighbour open; bit 4 is the king's own field.
constexpr unsigned ALL_NEIGHBOUR_BITS = 0x1EFu;

// The count bytes of Black's queens, rooks, bishops and knights in the first word of the counts.
constexpr uint64_t BLACK_FIGURE_COUNT_BYTES = 0xFFull << 8 * COUNT_BLACK_QUEENS | 0xFFull << 8 * COUNT_BLACK_ROOKS |
                                              0xFFull << 8 * COUNT_BLACK_BISHOPS | 0xFFull << 8 * COUNT_BLACK_KNIGHTS;
static_assert(COUNT_BLACK_KNIGHTS < 8);

// The number of set bits of each 9-bit map: the build asks for no processor popcount, and
// libgcc's software one is a call per map.
constexpr std::array<uint8_t, 512> BuildMapBitCounts()
{
    std::array<uint8_t, 512> table{};
    for (int map = 1; map < 512; ++map)
        table[map] = static_cast<uint8_t>(table[map >> 1] + (map & 1));
    return table;
}

constexpr std::array<uint8_t, 512> MAP_BIT_COUNTS = BuildMapBitCounts();

unsigned NeighbourCover(const std::array<uint16_t, 64>& table, int dx, int dy)
{
    const unsigned a = static_cast<unsigned>(dx + 3), b = static_cast<unsigned>(dy + 3);
    return (a | b) < 8 ? table[a * 8 + b] : 0u;
}

// The king's neighbours a slider on the field reaches along the ray d: it reaches a field when
// every field between is empty. dx, dy: the slider's offset from the black king. Only the part
// of the ray that crosses the king's 3x3 block is of interest, so the walk ends with it.
inline unsigned RayCover(const uint8_t* fields, int field, int dx, int dy, int d)
{
    const int fx = DIRECTION_FILE_STEP[d], fy = DIRECTION_RANK_STEP[d];
    // Steps t with |dx + t fx| <= 1 and |dy + t fy| <= 1, from step 1 on.
    int lo = 1, hi = RAY_LENGTH[field][d];
    if (fx == 0) {
        if (dx < -1 || dx > 1)
            return 0;
    } else {
        lo = std::max(lo, fx > 0 ? -1 - dx : dx - 1);
        hi = std::min(hi, fx > 0 ? 1 - dx : dx + 1);
    }
    if (fy == 0) {
        if (dy < -1 || dy > 1)
            return 0;
    } else {
        lo = std::max(lo, fy > 0 ? -1 - dy : dy - 1);
        hi = std::min(hi, fy > 0 ? 1 - dy : dy + 1);
    }
    if (lo > hi)
        return 0;
    const int step = DIRECTION_OFFSET[d];
    unsigned cover = 0;
    int s = field;
    for (int t = 1; t <= hi; ++t) {
        s += step;
        if (t >= lo)
            cover |= 1u << ((dx + t * fx + 1) * 3 + dy + t * fy + 1);
        if (fields[s])
            break;
    }
    return cover;
}

// Which of the king's neighbours a bishop shares a diagonal with, by its file and rank offset
// from the king (-7..7 each), in map bits: the same for every king field.
constexpr std::array<uint16_t, 225> BuildDiagonalReach()
{
    std::array<uint16_t, 225> table{};
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy) {
            uint16_t& reach = table[(dx + 7) * 15 + dy + 7];
            for (int i = 0; i < 9; ++i) {
                const int df = dx - BIT_FILE_OFFSET[i], dr = dy - BIT_RANK_OFFSET[i];
                if (i != 4 && df != 0 && (df == dr || df == -dr))
                    reach = static_cast<uint16_t>(reach | 1u << i);
            }
        }
    return table;
}

constexpr std::array<uint16_t, 225> DIAGONAL_REACH = BuildDiagonalReach();

// The black men of the king's three ranks, rank kingRank - 1 + k in bits 8 k to 8 k + 7 by
// file: FIGURE_BLACK is a code's top bit, so each byte's sign is the answer.
inline unsigned BlackManRanks(const uint8_t* fields, int kingRank)
{
#if defined(__SSE2__)
    auto bits = [](__m128i codes) __attribute__((always_inline)) { return static_cast<unsigned>(_mm_movemask_epi8(codes)); };
    return bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 8 * (kingRank - 1)))) |
           bits(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fields + 8 * (kingRank + 1)))) << 16;
#else
    auto bits = [&](int rank) { return static_cast<unsigned>(MarkerBits(FieldWord(fields, 8 * rank) & EachByte(FIGURE_BLACK))); };
    return bits(kingRank - 1) | bits(kingRank) << 8 | bits(kingRank + 1) << 16;
#endif
}
static_assert(FIGURE_BLACK == 0x80);

// The block's rows (files kingFile - 1 .. kingFile + 1 in bits 0..2 of byte k for rank offset
// k - 1) gathered into nine bits: times 0x2009, bits 10..18 differ for every block.
constexpr unsigned BlockIndex(unsigned rows) { return ((rows & 0x070707u) * 0x2009u) >> 10 & 0x1FFu; }

// The open neighbours (map bits) by the block index of the fields closed to the king: the rows
// become map columns in one load in place of a gather per rank.
constexpr std::array<uint16_t, 512> BuildOpenBlockMaps()
{
    std::array<uint16_t, 512> table{};
    for (unsigned closed = 0; closed < 512; ++closed) {
        unsigned rows = 0, map = 0;
        for (int i = 0; i < 9; ++i)
            if (!(closed >> i & 1))
                map |= 1u << i;
            else
                rows |= 1u << (8 * (i % 3) + i / 3);
        table[BlockIndex(rows)] = static_cast<uint16_t>(map & ~(1u << 4));
    }
    return table;
}

// Each block its own index: two sharing one would share a map.
constexpr bool IsBlockIndexOneToOne()
{
    std::array<bool, 512> seen{};
    for (unsigned closed = 0; closed < 512; ++closed) {
        const unsigned rows = (closed & 7) | (closed >> 3 & 7) << 8 | (closed >> 6 & 7) << 16;
        if (seen[BlockIndex(rows)])
            return false;
        seen[BlockIndex(rows)] = true;
    }
    return true;
}
static_assert(IsBlockIndexOneToOne());

constexpr std::array<uint16_t, 512> OPEN_BLOCK_MAPS = BuildOpenBlockMaps();

// The white pawns of the ranks kingRank - 2 .. kingRank, rank kingRank - 2 + k in bits 8 k to
// 8 k + 7 by file. A blocked pawn has another code, so it is not among them.
inline unsigned WhitePawnRanks(const uint8_t* fields, int kingRank)
{
#if defined(__SSE2__)
    const __m128i pawn = _mm_set1_epi8(static_cast<char>(WHITE_PAWN));
    auto bits = [&](__m128i codes) __attribute__((always_inline)) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(codes, pawn)));
    };
    // Below and level in one load; the rank under the block is there from kingRank 2 on.
    unsigned pawns = bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 8 * (kingRank - 1)))) << 8;
    if (kingRank >= 2)
        pawns |= bits(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fields + 8 * (kingRank - 2))));
    return pawns;
#else
    const uint64_t lower = kingRank >= 2 ? FieldWord(fields, 8 * (kingRank - 2)) : 0;
    return static_cast<unsigned>(MarkerBits(BytesEqual(lower, WHITE_PAWN)) |
                                 MarkerBits(BytesEqual(FieldWord(fields, 8 * (kingRank - 1)), WHITE_PAWN)) << 8 |
                                 MarkerBits(BytesEqual(FieldWord(fields, 8 * kingRank), WHITE_PAWN)) << 16);
#endif
}

// The fields the pawns of WhitePawnRanks cover: a pawn covers both diagonal fields of the rank
// above, none across the board's edge, so rank byte k covers the block's rank byte k.
inline unsigned PawnCoveredRanks(unsigned pawns)
{
    return (pawns & 0x7F7F7Fu) << 1 | (pawns & 0xFEFEFEu) >> 1;
}

// The neighbours of `targets` (map bits, each on a diagonal with the bishop) that the bishop
// reaches, every field between empty; the king's own field stands between like any man. Out of
// line: most bishops share no diagonal with an open neighbour, and their test then needs none of
// the walk's registers.
[[gnu::noinline]] unsigned WalkBishopDiagonals(const uint8_t* fields, int king, int slider, unsigned targets)
{
    unsigned cover = 0;
    for (unsigned bits = targets; bits; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        const int target = king + BIT_FIELD_OFFSET[i];
        const int step = DIRECTION_OFFSET[DIRECTION_BETWEEN[target][slider]];
        int s = target + step;
        while (s != slider && !fields[s])
            s += step;
        if (s == slider)
            cover |= 1u << i;
    }
    return cover;
}

// The open neighbours (map bits) a listed bishop reaches.
inline unsigned BishopCover(const uint8_t* fields, int king, int kingFile, int kingRank, int slider, unsigned open)
{
    const unsigned targets = open & DIAGONAL_REACH[(FileOf(slider) - kingFile + 7) * 15 + RankOf(slider) - kingRank + 7];
    return targets ? WalkBishopDiagonals(fields, king, slider, targets) : 0u;
}

// The fields a rook at position p (0..7) of a line reaches along it, by the line's occupied
// fields 1..6 (bit i for field i): the end fields stop no ray, so they are left out of the index.
constexpr std::array<std::array<uint8_t, 64>, 8> BuildLineReach()
{
    std::array<std::array<uint8_t, 64>, 8> table{};
    for (int p = 0; p < 8; ++p)
        for (int inner = 0; inner < 64; ++inner) {
            const unsigned occupied = static_cast<unsigned>(inner) << 1;
            unsigned reach = 0;
            for (int s = p - 1; s >= 0; --s) {
                reach |= 1u << s;
                if (occupied >> s & 1)
                    break;
            }
            for (int s = p + 1; s < 8; ++s) {
                reach |= 1u << s;
                if (occupied >> s & 1)
                    break;
            }
            table[p][inner] = static_cast<uint8_t>(reach);
        }
    return table;
}

constexpr std::array<std::array<uint8_t, 64>, 8> LINE_REACH = BuildLineReach();

// Three neighbours of one rank offset, files -1..1 in bits 0..2, as map bits 0, 3 and 6.
constexpr uint8_t RANK_TRIPLE_BITS[8] = {0x00, 0x01, 0x08, 0x09, 0x40, 0x41, 0x48, 0x49};

// The occupied fields of a rank as eight bits, field i of the rank in bit i.
inline unsigned RankOccupancy(const uint8_t* fields, int rank)
{
#if defined(__SSE2__)
    const __m128i codes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(fields + 8 * rank));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(codes, _mm_setzero_si128()))) & 0xFFu;
#else
    const uint64_t rankWord = FieldWord(fields, 8 * rank);
    return static_cast<unsigned>(MarkerBits((((rankWord & EachByte(0x7F)) + EachByte(0x7F)) | rankWord) & EachByte(0x80)));
#endif
}

// The occupied fields of ranks 1..6 of a file, rank r in bit r - 1: the end ranks stop no ray,
// so the fields 8..55 are all that is read.
inline unsigned InnerFileOccupancy(const uint8_t* fields, int file)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto empty = [&](int first) __attribute__((always_inline)) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + first));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(codes, zero))));
    };
    // Field 8 + i in bit i.
    const uint64_t occupied = ~(empty(8) | empty(24) << 16 | empty(40) << 32);
#else
    const uint64_t occupied = OccupiedFieldsByWords(fields) >> 8;
#endif
    const uint64_t column = (occupied >> file) & 0x0000'0101'0101'0101ull;
    return static_cast<unsigned>((column * 0x0102040810204080ull) >> 56);
}

// The neighbours a listed rook reaches: along its rank when that crosses the block, along its
// file when that does, each line read as occupancy bits and looked up whole. The first man met
// is reached; the king's own field stands between like any man.
inline unsigned RookCover(const uint8_t* fields, int kingFile, int kingRank, int rook)
{
    const int rookFile = FileOf(rook), rookRank = RankOf(rook);
    const int dx = rookFile - kingFile, dy = rookRank - kingRank;
    unsigned cover = 0;
    if (static_cast<unsigned>(dy + 1) <= 2u) {
        const unsigned occupied = RankOccupancy(fields, rookRank);
        const unsigned reach = LINE_REACH[rookFile][(occupied >> 1) & 63];
        cover |= static_cast<unsigned>(RANK_TRIPLE_BITS[(reach >> (kingFile - 1)) & 7]) << (dy + 1);
    }
    if (static_cast<unsigned>(dx + 1) <= 2u) {
        const unsigned reach = LINE_REACH[rookRank][InnerFileOccupancy(fields, rookFile)];
        cover |= ((reach >> (kingRank - 1)) & 7) << ((dx + 1) * 3);
    }
    return cover;
}

// The map field by field, for a king on the edge (no caller asks there, but the answer stays
// the same one).
[[gnu::noinline]] unsigned PlainFlightMap(const TChessboard& board)
{
    const int kingFile = board.m_cBlackKingFile, kingRank = board.m_cBlackKingRank;
    const uint8_t* fields = board.m_cFields;
    const uint8_t* n = board.m_cFigureCounts;
    // The neighbours on the board without a black man.
    unsigned map = 0;
    if (kingFile >= 0 && kingFile <= 7 && kingRank >= 0 && kingRank <= 7) {
        const int king = FieldOf(kingFile, kingRank);
        for (unsigned bits = NEIGHBOUR_BITS[king]; bits; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            if (!(fields[king + BIT_FIELD_OFFSET[i]] & FIGURE_BLACK))
                map |= 1u << i;
        }
    } else {
        for (int i = 0; i < 9; ++i) {
            const int file = kingFile + BIT_FILE_OFFSET[i], rank = kingRank + BIT_RANK_OFFSET[i];
            if (i != 4 && file >= 0 && file <= 7 && rank >= 0 && rank <= 7 && !(fields[FieldOf(file, rank)] & FIGURE_BLACK))
                map |= 1u << i;
        }
    }
    // The covering figures the pre-test counts: king, pawns, listed knights, bishops and rooks;
    // the queen is never there when it is asked. King and knights by table, the sliders by the
    // rays that cross the king's block, the pawns for the fields still open.
    unsigned covered = NeighbourCover(KING_COVER, board.m_cWhiteKingFile - kingFile, board.m_cWhiteKingRank - kingRank);
    const int knights = std::min<int>(n[COUNT_WHITE_KNIGHTS], 2);
    for (int k = 0; k < knights; ++k)
        covered |= NeighbourCover(KNIGHT_COVER, FileOf(board.m_cWhiteKnights[k]) - kingFile, RankOf(board.m_cWhiteKnights[k]) - kingRank);
    const int bishops = std::min<int>(n[COUNT_WHITE_BISHOPS], 2);
    for (int b = 0; b < bishops; ++b) {
        const int field = board.m_cWhiteBishops[b];
        if (field >= 64)
            continue;
        for (int d = DIR_UP_RIGHT; d <= DIR_DOWN_LEFT; ++d)
            covered |= RayCover(fields, field, FileOf(field) - kingFile, RankOf(field) - kingRank, d);
    }
    const int rooks = std::min<int>(n[COUNT_WHITE_ROOKS], 2);
    for (int r = 0; r < rooks; ++r) {
        const int field = board.m_cWhiteRooks[r];
        if (field >= 64)
            continue;
        for (int d = DIR_DOWN; d <= DIR_RIGHT; ++d)
            covered |= RayCover(fields, field, FileOf(field) - kingFile, RankOf(field) - kingRank, d);
    }
    map &= ~covered;
    for (unsigned open = map; open; open &= open - 1) {
        const int i = std::countr_zero(open);
        const int file = kingFile + BIT_FILE_OFFSET[i], rank = kingRank + BIT_RANK_OFFSET[i];
        const int field = FieldOf(file, rank);
        if (rank > 0 && ((file > 0 && fields[field - 9] == WHITE_PAWN) || (file < 7 && fields[field - 7] == WHITE_PAWN)))
            map &= ~(1u << i);
    }
    return map;
}

// The number of flights of a map, and the two shapes the pre-test asks of two and three.
inline uint8_t CountFlights(unsigned map, uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank)
{
    const int flights = MAP_BIT_COUNTS[map];
    if (flights == 2) {
        const int h = std::countr_zero(map), i = 31 - std::countl_zero(map);
        const int gap = i - h;
        bTwoOnDiagonal = gap == 8 || gap == 4 || (gap == 2 && h / 3 != i / 3);
    } else if (flights == 3) {
        // All three on the rank offset of the first one: bits r, r + 3, r + 6.
        bThreeOnRank = (map & ~(0x49u << (std::countr_zero(map) % 3))) == 0;
    }
    return static_cast<uint8_t>(flights);
}

// The eight counts from the white rooks on (rooks, bishops, knights and pawns of both sides)
// read as one word, for a lone white rook; the queens come before them.
constexpr uint64_t LONE_WHITE_ROOK_COUNTS = 1;
static_assert(COUNT_WHITE_QUEENS < COUNT_WHITE_ROOKS && COUNT_BLACK_QUEENS < COUNT_WHITE_ROOKS &&
              COUNT_BLACK_PAWNS == COUNT_WHITE_ROOKS + 7);

// Every board but the lone rook's. Out of line: the lone rook's path then saves fewer registers
// and takes none of the tests it does not need.
[[gnu::noinline]] uint8_t MapFlightsAgainstFigures(const TChessboard& board, uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank)
{
    const int kingFile = board.m_cBlackKingFile, kingRank = board.m_cBlackKingRank;
    if (!(kingFile >= 1 && kingFile <= 6 && kingRank >= 1 && kingRank <= 6))
        return CountFlights(PlainFlightMap(board), bTwoOnDiagonal, bThreeOnRank);
    const uint8_t* fields = board.m_cFields;
    const uint8_t* n = board.m_cFigureCounts;
    const int king = FieldOf(kingFile, kingRank);
    // A lone black king with no white pawn, the most boards asked, has all eight neighbours
    // open to the figures: the counts show that without a look at the block.
    unsigned map = ALL_NEIGHBOUR_BITS;
    if ((FieldWord(n, 0) & BLACK_FIGURE_COUNT_BYTES) != 0 || n[COUNT_BLACK_PAWNS] != 0 || n[COUNT_WHITE_PAWNS] != 0) {
        // The block's three ranks as bits: the neighbours without a black man, less those
        // the white pawns of the ranks below them cover. Most boards have none there, and the
        // pawns of all three ranks come as one set of bits, so that costs one test.
        unsigned closed = BlackManRanks(fields, kingRank);
        if (const unsigned pawns = WhitePawnRanks(fields, kingRank))
            closed |= PawnCoveredRanks(pawns);
        map = OPEN_BLOCK_MAPS[BlockIndex(closed >> (kingFile - 1))];
    }
    // King and knights by table, then the sliders for the fields still open; a kind the
    // counts do not have costs one test.
    map &= ~NeighbourCover(KING_COVER, board.m_cWhiteKingFile - kingFile, board.m_cWhiteKingRank - kingRank);
    if (n[COUNT_WHITE_KNIGHTS]) {
        const int knights = std::min<int>(n[COUNT_WHITE_KNIGHTS], 2);
        for (int k = 0; k < knights; ++k)
            map &= ~NeighbourCover(KNIGHT_COVER, FileOf(board.m_cWhiteKnights[k]) - kingFile, RankOf(board.m_cWhiteKnights[k]) - kingRank);
    }
    if (n[COUNT_WHITE_BISHOPS]) {
        const int bishops = std::min<int>(n[COUNT_WHITE_BISHOPS], 2);
        for (int b = 0; b < bishops; ++b)
            if (board.m_cWhiteBishops[b] < 64)
                map &= ~BishopCover(fields, king, kingFile, kingRank, board.m_cWhiteBishops[b], map);
    }
    const int rooks = std::min<int>(n[COUNT_WHITE_ROOKS], 2);
    for (int r = 0; r < rooks; ++r)
        if (board.m_cWhiteRooks[r] < 64)
            map &= ~RookCover(fields, kingFile, kingRank, board.m_cWhiteRooks[r]);
    return CountFlights(map, bTwoOnDiagonal, bThreeOnRank);
}

} // namespace

uint8_t TChessboard::MapBlackKingFlightFields(uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank) const
{
    // King and rook against the lone king off the edge, most of the boards a bare ending asks:
    // the general map less the tests of the kinds the counts do not have (the queen is never
    // there when it is asked).
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    const uint8_t* n = m_cFigureCounts;
    if (FieldWord(n, COUNT_WHITE_ROOKS) == LONE_WHITE_ROOK_COUNTS && n[COUNT_BLACK_QUEENS] == 0 && kingFile >= 1 &&
        kingFile <= 6 && kingRank >= 1 && kingRank <= 6) {
        unsigned map = ALL_NEIGHBOUR_BITS & ~NeighbourCover(KING_COVER, m_cWhiteKingFile - kingFile, m_cWhiteKingRank - kingRank);
        if (m_cWhiteRooks[0] < 64)
            map &= ~RookCover(m_cFields, kingFile, kingRank, m_cWhiteRooks[0]);
        return CountFlights(map, bTwoOnDiagonal, bThreeOnRank);
    }
    return MapFlightsAgainstFigures(*this, bTwoOnDiagonal, bThreeOnRank);
}

bool TChessboard::IsFieldDefendedByBlack(int file, int rank) const
{
    const bool bNextToKing = std::abs(file - m_cBlackKingFile) <= 1 && std::abs(rank - m_cBlackKingRank) <= 1;
    if (bNextToKing && !IsFieldAttackedByWhite(file, rank))
        return true; // the king takes there
    uint8_t attacker;
    return FindBlackAttackerOfField(file, rank, &attacker);
}
