// The mate probe held to a bound: a mate test asked of a node, or of a copy of it whose plies
// left are lowered to the bound, so that a deep node costs no more than a shallow one.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// With one ply left the answer is White's mate in one; with 2..N plies left the tester asks the
// node itself; with more, it asks a copy in the node's stack slot with N plies left and the
// node's own previous board.
template <typename TTester>
bool ProbeMateWithinPlies(TChessboard& node, uint16_t N, TTester tester)
{
    if (node.m_shPliesLeft <= 1)
        return node.HasWhiteMateInOne();
    if (node.m_shPliesLeft <= N)
        return tester(node);
    TChessboard* copy = node.CopyToNextSlot();
    copy->m_pPrevious = node.m_pPrevious;
    copy->m_shPliesLeft = N;
    return tester(*copy);
}

// White's mate in two held to three plies: what a caller stores then claims no more than the
// two moves searched.
inline bool HasWhiteMateInTwoWithinThreePlies(TChessboard& node)
{
    return ProbeMateWithinPlies(node, 3, [](TChessboard& b) { return b.HasWhiteMateInTwo(); });
}
