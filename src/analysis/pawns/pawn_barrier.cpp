// The black pawns that shield the black king from below.
#include "board/chessboard.h"
#include "board/pin_rule.h"

bool TChessboard::IsPawnBarrierBeforeBlackKing() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (kr < 2 || kf < 0 || kf > 7)
        return false;
    // Every file of the king and beside it is closed by a black pawn on one of the two ranks
    // below the king; a pawn pinned across its file holds nothing.
    for (int file = kf - 1; file <= kf + 1; ++file) {
        if (file < 0 || file > 7)
            continue;
        bool bClosed = false;
        for (int rank = kr - 1; rank >= kr - 2 && !bClosed; --rank) {
            const int field = FieldOf(file, rank);
            bClosed = IsBlackPawnFigure(m_cFields[field]) && !IsBlackFigureHeldByPin(*this, field, field - 8);
        }
        if (!bClosed)
            return false;
    }
    return true;
}
