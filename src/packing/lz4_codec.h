// Blocks of LZ4-style sequences behind a 16-byte header of our own (little-endian):
//   0  "LZ4"   3  variant: ' ' plain sequences, 'e' extended sequences, '2' plain sequences with
//                the decoded size at offset 12 (read only)
//   4  u32 decoded size   8  u32 block size, header included   12 u32 0 (or the decoded size)
// Plain sequences are those of the standard LZ4 block format. Extended ones ("LZ4e") reach back
// up to 16 MiB and code long matches more compactly.
//
// Buffers handed back are allocated with malloc/realloc and freed by the caller with free. A
// size parameter that comes with a caller's buffer gives that buffer's capacity in bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t LZ4_BLOCK_HEADER_SIZE = 16;
constexpr size_t LZ4_CONTAINER_HEADER_SIZE = 32;
// Room the decoder asks for behind its output: a block's, and a container's.
constexpr size_t LZ4_BLOCK_OUTPUT_SPARE = 32;
constexpr size_t LZ4_CONTAINER_OUTPUT_SPARE = 16;
// Room kept behind every input read from a file, for decoders that read ahead.
constexpr size_t LZ4_INPUT_SPARE = 16;
constexpr uint64_t LZ4_MAX_INPUT = 0xFFFFFFFFull;

// The largest block the compressors can make from `length` input bytes.
constexpr size_t LZ4BlockBound(size_t length)
{
    return LZ4_BLOCK_HEADER_SIZE + length + length / 255 + 16;
}

// Decodes a block, or a container of blocks (lower-case magic "lz4 " or "lz4e").
// - With pOutput null a buffer is allocated: decoded size + 32 bytes for a block, total + 16 for
//   a container.
// - A caller's buffer (nSize = its capacity) must hold a block's decoded size + 32 bytes, else the
//   call fails and leaves it alone; a container grows it to its total + 16 with realloc.
// - On success nSize is the decoded size.
// - Every length, offset and size is checked against the buffers: a damaged block fails. A
//   failed container releases the buffer and sets it to null and the size to 0; a failed block
//   releases only a buffer that this call allocated.
bool DecompressLZ4(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize);

// One block: extended sequences with bExtended, else plain.
bool CompressLZ4(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize,
                 bool bExtended);
// Compress one block of at most 4,294,967,295 bytes. With pOutput null a buffer is allocated; a
// caller's buffer (nSize = its capacity) is grown with realloc when it could be too small. On
// success nSize is the block size and the buffer is shrunk to it. On failure a buffer that this
// call allocated is released and pOutput is null again.
bool CompressLZ4Plain(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize);
bool CompressLZ4Extended(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize);
// CompressLZ4Extended without the final shrink, for callers that reuse one buffer.
bool CompressLZ4ExtendedKeepBuffer(const unsigned char* pData, size_t nLength, unsigned char*& pOutput,
                                   size_t& nSize);
