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

// Walks up to `steps` fields from `from`: a figure of the mover's colour stops the walk before
// it, any other figure is captured and stops it after.
template <int STEP, uint8_t OWN_COLOUR>
inline void WalkLine(const uint8_t* fields, int from, int steps, TMove* out, uint8_t& count)
{
    int to = from;
    for (; steps > 0; --steps) {
        to += STEP;
        const uint8_t code = fields[to];
        if (code & OWN_COLOUR)
            return;
        PutMove(out, count, from, to);
        if (code)
            return;
    }
}

// The king's steps in their fixed order: down, down-left, down-right, up, up-left, up-right,
// left, right; fields held by the king's own side are left out.
template <uint8_t OWN_COLOUR>
inline void PutKingSteps(const uint8_t* fields, int file, int rank, TMove* out, uint8_t& count)
{
    const int from = file + 8 * rank;
    auto step = [&](int df, int dr) {
        const int to = from + df + 8 * dr;
        if (!(fields[to] & OWN_COLOUR))
            PutMove(out, count, from, to);
    };
    if (rank > 0) {
        step(0, -1);
        if (file > 0)
            step(-1, -1);
        if (file < 7)
            step(+1, -1);
    }
    if (rank < 7) {
        step(0, +1);
        if (file > 0)
            step(-1, +1);
        if (file < 7)
            step(+1, +1);
    }
    if (file > 0)
        step(-1, 0);
    if (file < 7)
        step(+1, 0);
}
