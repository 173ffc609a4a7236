// The black king's flight fields for the mate-in-one pre-test, and Black's defence of a field.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

} // namespace

uint8_t TChessboard::MapBlackKingFlightFields(uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank) const
{
    // Index (file offset + 1) * 3 + (rank offset + 1); 4 is the king's own field.
    uint8_t map[9];
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    const uint8_t* n = m_cFigureCounts;
    const int rooks = std::min<int>(n[COUNT_WHITE_ROOKS], 2);
    const int bishops = std::min<int>(n[COUNT_WHITE_BISHOPS], 2);
    const int knights = std::min<int>(n[COUNT_WHITE_KNIGHTS], 2);
    uint8_t flights = 0;
    for (int i = 0; i < 9; ++i) {
        map[i] = 0;
        if (i == 4)
            continue;
        const int file = kingFile + i / 3 - 1, rank = kingRank + i % 3 - 1;
        if (file < 0 || file > 7 || rank < 0 || rank > 7)
            continue;
        const int field = FieldOf(file, rank);
        if (m_cFields[field] & FIGURE_BLACK)
            continue;
        // The covering figures the pre-test counts: king, pawns, listed knights, bishops and
        // rooks; the queen is never there when it is asked.
        bool bCovered = std::abs(file - m_cWhiteKingFile) <= 1 && std::abs(rank - m_cWhiteKingRank) <= 1;
        if (!bCovered && rank > 0)
            bCovered = (file > 0 && m_cFields[field - 9] == WHITE_PAWN) || (file < 7 && m_cFields[field - 7] == WHITE_PAWN);
        for (int k = 0; k < knights && !bCovered; ++k)
            bCovered = std::abs(FileOf(m_cWhiteKnights[k]) - file) * std::abs(RankOf(m_cWhiteKnights[k]) - rank) == 2;
        for (int b = 0; b < bishops && !bCovered; ++b) {
            const int s = m_cWhiteBishops[b];
            bCovered = s != field && std::abs(FileOf(s) - file) == std::abs(RankOf(s) - rank) && IsLineEmptyBetween(m_cFields, s, field);
        }
        for (int r = 0; r < rooks && !bCovered; ++r) {
            const int s = m_cWhiteRooks[r];
            bCovered = s != field && (FileOf(s) == file || RankOf(s) == rank) && IsLineEmptyBetween(m_cFields, s, field);
        }
        if (!bCovered) {
            map[i] = 1;
            ++flights;
        }
    }
    if (flights == 2) {
        int h = -1, i = -1;
        for (int k = 0; k < 9; ++k)
            if (map[k]) {
                if (h < 0)
                    h = k;
                else
                    i = k;
            }
        const int gap = i - h;
        bTwoOnDiagonal = gap == 8 || gap == 4 || (gap == 2 && h / 3 != i / 3);
    } else if (flights == 3) {
        int rankOffset = -1;
        bool bSame = true;
        for (int k = 0; k < 9; ++k)
            if (map[k]) {
                if (rankOffset < 0)
                    rankOffset = k % 3;
                else if (k % 3 != rankOffset)
                    bSame = false;
            }
        bThreeOnRank = bSame;
    }
    return flights;
}

bool TChessboard::IsFieldDefendedByBlack(int file, int rank) const
{
    const bool bNextToKing = std::abs(file - m_cBlackKingFile) <= 1 && std::abs(rank - m_cBlackKingRank) <= 1;
    if (bNextToKing && !IsFieldAttackedByWhite(file, rank))
        return true; // the king takes there
    uint8_t attacker;
    return FindBlackAttackerOfField(file, rank, &attacker);
}
