// LZ4-format blocks put to work on large data: containers compressed on all cores, files
// compressed in 16 MiB buckets, whole-image files, and whole-file reading.
//
// Container (little-endian): 0 "lz4 " (or "lz4e", read only), 4 u32 total decoded size,
// 8 u32 total size of the blocks, 12 u32 block count, 16 zeros up to 32, then the blocks.
// DecompressLZ4 (lz4_codec.h) decodes containers as well as blocks.
//
// Bucketed file (little-endian): 0 u64 32 + coded bucket bytes (the offset table not counted),
// 8 u64 input size, 16 u32 bucket size (16 MiB), 20 u32 0, 24 u16 flags, 26 u16 0, 28 "LZ4e",
// 32 u64 per bucket: offset of its coded sequences in the file; then the buckets, each the
// sequences of one extended block without the block header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr size_t LZ4_CONTAINER_THRESHOLD = 2097152;
constexpr uint64_t LZ4_FILE_BUCKET_SIZE = 16777216;

// A container of plain blocks, one per processor core, when the input has at least 2 MiB and the
// machine more than one core; else a single plain block. The result goes into the caller's buffer
// (nSize = its capacity), grown with realloc if needed, or into a new one; nSize is then the
// result's size.
bool CompressLZ4Auto(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize);

// The container of CompressLZ4Auto with `chunkCount` chunks, each a multiple of 16 bytes but the
// last, compressed in parallel.
bool CompressLZ4Container(const unsigned char* pData, size_t nLength, unsigned char*& pOutput, size_t& nSize,
                          size_t chunkCount);

// Compresses `inputSize` bytes read from `input` into a bucketed file. After each bucket the text
// file outputName + ".log" is rewritten with the progress. The file appears only when complete.
bool CompressFileInBuckets(const std::string& outputName, std::FILE* input, uint64_t inputSize, uint16_t flags);

// One extended block of the whole data, written to a new file (which appears only when complete).
bool CompressToLZ4File(const unsigned char* pData, size_t nLength, const std::string& outputName);

// Loads a whole non-empty file. The buffer (nSize = its capacity, or null) is made to hold the
// file + 16 spare bytes, which are zeroed; on success nSize is the file size. On failure a buffer
// this call allocated is released.
bool ReadWholeFile(const std::string& fileName, unsigned char*& pBuffer, size_t& nSize);
