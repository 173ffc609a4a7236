// Small helpers the probes of the cut-off rules share.
#pragma once

#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

#include <cstdint>

namespace probes {

// Move lists: the generators may write a little beyond their count while they build a list.
constexpr int LIST_SIZE = MAX_MOVES + 32;

constexpr int Sign(int n) { return (n > 0) - (n < 0); }

constexpr bool IsEdgeField(int field)
{
    return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7;
}

inline bool IsBlackCode(uint8_t code) { return (code & FIGURE_BLACK) != 0; }
inline bool IsWhiteCode(uint8_t code) { return (code & FIGURE_WHITE) != 0; }
// A black pawn, blocked or not.
inline bool IsBlackPawnCode(uint8_t code) { return (code & ~FIGURE_BLOCKED) == BLACK_PAWN; }
inline bool IsBlackPieceCode(uint8_t code)
{
    return IsBlackCode(code) && code != BLACK_KING && !IsBlackPawnCode(code);
}

inline int WhitePieceCount(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

inline int BlackPieceCount(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// The black king's edge distance as the make-move routines keep it.
inline int BlackKingEdgeDistance(const TChessboard& b)
{
    return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
}

// Lifts the figure off the field with its count and list entry; its end puts every byte back,
// the order of the white figure lists included (a figure put back by PlaceFigure would go to
// the end of its list).
class TLiftedFigure {
public:
    TLiftedFigure(TChessboard& board, uint8_t field) : m_Restore(board) { board.LiftFigure(field); }

private:
    TPositionRestore m_Restore;
};

// The fields of a white figure list that may be read: at most the two slots, each on the board.
template <class TFn>
void ForEachListedFigure(const uint8_t* list, uint8_t count, TFn&& fn)
{
    for (int i = 0; i < count && i < 2; ++i)
        if (list[i] < 64)
            fn(list[i]);
}

} // namespace probes
