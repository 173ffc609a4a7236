// Whether the black pawn that has just moved menaces a white piece.
#include "board/chessboard.h"
#include "board/figures.h"

namespace {

bool IsWhitePiece(uint8_t code)
{
    if (!(code & FIGURE_WHITE))
        return false;
    const uint8_t type = code & FIGURE_TYPE_MASK;
    return type == FIGURE_BISHOP || type == FIGURE_ROOK || type == FIGURE_QUEEN || type == FIGURE_KNIGHT;
}

// A black pawn on (file, rank) takes diagonally one rank down.
bool AttacksWhitePiece(const uint8_t* fields, int file, int rank)
{
    if (rank < 1)
        return false;
    return (file > 0 && IsWhitePiece(fields[FieldOf(file - 1, rank - 1)])) ||
           (file < 7 && IsWhitePiece(fields[FieldOf(file + 1, rank - 1)]));
}

} // namespace

bool TChessboard::IsBlackPawnMoveThreat() const
{
    const uint8_t field = m_LastMove.m_cTo;
    if (field >= 64 || m_cFields[field] != BLACK_PAWN)
        return false;
    const int file = FileOf(field), rank = RankOf(field);
    if (AttacksWhitePiece(m_cFields, file, rank))
        return true;
    // The next step must be free for the advance to threaten anything.
    return rank >= 2 && m_cFields[FieldOf(file, rank - 1)] == 0 && AttacksWhitePiece(m_cFields, file, rank - 1);
}
