// Counts of men round the kings.
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"

// Men within two fields of the black king, men next to it, and the white king's flights are
// counted straight from m_cFields. The black king's counts only read the board, while the flight
// count empties the white king's field for a moment and so is not const.
uint8_t TChessboard::CountBlackMenAroundBlackKing() const
{
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    uint8_t count = 0;
    for (int file = kingFile - 2; file <= kingFile + 2; ++file)
        for (int rank = kingRank - 2; rank <= kingRank + 2; ++rank) {
            // Clips the five by five square at the board's edge: a king on file 0, rank 0 has
            // eight fields left to look at.
            if (file < 0 || file > 7 || rank < 0 || rank > 7 || (file == kingFile && rank == kingRank))
                continue;
            if (m_cFields[FieldOf(file, rank)] & FIGURE_BLACK)
                ++count;
        }
    return count;
}

uint8_t TChessboard::CountBlackMenNextToBlackKing() const
{
    uint8_t count = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()])
        if (m_cFields[neighbour] & FIGURE_BLACK)
            ++count;
    return count;
}

uint8_t TChessboard::CountWhiteKingFlightFields()
{
    const int kingFile = m_cWhiteKingFile, kingRank = m_cWhiteKingRank;
    const uint8_t kingField = FieldOf(kingFile, kingRank);
    // Lifted, so that the fields behind the king along a checking line count as attacked.
    m_cFields[kingField] = 0;
    uint8_t count = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[kingField]) {
        const int file = FileOf(neighbour), rank = RankOf(neighbour);
        if (!(m_cFields[FieldOf(file, rank)] & FIGURE_WHITE) && !IsFieldAttackedByBlack(file, rank))
            ++count;
    }
    // Must come before the return, since callers get the same board back.
    m_cFields[kingField] = WHITE_KING;
    return count;
}
