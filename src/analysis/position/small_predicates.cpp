// Short scans of the 64 fields used by the move-ordering appenders, the heuristic selection and
// the searches; none of them changes the board.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>

bool IsFieldOnLongDiagonal(uint8_t field)
{
    static constexpr uint8_t MASK[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    return field < 64 && ((MASK[field >> 3] >> (field & 7)) & 1) != 0;
}

uint8_t ClampCoordinateToInnerSquare(uint8_t coordinate)
{
    static constexpr uint8_t CLAMP[8] = {1, 1, 2, 3, 4, 5, 6, 6};
    return CLAMP[coordinate & 7];
}

uint8_t TChessboard::FindFirstBlackFigureOnLongDiagonal(uint8_t field) const
{
    const bool bA1H8 = FileOf(field) == RankOf(field);
    for (int i = 0; i < 8; ++i) {
        const int s = bA1H8 ? 9 * i : 7 * (i + 1);
        if (m_cFields[s] & FIGURE_BLACK)
            return static_cast<uint8_t>(s);
    }
    return 0xFF;
}

bool TChessboard::IsBlackQueenNearlyTrapped(uint8_t field) const
{
    if (m_cFields[field] != BLACK_QUEEN)
        return false;
    int moves = 0;
    for (int d = 0; d < 8; ++d) {
        int s = field;
        for (int k = 0; k < RAY_LENGTH[field][d]; ++k) {
            s += DIRECTION_OFFSET[d];
            const uint8_t code = m_cFields[s];
            if (code & FIGURE_BLACK)
                break;
            ++moves;
            if (code)
                break;
        }
    }
    return moves < 3;
}

bool TChessboard::IsWhitePawnNextToBlackKing() const
{
    for (int f = m_cBlackKingFile - 1; f <= m_cBlackKingFile + 1; ++f)
        for (int r = m_cBlackKingRank - 1; r <= m_cBlackKingRank + 1; ++r)
            if (f >= 0 && f <= 7 && r >= 0 && r <= 7 && m_cFields[FieldOf(f, r)] == WHITE_PAWN)
                return true;
    return false;
}

bool TChessboard::HasProtectedWhitePawnNextToBlackKing() const
{
    for (int f = m_cBlackKingFile - 1; f <= m_cBlackKingFile + 1; ++f)
        for (int r = m_cBlackKingRank - 1; r <= m_cBlackKingRank + 1; ++r) {
            if (f < 0 || f > 7 || r < 2 || r > 7 || !IsWhitePawnFigure(m_cFields[FieldOf(f, r)]))
                continue;
            if ((f > 0 && IsWhitePawnFigure(m_cFields[FieldOf(f - 1, r - 1)])) || (f < 7 && IsWhitePawnFigure(m_cFields[FieldOf(f + 1, r - 1)])))
                return true;
        }
    return false;
}

namespace {

// The fields within `reach` (1 to 7) files or ranks of a file or rank: for a file the bytes of a
// rank word repeated on every rank, for a rank its whole rank words.
constexpr auto FILE_SPANS = [] {
    std::array<std::array<uint64_t, 8>, 8> table{};
    for (int file = 0; file < 8; ++file)
        for (int reach = 1; reach < 8; ++reach)
            for (int f = std::max(0, file - reach); f <= std::min(7, file + reach); ++f)
                table[file][reach] |= EachByte(1) << f;
    return table;
}();
constexpr auto RANK_SPANS = [] {
    std::array<std::array<uint64_t, 8>, 8> table{};
    for (int rank = 0; rank < 8; ++rank)
        for (int reach = 1; reach < 8; ++reach)
            for (int r = std::max(0, rank - reach); r <= std::min(7, rank + reach); ++r)
                table[rank][reach] |= uint64_t(0xFF) << (8 * r);
    return table;
}();

} // namespace

bool TChessboard::HasBlackFigureNearBlackKing(uint8_t n) const
{
    // The black men of the square as field bits, the square one mask; the king is told by its
    // code, and a bare king's square holds nothing else.
    const int reach = std::min(n + 1, 7);
    const uint64_t square = FILE_SPANS[m_cBlackKingFile & 7][reach] & RANK_SPANS[m_cBlackKingRank & 7][reach];
    for (uint64_t black = FieldsOfColour<FIGURE_BLACK>(m_cFields) & square; black != 0; black &= black - 1)
        if (m_cFields[std::countr_zero(black)] != BLACK_KING)
            return true;
    return false;
}

bool TChessboard::HasEdgeHeuristic(bool bWithSurrounded) const
{
    return (m_nSpecialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) != 0 ||
           (bWithSurrounded && (m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0);
}
