// Writing moves into a caller's list, shared by the figure generators of both sides. Only from,
// to and promotion of an entry are written; its value byte keeps whatever the list held.
#pragma once

#include "board/figures.h"

#include <cassert>
#include <cstdint>

// Lists hold MAX_MOVES: the position validation refuses material that could give a side more.
inline void PutMove(TMove* out, uint8_t& count, int from, int to, uint8_t promotion = 0)
{
    assert(count < MAX_MOVES);
    TMove& move = out[count++];
    move.m_cFrom = static_cast<uint8_t>(from);
    move.m_cTo = static_cast<uint8_t>(to);
    move.m_cPromotion = promotion;
}

// Callers rely on this order: queen, rook, bishop, knight.
inline void PutPromotions(TMove* out, uint8_t& count, int from, int to)
{
    PutMove(out, count, from, to, FIGURE_QUEEN);
    PutMove(out, count, from, to, FIGURE_ROOK);
    PutMove(out, count, from, to, FIGURE_BISHOP);
    PutMove(out, count, from, to, FIGURE_KNIGHT);
}
