// Random-access reads of a packed table, and LZ4-format block throughput.
#include "packing/lz4_codec.h"
#include "packing/random_access_lzw_buffer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace RandomAccessLZWBuffer;

// A register-like table: mostly "no mate", small depths, some unknown marks.
std::vector<unsigned char> TableData(size_t count)
{
    // The fixed seed gives the same table on every call, so runs and threads measure equal data.
    std::mt19937 random(1);
    std::vector<unsigned char> data(count);
    for (auto& e : data) {
        const uint32_t r = random() % 100;
        // Of the 100 values of r, 60 give 0, three (60 to 62) give 255 and the other 37 give an
        // odd number from 1 to 15: r = 63 gives 1 + 2 * 7 = 15, r = 64 gives 1.
        e = r < 60 ? 0 : r < 63 ? 255 : static_cast<unsigned char>(1 + 2 * (r % 8));
    }
    return data;
}

void BM_LZWRandomGet(benchmark::State& state)
{
    const auto data = TableData(64 * 16384);
    // The buffer is local and the library calls the function once per thread, so with eight
    // threads each packs and reads a buffer object of its own. Packing comes before the loop and
    // is not timed.
    CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0> buffer(true);
    if (!buffer.Pack(data.size(), data.data(), false, 0, 0, 1)) {
        state.SkipWithError("pack failed");
        return;
    }
    std::mt19937 random(2);
    unsigned sum = 0;
    // The timed step includes drawing the index. The table has 2^20 entries, which divides the
    // generator's 2^32 values evenly, so each entry is equally likely.
    for (auto _ : state)
        sum += buffer.Get(random() % data.size(), false);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LZWRandomGet)->Threads(1)->Threads(8);

void BM_LZWUnpackAll(benchmark::State& state)
{
    const auto data = TableData(64 * 16384);
    CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0> buffer(true);
    if (!buffer.Pack(data.size(), data.data(), false, 0, 0, 1)) {
        state.SkipWithError("pack failed");
        return;
    }
    for (auto _ : state) {
        auto [pointer, count] = buffer.UnpackAll();
        benchmark::DoNotOptimize(pointer);
        // The unpacked array belongs to the caller and must be released with free in each pass.
        // That release is part of the measured time.
        std::free(pointer);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LZWUnpackAll);

// Packing a whole table as the precalculated-data files are packed for random access: the
// largest data the program codes (a file of millions of positions).
void BM_LZWPackTable(benchmark::State& state)
{
    const auto data = TableData(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new buffer in each pass makes every Pack start from an empty object. Its construction
        // and destruction are timed too.
        CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0> buffer(true);
        if (!buffer.Pack(data.size(), data.data(), false, 0, 0, 1)) {
            state.SkipWithError("pack failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.GetMemoryUsed());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LZWPackTable)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// Text-like input of 1 MiB: words from a small vocabulary with numbers.
std::vector<unsigned char> LZ4Input()
{
    static const char* const words[] = {"mate ", "in ", "three ", "white ", "black ", "king ", "rook ",
                                        "bishop ", "knight ", "pawn ", "e4 ", "Qh5+ ", "\n"};
    std::mt19937 random(3);
    std::vector<unsigned char> bytes;
    while (bytes.size() < (1u << 20)) {
        // The 13 must equal the number of entries in words, or the index leaves the array or
        // misses words.
        const char* word = words[random() % 13];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
        if (random() % 4 == 0)
            bytes.push_back(static_cast<unsigned char>('0' + random() % 10));
    }
    // The last word and digit may run past 1 MiB, by at most 7 bytes, so this only ever cuts.
    bytes.resize(1u << 20);
    return bytes;
}

void BM_LZ4Compress(benchmark::State& state)
{
    const bool bExtended = state.range(0) != 0;
    const auto input = LZ4Input();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        size_t size = 0;
        if (!CompressLZ4(input.data(), input.size(), out, size, bExtended))
            state.SkipWithError("compress failed");
        // CompressLZ4 sets out to a block it allocates, which the caller frees.
        std::free(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_LZ4Compress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LZ4Decompress(benchmark::State& state)
{
    const bool bExtended = state.range(0) != 0;
    const auto input = LZ4Input();
    unsigned char* block = nullptr;
    size_t blockSize = 0;
    if (!CompressLZ4(input.data(), input.size(), block, blockSize, bExtended)) {
        state.SkipWithError("compress failed");
        return;
    }
    // The room beyond the input size is the spare the decoder is given. The loop sets out and size
    // afresh, so each pass offers the whole buffer.
    std::vector<unsigned char> output(input.size() + LZ4_BLOCK_OUTPUT_SPARE);
    for (auto _ : state) {
        unsigned char* out = output.data();
        size_t size = output.size();
        if (!DecompressLZ4(block, blockSize, out, size))
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(out);
    }
    // Every pass reads the same block, so it is freed only after the loop.
    std::free(block);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
    // Compressed size over raw size: 0.25 would mean a block a quarter as long as the input.
    state.counters["ratio"] = static_cast<double>(blockSize) / static_cast<double>(input.size());
}
BENCHMARK(BM_LZ4Decompress)->Arg(0)->Arg(1);

} // namespace
