// The key of every register (the 64 squares of a position) and the item of the temporary
// register's hash table.
#pragma once

#include "board/chessboard.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the key order reads the squares as little-endian words");

// The 64 squares, a1 first. Side to move, castling and en-passant state are not part of it:
// callers store and ask only positions that the squares describe fully.
struct TChessboardRegisterItem {
    uint8_t m_cFields[64];

    TChessboardRegisterItem() = default;
    explicit TChessboardRegisterItem(const uint8_t* fields) { std::memcpy(m_cFields, fields, sizeof(m_cFields)); }
    explicit TChessboardRegisterItem(const TChessboard& board) : TChessboardRegisterItem(board.m_cFields) {}

    // Word 0 holds a1..h1 with a1 in its lowest byte.
    static uint64_t Word(const uint8_t* fields, int index)
    {
        uint64_t word;
        std::memcpy(&word, fields + 8 * index, sizeof(word));
        return word;
    }

    static bool AreEqual(const uint8_t* a, const uint8_t* b)
    {
#if defined(__SSE2__)
        // The look-ups compare keys whose hashes agree, so mostly equal ones: all four quarters
        // at once and one branch, where the words took eight.
        __m128i same = _mm_set1_epi8(-1);
#pragma GCC unroll 4
        for (int i = 0; i < 64; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            same = _mm_and_si128(same, _mm_cmpeq_epi8(x, y));
        }
        return _mm_movemask_epi8(same) == 0xFFFF;
#else
        for (int i = 0; i < 8; ++i) {
            if (Word(a, i) != Word(b, i))
                return false;
        }
        return true;
#endif
    }

    bool operator==(const TChessboardRegisterItem& other) const { return AreEqual(m_cFields, other.m_cFields); }

    // The words in turn; the first unequal pair decides, the smaller unsigned value first.
    bool operator<(const TChessboardRegisterItem& other) const
    {
        for (int i = 0; i < 8; ++i) {
            const uint64_t a = Word(m_cFields, i);
            const uint64_t b = Word(other.m_cFields, i);
            if (a != b)
                return a < b;
        }
        return false;
    }
};
static_assert(sizeof(TChessboardRegisterItem) == 64);

// What is known of one position, in plies from it with White to move (mate in n = 2n - 1).
struct TRegisterValue {
    uint16_t MovesMate;   // the shortest mate found; 0 = none known
    uint16_t MovesNoMate; // the longest depth proved to have no mate; 0 = nothing known
};

// An item of a vector bucket.
struct TTemporaryRegisterItem {
    TChessboardRegisterItem m_Key;
    TRegisterValue m_Value;
};
static_assert(sizeof(TTemporaryRegisterItem) == 68);
