// Mate look-up by index: the stored value of a board's index, wherever the loader put the data.
#include "board/chessboard.h"
#include "board/locks.h"
#include "global_register/global_register.h"
#include "packing/random_access_lzw_buffer.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <algorithm>
#include <string>

namespace {

// A stored value as plies: 0 no mate, mate in v moves = 2v - 1 plies. The unknown marks (255 in
// one-byte data, 65535 in two-byte data) and values too large for a ply count are unknown,
// never a mate: read as a signed number they would pass for one.
uint16_t ValueToPlies(uint32_t v, uint8_t entrySize)
{
    if (v == 0)
        return GLOBREG_NO_MATE;
    if ((entrySize == 1 && v == 0xFF) || v > 0x4000)
        return GLOBREG_UNKNOWN;
    return static_cast<uint16_t>(2 * v - 1);
}

// Plain entries are read by the search threads while the repair of the verification writes
// single entries: both go through relaxed atomic accesses (plain moves on the machine).
uint32_t LoadPlainEntry(uint8_t* data, uint64_t index, uint8_t entrySize)
{
    if (entrySize != 2)
        return std::atomic_ref<uint8_t>(data[index]).load(std::memory_order_relaxed);
    uint8_t* p = data + 2 * index;
    if constexpr (std::endian::native == std::endian::little)
        if (reinterpret_cast<uintptr_t>(p) % alignof(uint16_t) == 0)
            return std::atomic_ref<uint16_t>(*reinterpret_cast<uint16_t*>(p)).load(std::memory_order_relaxed);
    return std::atomic_ref<uint8_t>(p[0]).load(std::memory_order_relaxed) |
           (static_cast<uint32_t>(std::atomic_ref<uint8_t>(p[1]).load(std::memory_order_relaxed)) << 8);
}

void StorePlainEntry(uint8_t* data, uint64_t index, uint8_t entrySize, uint16_t value)
{
    if (entrySize != 2) {
        std::atomic_ref<uint8_t>(data[index]).store(static_cast<uint8_t>(value), std::memory_order_relaxed);
        return;
    }
    uint8_t* p = data + 2 * index;
    if constexpr (std::endian::native == std::endian::little)
        if (reinterpret_cast<uintptr_t>(p) % alignof(uint16_t) == 0) {
            std::atomic_ref<uint16_t>(*reinterpret_cast<uint16_t*>(p)).store(value, std::memory_order_relaxed);
            return;
        }
    std::atomic_ref<uint8_t>(p[0]).store(static_cast<uint8_t>(value), std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(p[1]).store(static_cast<uint8_t>(value >> 8), std::memory_order_relaxed);
}

} // namespace

uint16_t TGlobalRegister::ReadFromDisk(uint64_t index) const
{
    uint8_t bytes[2] = {0, 0};
    {
        CCriticalSectionGuard guard(g_csDiskRead);
        if (fseeko(m_pDataFile, static_cast<off_t>(index * m_cEntrySize), SEEK_SET) != 0 ||
            std::fread(bytes, 1, m_cEntrySize, m_pDataFile) != m_cEntrySize)
            return GLOBREG_UNKNOWN;
    }
    return ValueToPlies(bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8), m_cEntrySize);
}

uint16_t TGlobalRegister::ReadRunLengthImage(uint64_t index) const
{
    const uint64_t size = std::min<uint64_t>(m_nRunLengthImageSize, m_nDataSize);
    auto readU32 = [&](uint64_t at, uint32_t& out) {
        if (at + 4 > size)
            return false;
        std::memcpy(&out, m_pData + at, 4);
        return true;
    };
    uint32_t blocks, offset;
    const uint64_t block = index / RUN_LENGTH_BLOCK;
    if (!m_pData || !readU32(4, blocks) || block >= blocks || !readU32(8 + 4 * block, offset))
        return GLOBREG_UNKNOWN;
    const uint64_t target = index % RUN_LENGTH_BLOCK;
    uint64_t at = (static_cast<uint64_t>(blocks) + 2) * 4 + offset;
    uint32_t previous = 0;
    for (uint64_t s = 0; at < size; ++at) {
        const uint8_t b = m_pData[at];
        uint32_t value = b;
        if (b >= 0x80 && b <= 0xFE) {
            s += b - 0x80u;
            value = previous;
        }
        if (s >= target)
            return ValueToPlies(value, 1);
        previous = value;
        ++s;
    }
    return GLOBREG_UNKNOWN;
}

uint16_t TGlobalRegister::IsMateByIndex(const TChessboard& board) const
{
    return IsMateByIndexValue(m_bHasPawns ? GetIndexWithPawns(board) : GetIndexWithoutPawns(board));
}

uint16_t TGlobalRegister::IsMateByIndexValue(uint64_t index) const
{
    // A board that is not of this type (or not a position at all) has no entry.
    if (index >= GetPositionCount())
        return GLOBREG_UNKNOWN;
    if (m_pDataFile)
        return ReadFromDisk(index);
    if (m_bTwoBitData) {
        if (!m_pData || index / 4 >= m_nDataSize)
            return GLOBREG_UNKNOWN;
        return static_cast<uint16_t>((m_pData[index / 4] >> (2 * (index % 4))) & 3);
    }
    switch (m_cBufferKind) {
    case BUFFER_KIND_PLAIN:
        if (!m_pData || (index + 1) * m_cEntrySize > m_nDataSize)
            return GLOBREG_UNKNOWN;
        return ValueToPlies(LoadPlainEntry(m_pData, index, m_cEntrySize), m_cEntrySize == 2 ? 2 : 1);
    case BUFFER_KIND_RUN_LENGTH:
        return ReadRunLengthImage(index);
    case BUFFER_KIND_LZW:
        if (!m_pPackedBuffer)
            return GLOBREG_UNKNOWN;
        return ValueToPlies(m_pPackedBuffer->Get(index, false), static_cast<uint8_t>(m_pPackedBuffer->GetElementSize()));
    default:
        throw std::string("Unknown random access buffer in TGlobalRegister::IsMateByIndex()");
    }
}

void TGlobalRegister::SetMateByIndex(uint64_t index, uint16_t value)
{
    if (m_bTwoBitData) {
        CCriticalSectionGuard guard(g_csTwoBitWrite);
        if (!m_pData || index / 4 >= m_nDataSize)
            throw std::string("Index out of range in TGlobalRegister::SetMateByIndex()");
        m_pData[index / 4] |= static_cast<uint8_t>((value & 3) << (2 * (index % 4)));
        return;
    }
    if (m_pPackedBuffer) {
        m_pPackedBuffer->Update(index, value);
        return;
    }
    if (!m_pData || m_cBufferKind != BUFFER_KIND_PLAIN)
        throw std::string("No data in memory in TGlobalRegister::SetMateByIndex()");
    if ((index + 1) * m_cEntrySize > m_nDataSize)
        throw std::string("Index out of range in TGlobalRegister::SetMateByIndex()");
    StorePlainEntry(m_pData, index, m_cEntrySize, value);
}
