// Whether a White rook or bishop reaches a field in one move, or in two over a corner field.
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// Two moves over the corner: an empty corner field with clear lines on both legs, and a target
// Black does not attack.
bool ReachesOverCorner(TChessboard& board, int from, int corner, int target)
{
    if (corner == from || corner == target || board.m_cFields[corner] != 0)
        return false;
    return IsLineEmptyBetween(board.m_cFields, from, corner) && IsLineEmptyBetween(board.m_cFields, corner, target) &&
           !board.IsFieldAttackedByBlack(FileOf(target), RankOf(target));
}

// A rook (straight lines) or a bishop (diagonals) on from reaches the field in one move, or with
// two moves in hand in two over a corner field.
template <bool bDiagonal>
bool CanWhiteLineFigureReachField(TChessboard& board, uint8_t from, int8_t file, int8_t rank, uint8_t moves)
{
    if (from >= 64 || !IsOnBoard(file, rank))
        return false;
    const int target = FieldOf(file, rank);
    if (from == target)
        return true;
    const int ff = FileOf(from), fr = RankOf(from);
    const bool bOnLine = bDiagonal ? std::abs(ff - file) == std::abs(fr - rank) : ff == file || fr == rank;
    if (bOnLine && board.IsLinePathUsable(ff, fr, file, rank))
        return true;
    if constexpr (!bDiagonal) {
        if (moves < 2)
            return false;
        return ReachesOverCorner(board, from, FieldOf(ff, rank), target) ||
               ReachesOverCorner(board, from, FieldOf(file, fr), target);
    } else {
        // The corners are where a diagonal of the bishop crosses one of the target: only on
        // fields of the bishop's colour.
        if (moves < 2 || ((ff + fr + file + rank) & 1))
            return false;
        for (const int sign : {1, -1}) {
            // The bishop's diagonal f - r = const (sign 1) or f + r = const (sign -1) against the
            // target's other diagonal.
            const int a = sign > 0 ? ff - fr : ff + fr;
            const int b = sign > 0 ? file + rank : file - rank;
            const int cf = (a + b) / 2;
            const int cr = sign > 0 ? (b - a) / 2 : (a - b) / 2;
            if (IsOnBoard(cf, cr) && ReachesOverCorner(board, from, FieldOf(cf, cr), target))
                return true;
        }
        return false;
    }
}

} // namespace

bool TChessboard::CanWhiteRookReachFieldInMoves(uint8_t from, int8_t file, int8_t rank, uint8_t moves)
{
    return CanWhiteLineFigureReachField<false>(*this, from, file, rank, moves);
}

bool TChessboard::CanWhiteBishopReachFieldInMoves(uint8_t from, int8_t file, int8_t rank, uint8_t moves)
{
    return CanWhiteLineFigureReachField<true>(*this, from, file, rank, moves);
}
