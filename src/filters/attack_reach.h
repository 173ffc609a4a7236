// Black's attack on a field reads only the fields on the field's eight lines and its knight
// jumps (and the king beside it, which stands on a line): where a reply changes none of them,
// the node's answer holds after the reply too, and the filter need not ask the board again.
#pragma once

#include "board/ray_fields.h"
#include "board/tables.h"

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr std::array<uint64_t, 64> BuildAttackReach()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field) {
        for (int d = 0; d < 8; ++d)
            table[field] |= RAY_FIELDS[field][d];
        for (int i = 0; i < KNIGHT_OFFSETS[field].m_cCount; ++i)
            table[field] |= uint64_t(1) << (field + KNIGHT_OFFSETS[field].m_cOffsets[i]);
    }
    return table;
}
inline constexpr std::array<uint64_t, 64> ATTACK_REACH = BuildAttackReach();

// The part of that reach on a board with the given occupied fields: each line up to its first
// figure (the whole line when it is open), and the knight jumps. A change outside it leaves the
// first figure of every line where it was, so the answer stays.
inline uint64_t AttackReachOn(uint64_t occupied, int field)
{
    uint64_t reach = ATTACK_REACH[field];
    for (int d = 0; d < 8; ++d) {
        const uint64_t blockers = occupied & RAY_FIELDS[field][d];
        if (blockers)
            reach &= ~RAY_FIELDS[NearestOnRay(blockers, d)][d];
    }
    return reach;
}

// The fields whose bytes differ between two boards, bit i for field i: every field a move
// touched (castling's rook and the pawn taken en passant included).
inline uint64_t ChangedFields(const uint8_t* a, const uint8_t* b)
{
#if defined(__SSE2__)
    uint64_t same = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
        same |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))) << (16 * i);
    }
    return ~same;
#else
    uint64_t changed = 0;
    for (int i = 0; i < 64; ++i)
        changed |= static_cast<uint64_t>(a[i] != b[i]) << i;
    return changed;
#endif
}
