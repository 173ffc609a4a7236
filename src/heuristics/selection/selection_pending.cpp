// Position tests of the heuristic selection that are built elsewhere; until then each answers
// in the form that selects nothing.
#include "board/chessboard.h"

// STAND-IN: the real test looks for a long task in which White's one free rook may sweep the
// black pawns; answering false keeps the key white figure in the edge trials.
bool TChessboard::IsSweepingWhiteRookPosition()
{
    return false;
}

// STAND-IN: the real search finds the black figures White can keep shut in (with the per-kind
// counts at the root); finding none lists no blocked figure.
uint8_t TChessboard::FindBlockableBlackFigures(uint8_t out[8], uint8_t)
{
    for (int i = 0; i < 8; ++i)
        out[i] = 0;
    return 0;
}
