// The black pawn that runs home out of the White king's reach (the lone-queen features of the
// candidate evaluation).
#include "board/chessboard.h"
#include "board/geometry.h"

namespace {

// A White pawn below the black pawn on its file blocks it; one on a neighbouring file at least
// two ranks lower covers a field the pawn has to pass.
bool IsStoppedByWhitePawn(const TChessboard& board, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    for (int r = 0; r < rank; ++r) {
        if (IsWhitePawnFigure(board.m_cFields[FieldOf(file, r)]))
            return true;
        if (r <= rank - 2)
            for (const int f : {file - 1, file + 1})
                if (f >= 0 && f < 8 && IsWhitePawnFigure(board.m_cFields[FieldOf(f, r)]))
                    return true;
    }
    return false;
}

} // namespace

uint8_t TChessboard::FindUnstoppableBlackPawn() const
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return NO_FIELD;
    for (int s = 8; s < 64; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]))
            continue;
        if (m_cFields[s - 8] == WHITE_QUEEN || CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(s)), static_cast<int8_t>(RankOf(s))))
            return NO_FIELD;
    }
    const int whiteKing = WhiteKingField();
    for (int s = 8; s < 32; ++s)
        if (IsBlackPawnFigure(m_cFields[s]) && RankOf(s) + 1 < KingDistance(whiteKing, s) && !IsStoppedByWhitePawn(*this, s))
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}
