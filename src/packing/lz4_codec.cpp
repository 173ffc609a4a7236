/*
 * Packs bytes into LZ4 blocks with a header of their own and unpacks them again. DecompressLZ4
 * tells a container of several blocks from a single block by its magic; both paths end in
 * DecodeSequences. For compressing, CompressBlock looks after buffer and header, CompressSequences
 * searches for matches and CSequenceWriter encodes them, in a plain or an extended dialect that
 * the decoder recognises by the fourth magic byte. Output buffers go through malloc, realloc and
 * free, so one handed in by a caller must come from that family. No state outlives a call.
 */
#include "packing/lz4_codec.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// CommonLength relies on this too: it takes the lowest differing bit for the first differing byte.
static_assert(std::endian::native == std::endian::little, "the codec reads little-endian words in place");

namespace {

uint32_t ReadU32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void WriteU32(unsigned char* p, uint32_t value)
{
    std::memcpy(p, &value, 4);
}

// ---- decoding ----

// Adds length bytes (each added, ending with one below 255) to `value`.
bool ReadLengthBytes(const unsigned char* src, size_t length, size_t& ip, size_t& value)
{
    for (;;) {
        if (ip >= length)
            return false;
        const unsigned char byte = src[ip++];
        value += byte;
        if (byte != 255)
            return true;
    }
}

// Decodes the sequences src[0, length) into dst, which has room for `capacity` bytes. Succeeds
// only when exactly `decodedSize` (<= capacity) bytes come out. Wide copies are used only where
// both buffers have room for them; overlapping matches are copied byte by byte, so matches of
// standard LZ4 data (offset 1 runs and the like) decode right as well.
bool DecodeSequences(const unsigned char* src, size_t length, unsigned char* dst, size_t decodedSize,
                     size_t capacity, bool bExtended)
{
    // ip never exceeds length and op never exceeds decodedSize, so the differences tested below
    // cannot wrap; a test such as ip + literals > length could overflow.
    size_t ip = 0, op = 0;
    while (ip < length) {
        const unsigned token = src[ip++];
        size_t literals = token >> 4;
        if (literals == 15 && !ReadLengthBytes(src, length, ip, literals))
            return false;
        if (literals > length - ip || literals > decodedSize - op)
            return false;
        // The fixed 16-byte copy may write past the literals; op moves on by the true count only,
        // so the surplus is overwritten by what follows or lies in spare room.
        if (literals <= 16 && length - ip >= 16 && capacity - op >= 16)
            std::memcpy(dst + op, src + ip, 16);
        else
            std::memcpy(dst + op, src + ip, literals);
        ip += literals;
        op += literals;
        // The last sequence consists of literals alone, so input may end here without a match.
        if (ip == length)
            break;

        size_t match = (token & 15) + 4;
        size_t offsetBytes = 2;
        // The extended dialect puts its length byte before the offset: seven bits of length, 127
        // meaning that more bytes follow, and a top bit for a three-byte offset. A match of 200 is
        // 19 + 127 + 54.
        if (bExtended && match == 19) {
            if (ip >= length)
                return false;
            const unsigned extension = src[ip++];
            match += extension & 127;
            if ((extension & 127) == 127 && !ReadLengthBytes(src, length, ip, match))
                return false;
            if (extension & 128)
                offsetBytes = 3;
        }
        if (offsetBytes > length - ip)
            return false;
        size_t offset = static_cast<size_t>(src[ip]) | static_cast<size_t>(src[ip + 1]) << 8;
        if (offsetBytes == 3)
            offset |= static_cast<size_t>(src[ip + 2]) << 16;
        ip += offsetBytes;
        // The plain dialect keeps its extra length bytes behind the offset, so this read cannot
        // move up to the other one.
        if (!bExtended && match == 19 && !ReadLengthBytes(src, length, ip, match))
            return false;
        // An offset beyond op would read before dst. As op starts at 0 for each block, a match in
        // a container cannot reach into an earlier block.
        if (offset == 0 || offset > op || match > decodedSize - op)
            return false;

        unsigned char* target = dst + op;
        const unsigned char* source = target - offset;
        // From offset 16 on, each 16-byte step reads only bytes already written. The last step may
        // run up to 15 bytes over: a match of 17 writes 32.
        if (offset >= 16 && capacity - op >= match + 15) {
            for (size_t i = 0; i < match; i += 16)
                std::memcpy(target + i, source + i, 16);
        } else if (offset >= match) {
            std::memcpy(target, source, match);
        } else {
            // The source overlaps the bytes being written, and the forward order repeats them:
            // offset 1 with match 5 writes the previous byte five times.
            for (size_t i = 0; i < match; ++i)
                target[i] = source[i];
        }
        op += match;
    }
    // Input cut off between two sequences ends the loop without an error and is caught here.
    return op == decodedSize;
}

bool IsContainerMagic(const unsigned char* p)
{
    return std::memcmp(p, "lz4 ", 4) == 0 || std::memcmp(p, "lz4e", 4) == 0;
}

// No sequence makes more than 255 bytes of output per byte of input.
bool DecodedSizeIsPossible(uint64_t decoded, uint64_t codedLength)
{
    // Keeps a header with an absurd size from causing a huge allocation: 16 coded bytes can claim
    // 4352 at most.
    return decoded <= 256 * codedLength + 256;
}

uint32_t BlockDecodedSize(const unsigned char* block)
{
    // Blocks whose magic ends in '2' hold the decoded size at offset 12; the ones CompressBlock
    // writes hold it at 4.
    return ReadU32(block + (block[3] == '2' ? 12 : 4));
}

// nSize is the capacity of a given buffer on entry and the decoded size on success. A given buffer
// is never grown or freed here, while one allocated here is freed on failure. The block must fill
// nLength exactly, as all bytes behind the header are decoded as sequences.
bool DecompressBlock(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    if (nLength < LZ4_BLOCK_HEADER_SIZE || std::memcmp(pData, "LZ4", 3) != 0)
        return false;
    const size_t decoded = BlockDecodedSize(pData);
    size_t capacity = nSize;
    bool bAllocated = false;
    if (!pOutput) {
        if (!DecodedSizeIsPossible(decoded, nLength))
            return false;
        capacity = decoded + LZ4_BLOCK_OUTPUT_SPARE;
        pOutput = static_cast<unsigned char*>(std::malloc(capacity));
        if (!pOutput)
            return false;
        bAllocated = true;
    } else if (capacity < decoded + LZ4_BLOCK_OUTPUT_SPARE) {
        return false;
    }
    if (!DecodeSequences(pData + LZ4_BLOCK_HEADER_SIZE, nLength - LZ4_BLOCK_HEADER_SIZE, pOutput, decoded,
                         capacity, pData[3] == 'e')) {
        if (bAllocated) {
            std::free(pOutput);
            pOutput = nullptr;
        }
        return false;
    }
    nSize = decoded;
    return true;
}

// Unlike DecompressBlock this grows a given buffer, and on failure it frees it and nulls the
// pointer, even when the caller supplied it.
bool DecompressContainer(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    auto fail = [&] {
        std::free(pOutput);
        pOutput = nullptr;
        nSize = 0;
        return false;
    };
    if (nLength < LZ4_CONTAINER_HEADER_SIZE)
        return fail();
    const size_t total = ReadU32(pData + 4);
    const size_t blocksLength = ReadU32(pData + 8);
    const uint32_t blockCount = ReadU32(pData + 12);
    if (blocksLength > nLength - LZ4_CONTAINER_HEADER_SIZE || !DecodedSizeIsPossible(total, blocksLength))
        return fail();
    const size_t capacity = total + LZ4_CONTAINER_OUTPUT_SPARE;
    if (!pOutput || nSize < capacity) {
        // realloc leaves the old buffer alive when it fails, so pOutput is replaced only on
        // success and fail can still free it.
        auto* grown = static_cast<unsigned char*>(std::realloc(pOutput, capacity));
        if (!grown)
            return fail();
        pOutput = grown;
    }

    const unsigned char* block = pData + LZ4_CONTAINER_HEADER_SIZE;
    size_t left = blocksLength, produced = 0;
    for (uint32_t i = 0; i < blockCount; ++i) {
        if (left < LZ4_BLOCK_HEADER_SIZE || std::memcmp(block, "LZ4", 3) != 0)
            return fail();
        const size_t blockSize = ReadU32(block + 8);
        const size_t decoded = BlockDecodedSize(block);
        // blockSize is tested against the header size first, or the subtraction in the call would
        // wrap.
        if (blockSize < LZ4_BLOCK_HEADER_SIZE || blockSize > left || decoded > total - produced ||
            !DecodeSequences(block + LZ4_BLOCK_HEADER_SIZE, blockSize - LZ4_BLOCK_HEADER_SIZE, pOutput + produced,
                             decoded, capacity - produced, block[3] == 'e'))
            return fail();
        produced += decoded;
        block += blockSize;
        left -= blockSize;
    }
    if (produced != total || left != 0)
        return fail();
    nSize = total;
    return true;
}

// ---- compressing ----

template <bool Extended>
struct TDialect {
    static constexpr size_t WINDOW = Extended ? 16777215 : 65535;
    // A bucket over the limit is cut to its newest BUCKET_KEEP entries: plain mode cuts from 2048
    // to 2032 and then has 16 insertions until the next cut.
    static constexpr size_t BUCKET_LIMIT = Extended ? 4095 : 2047;
    static constexpr size_t BUCKET_KEEP = Extended ? 4064 : 2032;
    // One more than WINDOW, which keeps pos - WINDOW from wrapping at the first pruning.
    static constexpr size_t PRUNE_INTERVAL = Extended ? 16777216 : 65536;
};

inline uint32_t BucketOf(uint32_t v)
{
    // Different words can share a bucket, which is why the search compares the word itself again.
    return ((v >> 15) ^ v) & 0xFFFF;
}

// Equal leading bytes of a and b, at most `limit`, compared eight at a time.
inline size_t CommonLength(const unsigned char* a, const unsigned char* b, size_t limit)
{
    size_t i = 0;
    while (limit - i >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        // The number of trailing zero bits divided by 8 is the number of equal bytes: a lowest
        // difference in bit 17 means two.
        if (x != y)
            return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        i += 8;
    }
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

class CSequenceWriter {
public:
    CSequenceWriter(unsigned char* output, size_t capacity, size_t position)
        : m_pOut(output), m_nCapacity(capacity), m_nPos(position)
    {
    }
    size_t Position() const { return m_nPos; }

    // Literals, then (for match > 0) the match part of the dialect.
    template <bool Extended>
    bool Write(const unsigned char* literals, size_t count, size_t match, size_t distance)
    {
        // This upper bound is tested before the first byte goes out, so a refused Write leaves the
        // position untouched. 300 literals without a match need 1 + 2 + 300 bytes, exactly the
        // bound of 303.
        const size_t worst = 1 + count / 255 + 1 + count + (match > 0 ? 5 + match / 255 + 1 : 0);
        if (worst > m_nCapacity - m_nPos)
            return false;
        unsigned token = static_cast<unsigned>(std::min<size_t>(count, 15)) << 4;
        if (match > 0)
            token |= match <= 18 ? static_cast<unsigned>(match - 4) : 15;
        Put(static_cast<unsigned char>(token));
        if (count >= 15)
            PutLength(count - 15);
        // Skipped for no literals, because empty input may come with a null pointer.
        if (count > 0)
            std::memcpy(m_pOut + m_nPos, literals, count);
        m_nPos += count;
        if (match == 0)
            return true;
        if constexpr (Extended) {
            if (match > 18) {
                const size_t extra = match - 19;
                Put(static_cast<unsigned char>(std::min<size_t>(extra, 127) | (distance > 65535 ? 128 : 0)));
                if (extra >= 127)
                    PutLength(extra - 127);
            }
            // A three-byte offset is flagged only in the extension byte, so a distance above 65535
            // must come with a match of 19 or more; CompressSequences sees to that.
            PutOffset(distance, distance > 65535 ? 3 : 2);
        } else {
            PutOffset(distance, 2);
            if (match > 18)
                PutLength(match - 19);
        }
        return true;
    }

private:
    void Put(unsigned char byte) { m_pOut[m_nPos++] = byte; }
    void PutLength(size_t value)
    {
        for (; value >= 255; value -= 255)
            Put(255);
        Put(static_cast<unsigned char>(value));
    }
    void PutOffset(size_t distance, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            Put(static_cast<unsigned char>(distance >> (8 * i)));
    }

    unsigned char* m_pOut;
    size_t m_nCapacity;
    size_t m_nPos;
};

// Writes the sequences of `input` behind the header already in `output`; returns the block size,
// or 0 when the output would not fit.
template <bool Extended>
size_t CompressSequences(const unsigned char* input, size_t n, unsigned char* output, size_t capacity)
{
    using TD = TDialect<Extended>;
    std::vector<std::vector<uint32_t>> buckets(65536);
    CSequenceWriter writer(output, capacity, LZ4_BLOCK_HEADER_SIZE);
    size_t pos = 0, anchor = 0, entered = 0, nextPrune = TD::PRUNE_INTERVAL;

    while (n - pos >= 4) {
        // Positions covered by a match are entered as well. pos itself is not, so a candidate is
        // at least one byte back.
        for (; entered < pos; ++entered) {
            std::vector<uint32_t>& bucket = buckets[BucketOf(ReadU32(input + entered))];
            if (bucket.size() > TD::BUCKET_LIMIT)
                bucket.erase(bucket.begin(), bucket.end() - TD::BUCKET_KEEP);
            bucket.push_back(static_cast<uint32_t>(entered));
        }
        if (pos >= nextPrune) {
            // Buckets hold ascending positions, which the binary search needs. The match search
            // stops at entries this old anyway, so pruning only shortens the lists.
            const size_t oldest = pos - TD::WINDOW;
            for (std::vector<uint32_t>& bucket : buckets)
                bucket.erase(bucket.begin(), std::lower_bound(bucket.begin(), bucket.end(), oldest));
            nextPrune += TD::PRUNE_INTERVAL;
        }

        const uint32_t word = ReadU32(input + pos);
        const std::vector<uint32_t>& bucket = buckets[BucketOf(word)];
        const size_t rest = n - pos;
        size_t bestLength = 0, bestDistance = 0;
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
            const size_t distance = pos - *it;
            if (distance > TD::WINDOW)
                break;
            // Distances below 4 are refused since the cap on short distances would leave less than
            // the minimum match of 4.
            if (distance < 4 || ReadU32(input + *it) != word)
                continue;
            // A short distance caps the match at the distance, so that wide copies stay right.
            const size_t longest = distance < 16 && distance < rest ? distance : rest;
            // Only a strictly longer match replaces the best one: it must agree one byte further.
            if (longest <= bestLength || input[*it + bestLength] != input[pos + bestLength])
                continue;
            const size_t length = 4 + CommonLength(input + *it + 4, input + pos + 4, longest - 4);
            // Such a match has no extension byte to announce the third offset byte.
            if (Extended && distance > 65535 && length < 19)
                continue;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
                if (length == rest)
                    break; // no older candidate can be longer, and the nearer one wins a tie
            }
        }
        if (bestLength == 0) {
            ++pos;
            continue;
        }
        if (!writer.Write<Extended>(input + anchor, pos - anchor, bestLength, bestDistance))
            return 0;
        pos += bestLength;
        anchor = pos;
    }
    // Written even with no literals left, so empty input yields one token byte and the result 0 is
    // free to mean failure.
    if (!writer.Write<Extended>(input + anchor, n - anchor, 0, 0))
        return 0;
    return writer.Position();
}

template <bool Extended>
bool CompressBlock(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize, bool bShrink)
{
    if (nLength > LZ4_MAX_INPUT || (nLength > 0 && !pData))
        return false;
    const size_t needed = LZ4BlockBound(nLength);
    bool bAllocated = false;
    size_t capacity = nSize;
    if (!pOutput) {
        capacity = std::max(needed, nLength * 105 / 100 + 16);
        pOutput = static_cast<unsigned char*>(std::malloc(capacity));
        if (!pOutput)
            return false;
        bAllocated = true;
    } else if (capacity < needed) {
        // nSize follows the buffer at once, so a caller who gets false later still holds a valid
        // pointer with its true capacity.
        auto* grown = static_cast<unsigned char*>(std::realloc(pOutput, needed));
        if (!grown)
            return false;
        pOutput = grown;
        nSize = capacity = needed;
    }
    auto fail = [&] {
        if (bAllocated) {
            std::free(pOutput);
            pOutput = nullptr;
        }
        return false;
    };

    std::memcpy(pOutput, Extended ? "LZ4e" : "LZ4 ", 4);
    WriteU32(pOutput + 4, static_cast<uint32_t>(nLength));
    WriteU32(pOutput + 8, 0);
    WriteU32(pOutput + 12, 0);
    size_t blockSize;
    // The match buckets allocate; catching the exception here lets fail release an output buffer
    // allocated above.
    try {
        blockSize = CompressSequences<Extended>(pData, nLength, pOutput, capacity);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (blockSize == 0 || blockSize > LZ4_MAX_INPUT)
        return fail();
    WriteU32(pOutput + 8, static_cast<uint32_t>(blockSize));
    if (bShrink && blockSize < capacity)
        if (auto* shrunk = static_cast<unsigned char*>(std::realloc(pOutput, blockSize)))
            pOutput = shrunk;
    nSize = blockSize;
    return true;
}

} // namespace

// After a failure a container has had its buffer freed and pOutput nulled, while a single block
// leaves a buffer given by the caller in place, so the caller must look at pOutput again before
// using it.
bool DecompressLZ4(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    if (!pData)
        return false;
    if (nLength >= 4 && IsContainerMagic(pData))
        return DecompressContainer(pData, nLength, pOutput, nSize);
    return DecompressBlock(pData, nLength, pOutput, nSize);
}

bool CompressLZ4(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize, bool bExtended)
{
    return bExtended ? CompressLZ4Extended(pData, nLength, pOutput, nSize)
                     : CompressLZ4Plain(pData, nLength, pOutput, nSize);
}

bool CompressLZ4Plain(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    return CompressBlock<false>(pData, nLength, pOutput, nSize, true);
}

bool CompressLZ4Extended(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    return CompressBlock<true>(pData, nLength, pOutput, nSize, true);
}

bool CompressLZ4ExtendedKeepBuffer(const unsigned char* pData, size_t nLength, unsigned char*& pOutput,
                                   size_t& nSize)
{
    // Without the shrink the buffer keeps its capacity, but nSize still returns the block size, so
    // a caller reusing the buffer must remember the capacity itself.
    return CompressBlock<true>(pData, nLength, pOutput, nSize, false);
}
