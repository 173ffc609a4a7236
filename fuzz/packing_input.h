// Reading a fuzzer's input front to back, and damaging a sound encoding by it. Past the end of
// the input every read gives zeros.
//
// Sound encodings are kept by what they were made from: the fuzzer mostly changes the damage,
// and making them again (under the sanitizers) would take most of the time.
//
// Damage: edits, each a kind byte and its operands (kind % 4: 0 flip a bit, 1 set a byte, 2 set
// a 32-bit word, 3 stop editing), then an end byte: 1 cut the bytes at a place, 2 append bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    uint8_t Byte() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
    size_t Left() const { return m_nSize - m_nAt; }
    std::vector<uint8_t> Bytes(size_t n)
    {
        n = n < Left() ? n : Left();
        std::vector<uint8_t> bytes(m_pData + m_nAt, m_pData + m_nAt + n);
        m_nAt += n;
        return bytes;
    }
    std::vector<uint8_t> Rest() { return Bytes(Left()); }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

inline void Damage(std::vector<uint8_t>& bytes, TFuzzInput& in)
{
    for (int edits = 0; edits < 16 && in.Left() != 0 && !bytes.empty(); ++edits) {
        const uint8_t kind = in.Byte() % 4;
        if (kind == 3)
            break;
        const size_t at = in.U32() % bytes.size();
        if (kind == 0) {
            bytes[at] ^= static_cast<uint8_t>(1u << (in.Byte() % 8));
        } else if (kind == 1) {
            bytes[at] = in.Byte();
        } else {
            const uint32_t word = in.U32();
            std::memcpy(bytes.data() + at, &word, bytes.size() - at < 4 ? bytes.size() - at : 4);
        }
    }
    switch (in.Byte() % 3) {
    case 1:
        bytes.resize(bytes.empty() ? 0 : in.U32() % bytes.size());
        break;
    case 2: {
        const size_t count = in.U16() % 4097;
        bytes.insert(bytes.end(), count, in.Byte());
        break;
    }
    default:
        break;
    }
}

// The sound encoding made from `key`, made by `make` (false: none) on first use.
template <class TKey, class TMake>
bool CachedEncoding(const TKey& key, std::vector<uint8_t>& encoding, TMake make)
{
    static std::map<TKey, std::vector<uint8_t>> cache;
    if (const auto it = cache.find(key); it != cache.end()) {
        encoding = it->second;
        return true;
    }
    if (!make(encoding))
        return false;
    if (cache.size() >= 256)
        cache.clear();
    cache.emplace(key, encoding);
    return true;
}
