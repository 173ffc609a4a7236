// The direction test on moves that the heuristics and the safe-check predicates share.
#pragma once

#include "board/figures.h"

#include <cstdint>
#include <cstdlib>

// The move goes along the line (fileStep, rankStep) either way: a rank, file or diagonal move
// whose step signs equal the direction or its opposite. A move whose from and to fields are
// equal is along (0, 0) only; a knight's jump is along no direction.
inline bool IsMoveAlongDirection(const TMove& move, int8_t fileStep, int8_t rankStep)
{
    const int df = FileOf(move.m_cTo) - FileOf(move.m_cFrom);
    const int dr = RankOf(move.m_cTo) - RankOf(move.m_cFrom);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    return (sf == fileStep && sr == rankStep) || (sf == -fileStep && sr == -rankStep);
}
