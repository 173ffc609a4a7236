// All pseudo-legal moves of one side: the check answers when in check, else every figure's moves.
#include "board/chessboard.h"

#include <cassert>

uint8_t TChessboard::GenerateAllWhiteMoves(TMove* out) const
{
    if (m_cWhiteKingCheck != -1)
        return GenerateWhiteCheckReplies(out);
    int count = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (m_cFields[field] & FIGURE_WHITE)
            count += GenerateWhiteFigureMoves(field, out + count);
    assert(count <= MAX_MOVES); // the validation refuses material that could give more
    return static_cast<uint8_t>(count);
}

uint8_t TChessboard::GenerateAllBlackMoves(TMove* out) const
{
    if (m_cBlackKingCheck != -1)
        return GenerateBlackCheckReplies(out);
    int count = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (m_cFields[field] & FIGURE_BLACK)
            count += GenerateBlackFigureMoves(field, out + count);
    assert(count <= MAX_MOVES); // the validation refuses material that could give more
    return static_cast<uint8_t>(count);
}

uint8_t TChessboard::GenerateLegalBlackMoves(TMove* out)
{
    const uint8_t count = GenerateAllBlackMoves(out);
    return RemoveIllegalBlackMoves(out, count);
}
