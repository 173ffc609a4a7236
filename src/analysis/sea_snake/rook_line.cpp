// A file or rank between two fields that a straight mover on the first may use against the
// second: only straight movers between, at most one of them of the other colour.
#include "board/chessboard.h"

bool TChessboard::IsRookLineBetweenSound(int fileA, int rankA, int fileB, int rankB)
{
    if (!IsOnBoard(fileA, rankA) || !IsOnBoard(fileB, rankB) || (fileA != fileB && rankA != rankB))
        return false;
    const int df = (fileB > fileA) - (fileB < fileA), dr = (rankB > rankA) - (rankB < rankA);
    if (df == 0 && dr == 0)
        return false;
    const uint8_t colour = m_cFields[FieldOf(fileA, rankA)] & (FIGURE_WHITE | FIGURE_BLACK);
    int others = 0;
    for (int f = fileA + df, r = rankA + dr; f != fileB || r != rankB; f += df, r += dr) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (!code)
            continue;
        if (!(code & FIGURE_ROOK))
            return false;
        if ((code & (FIGURE_WHITE | FIGURE_BLACK)) != colour && ++others > 1)
            return false;
    }
    return true;
}
