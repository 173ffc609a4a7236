// Material and pawn tests the Black moves ask when they judge whether White can still mate:
// lone minor figures, rook-file pawns, promotion distances and the two pawn-ending draws.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Past nine plies every pawn of ranks 2 to 7 reaches the eighth rank in time.
constexpr int PAWN_REACH_PLIES = 10;

// For plies left and the black king's rank: the ranks whose pawns decide on any file, and
// those whose pawns decide on the files near the king.
struct TPawnReachMasks {
    uint64_t m_nAnyFile = 0;
    uint64_t m_nNearFiles = 0;
};

constexpr auto PAWN_REACH_MASKS = [] {
    std::array<std::array<TPawnReachMasks, 8>, PAWN_REACH_PLIES> table{};
    for (int p = 0; p < PAWN_REACH_PLIES; ++p) {
        const int w = (p + 1) / 2;
        for (int kingRank = 0; kingRank < 8; ++kingRank)
            for (int r = 1; r <= 6; ++r) {
                const uint64_t rank = uint64_t(0xFF) << (8 * r);
                // The pawn promotes in time.
                if (r == 1 ? w >= 5 : w >= 7 - r)
                    table[p][kingRank].m_nAnyFile |= rank;
                // With the black king close the pawn may help to mate without promoting.
                else if (kingRank > r ? p >= kingRank - r - (r == 1 ? 2 : 1) : p == 1 || r - kingRank + 3 <= w)
                    table[p][kingRank].m_nNearFiles |= rank;
            }
    }
    return table;
}();

// For plies left and the black king's file: the files within plies - 1 of it.
constexpr auto PAWN_REACH_FILES = [] {
    std::array<std::array<uint64_t, 8>, PAWN_REACH_PLIES> table{};
    for (int p = 0; p < PAWN_REACH_PLIES; ++p)
        for (int kingFile = 0; kingFile < 8; ++kingFile)
            for (int file = 0; file < 8; ++file)
                if ((kingFile > file ? kingFile - file : file - kingFile) <= p - 1)
                    table[p][kingFile] |= EachByte(1) << file;
    return table;
}();

// The two above joined per plies left and black king field (rank * 8 + file): the fields whose
// white pawn decides, one load for the test. Only fields 8 to 55 ever do, so field 8 + i is
// bit i, as WhitePawnsOnRanks2To7 gives them.
constexpr auto PAWN_REACH_DECIDING = [] {
    std::array<std::array<uint64_t, 64>, PAWN_REACH_PLIES> table{};
    for (int p = 0; p < PAWN_REACH_PLIES; ++p)
        for (int king = 0; king < 64; ++king) {
            const TPawnReachMasks& masks = PAWN_REACH_MASKS[p][king / 8];
            table[p][king] = (masks.m_nAnyFile | (masks.m_nNearFiles & PAWN_REACH_FILES[p][king % 8])) >> 8;
        }
    return table;
}();
static_assert(std::ranges::all_of(PAWN_REACH_DECIDING, [](const auto& row) {
    return std::ranges::all_of(row, [](uint64_t deciding) { return deciding >> 48 == 0; });
}));

// For a file: FIGURE_BLACK in the bytes of it and the files beside it, as a rank word has them.
constexpr auto NEIGHBOUR_FILE_BYTES = [] {
    std::array<uint64_t, 8> table{};
    for (int file = 0; file < 8; ++file)
        for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f)
            table[file] |= uint64_t(FIGURE_BLACK) << (8 * f);
    return table;
}();

// The white pawns, blocked or not, of fields 8 to 55, field 8 + i in bit i: three compares of
// sixteen fields where the processor has SSE2, the edge ranks left unread.
uint64_t WhitePawnsOnRanks2To7(const uint8_t* fields)
{
#if defined(__SSE2__)
    const __m128i unblocked = _mm_set1_epi8(static_cast<char>(~FIGURE_BLOCKED));
    const __m128i pawn = _mm_set1_epi8(static_cast<char>(WHITE_PAWN));
    const auto bits = [&](int first) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + first));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(codes, unblocked), pawn))));
    };
    return bits(8) | bits(24) << 16 | bits(40) << 32;
#else
    return (WhitePawnFieldsByWords(fields) >> 8) & ((uint64_t(1) << 48) - 1);
#endif
}

int FirstFieldHolding(const uint8_t* fields, uint8_t code)
{
    for (int field = 0; field < 64; ++field)
        if (fields[field] == code)
            return field;
    return -1;
}

// A blocked pawn is still the pawn the ending is about: the mark only stops its straight step.
int FirstWhitePawnField(const uint8_t* fields)
{
    for (int field = 0; field < 64; ++field)
        if ((fields[field] & ~FIGURE_BLOCKED) == WHITE_PAWN)
            return field;
    return -1;
}

// The figure on `field` stands on an open line to the black king, and behind it (away from the
// king) the first figure is a white slider of the line's kind: it masks a discovered check.
bool MasksDiscoveredCheck(const uint8_t* fields, int field, int kingField, bool bDiagonalsToo)
{
    const int d = DirectionBetween(kingField, field);
    if (d < 0 || (IsDiagonalDirection(d) && !bDiagonalsToo))
        return false;
    const int step = DIRECTION_OFFSET[d];
    for (int s = kingField + step; s != field; s += step)
        if (fields[s])
            return false;
    const uint8_t mask = IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK;
    int s = field;
    for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
        s += step;
        if (const uint8_t code = fields[s])
            return (code & mask) == mask;
    }
    return false;
}

} // namespace

bool TChessboard::AreWhiteBishopsOnDifferentColours() const
{
    if (m_cFigureCounts[COUNT_WHITE_BISHOPS] < 2)
        return true;
    // The first two bishops in field order decide.
    const uint64_t bishops = FieldsWithCode(m_cFields, WHITE_BISHOP);
    const uint64_t rest = bishops & (bishops - 1);
    if (rest == 0)
        return true;
    return FieldColour(std::countr_zero(rest)) != FieldColour(std::countr_zero(bishops));
}

uint8_t TChessboard::RemoveLoneWhiteMinorFigure(uint8_t& field)
{
    if (m_cFigureCounts[COUNT_WHITE_BISHOPS] + m_cFigureCounts[COUNT_WHITE_KNIGHTS] != 1)
        return 0;
    const int king = BlackKingField();
    for (int f = 0; f < 64; ++f) {
        const uint8_t code = m_cFields[f];
        if (code != WHITE_BISHOP && code != WHITE_KNIGHT)
            continue;
        // A bishop can only mask a check along a file or rank, a knight along any line.
        if (MasksDiscoveredCheck(m_cFields, f, king, code == WHITE_KNIGHT))
            return 0;
        m_cFields[f] = 0;
        uint8_t& count = m_cFigureCounts[code == WHITE_BISHOP ? COUNT_WHITE_BISHOPS : COUNT_WHITE_KNIGHTS];
        if (count)
            --count;
        field = static_cast<uint8_t>(f);
        return code;
    }
    return 0;
}

uint8_t TChessboard::CountBlackFiguresAroundBlackKing() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] > 1 ||
        n[COUNT_WHITE_PAWNS] == 0)
        return 0;
    // The black bit is each byte's top bit: the king's rank and those beside it as words, the
    // marks of the three files summed byte by byte, then the bytes summed.
    const int file = m_cBlackKingFile, rank = m_cBlackKingRank;
    const uint64_t files = NEIGHBOUR_FILE_BYTES[file];
    uint64_t marks = (FieldWord(m_cFields, 8 * rank) & files & ~(uint64_t(FIGURE_BLACK) << (8 * file))) >> 7;
    if (rank > 0)
        marks += (FieldWord(m_cFields, 8 * rank - 8) & files) >> 7;
    if (rank < 7)
        marks += (FieldWord(m_cFields, 8 * rank + 8) & files) >> 7;
    return static_cast<uint8_t>((marks * EachByte(1)) >> 56);
}

bool TChessboard::HasBlackPawnOnFile(int file) const
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;
    for (int rank = 1; rank <= 6; ++rank)
        if (m_cFields[file + 8 * rank] == BLACK_PAWN)
            return true;
    return false;
}

bool TChessboard::AreWhitePawnsTooFarToPromote() const
{
    // Blocked pawns count too: a pawn more can only keep the line open. Any one pawn decides,
    // and whether it does depends on its rank and, for the ranks the black king's nearness
    // decides, its file: the fields that decide are one mask, looked up per plies left and king.
    const int p = std::clamp<int>(m_shPliesLeft, 0, PAWN_REACH_PLIES - 1);
    const uint64_t deciding = PAWN_REACH_DECIDING[p][8 * (m_cBlackKingRank & 7) + (m_cBlackKingFile & 7)];
    return (WhitePawnsOnRanks2To7(m_cFields) & deciding) == 0;
}

bool TChessboard::IsKingPawnEndgameDraw() const
{
    // Without a pawn the h-file rule decides, as for a pawn on h1.
    const int pawn = FirstWhitePawnField(m_cFields);
    const int f = pawn < 0 ? 7 : FileOf(pawn), r = pawn < 0 ? 0 : RankOf(pawn);
    const int bkFile = m_cBlackKingFile, bkRank = m_cBlackKingRank;
    const int wkFile = m_cWhiteKingFile, wkRank = m_cWhiteKingRank;
    if ((f == 0 || f == 7) && std::abs(bkFile - f) <= 1 && bkRank > r)
        return true;
    if (r <= 1)
        return false;
    if (bkFile == f && (bkRank == r + 1 || bkRank == r + 2) && bkRank != 7)
        return true;
    if (r >= 5)
        return false;
    if (KingDistance(bkFile, bkRank, f, r + 1) != 1)
        return false;
    if (wkRank == r + 2 && std::abs(wkFile - f) <= 1)
        return false;
    const int n = wkRank - r;
    const bool bNear = n >= 1 && n <= 3;
    int distance; // the white king's rank distance the last rule weighs
    if (bkRank == r) {
        const int o = bkFile == f - 1 ? f + 1 : f - 1;
        if (std::abs(wkFile - o) > 1)
            return true;
        distance = n;
    } else {
        distance = n - 1;
        if (bkFile != f - 1)
            return std::abs(wkFile - (f - 1)) > 1 || (std::abs(distance) > 1 && !bNear);
        if (std::abs(wkFile - (f + 1)) > 1)
            return true;
    }
    return std::abs(distance) > 1 && !bNear;
}

bool TChessboard::IsWrongBishopRookPawnDraw() const
{
    const int pawn = FirstWhitePawnField(m_cFields);
    const int file = pawn < 0 ? 7 : FileOf(pawn);
    const int rank = pawn < 0 ? 0 : RankOf(pawn);
    const int bkFile = m_cBlackKingFile, bkRank = m_cBlackKingRank;
    if ((file != 0 && file != 7) || std::abs(bkFile - file) > 1 || bkRank <= rank)
        return false;
    const int bishop = m_bWhiteFigureListsValid && m_cFigureCounts[COUNT_WHITE_BISHOPS] ? m_cWhiteBishops[0]
                                                                                        : FirstFieldHolding(m_cFields, WHITE_BISHOP);
    const int corner = 56 + file;
    if (bishop >= 0 && bishop < 64 && FieldColour(bishop) == FieldColour(corner))
        return false;
    if (bkRank >= 6)
        return true;
    const int guardFile = file == 0 ? 1 : 6; // b7 or g7
    return KingDistance(m_cWhiteKingFile, m_cWhiteKingRank, guardFile, 6) - KingDistance(bkFile, bkRank, guardFile, 6) >= 2;
}

void TChessboard::CollectWhiteFigureAndBlackPawnFields(TFieldSet& locked, TFieldSet& loose) const
{
    locked.Clear();
    loose.Clear();
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if (!code || code == WHITE_QUEEN || code == BLACK_KING)
            continue;
        if (code & FIGURE_WHITE) {
            locked.Add(static_cast<uint8_t>(field));
            continue;
        }
        if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN) {
            locked.Add(static_cast<uint8_t>(field));
            continue;
        }
        // A pawn above the 2nd rank counts only on a column of fields already held.
        bool bHeld = true;
        for (int below = field - 8; below >= 8 && bHeld; below -= 8)
            bHeld = locked.Contains(static_cast<uint8_t>(below));
        if (!bHeld)
            continue;
        locked.Add(static_cast<uint8_t>(field));
        if (!IsFieldProtectedByBlackFigure(FileOf(field), RankOf(field)))
            loose.Add(static_cast<uint8_t>(field));
    }
}

bool TChessboard::IsFieldProtectedByBlackFigure(int file, int rank) const
{
    uint8_t entries[32];
    const uint8_t count = ListBlackAttackersOfFieldInclKing(file, rank, entries);
    for (int i = 0; i < count; ++i) {
        const int field = entries[i] & 63;
        const uint8_t code = m_cFields[field];
        if (code == BLACK_KING)
            continue;
        if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN)
            return true;
        // A pawn protects for good only when it is protected itself; its protectors stand higher.
        if (IsFieldProtectedByBlackFigure(FileOf(field), RankOf(field)))
            return true;
    }
    return false;
}

int8_t TChessboard::ClassifyMatingMaterial() const
{
    const uint8_t* n = m_cFigureCounts;
    const int white = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] +
                      n[COUNT_WHITE_PAWNS];
    const int black = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] +
                      n[COUNT_BLACK_PAWNS];
    // The bare king never mates, nor does a lone minor figure against the bare king.
    if (white == 0)
        return 0;
    if (black == 0 && white == 1 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1)
        return 0;
    return -1;
}
