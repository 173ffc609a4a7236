// All pseudo-legal moves of one side: the check answers when in check, else every figure's moves.
#include "board/chessboard.h"
#include "board/figure_move_scan.h"

#include <cassert>

namespace {

template <bool bBlack>
uint8_t GenerateAllMoves(const TChessboard& board, TMove* out)
{
    if constexpr (bBlack) {
        if (board.m_cBlackKingCheck != -1)
            return board.GenerateBlackCheckReplies(out);
    } else {
        if (board.m_cWhiteKingCheck != -1)
            return board.GenerateWhiteCheckReplies(out);
    }
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    int count = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (board.m_cFields[field] & colour)
            count += ScanFigureMoves<bBlack, false>(board, field, out + count);
    assert(count <= MAX_MOVES); // the validation refuses material that could give more
    return static_cast<uint8_t>(count);
}

} // namespace

uint8_t TChessboard::GenerateAllWhiteMoves(TMove* out) const
{
    return GenerateAllMoves<false>(*this, out);
}

uint8_t TChessboard::GenerateAllBlackMoves(TMove* out) const
{
    return GenerateAllMoves<true>(*this, out);
}

uint8_t TChessboard::GenerateLegalBlackMoves(TMove* out)
{
    const uint8_t count = GenerateAllBlackMoves(out);
    return RemoveIllegalBlackMoves(out, count);
}
