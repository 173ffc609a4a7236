// The trial-move lists: in check the check replies, else every figure's moves in field order.
#include "board/legal_replies.h"

uint8_t GenerateBlackTrialMoves(const TChessboard& board, TMove* out)
{
    if (board.m_cBlackKingCheck >= 0)
        return board.GenerateBlackCheckReplies(out);
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
        if (board.m_cFields[s] & FIGURE_BLACK)
            count += board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), out + count);
    return static_cast<uint8_t>(count);
}

uint8_t GenerateWhiteTrialMoves(const TChessboard& board, TMove* out)
{
    if (board.m_cWhiteKingCheck >= 0)
        return board.GenerateWhiteCheckReplies(out);
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
        if (board.m_cFields[s] & FIGURE_WHITE)
            count += board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), out + count);
    return static_cast<uint8_t>(count);
}
