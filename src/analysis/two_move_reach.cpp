// Can Black bring some figure onto a field within two of its own moves? Asked before White trusts
// a quiet plan; the one-move attack is asked separately by the callers.
#include "board/chessboard.h"

namespace {

// Pawns next to their king that are asked without the pin test: one on the king's file with a
// free field ahead, and one diagonally below the king that stands on the edge or has a White
// figure to take on the diagonal it would open.
bool IsPawnExemptFromPinTest(const TChessboard& board, int field)
{
    const int king = board.BlackKingField();
    const int kingFile = board.m_cBlackKingFile;
    if (FileOf(field) == kingFile)
        return field >= 8 && board.m_cFields[field - 8] == 0;
    if (kingFile > 0 && field == king - 9)
        return kingFile == 1 || (field >= 9 && (board.m_cFields[field - 9] & FIGURE_WHITE));
    if (kingFile < 7 && field == king - 7)
        return kingFile == 6 || (field >= 7 && (board.m_cFields[field - 7] & FIGURE_WHITE));
    return false;
}

// The black figure on the field may be asked: the king and the exempt pawns always, the others
// when no pin holds them on their line.
bool MayFigureSetOut(const TChessboard& board, int field)
{
    const uint8_t code = board.m_cFields[field];
    if (code == BLACK_KING)
        return true;
    if (code == BLACK_PAWN && IsPawnExemptFromPinTest(board, field))
        return true;
    return !board.IsBlackFigurePinnedOnLine(FileOf(field), RankOf(field));
}

} // namespace

bool TChessboard::CanAnyBlackFigureReachFieldInTwoMoves(int file, int rank)
{
    const uint8_t target = FieldOf(file, rank);
    for (int field = 0; field < 64; ++field) {
        if (field == target || !(m_cFields[field] & FIGURE_BLACK) || !MayFigureSetOut(*this, field))
            continue;
        if (CanBlackFigureReachFieldInTwoMoves(static_cast<uint8_t>(field), target))
            return true;
    }
    return false;
}

uint8_t TChessboard::GenerateAllBlackMovesTowardField(int file, int rank, TMove* out, uint8_t excluded)
{
    const uint8_t target = FieldOf(file, rank);
    int count = 0;
    for (int field = 0; field < 64; ++field) {
        if (field == target || field == excluded || !(m_cFields[field] & FIGURE_BLACK) || !MayFigureSetOut(*this, field))
            continue;
        count += GenerateBlackMovesTowardField(static_cast<uint8_t>(field), target, out + count);
    }
    return static_cast<uint8_t>(count);
}

bool TChessboard::IsBlackFigurePinnedOnLine(int file, int rank) const
{
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    const int df = file - m_cBlackKingFile, dr = rank - m_cBlackKingRank;
    if (df == 0 && dr == 0)
        return false;
    const bool straight = df == 0 || dr == 0;
    if (!straight && df != dr && df != -dr)
        return false;
    // A figure that moves along the line keeps its king covered.
    if (code & (straight ? FIGURE_ROOK : FIGURE_BISHOP))
        return false;
    if (df == 0 && (code & FIGURE_TYPE_MASK) == FIGURE_PAWN && field >= 8 && m_cFields[field - 8] == 0)
        return false;
    const int fileStep = (df > 0) - (df < 0), rankStep = (dr > 0) - (dr < 0);
    for (int f = m_cBlackKingFile + fileStep, r = m_cBlackKingRank + rankStep; f != file || r != rank; f += fileStep, r += rankStep)
        if (m_cFields[FieldOf(f, r)])
            return false;
    const uint8_t mask = straight ? WHITE_ROOK : WHITE_BISHOP;
    for (int f = file + fileStep, r = rank + rankStep; f >= 0 && f < 8 && r >= 0 && r < 8; f += fileStep, r += rankStep)
        if (const uint8_t beyond = m_cFields[FieldOf(f, r)])
            return (beyond & mask) == mask;
    return false;
}
