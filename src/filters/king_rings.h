// The node's men the black king's rings look for, as bits: with the fields around a field
// (KING_STEP_FIELDS) each ring of a reply is one AND of sets the pass takes once.
#pragma once

#include "board/field_words.h"
#include "board/geometry.h"

#include <array>
#include <cstdint>

// The men of a board as two sets: the fields whose code has the white bit or the pawn bit
// (White's men and Black's pawns; a black king has neither), and Black's men.
struct TRingMen {
    uint64_t m_nWhiteOrPawn;
    uint64_t m_nBlack;
};

inline TRingMen RingMenOfByWords(const uint8_t* fields)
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

// The same, sixteen fields to a mask where the processor has SSE2: a byte's bit 7 is the black
// bit, and shifted left by 1 and by 6 its white and pawn bits land there (what a lane's low byte
// pushes into the high one stays below bit 7).
inline TRingMen RingMenOf(const uint8_t* fields)
{
#if defined(__SSE2__)
    TRingMen men{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        const __m128i whiteOrPawn = _mm_or_si128(_mm_slli_epi16(codes, 1), _mm_slli_epi16(codes, 6));
        men.m_nWhiteOrPawn |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(whiteOrPawn))) << (16 * i);
        men.m_nBlack |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(codes))) << (16 * i);
    }
    return men;
#else
    return RingMenOfByWords(fields);
#endif
}
