// Longest-mate positions: the indexes of a type that hold its largest stored value, cached per
// type in "MaxMateIndexesCache/<type>.idx" for the slow forms of data, and stepped through one
// position at a time.
#include "board/chessboard.h"
#include "board/locks.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "packing/random_access_lzw_buffer.h"
#include "platform/files.h"
#include "platform/safe_file.h"

#include <cstring>
#include <limits>
#include <vector>

std::set<uint64_t> g_setMaxMateIndexes;
// Has to be defined after the set: dynamic initialisation follows the order of definition here,
// and end() needs a constructed set. While stepping, the cursor stands one past the position
// handed out last.
std::set<uint64_t>::iterator g_itMaxMateCursor = g_setMaxMateIndexes.end();
TGlobalRegister* g_pMaxMateRegister = nullptr;
int64_t g_nMaxMatePositionNumber = 0;

namespace {

// An even size, so a two-byte entry is not split between two full chunks.
constexpr size_t DISK_CHUNK = 262144;
constexpr uint32_t NO_LIMIT = std::numeric_limits<uint32_t>::max();

// Lowest byte first whatever the byte order of the machine, the counterpart of AppendU64: the
// bytes 5, 1, 0, 0, 0, 0, 0, 0 give 261.
uint64_t ReadU64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void AppendU64(std::string& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The moves of an answer in plies: 0 none, else (v div 2) + 1; the unknown answer gives 1.
int16_t MovesOfAnswer(uint16_t answer)
{
    // The signed reading turns 65535 into -1, and -1 / 2 is 0, hence 1 move. Mate in 3 is stored
    // as 5 plies and comes back as 5 / 2 + 1 = 3.
    const int16_t v = static_cast<int16_t>(answer);
    return v == 0 ? 0 : static_cast<int16_t>(v / 2 + 1);
}

} // namespace

// The layout is one 8-byte value followed by 8 bytes per index. Index 0 is not accepted as a
// candidate, so a type can have at most positionCount - 1 of them and a longer list is refused. On
// false the set is empty, but value may already have been overwritten.
bool ParseMaxMateIndexCache(const uint8_t* data, size_t size, uint64_t positionCount, int16_t& value,
                            std::set<uint64_t>& indexes)
{
    indexes.clear();
    if (!data || size < 8 || (size - 8) % 8 != 0 || (size - 8) / 8 >= positionCount)
        return false;
    value = static_cast<int16_t>(ReadU64(data) & 0xFFFF);
    // Negative values are refused, which keeps -1 free as the failure result of
    // LoadMaxMateIndexCache.
    if (value < 0)
        return false;
    for (size_t at = 8; at < size; at += 8) {
        const uint64_t index = ReadU64(data + at);
        if (index == 0 || index >= positionCount) {
            indexes.clear();
            return false;
        }
        indexes.insert(index);
    }
    return true;
}

std::string TGlobalRegister::GetMaxMateIndexCachePath() const
{
    return GetStartupDirectory() + "/MaxMateIndexesCache/" + PosTypeToFileName(m_sPosType) + ".idx";
}

// Returns the cached value, or -1 for a file that is missing, unreadable or malformed. The indexes
// go through a local set first, so out is left untouched on failure; on success they are added to
// what it already holds.
int16_t TGlobalRegister::LoadMaxMateIndexCache(std::set<uint64_t>& out) const
{
    const std::string path = GetMaxMateIndexCachePath();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    // The size is checked before anything is read: a type has at most count - 1 candidates.
    const uint64_t count = GetPositionCount();
    int64_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = ftello(file);
    // The test for 8 has to come first: it also catches the -1 of a failed seek or tell, and
    // without it the unsigned subtraction would wrap. A length that is no multiple of 8 is left to
    // the parser.
    if (size < 8 || static_cast<uint64_t>(size - 8) / 8 >= count || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return -1;
    }
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        // The handle is a plain FILE pointer, so each early return has to close it by hand.
        std::fclose(file);
        return -1;
    }
    const bool bRead = std::fread(data.data(), 1, data.size(), file) == data.size();
    std::fclose(file);
    int16_t value;
    std::set<uint64_t> indexes;
    if (!bRead || !ParseMaxMateIndexCache(data.data(), data.size(), count, value, indexes))
        return -1;
    out.insert(indexes.begin(), indexes.end());
    return value;
}

// Returns false when the cache directory does not exist; it is not created here. An empty result
// from the writer counts as success.
bool TGlobalRegister::SaveMaxMateIndexCache(int16_t value, const std::set<uint64_t>& indexes) const
{
    const std::string path = GetMaxMateIndexCachePath();
    const TFileAttributes directory = GetFileAttributes(GetStartupDirectory() + "/MaxMateIndexesCache");
    if (!directory.m_bExists || !directory.m_bDirectory)
        return false;
    std::string content;
    content.reserve(8 + 8 * indexes.size());
    AppendU64(content, static_cast<uint64_t>(static_cast<int64_t>(value)));
    for (uint64_t index : indexes)
        AppendU64(content, index);
    return WriteFileReplacing(path, content).empty();
}

// The 64 board fields, taken as raw bytes with an explicit length so that zero bytes count, are
// the key of a position. False means either a repeated position or an index that cannot be
// decoded.
bool TGlobalRegister::AddsFirstIndexOfPosition(uint64_t index, std::set<std::string>& seen) const
{
    TChessboard board(false);
    if (!DecodeFields(index, &board))
        return false;
    return seen.emplace(reinterpret_cast<const char*>(board.m_cFields), 64).second;
}

// Adds the indexes holding the largest value to out and returns that value. A cache hit skips the
// scan and ignores limit. Each form of data has its own scan below, but all of them leave out
// index 0 and pass their finds through take.
uint16_t TGlobalRegister::CollectMaxMateIndexes(std::set<uint64_t>& out, uint32_t limit, bool bUseCache)
{
    if (bUseCache) {
        const int16_t cached = LoadMaxMateIndexCache(out);
        if (cached != -1)
            return static_cast<uint16_t>(cached);
        // After a cache miss the result may be written to the cache, so the list must be complete
        // and not cut off at the caller's limit.
        limit = NO_LIMIT;
    }
    // Without combination ranking, two equal men make two indexes of one position: rooks on a1 and
    // h1 can be stored as (0, 7) and as (7, 0).
    const bool bDuplicates = HasRepeatedFigureLetter() && !m_bCombinationIndex;
    std::set<std::string> seen;
    // A candidate goes into out unless it repeats a position seen before.
    auto take = [&](uint64_t index) {
        // False tells the scan to stop. The check before inserting covers a limit of 0 and an out
        // that was already full on entry.
        if (out.size() >= limit)
            return false;
        if (!bDuplicates || AddsFirstIndexOfPosition(index, seen))
            out.insert(index);
        return out.size() < limit;
    };
    const uint64_t count = GetPositionCount();
    const uint16_t unknown = m_cEntrySize == 2 ? 0xFFFF : 0xFF;
    uint16_t maximum = 0;

    if (m_pDataFile) {
        // Some candidates may drop out later as repeats, so eight times as many are kept: 2048
        // becomes 16384. From 2^29 on the product would exceed NO_LIMIT, which is used instead.
        const uint64_t candidateLimit = !bDuplicates ? limit : (limit >= (uint32_t{1} << 29) ? NO_LIMIT : uint64_t{limit} * 8);
        std::vector<uint64_t> candidates;
        {
            // Held for the whole scan because ReadFromDisk moves the position of the same file
            // under this lock. The block ends before the candidates are decoded, so that work does
            // not hold up other readers.
            CCriticalSectionGuard guard(g_csDiskRead);
            std::vector<uint8_t> chunk;
            try {
                chunk.resize(DISK_CHUNK);
            } catch (const std::bad_alloc&) {
                return 0;
            }
            if (fseeko(m_pDataFile, 0, SEEK_SET) != 0)
                return 0;
            uint64_t index = 0;
            for (;;) {
                const size_t got = std::fread(chunk.data(), 1, chunk.size(), m_pDataFile);
                for (size_t at = 0; at + m_cEntrySize <= got; at += m_cEntrySize, ++index) {
                    const uint16_t v = m_cEntrySize == 2 ? static_cast<uint16_t>(chunk[at] | (chunk[at + 1] << 8)) : chunk[at];
                    if (index == 0 || v == unknown || index >= count)
                        continue;
                    // A larger value makes all earlier candidates worthless, so one pass finds
                    // both the maximum and its indexes.
                    if (v > maximum) {
                        candidates.clear();
                        maximum = v;
                        candidates.push_back(index);
                    } else if (v == maximum && candidates.size() < candidateLimit) {
                        candidates.push_back(index);
                    }
                }
                if (got < chunk.size())
                    break;
            }
        }
        for (uint64_t index : candidates)
            if (!take(index))
                break;
    } else if (m_bTwoBitData) {
        return 0;
    } else if (m_cBufferKind == BUFFER_KIND_RUN_LENGTH) {
        uint32_t blocks = 0;
        const uint64_t size = std::min<uint64_t>(m_nRunLengthImageSize, m_nDataSize);
        if (!m_pData || size < 8)
            return 0;
        std::memcpy(&blocks, m_pData + 4, 4);
        const uint64_t start = (static_cast<uint64_t>(blocks) + 2) * 4;
        // Bytes below 0x80 are values, 0x80 to 0xFE repeat the value before them, and 0xFF is the
        // unknown mark. A repeat brings no new value, so the first pass can skip it.
        for (uint64_t at = start; at < size; ++at)
            if (m_pData[at] < 0x80)
                maximum = std::max<uint16_t>(maximum, m_pData[at]);
        if (maximum >= 1 && limit > 0) {
            uint64_t index = 0;
            uint8_t previous = 0;
            for (uint64_t at = start; at < size && index < count; ++at) {
                const uint8_t b = m_pData[at];
                // A repeat byte covers b - 127 entries: 5 followed by 0x82 means the 5 itself and
                // three more entries of 5.
                const uint64_t span = b >= 0x80 && b <= 0xFE ? b - 127u : 1;
                const uint8_t value = b >= 0x80 && b <= 0xFE ? previous : b;
                // The unknown mark is remembered too, so repeats after it count as unknown and not
                // as the last real value.
                if (b < 0x80 || b == 0xFF)
                    previous = b;
                bool bGoOn = true;
                for (uint64_t k = 0; k < span && bGoOn && index < count; ++k, ++index)
                    if (index != 0 && value == maximum)
                        bGoOn = take(index);
                if (!bGoOn)
                    break;
            }
        }
    } else if (m_cBufferKind == BUFFER_KIND_LZW) {
        if (!m_pPackedBuffer)
            return 0;
        std::set<uint64_t> found;
        maximum = m_pPackedBuffer->CollectIndexesOfMaxValue(found, limit);
        for (uint64_t index : found)
            if (index != 0 && !take(index))
                break;
    } else {
        if (!m_pData)
            return 0;
        const uint64_t entries = std::min<uint64_t>(count, m_nDataSize / m_cEntrySize);
        // Unknown marks come out as -1 in both entry sizes and so cannot beat the starting maximum
        // of 0.
        auto value = [&](uint64_t index) -> int32_t {
            if (m_cEntrySize == 2)
                return static_cast<int16_t>(m_pData[2 * index] | (m_pData[2 * index + 1] << 8));
            return m_pData[index] == 0xFF ? -1 : m_pData[index];
        };
        int32_t best = 0;
        for (uint64_t index = 1; index < entries; ++index)
            best = std::max(best, value(index));
        maximum = static_cast<uint16_t>(best);
        if (best >= 1 && limit > 0)
            for (uint64_t index = 1; index < entries; ++index)
                if (value(index) == best && !take(index))
                    break;
    }
    // Run-length and plain data in memory are scanned afresh instead of being cached. A failed
    // save is ignored, since the result is already in out.
    if (bUseCache && !out.empty() && (m_pDataFile || m_cBufferKind == BUFFER_KIND_LZW))
        SaveMaxMateIndexCache(static_cast<int16_t>(maximum), out);
    return maximum;
}

// Steps forward and returns the moves to mate, or 0 once the list is used up. An empty set is the
// signal to collect, so whoever switches to another type has to empty it first. The 2048 does not
// bound the set here: with the cache in use, the collection returns the stored list or lifts the
// limit.
int16_t TGlobalRegister::GetNextMaxMateIndex(TChessboard* board)
{
    if (g_setMaxMateIndexes.empty()) {
        CollectMaxMateIndexes(g_setMaxMateIndexes, 2048, true);
        g_itMaxMateCursor = g_setMaxMateIndexes.begin();
    }
    if (g_itMaxMateCursor == g_setMaxMateIndexes.end())
        return 0;
    const uint64_t index = *g_itMaxMateCursor;
    DecodeFields(index, board);
    ++g_itMaxMateCursor;
    return MovesOfAnswer(IsMateByIndexValue(index));
}

int16_t TGlobalRegister::GetPreviousMaxMateIndex(TChessboard* board)
{
    // Going back needs two positions behind the cursor: the one on show and the one before it. The
    // order of the tests keeps std::prev away from begin().
    if (g_setMaxMateIndexes.empty() || g_itMaxMateCursor == g_setMaxMateIndexes.begin() ||
        std::prev(g_itMaxMateCursor) == g_setMaxMateIndexes.begin())
        return -1;
    // With indexes 10, 20, 30 and 20 on show, the cursor is at 30. Two steps back reach 10, and
    // the increment below leaves it at 20, the next one forward.
    std::advance(g_itMaxMateCursor, -2);
    const uint64_t index = *g_itMaxMateCursor;
    DecodeFields(index, board);
    ++g_itMaxMateCursor;
    return MovesOfAnswer(IsMateByIndexValue(index));
}
