// The rings of the black king's replies: the fields around a field as bits, and the node's men a
// ring looks for as bits, so that each ring of a reply is one AND of sets the pass takes once.
#pragma once

#include "board/field_words.h"
#include "board/geometry.h"

#include <array>
#include <cstdint>

constexpr std::array<uint64_t, 64> BuildKingRings()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int i = 0; i < KING_NEIGHBOURS[field].m_cCount; ++i)
            table[field] |= uint64_t(1) << KING_NEIGHBOURS[field].m_cFields[i];
    return table;
}
inline constexpr std::array<uint64_t, 64> KING_RINGS = BuildKingRings();

// The men of a board as two sets: the fields whose code has the white bit or the pawn bit
// (White's men and Black's pawns; a black king has neither), and Black's men.
struct TRingMen {
    uint64_t m_nWhiteOrPawn;
    uint64_t m_nBlack;
};

inline TRingMen RingMenOf(const uint8_t* fields)
{
    static_assert(FIGURE_WHITE << 1 == 0x80 && FIGURE_PAWN << 6 == 0x80 && FIGURE_BLACK == 0x80);
    constexpr uint64_t HIGH = EachByte(0x80);
    TRingMen men{0, 0};
    for (int rank = 0; rank < 8; ++rank) {
        const uint64_t word = FieldWord(fields, 8 * rank);
        // Each byte's white or pawn bit moved onto its bit 7; what crosses into the next byte
        // lands below bit 7 and is masked off.
        men.m_nWhiteOrPawn |= MarkerBits((word << 1 | word << 6) & HIGH) << (8 * rank);
        men.m_nBlack |= MarkerBits(word & HIGH) << (8 * rank);
    }
    return men;
}
