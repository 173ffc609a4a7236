/*
 * Splits large input into pieces that are compressed independently, then joins or streams the
 * results. In memory, chunks are compressed in parallel to plain blocks, collected in chunk order
 * and copied behind one 32-byte header. For files, buckets pass one after another through a single
 * pair of reused buffers; the header and offset table go out first as zeros to hold their place
 * and are rewritten once the sizes are known. Both file writers commit their CReplacingFile as the
 * last step, after the writes have succeeded.
 */
#include "packing/lz4_container.h"

#include "packing/lz4_codec.h"
#include "platform/processor_count.h"
#include "platform/safe_file.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The buffers come from malloc or realloc, so their owner must release them with free; the default
// deleter would use delete.
struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using TMallocBuffer = std::unique_ptr<unsigned char, TFreeDeleter>;

void WriteU32(unsigned char* p, uint32_t value)
{
    // Lowest byte first whatever the host's byte order, and p needs no alignment: 0x00010203 is
    // stored as 03 02 01 00.
    for (int i = 0; i < 4; ++i, value >>= 8)
        p[i] = static_cast<unsigned char>(value);
}

void WriteU64(unsigned char* p, uint64_t value)
{
    for (int i = 0; i < 8; ++i, value >>= 8)
        p[i] = static_cast<unsigned char>(value);
}

// Makes pOutput hold at least `needed` bytes; nSize is the capacity of a caller's buffer.
bool ReserveOutput(unsigned char*& pOutput, size_t nSize, size_t needed)
{
    // Without a buffer nSize means nothing and is not looked at; realloc on null then acts as
    // malloc.
    if (pOutput && nSize >= needed)
        return true;
    auto* grown = static_cast<unsigned char*>(std::realloc(pOutput, needed));
    // A failed realloc leaves the old buffer valid, and pOutput still points to it, so the caller
    // keeps what it had.
    if (!grown)
        return false;
    pOutput = grown;
    return true;
}

// Best effort: compression goes on when the log cannot be written.
void WriteBucketLog(const std::string& outputName, uint64_t bucket, uint64_t readSoFar, uint64_t inputSize,
                    uint64_t codedSoFar)
{
    // The 32 stands for the fixed header; the offset table is left out. 16,777,216 bytes read and
    // 8,388,576 coded give 50.0%. Nothing has been read when the first bucket's read fails, hence
    // the guard.
    const double ratio =
        readSoFar > 0 ? (32.0 + static_cast<double>(codedSoFar)) * 100.0 / static_cast<double>(readSoFar) : 0.0;
    char line[256];
    const int length =
        std::snprintf(line, sizeof(line), "Compressed bucket %zd. Packed %llu of %llu (%llu%%). Compression ratio %0.1f%%\n",
                      static_cast<ssize_t>(bucket), static_cast<unsigned long long>(readSoFar),
                      static_cast<unsigned long long>(inputSize),
                      static_cast<unsigned long long>(inputSize > 0 ? readSoFar * 100 / inputSize : 0), ratio);
    // snprintf returns the length the whole text would have had, which can exceed the array, so it
    // is cut to the 255 characters that fit.
    if (length > 0)
        WriteFileReplacing(outputName + ".log", std::string(line, std::min(static_cast<size_t>(length), sizeof(line) - 1)));
}

} // namespace

bool CompressLZ4Auto(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize)
{
    const uint64_t cores = GetProcessorCount(false, true);
    if (nLength >= LZ4_CONTAINER_THRESHOLD && cores > 1)
        return CompressLZ4Container(pData, nLength, pOutput, nSize, static_cast<size_t>(cores));
    return CompressLZ4Plain(pData, nLength, pOutput, nSize);
}

bool CompressLZ4Container(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize,
                          size_t chunkCount)
{
    // The header stores sizes in 32 bits, and a chunk count of zero would divide by zero below.
    if (nLength > LZ4_MAX_INPUT || chunkCount == 0 || (nLength > 0 && !pData))
        return false;
    // Divides rounding up, then rounds up to a multiple of 16. 100 bytes in 3 chunks: 34 becomes
    // 48, giving 48, 48 and 4. 20 bytes in 4 chunks: 5 becomes 16, and the loop below cuts the
    // count to 2, giving 16 and 4. That loop also keeps nLength - start from going below zero for
    // the last chunk.
    const size_t chunk = ((nLength + chunkCount - 1) / chunkCount + 15) / 16 * 16;
    // Rounding the chunks up could leave nothing for the last ones on a very small input.
    while (chunkCount > 1 && (chunkCount - 1) * chunk > nLength)
        --chunkCount;

    // The null entries make CompressLZ4Plain allocate a buffer for each chunk.
    std::vector<unsigned char*> blocks(chunkCount, nullptr);
    std::vector<size_t> sizes(chunkCount, 0);
    // One char per chunk, not vector<bool>: packed bits would make parallel writes to neighbouring
    // elements a data race.
    std::vector<char> done(chunkCount, 0);
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, chunkCount, 1),
        [&](const tbb::blocked_range<size_t>& range) {
            for (size_t k = range.begin(); k != range.end(); ++k) {
                const size_t start = k * chunk;
                const size_t length = k + 1 < chunkCount ? chunk : nLength - start;
                done[k] = CompressLZ4Plain(pData + start, length, blocks[k], sizes[k]);
            }
        },
        tbb::simple_partitioner());
    std::vector<TMallocBuffer> owned;
    owned.reserve(chunkCount);
    uint64_t total = 0;
    bool ok = true;
    // Runs through all the chunks even after a failed one, so that every block has an owner before
    // the returns below.
    for (size_t k = 0; k < chunkCount; ++k) {
        owned.emplace_back(blocks[k]);
        ok = ok && done[k] && blocks[k];
        total += sizes[k];
    }
    // The total includes the blocks' own 16-byte headers and has to fit the 32-bit field at offset
    // 8.
    if (!ok || total > LZ4_MAX_INPUT)
        return false;

    const size_t size = LZ4_CONTAINER_HEADER_SIZE + static_cast<size_t>(total);
    if (!ReserveOutput(pOutput, nSize, size))
        return false;
    std::memcpy(pOutput, "lz4 ", 4);
    WriteU32(pOutput + 4, static_cast<uint32_t>(nLength));
    WriteU32(pOutput + 8, static_cast<uint32_t>(total));
    WriteU32(pOutput + 12, static_cast<uint32_t>(chunkCount));
    std::memset(pOutput + 16, 0, 16);
    size_t position = LZ4_CONTAINER_HEADER_SIZE;
    for (size_t k = 0; k < chunkCount; ++k) {
        std::memcpy(pOutput + position, owned[k].get(), sizes[k]);
        position += sizes[k];
    }
    nSize = size;
    return true;
}

bool CompressFileInBuckets(const std::string& outputName, std::FILE* input, uint64_t inputSize, uint16_t flags)
{
    if (!input)
        return false;
    // Rounds up without an addition that could overflow: 40,000,000 bytes make 2 full buckets and
    // a partial one, so 3, and the table ends at 32 + 24 = 56.
    const uint64_t buckets = inputSize / LZ4_FILE_BUCKET_SIZE + (inputSize % LZ4_FILE_BUCKET_SIZE != 0);
    const uint64_t tableEnd = 32 + 8 * buckets;
    try {
        std::vector<unsigned char> table(static_cast<size_t>(tableEnd), 0);
        const size_t bucketBytes = static_cast<size_t>(std::min(inputSize, LZ4_FILE_BUCKET_SIZE));
        TMallocBuffer data(static_cast<unsigned char*>(std::malloc(bucketBytes + LZ4_INPUT_SPARE)));
        size_t capacity = LZ4BlockBound(bucketBytes);
        unsigned char* coded = static_cast<unsigned char*>(std::malloc(capacity));
        TMallocBuffer codedOwner(coded);
        if (!data || !coded)
            return false;
        CReplacingFile out(outputName);
        if (!out.IsOpen() || !out.Write(table.data(), table.size()))
            return false;

        uint64_t readSoFar = 0, codedSoFar = 0;
        for (uint64_t bucket = 0; bucket < buckets; ++bucket) {
            const size_t length = static_cast<size_t>(std::min(LZ4_FILE_BUCKET_SIZE, inputSize - readSoFar));
            // The buckets follow the table without gaps, so each offset is the table's end plus
            // all that was coded before.
            WriteU64(table.data() + 32 + 8 * bucket, tableEnd + codedSoFar);
            bool ok = std::fread(data.get(), 1, length, input) == length;
            if (ok) {
                readSoFar += length;
                size_t size = capacity;
                ok = CompressLZ4ExtendedKeepBuffer(data.get(), length, coded, size);
                // The compressor may have moved the buffer with realloc, which frees the old
                // address. The owner must forget that address before it takes the new one, or
                // reset would free it a second time.
                codedOwner.release();
                codedOwner.reset(coded);
                capacity = std::max(capacity, size);
                // The block header is dropped; a bucket's decoded size follows from the bucket
                // size and, for the last one, the input size.
                ok = ok && out.Write(coded + LZ4_BLOCK_HEADER_SIZE, size - LZ4_BLOCK_HEADER_SIZE);
                if (ok)
                    codedSoFar += size - LZ4_BLOCK_HEADER_SIZE;
            }
            // Written for a failed bucket too, before the return, so the log shows how far the
            // work got.
            WriteBucketLog(outputName, bucket, readSoFar, inputSize, codedSoFar);
            if (!ok)
                return false;
        }

        WriteU64(table.data(), 32 + codedSoFar);
        WriteU64(table.data() + 8, inputSize);
        WriteU32(table.data() + 16, static_cast<uint32_t>(LZ4_FILE_BUCKET_SIZE));
        table[24] = static_cast<unsigned char>(flags);
        table[25] = static_cast<unsigned char>(flags >> 8);
        std::memcpy(table.data() + 28, "LZ4e", 4);
        // The table has kept its size, so this write covers exactly the zeros put there at the
        // start.
        return std::fseek(out.Get(), 0, SEEK_SET) == 0 && out.Write(table.data(), table.size()) && out.Commit();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CompressToLZ4File(const unsigned char* pData, size_t nLength, const std::string& outputName)
{
    unsigned char* block = nullptr;
    size_t size = 0;
    if (!CompressLZ4Extended(pData, nLength, block, size))
        return false;
    TMallocBuffer owner(block);
    CReplacingFile out(outputName);
    return out.IsOpen() && out.Write(block, size) && out.Commit();
}

bool ReadWholeFile(const std::string& fileName, unsigned char*& pBuffer, size_t& nSize)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t fileSize = ftello(file);
    // ftello gives -1 on error, which is refused here along with empty files. The upper limit
    // keeps length + 16 from wrapping around.
    if (fileSize <= 0 || static_cast<uint64_t>(fileSize) > SIZE_MAX - LZ4_INPUT_SPARE || fseeko(file, 0, SEEK_SET) != 0)
        return false;
    const size_t length = static_cast<size_t>(fileSize);
    // Noted before ReserveOutput, after which pBuffer is non-null in either case.
    const bool bAllocating = pBuffer == nullptr;
    if (!ReserveOutput(pBuffer, nSize, length + LZ4_INPUT_SPARE))
        return false;
    if (std::fread(pBuffer, 1, length, file) != length) {
        if (bAllocating) {
            std::free(pBuffer);
            pBuffer = nullptr;
        } else {
            // The caller's buffer may have grown before the read failed; nSize then reports the
            // capacity it has now.
            nSize = std::max(nSize, length + LZ4_INPUT_SPARE);
        }
        return false;
    }
    std::memset(pBuffer + length, 0, LZ4_INPUT_SPARE);
    nSize = length;
    return true;
}
