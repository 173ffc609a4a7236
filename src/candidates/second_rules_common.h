// Small arithmetic shared by the per-figure rules of the second scoring loop: the 8-bit score
// updates, the centre-distance table and the distances the rules measure.
#pragma once

#include "board/chessboard.h"
#include "board/geometry.h"
#include "candidates/node_features.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_scoring.h"

#include <cstdint>
#include <cstdlib>

// Distance of a file or rank from the centre lines.
inline constexpr uint8_t CENTRE_DISTANCE[8] = {3, 2, 1, 0, 0, 1, 2, 3};

// The rules' short forms of the move's saturating score updates.
inline void AddMain(TSecondScoringMove& move, int v) { move.AddMain(v); }
inline void AddFine(TSecondScoringMove& move, int v) { move.AddFine(v); }

// What a per-figure or king-move rule reads: the node, the board after the move, the node
// features of both kinds and the move's scores.
struct TRuleContext {
    TChessboard& node;
    TChessboard& after;
    const TCandidateNodeFeatures& nf;
    TSecondLoopFeatures& lf;
    TSecondScoringMove& move;
    int bk; // the black king's field (the same before and after a White move)
};

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// File difference plus rank difference.
constexpr int FileRankDistance(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return (df < 0 ? -df : df) + (dr < 0 ? -dr : dr);
}

// The larger centre distance of the field's file and rank.
constexpr int CentreDistance(int field)
{
    const int f = CENTRE_DISTANCE[FileOf(field)], r = CENTRE_DISTANCE[RankOf(field)];
    return f > r ? f : r;
}

// The two fields share a file or a rank.
constexpr bool OnFileOrRank(int a, int b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }
// The two fields are different and share a diagonal.
constexpr bool OnDiagonal(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df != 0 && (df == dr || df == -dr);
}

inline bool IsWhiteFigure(uint8_t code) { return (code & FIGURE_WHITE) != 0; }
inline bool IsBlackFigure(uint8_t code) { return (code & FIGURE_BLACK) != 0; }

// Black officers (bishops, rooks, queens, knights) and White's by the figure counts.
inline int BlackOfficerCount(const TChessboard& b)
{
    return b.m_cFigureCounts[COUNT_BLACK_QUEENS] + b.m_cFigureCounts[COUNT_BLACK_ROOKS] +
           b.m_cFigureCounts[COUNT_BLACK_BISHOPS] + b.m_cFigureCounts[COUNT_BLACK_KNIGHTS];
}
inline int WhiteOfficerCount(const TChessboard& b)
{
    return b.m_cFigureCounts[COUNT_WHITE_QUEENS] + b.m_cFigureCounts[COUNT_WHITE_ROOKS] +
           b.m_cFigureCounts[COUNT_WHITE_BISHOPS] + b.m_cFigureCounts[COUNT_WHITE_KNIGHTS];
}
inline bool HasWhiteRookOrQueen(const TChessboard& b)
{
    return b.m_cFigureCounts[COUNT_WHITE_QUEENS] + b.m_cFigureCounts[COUNT_WHITE_ROOKS] != 0;
}
inline bool HasBlackRookOrQueen(const TChessboard& b)
{
    return b.m_cFigureCounts[COUNT_BLACK_QUEENS] + b.m_cFigureCounts[COUNT_BLACK_ROOKS] != 0;
}

// The black pawn on the field diagonally above `field` (file offset df) can take on it: a pin
// to the black king along a line the capture leaves holds it.
bool CanBlackPawnTakeDiagonallyDown(const TChessboard& board, int field, int df);
