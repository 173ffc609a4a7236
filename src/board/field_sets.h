// Small field sets and move containers: plain values that live in the analysis context
// and on the search routines' stacks, so they never allocate (the move vector excepted).
#pragma once

#include "board/figures.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

template <int N>
struct TFieldSetOf {
    uint8_t m_cFields[N];
    uint8_t m_cCount = 0;

    // Returns the stored member equal to field, appending it first when it is new.
    uint8_t& Add(uint8_t field)
    {
        for (int i = 0; i < m_cCount; ++i)
            if (m_cFields[i] == field)
                return m_cFields[i];
        assert(m_cCount < N); // callers never add more distinct fields than fit
        m_cFields[m_cCount] = field;
        return m_cFields[m_cCount++];
    }
    bool Contains(uint8_t field) const
    {
        for (int i = 0; i < m_cCount; ++i)
            if (m_cFields[i] == field)
                return true;
        return false;
    }
    void Clear() { m_cCount = 0; }
    void Merge(const TFieldSetOf& other)
    {
        if (m_cCount == 0) {
            *this = other;
            return;
        }
        for (int i = 0; i < other.m_cCount; ++i)
            Add(other.m_cFields[i]);
    }
    friend bool operator==(const TFieldSetOf& a, const TFieldSetOf& b)
    {
        if (a.m_cCount != b.m_cCount)
            return false;
        for (int i = 0; i < a.m_cCount; ++i)
            if (!b.Contains(a.m_cFields[i]))
                return false;
        return true;
    }
};

using TSmallFieldSet = TFieldSetOf<23>;
using TFieldSet = TFieldSetOf<64>;
static_assert(sizeof(TSmallFieldSet) == 24 && sizeof(TFieldSet) == 65);
static_assert(std::is_trivially_copyable_v<TFieldSet>);

// A record of a move vector: a move alone, or a move with a text.
struct TMoveWithText {
    TMove m_Move;
    std::string m_sText;
};

inline const TMove& MoveOfRecord(const TMove& m) { return m; }
inline const TMove& MoveOfRecord(const TMoveWithText& r) { return r.m_Move; }

// A growable move vector that can suppress records whose move is already present.
template <class TRecord>
class TUniqueMoveVector : public std::vector<TRecord> {
public:
    bool m_bUnique = false;

    void PushUnique(const TRecord& record)
    {
        if (m_bUnique)
            for (const TRecord& r : *this)
                if (AreMovesEqual(MoveOfRecord(r), MoveOfRecord(record)))
                    return;
        this->push_back(record);
    }
};

// qsort-style comparators: negative, zero or positive.
inline int MoveValueLessUnsigned(const TMove& a, const TMove& b)
{
    return static_cast<int>(a.m_cValue) - static_cast<int>(b.m_cValue);
}
inline int MoveValueLess(const TMove& a, const TMove& b)
{
    return static_cast<int>(static_cast<int8_t>(a.m_cValue)) - static_cast<int>(static_cast<int8_t>(b.m_cValue));
}

// Stable ascending order of a move list by one of the comparators above, in place: the
// searches sort at every node and may not allocate.
template <class TCompare>
void SortMovesStably(TMove* list, int count, TCompare compare)
{
    for (int i = 1; i < count; ++i) {
        const TMove move = list[i];
        int j = i;
        for (; j > 0 && compare(move, list[j - 1]) < 0; --j)
            list[j] = list[j - 1];
        list[j] = move;
    }
}
// By the signed value byte.
inline void SortMovesByValue(TMove* list, int count) { SortMovesStably(list, count, MoveValueLess); }
// By the unsigned value byte.
inline void SortMovesByUnsignedValue(TMove* list, int count) { SortMovesStably(list, count, MoveValueLessUnsigned); }

// Identity order of ordered sets and maps of moves: flags and value are ignored.
struct MoveIdentityLess {
    bool operator()(const TMove& a, const TMove& b) const
    {
        if (a.m_cFrom != b.m_cFrom)
            return a.m_cFrom < b.m_cFrom;
        if (a.m_cTo != b.m_cTo)
            return a.m_cTo < b.m_cTo;
        return (a.m_cPromotion & FIGURE_TYPE_MASK) < (b.m_cPromotion & FIGURE_TYPE_MASK);
    }
};

// A 64-bit word holding a pointer in its low 48 bits and its owner's tag in the high 16.
class CTaggedPointer {
public:
    uint64_t m_nWord = 0;

    void* Get() const
    {
        return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int64_t>(m_nWord << 16) >> 16));
    }
    void Set(const void* p)
    {
        m_nWord = (m_nWord & ~LOW48) | (reinterpret_cast<uintptr_t>(p) & LOW48);
    }
    uint16_t Tag() const { return static_cast<uint16_t>(m_nWord >> 48); }
    void SetTag(uint16_t tag) { m_nWord = (m_nWord & LOW48) | (static_cast<uint64_t>(tag) << 48); }

private:
    static constexpr uint64_t LOW48 = (uint64_t{1} << 48) - 1;
};
