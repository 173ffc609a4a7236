// Whether a black figure can really move, pins to its king respected; a line figure must also be
// able to go on after its first step.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

namespace {

using TFurtherStep = bool (TChessboard::*)(int, int, int, int) const;

// The first-step directions of the figure in their order. The rook and the bishop ask the onward
// test of each counting neighbour in turn, the queen that of the first one only: the onward test
// covers every other step from the field, so the answers agree.
template <bool bDiagonal, bool bStraight>
bool IsLineFigureMobile(const TChessboard& board, int file, int rank, TFurtherStep further)
{
    constexpr bool bFirstOnly = bDiagonal && bStraight;
    const int from = FieldOf(file, rank);
    for (const uint8_t to : KING_NEIGHBOURS[from]) {
        const int f = FileOf(to), r = RankOf(to);
        const bool bDiagonalStep = f != file && r != rank;
        if ((bDiagonalStep ? !bDiagonal : !bStraight) || (board.m_cFields[to] & FIGURE_BLACK) ||
            IsBlackFigureHeldByPin(board, from, to))
            continue;
        if ((board.*further)(file, rank, f, r))
            return true;
        if constexpr (bFirstOnly)
            return false;
    }
    return false;
}

} // namespace

bool TChessboard::IsBlackRookOnFieldMobile(int file, int rank) const
{
    return IsLineFigureMobile<false, true>(*this, file, rank, &TChessboard::HasBlackRookFurtherStep);
}

bool TChessboard::IsBlackBishopOnFieldMobile(int file, int rank) const
{
    return IsLineFigureMobile<true, false>(*this, file, rank, &TChessboard::HasBlackBishopFurtherStep);
}

bool TChessboard::IsBlackQueenOnFieldMobile(int file, int rank) const
{
    return IsLineFigureMobile<true, true>(*this, file, rank, &TChessboard::HasBlackQueenFurtherStep);
}

bool TChessboard::IsBlackFigureOnFieldMobile(int file, int rank)
{
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    switch (code) {
    case BLACK_KING: return HasBlackKingFlightFieldFrom(file, rank);
    case BLACK_BISHOP: return IsBlackBishopOnFieldMobile(file, rank);
    case BLACK_ROOK: return IsBlackRookOnFieldMobile(file, rank);
    case BLACK_QUEEN: return IsBlackQueenOnFieldMobile(file, rank);
    case BLACK_KNIGHT: return CanBlackKnightMove(file, rank);
    default:
        if (!IsBlackPawnFigure(code))
            return false;
    }
    if (rank == 0)
        return false;
    // A blocked pawn may not advance, but its captures still count.
    const int below = field - 8;
    if (IsBlackPawnFreeToStep(code) && m_cFields[below] == 0 && !IsBlackFigureHeldByPin(*this, field, below))
        return true;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7)
            continue;
        const int target = FieldOf(f, rank - 1);
        if ((m_cFields[target] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, field, target))
            return true;
    }
    // En passant after White's double step beside the pawn.
    if (rank == 3) {
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (f < 0 || f > 7)
                continue;
            const uint8_t beside = FieldOf(f, 3);
            if (m_cFields[beside] != WHITE_PAWN || m_LastMove.m_cTo != beside || m_LastMove.m_cFrom != beside - 16)
                continue;
            const uint8_t target = static_cast<uint8_t>(beside - 8);
            TMove capture{static_cast<uint8_t>(field), target, 0, 0};
            if (!IsBlackFigureHeldByPin(*this, field, target) && !DoesBlackEnPassantExposeKing(capture))
                return true;
        }
    }
    return false;
}
