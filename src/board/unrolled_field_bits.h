// Two field sets of field_words.h with their four sixteen-field compares written out: the
// compiler keeps those helpers' loops, which cost half as much again as the compares, and the
// attack tests ask for the sets millions of times a search.
#pragma once

#include "board/field_words.h"

#include <cstdint>

#if defined(__SSE2__)
// Bits 16 k to 16 k + 15 from the byte marks of fields 16 k on, as mark(codes) gives them.
template <typename TMark>
[[gnu::always_inline]] inline uint64_t MarkedFieldBits(const uint8_t* fields, TMark mark)
{
    auto bits = [&](int k) __attribute__((always_inline)) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * k));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mark(codes))));
    };
    return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}
#endif

// OccupiedFields.
[[gnu::always_inline]] inline uint64_t OccupiedFieldBits(const uint8_t* fields)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    return ~MarkedFieldBits(fields, [zero](__m128i codes) { return _mm_cmpeq_epi8(codes, zero); });
#else
    return OccupiedFields(fields);
#endif
}

// FieldsWithCode.
[[gnu::always_inline]] inline uint64_t FieldsHoldingCode(const uint8_t* fields, uint8_t code)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    return MarkedFieldBits(fields, [wanted](__m128i codes) { return _mm_cmpeq_epi8(codes, wanted); });
#else
    return FieldsWithCode(fields, code);
#endif
}
