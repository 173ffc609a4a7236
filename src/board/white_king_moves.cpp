// The white king's pseudo-legal moves: its steps (no attack test) and its castlings, whose
// rights come from the root board and the line.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/move_list_writer.h"

uint8_t TChessboard::GenerateWhiteKingMoves(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    PutKingSteps<FIGURE_WHITE>(m_cFields, file, rank, out, count);

    if (from == 4) {
        if (CanWhiteCastle<true>(*this))
            PutMove(out, count, 4, 6);
        if (CanWhiteCastle<false>(*this))
            PutMove(out, count, 4, 2);
    }
    return count;
}
