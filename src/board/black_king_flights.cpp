// The black king's flight fields for the mate-in-one pre-test, and Black's defence of a field.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

} // namespace

uint8_t TChessboard::MapBlackKingFlightFields(uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank) const
{
    // Bit (file offset + 1) * 3 + (rank offset + 1) of the map; bit 4 is the king's own field.
    unsigned map = 0;
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    const int whiteKingFile = m_cWhiteKingFile, whiteKingRank = m_cWhiteKingRank;
    const uint8_t* fields = m_cFields;
    const uint8_t* n = m_cFigureCounts;
    const int rooks = std::min<int>(n[COUNT_WHITE_ROOKS], 2);
    const int bishops = std::min<int>(n[COUNT_WHITE_BISHOPS], 2);
    const int knights = std::min<int>(n[COUNT_WHITE_KNIGHTS], 2);
    const uint8_t rookFields[2] = {m_cWhiteRooks[0], m_cWhiteRooks[1]};
    const uint8_t bishopFields[2] = {m_cWhiteBishops[0], m_cWhiteBishops[1]};
    const uint8_t knightFields[2] = {m_cWhiteKnights[0], m_cWhiteKnights[1]};
    for (int i = 0; i < 9; ++i) {
        if (i == 4)
            continue;
        const int file = kingFile + i / 3 - 1, rank = kingRank + i % 3 - 1;
        if (file < 0 || file > 7 || rank < 0 || rank > 7)
            continue;
        const int field = FieldOf(file, rank);
        if (fields[field] & FIGURE_BLACK)
            continue;
        // The covering figures the pre-test counts: king, pawns, listed knights, bishops and
        // rooks; the queen is never there when it is asked.
        if (std::abs(file - whiteKingFile) <= 1 && std::abs(rank - whiteKingRank) <= 1)
            continue;
        if (rank > 0 && ((file > 0 && fields[field - 9] == WHITE_PAWN) || (file < 7 && fields[field - 7] == WHITE_PAWN)))
            continue;
        bool bCovered = false;
        for (int k = 0; k < knights && !bCovered; ++k)
            bCovered = std::abs(FileOf(knightFields[k]) - file) * std::abs(RankOf(knightFields[k]) - rank) == 2;
        for (int b = 0; b < bishops && !bCovered; ++b) {
            const int d = DirectionBetween(bishopFields[b], field);
            bCovered = d >= 0 && IsDiagonalDirection(d) && IsLineEmptyBetween(fields, bishopFields[b], field);
        }
        for (int r = 0; r < rooks && !bCovered; ++r) {
            const int d = DirectionBetween(rookFields[r], field);
            bCovered = d >= 0 && !IsDiagonalDirection(d) && IsLineEmptyBetween(fields, rookFields[r], field);
        }
        if (!bCovered)
            map |= 1u << i;
    }
    const int flights = std::popcount(map);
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

bool TChessboard::IsFieldDefendedByBlack(int file, int rank) const
{
    const bool bNextToKing = std::abs(file - m_cBlackKingFile) <= 1 && std::abs(rank - m_cBlackKingRank) <= 1;
    if (bNextToKing && !IsFieldAttackedByWhite(file, rank))
        return true; // the king takes there
    uint8_t attacker;
    return FindBlackAttackerOfField(file, rank, &attacker);
}
