// Dense ranks for unordered sets of K fields (interchangeable men of one kind), and the way back.
#pragma once

#include <cstddef>
#include <cstdint>

class CMappingCombinationIndexIntoSetBase {
public:
    virtual ~CMappingCombinationIndexIntoSetBase() = default;
    // C(N,K).
    virtual uint64_t GetCombinationCount() const = 0;
    // The K ascending offsets from the lowest field of entry `index`; index must be below the count.
    virtual const unsigned char* GetCombination(uint64_t index) const = 0;
    // The lexicographic rank of K ascending, distinct field numbers of the instance's range.
    virtual uint64_t GetIndex(const unsigned char* fields) const = 0;
};

namespace combination_detail {

constexpr uint64_t Binomial(uint64_t n, uint64_t k)
{
    if (k > n)
        return 0;
    uint64_t result = 1;
    for (uint64_t i = 1; i <= k; ++i)
        result = result * (n - k + i) / i; // exact: result * (n-k+i) is i * C(n-k+i, i)
    return result;
}

} // namespace combination_detail

// Ranks the K-subsets of the fields L .. L+N-1. Both tables live inside the object, so the
// large instances (38 MB for five of 64 fields) must be created on the heap.
template <unsigned N, unsigned K, class TOffset, unsigned L>
class CMappingCombinationIndexIntoSet final : public CMappingCombinationIndexIntoSetBase {
    static_assert(K >= 2 && K <= 5 && K <= N && N <= 64 && L + N <= 64);
    static_assert(sizeof(TOffset) == 1);

public:
    static constexpr uint64_t COMBINATION_COUNT = combination_detail::Binomial(N, K);

    CMappingCombinationIndexIntoSet();
    CMappingCombinationIndexIntoSet(const CMappingCombinationIndexIntoSet&) = delete;
    CMappingCombinationIndexIntoSet& operator=(const CMappingCombinationIndexIntoSet&) = delete;

    uint64_t GetCombinationCount() const override { return COMBINATION_COUNT; }
    const unsigned char* GetCombination(uint64_t index) const override
    {
        return reinterpret_cast<const unsigned char*>(m_pCombinations + index * K);
    }
    uint64_t GetIndex(const unsigned char* fields) const override;

    // Read directly by the index-to-position decoding: the table and its stride.
    const TOffset* m_pCombinations;
    uint64_t m_nCombinationSize;

private:
    // Partial sums S(a, b, d) = C(a, b) - C(a - d, b), kept for 3 <= b <= K, a <= N,
    // 1 <= d <= a - b (the only entries ranking reads).
    static constexpr size_t SUM_COUNTS = K > 2 ? K - 2 : 1;
    static constexpr size_t SUM_RUNS = K > 2 ? N + 1 : 1;
    static constexpr size_t SUM_OFFSETS = K > 2 ? N - 2 : 1;
    static constexpr size_t SumSlot(uint64_t a, uint64_t b, uint64_t d)
    {
        return ((b - 3) * SUM_RUNS + a) * SUM_OFFSETS + d;
    }

    TOffset m_Combinations[COMBINATION_COUNT * K];
    uint64_t m_nPartialSums[SUM_COUNTS * SUM_RUNS * SUM_OFFSETS];
};

template <unsigned N, unsigned K, class TOffset, unsigned L>
CMappingCombinationIndexIntoSet<N, K, TOffset, L>::CMappingCombinationIndexIntoSet()
    : m_pCombinations(m_Combinations), m_nCombinationSize(K)
{
    unsigned char current[K];
    for (unsigned i = 0; i < K; ++i)
        current[i] = static_cast<unsigned char>(i);
    TOffset* out = m_Combinations;
    for (;;) {
        for (unsigned i = 0; i < K; ++i)
            *out++ = current[i];
        if (current[K - 1] < N - 1) {
            ++current[K - 1];
            continue;
        }
        int p = static_cast<int>(K) - 2;
        while (p >= 0 && current[p] >= N - K + static_cast<unsigned>(p))
            --p;
        if (p < 0)
            break;
        ++current[p];
        for (unsigned i = static_cast<unsigned>(p) + 1; i < K; ++i)
            current[i] = static_cast<unsigned char>(current[i - 1] + 1);
    }

    for (uint64_t& sum : m_nPartialSums)
        sum = 0;
    if constexpr (K > 2) {
        for (uint64_t b = 3; b <= K; ++b)
            for (uint64_t a = b; a <= N; ++a) {
                uint64_t sum = 0;
                for (uint64_t d = 1; d <= a - b; ++d) {
                    sum += combination_detail::Binomial(a - d, b - 1);
                    m_nPartialSums[SumSlot(a, b, d)] = sum;
                }
            }
    }
}

template <unsigned N, unsigned K, class TOffset, unsigned L>
uint64_t CMappingCombinationIndexIntoSet<N, K, TOffset, L>::GetIndex(const unsigned char* fields) const
{
    uint64_t a = N, c = L, result = 0;
    unsigned i = 0;
    if constexpr (K > 2) {
        for (uint64_t b = K; b > 2; --b) {
            const uint64_t p = fields[i++];
            if (p > c) {
                result += m_nPartialSums[SumSlot(a, b, p - c)];
                a -= p - c + 1;
            } else {
                a -= 1;
            }
            c = p + 1;
        }
    }
    const uint64_t x = fields[i], y = fields[i + 1];
    const uint64_t d = x - c;
    return result + d * (2 * a - d - 1) / 2 + (y - x - 1);
}

// The eight instances the register creates are compiled once, in combination_index.cpp.
extern template class CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>;
