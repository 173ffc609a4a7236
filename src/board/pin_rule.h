// The pin rule every legality shortcut shares: may a figure leave its field for another field
// without exposing its own king?
#pragma once

#include "board/chessboard.h"
#include "board/tables.h"

// The cheap half of the pin rule: the field shares a line with its king, and a field on an edge
// shares that edge with the king.
template <bool bBlack>
inline bool MayFieldBePinnedToKing(const TChessboard& board, int file, int rank)
{
    const int kingFile = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
    const int kingRank = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
    const int df = file - kingFile, dr = rank - kingRank;
    if (df != 0 && dr != 0 && df != dr && df != -dr)
        return false;
    // A figure on an edge can only be pinned along that edge.
    if (file == 0 || file == 7 || rank == 0 || rank == 7) {
        const bool kingOnEdge = bBlack ? (board.m_shState & STATE_EDGE_DISTANCE) == 0
                                       : (kingFile == 0 || kingFile == 7 || kingRank == 0 || kingRank == 7);
        if (!kingOnEdge)
            return false;
        const bool sharesEdgeLine = (df == 0 && (file == 0 || file == 7)) || (dr == 0 && (rank == 0 || rank == 7));
        if (!sharesEdgeLine)
            return false;
    }
    return true;
}

// The pin rule for the moves of one figure of the given side on `from`: the line test with its
// king asked once, the pin walk at most once, on the first move that leaves the line.
template <bool bBlack>
class TFigurePin {
public:
    [[gnu::always_inline]] TFigurePin(const TChessboard& board, int from)
        : m_Board(board), m_nFile(FileOf(from)), m_nRank(RankOf(from)),
          m_bMayBePinned(MayFieldBePinnedToKing<bBlack>(board, m_nFile, m_nRank))
    {
    }

    // The figure shares a line with its king, the move to `to` leaves that line and the figure
    // is pinned along it.
    [[gnu::always_inline]] bool HoldsFor(int to)
    {
        if (!m_bMayBePinned)
            return false;
        const int df = m_nFile - (bBlack ? m_Board.m_cBlackKingFile : m_Board.m_cWhiteKingFile);
        const int dr = m_nRank - (bBlack ? m_Board.m_cBlackKingRank : m_Board.m_cWhiteKingRank);
        // A move along the pin line (taking the pinner included) keeps the king covered.
        if ((m_nFile - FileOf(to)) * dr == (m_nRank - RankOf(to)) * df)
            return false;
        if (m_nPinned < 0)
            m_nPinned = bBlack ? m_Board.IsFieldPinnedToBlackKing(m_nFile, m_nRank) : m_Board.IsFieldPinnedToWhiteKing(m_nFile, m_nRank);
        return m_nPinned != 0;
    }

private:
    const TChessboard& m_Board;
    const int m_nFile;
    const int m_nRank;
    const bool m_bMayBePinned;
    int m_nPinned = -1;
};

// True when the figure of the given side on `from` is held by a pin for a move to `to`.
template <bool bBlack>
inline bool IsFigureHeldByPin(const TChessboard& board, int from, int to)
{
    return TFigurePin<bBlack>(board, from).HoldsFor(to);
}

inline bool IsBlackFigureHeldByPin(const TChessboard& board, int from, int to)
{
    return IsFigureHeldByPin<true>(board, from, to);
}

inline bool IsWhiteFigureHeldByPin(const TChessboard& board, int from, int to)
{
    return IsFigureHeldByPin<false>(board, from, to);
}

// The pin walk toward one king: the fields between the field and the king are empty and the
// first figure beyond the field is an enemy slider of the line's kind. With bUseCounts an absent
// kind of enemy slider answers at once. A field that shares no line with the king is not pinned.
template <bool bBlackKing, bool bUseCounts>
inline bool IsFieldPinnedByWalk(const TChessboard& board, int file, int rank)
{
    const int kingFile = bBlackKing ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
    const int kingRank = bBlackKing ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
    const int df = file - kingFile, dr = rank - kingRank;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr))
        return false;
    const int d = DirectionOfSteps((df > 0) - (df < 0), (dr > 0) - (dr < 0));
    const bool diagonal = IsDiagonalDirection(d);
    if constexpr (bUseCounts) {
        const uint8_t* counts = board.m_cFigureCounts;
        const int queens = counts[bBlackKing ? COUNT_WHITE_QUEENS : COUNT_BLACK_QUEENS];
        const int others = diagonal ? counts[bBlackKing ? COUNT_WHITE_BISHOPS : COUNT_BLACK_BISHOPS]
                                    : counts[bBlackKing ? COUNT_WHITE_ROOKS : COUNT_BLACK_ROOKS];
        if (queens + others == 0)
            return false;
    }
    const int field = file + 8 * rank;
    int beyond = RAY_LENGTH[field][d];
    if (beyond == 0)
        return false;
    const uint8_t* fields = board.m_cFields;
    const int step = DIRECTION_OFFSET[d];
    for (int s = kingFile + 8 * kingRank + step; s != field; s += step)
        if (fields[s])
            return false;
    const uint8_t colour = bBlackKing ? FIGURE_WHITE : FIGURE_BLACK;
    const uint8_t mask = colour | (diagonal ? FIGURE_BISHOP : FIGURE_ROOK);
    for (int s = field + step; beyond > 0; --beyond, s += step)
        if (const uint8_t code = fields[s])
            return (code & mask) == mask;
    return false;
}
