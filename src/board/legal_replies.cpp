// The trial-move lists: in check the check replies, else every figure's moves in field order.
#include "board/legal_replies.h"
#include "board/field_words.h"

#include <bit>

namespace {

// Every figure of the colour, in field order, until the list is near full.
template <uint8_t colour, typename TGenerate>
uint8_t CollectFigureMoves(const TChessboard& board, TMove* out, TGenerate generate)
{
    int count = 0;
    for (uint64_t bits = FieldsOfColour<colour>(board.m_cFields); bits && count < MAX_MOVES - 32; bits &= bits - 1)
        count += generate(static_cast<uint8_t>(std::countr_zero(bits)), out + count);
    return static_cast<uint8_t>(count);
}

} // namespace

uint8_t GenerateBlackTrialMoves(const TChessboard& board, TMove* out)
{
    if (board.m_cBlackKingCheck >= 0)
        return board.GenerateBlackCheckReplies(out);
    return CollectFigureMoves<FIGURE_BLACK>(board, out, [&](uint8_t s, TMove* at) { return board.GenerateBlackFigureMoves(s, at); });
}

uint8_t GenerateWhiteTrialMoves(const TChessboard& board, TMove* out)
{
    if (board.m_cWhiteKingCheck >= 0)
        return board.GenerateWhiteCheckReplies(out);
    return CollectFigureMoves<FIGURE_WHITE>(board, out, [&](uint8_t s, TMove* at) { return board.GenerateWhiteFigureMoves(s, at); });
}
