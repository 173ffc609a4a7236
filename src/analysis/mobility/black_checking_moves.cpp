// Black's moves that check the white king, directly or by uncovering a black line figure.
#include "board/board_guards.h"
#include "board/chessboard.h"

#include <cstdlib>

namespace {

// The move, played on the board for the test and taken back, leaves the white king attacked by a
// black figure other than the king.
bool GivesCheck(TChessboard& board, const TMove& move)
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    const uint8_t mover = board.m_cFields[from];
    const int wk = board.WhiteKingField();
    // Castling: the rook's step is what checks.
    if (mover == BLACK_KING && from == 60 && (to == 62 || to == 58)) {
        const uint8_t rookFrom = to == 62 ? 63 : 56, rookTo = to == 62 ? 61 : 59;
        TTemporaryMove king(board, from, to, 0);
        TTemporaryMove rook(board, rookFrom, rookTo, 0);
        return board.IsFieldAttackedByBlackExceptKing(FileOf(wk), RankOf(wk));
    }
    // En passant: a pawn's diagonal step onto an empty field takes the pawn beside it.
    const bool bEnPassant = mover == BLACK_PAWN && FileOf(from) != FileOf(to) && !board.m_cFields[to];
    const uint8_t taken = static_cast<uint8_t>(to + 8);
    const uint8_t takenCode = bEnPassant ? board.m_cFields[taken] : 0;
    if (bEnPassant)
        board.m_cFields[taken] = 0;
    bool bCheck;
    {
        TTemporaryMove made(board, from, to, static_cast<uint8_t>(move.m_cPromotion & FIGURE_TYPE_MASK));
        bCheck = board.IsFieldAttackedByBlackExceptKing(FileOf(wk), RankOf(wk));
    }
    if (bEnPassant)
        board.m_cFields[taken] = takenCode;
    return bCheck;
}

} // namespace

uint8_t TChessboard::GenerateBlackCheckingMoves(TMove* out)
{
    TMove moves[32];
    uint8_t count = 0;
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if (code < BLACK_KING || code > BLACK_KNIGHT)
            continue;
        const uint8_t n = GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves);
        for (int i = 0; i < n; ++i)
            if (GivesCheck(*this, moves[i])) {
                out[count].m_cFrom = moves[i].m_cFrom;
                out[count].m_cTo = moves[i].m_cTo;
                out[count].m_cPromotion = moves[i].m_cPromotion;
                ++count;
            }
    }
    return count;
}
