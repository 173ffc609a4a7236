/*
 * Exercises the LZ4 packing code at three levels: single blocks in a standard and an extended
 * dialect, containers that hold several blocks, and files. Seeded generators build inputs,
 * Compress and Decompress wrap the codec's malloc-style buffers in vectors, and ParseSequences
 * reads blocks independently of the decoder so that the encoding itself can be checked. Other
 * tests damage sizes, offsets and payload bytes, or exchange blocks with liblz4 in both
 * directions. Blocks start with a 16-byte header: magic, decoded size at offset 4, block size
 * including the header at 8.
 */
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "platform/processor_count.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<unsigned char>;

std::string TempPath(const std::string& name)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "velmora_lz4";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TBytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is flushed and closed when it goes out of scope, so a test can open the file as soon
// as this returns.
void WriteFile(const std::string& path, const TBytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t U32At(const TBytes& bytes, size_t offset)
{
    // The bytes promote to int, so the top one is cast first: shifting a value of 128 or more by
    // 24 would not fit a signed int. The order is little-endian, whatever the host's own order.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint64_t U64At(const TBytes& bytes, size_t offset)
{
    return U32At(bytes, offset) | static_cast<uint64_t>(U32At(bytes, offset + 4)) << 32;
}

TBytes Random(size_t n, unsigned seed)
{
    // The standard fixes the sequence mt19937 yields for a seed, so a failing input can be
    // reproduced on another platform.
    std::mt19937 random(seed);
    TBytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// Text-like data: words from a small vocabulary, so matches of all lengths and distances occur.
TBytes Words(size_t n, unsigned seed)
{
    static const char* const words[] = {"mate ", "in ", "three ", "white ", "black ", "king ", "rook ", "e4 ", "Qh5+ ", "\n"};
    std::mt19937 random(seed);
    TBytes bytes;
    while (bytes.size() < n) {
        const char* word = words[random() % 10];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
    }
    // The loop appends whole words and can overshoot n by part of a word, which is cut off here.
    bytes.resize(n);
    return bytes;
}

// Slices of a random pool at random places: compressible, with few repeats of any one word,
// which keeps the match finder quick on large inputs.
TBytes Slices(size_t n, unsigned seed)
{
    const TBytes pool = Random(65536, seed);
    std::mt19937 random(seed);
    TBytes bytes;
    while (bytes.size() < n) {
        // The largest start and length give 59999 + 5015 = 65014, still inside the 65536-byte
        // pool.
        const size_t start = random() % 60000, length = 16 + random() % 5000;
        bytes.insert(bytes.end(), pool.begin() + static_cast<long>(start),
                     pool.begin() + static_cast<long>(std::min<size_t>(start + length, pool.size())));
    }
    bytes.resize(n);
    return bytes;
}

std::vector<TBytes> VariedInputs()
{
    std::vector<TBytes> inputs = {{}, {42}, {1, 2, 3}, TBytes(100, 7), TBytes(100000, 0), Random(70000, 1),
                                  Words(200000, 2)};
    for (size_t period = 1; period <= 20; ++period) { // short periods test the distance cap
        TBytes bytes(5000);
        // 37 is odd, so the values within one period are all different and the bytes really repeat
        // at that period, not at a shorter one.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i % period * 37);
        inputs.push_back(bytes);
    }
    TBytes runs;
    std::mt19937 random(3);
    while (runs.size() < 60000)
        runs.insert(runs.end(), 1 + random() % 600, static_cast<unsigned char>(random() % 4));
    inputs.push_back(runs);
    // A random stretch repeated 100 KB later: only the extended dialect can reach back to it.
    TBytes far = Random(100000, 4);
    far.insert(far.end(), far.begin(), far.begin() + 50000);
    // This input has to stay last: BothDialectsRoundTripVariedData fetches it with back() to
    // compare the two dialects.
    inputs.push_back(far);
    return inputs;
}

// One run of literals and the match after it. The raw coding bytes are kept beside the decoded
// numbers so that a test can pin the exact encoding; the token and the literals are not among
// them.
struct TSequence {
    size_t nLiterals;
    size_t nMatch; // 0: none
    size_t nOffset;
    std::vector<unsigned char> matchCoding; // the bytes between the literals and the end of the sequence
};

// An independent reading of a block's sequences, for checking what the compressor wrote.
std::vector<TSequence> ParseSequences(const TBytes& block)
{
    // The fourth magic byte selects the dialect: 'e' is the extended one, other values are read
    // with the standard layout.
    const bool bExtended = block[3] == 'e';
    std::vector<TSequence> sequences;
    size_t ip = 16;
    // Adds bytes to the value until one below 255 ends the run, so 255, 45 adds 300. A length that
    // is an exact multiple of 255 still needs a closing 0. Running off the block throws through
    // at().
    auto lengthBytes = [&](size_t& value) {
        unsigned char b;
        do {
            b = block.at(ip++);
            value += b;
        } while (b == 255);
    };
    while (ip < block.size()) {
        TSequence s{};
        const unsigned token = block[ip++];
        s.nLiterals = token >> 4;
        if (s.nLiterals == 15)
            lengthBytes(s.nLiterals);
        ip += s.nLiterals;
        // The closing sequence has literals but no match, and it shows only by the block ending
        // here. nMatch stays 0, which callers use to tell it from the others.
        if (ip >= block.size()) {
            sequences.push_back(s);
            break;
        }
        const size_t start = ip;
        // The low nibble holds the match length minus 4, so 19 means the nibble is at its maximum
        // of 15 and more length may follow.
        s.nMatch = (token & 15) + 4;
        int offsetBytes = 2;
        // The extension byte comes before the offset: its low 7 bits add to the length, with 127
        // announcing further length bytes, and its top bit selects a 3-byte offset. For example,
        // 0x80 adds nothing and asks for three offset bytes.
        if (bExtended && s.nMatch == 19) {
            const unsigned x = block.at(ip++);
            s.nMatch += x & 127;
            if ((x & 127) == 127)
                lengthBytes(s.nMatch);
            offsetBytes = x & 128 ? 3 : 2;
        }
        for (int i = 0; i < offsetBytes; ++i)
            s.nOffset |= static_cast<size_t>(block.at(ip++)) << (8 * i);
        // In the standard dialect the extra length bytes follow the offset, so this cannot be
        // merged with the extended case above.
        if (!bExtended && s.nMatch == 19)
            lengthBytes(s.nMatch);
        s.matchCoding.assign(block.begin() + start, block.begin() + ip);
        sequences.push_back(s);
    }
    return sequences;
}

TBytes Compress(const TBytes& input, bool bExtended)
{
    // A null pointer with size 0 makes the codec allocate the buffer. Ownership passes to the
    // caller, who releases it with free.
    unsigned char* out = nullptr;
    size_t size = 0;
    EXPECT_TRUE(CompressLZ4(input.data(), input.size(), out, size, bExtended));
    TBytes block(out, out + size);
    std::free(out);
    return block;
}

// Decodes with a buffer of our own making; the input gets no spare bytes, so a read past its end
// shows under the address sanitizer.
bool Decompress(const TBytes& packed, TBytes& result)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    const bool ok = DecompressLZ4(packed.data(), packed.size(), out, size);
    // On failure the size is not used and the result is left empty, so no test can compare bytes
    // from a failed decode.
    result.assign(out, out + (ok ? size : 0));
    std::free(out);
    return ok;
}

} // namespace

TEST(LZ4Codec, BothDialectsRoundTripVariedData)
{
    for (bool bExtended : {false, true}) {
        for (const TBytes& input : VariedInputs()) {
            SCOPED_TRACE(testing::Message() << "extended " << bExtended << " size " << input.size());
            const TBytes block = Compress(input, bExtended);
            // The smallest block is the 16-byte header plus one token.
            ASSERT_GE(block.size(), 17u);
            EXPECT_EQ(std::string(block.begin(), block.begin() + 4), bExtended ? "LZ4e" : "LZ4 ");
            EXPECT_EQ(U32At(block, 4), input.size());
            EXPECT_EQ(U32At(block, 8), block.size());
            EXPECT_EQ(U32At(block, 12), 0u);
            EXPECT_LE(block.size(), LZ4BlockBound(input.size()));
            TBytes output;
            ASSERT_TRUE(Decompress(block, output));
            EXPECT_EQ(output, input);
            // Every match honours the distance rules the format promises.
            for (const TSequence& s : ParseSequences(block)) {
                if (s.nMatch == 0)
                    continue;
                EXPECT_GE(s.nOffset, 4u);
                // Below distance 16 a match may not be longer than its distance, so it never
                // overlaps the bytes it is producing. From 16 on, overlap is allowed.
                if (s.nOffset < 16) {
                    EXPECT_LE(s.nMatch, s.nOffset);
                }
                // A 3-byte offset is flagged in the extension byte, which exists only when the
                // length nibble is 15, hence a length of at least 19.
                if (s.nOffset > 65535) {
                    EXPECT_GE(s.nMatch, 19u);
                }
            }
        }
    }
    // The far repeat is found only by the extended dialect.
    const TBytes far = VariedInputs().back();
    // The second stretch is 50000 bytes of random data at distance 100000. The standard dialect
    // has to store it as literals, while the extended one codes it in matches and must save more
    // than 40000 bytes.
    EXPECT_LT(Compress(far, true).size() + 40000, Compress(far, false).size());
}

TEST(LZ4Codec, EmptyInputAndRunOfEqualBytes)
{
    const TBytes empty = Compress({}, false);
    EXPECT_EQ(empty.size(), 17u);
    EXPECT_EQ(empty[16], 0);

    const TBytes run = Compress(TBytes(100, 'x'), false);
    const auto sequences = ParseSequences(run);
    ASSERT_EQ(sequences.size(), 4u);
    // The distance rule makes the run grow by doubling: 4 literals, then 4 bytes from distance 4
    // (8 in all), 8 from distance 8 (16 in all), and 84 from distance 16, where overlap is
    // allowed, to reach 100. An empty sequence closes the block.
    const size_t expected[4][3] = {{4, 4, 4}, {0, 8, 8}, {0, 84, 16}, {0, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sequences[i].nLiterals, expected[i][0]) << i;
        EXPECT_EQ(sequences[i].nMatch, expected[i][1]) << i;
        EXPECT_EQ(sequences[i].nOffset, expected[i][2]) << i;
    }
}

TEST(LZ4Codec, ExtendedMatchCoding)
{
    const TBytes random = Random(70000, 5);
    auto findMatch = [](const TBytes& block, size_t offset) {
        for (const TSequence& s : ParseSequences(block))
            if (s.nOffset == offset)
                return s;
        return TSequence{};
    };
    // 19 bytes at distance 70,000: nibble 15, extension byte 0x80, a 3-byte offset.
    TBytes input = random;
    input.insert(input.end(), random.begin(), random.begin() + 19);
    // This byte differs from the one that would continue the repeat, so the match ends at exactly
    // 19 bytes.
    input.push_back(static_cast<unsigned char>(random[19] + 1));
    TBytes block = Compress(input, true);
    TSequence s = findMatch(block, 70000);
    EXPECT_EQ(s.nMatch, 19u);
    // The offset is little-endian: 0x70, 0x11, 0x01 is 0x011170 = 70000. The low 7 bits of 0x80
    // are 0, so the length stays at 19.
    EXPECT_EQ(s.matchCoding, (std::vector<unsigned char>{0x80, 0x70, 0x11, 0x01}));
    // 18 bytes at that distance are not worth a match.
    input.resize(70000);
    input.insert(input.end(), random.begin(), random.begin() + 18);
    input.push_back(static_cast<unsigned char>(random[18] + 1));
    EXPECT_EQ(findMatch(Compress(input, true), 70000).nMatch, 0u);

    // 19 + 127 + 300 bytes: extension byte 127, then 255 and 45, then the 2-byte offset.
    input.assign(random.begin(), random.begin() + 1000);
    input.insert(input.end(), random.begin(), random.begin() + 446);
    input.push_back(static_cast<unsigned char>(random[446] + 1));
    s = findMatch(Compress(input, true), 1000);
    EXPECT_EQ(s.nMatch, 446u);
    // The top bit of 127 is clear, so two offset bytes follow the length bytes: 0xE8, 0x03 is
    // 0x03E8 = 1000.
    EXPECT_EQ(s.matchCoding, (std::vector<unsigned char>{127, 255, 45, 0xE8, 0x03}));
    TBytes output;
    ASSERT_TRUE(Decompress(Compress(input, true), output));
    EXPECT_EQ(output, input);
}

TEST(LZ4Codec, VariantTwoTakesItsSizeFromOffset12)
{
    const TBytes input = Words(5000, 6);
    TBytes block = Compress(input, false);
    block[3] = '2';
    // The size has to be copied before offset 4 is overwritten. A decoder that still read it from
    // there would see 0xEEEEEEEE instead of 5000.
    std::memcpy(block.data() + 12, block.data() + 4, 4);
    std::memset(block.data() + 4, 0xEE, 4);
    TBytes output;
    ASSERT_TRUE(Decompress(block, output));
    EXPECT_EQ(output, input);
}

TEST(LZ4Codec, CallerBuffers)
{
    const TBytes input = Words(10000, 7);
    const TBytes block = Compress(input, false);
    // A caller's buffer must hold the decoded size and the 32 spare bytes.
    for (size_t capacity : {input.size() + 31, input.size() + 32}) {
        unsigned char* out = static_cast<unsigned char*>(std::malloc(capacity));
        unsigned char* given = out;
        // size goes in as the capacity and, on success, comes back as the decoded length.
        size_t size = capacity;
        const bool ok = DecompressLZ4(block.data(), block.size(), out, size);
        EXPECT_EQ(ok, capacity == input.size() + 32);
        // A single block is decoded into the caller's buffer or not at all: when the capacity is
        // too small the pointer is unchanged and the caller still owns it.
        EXPECT_EQ(out, given);
        if (ok) {
            EXPECT_EQ(TBytes(out, out + size), input);
        }
        std::free(out);
    }
    // A small caller's buffer is grown for compressing, then shrunk to the block.
    size_t size = 8;
    unsigned char* out = static_cast<unsigned char*>(std::malloc(size));
    // The call may move the buffer, so only the updated pointer may be used and freed afterwards.
    ASSERT_TRUE(CompressLZ4Extended(input.data(), input.size(), out, size));
    EXPECT_EQ(size, U32At(TBytes(out, out + 16), 8));
    std::free(out);
    // Tiny inputs fit the buffer that is allocated for them.
    for (size_t n = 0; n < 40; ++n) {
        const TBytes tiny = Random(n, static_cast<unsigned>(n));
        TBytes output;
        ASSERT_TRUE(Decompress(Compress(tiny, false), output));
        EXPECT_EQ(output, tiny);
    }
}

TEST(LZ4Codec, DamagedBlocksFailCleanly)
{
    const TBytes input = Words(20000, 8);
    for (bool bExtended : {false, true}) {
        const TBytes block = Compress(input, bExtended);
        TBytes output;
        // A block cut short fails, unless only its empty closing sequence is missing.
        for (size_t cut = 0; cut < block.size(); cut += 1 + cut / 8)
            if (Decompress(TBytes(block.begin(), block.begin() + cut), output)) {
                // The last byte is then a lone token without literals or match, so all output has
                // already been produced when the block ends.
                EXPECT_TRUE(cut == block.size() - 1 && output == input) << cut;
            }

        TBytes bad = block;
        bad[0] = 'X';
        EXPECT_FALSE(Decompress(bad, output));
        // The decoded size must agree exactly with what the sequences produce: one byte less, one
        // more, zero and the largest 32-bit value are all refused.
        for (uint32_t decoded : {uint32_t(input.size() - 1), uint32_t(input.size() + 1), 0u, 0xFFFFFFFFu}) {
            bad = block;
            std::memcpy(bad.data() + 4, &decoded, 4);
            EXPECT_FALSE(Decompress(bad, output)) << decoded;
        }
        std::mt19937 random(9);
        for (int trial = 0; trial < 500; ++trial) {
            bad = block;
            for (int i = 0; i < 1 + trial % 5; ++i)
                bad[16 + random() % (bad.size() - 16)] = static_cast<unsigned char>(random());
            // Only bytes after the header are damaged, and a changed literal can still decode. The
            // content may then differ, but the length must still be the one in the header.
            if (Decompress(bad, output)) {
                EXPECT_EQ(output.size(), input.size());
            }
        }
    }
    // An offset reaching before the start of the output, and the offset 0.
    for (unsigned char offsetLow : {5, 0}) {
        TBytes bad = {'L', 'Z', '4', ' ', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 'a', 'b', 'c', 'd', offsetLow, 0};
        TBytes output;
        EXPECT_FALSE(Decompress(bad, output));
    }
}

TEST(LZ4Codec, DecodesBlocksOfTheStandardLZ4Tool)
{
    // Files made by the lz4 command-line tool in its legacy format (tests/packing/fixtures/make_fixtures.sh):
    // a 4-byte magic, then per block its u32 size and its standard LZ4 sequences.
    const std::string dir = std::string(VELMORA_SOURCE_DIR) + "/tests/packing/fixtures/";
    const TBytes source = ReadFile(dir + "interop_source.bin");
    ASSERT_EQ(source.size(), 65000u);
    for (const char* name : {"interop_source.bin.lz4", "interop_source.bin.hc.lz4"}) {
        SCOPED_TRACE(name);
        const TBytes file = ReadFile(dir + name);
        ASSERT_GE(file.size(), 8u);
        ASSERT_EQ(U32At(file, 0), 0x184C2102u);
        const uint32_t length = U32At(file, 4);
        // The file must hold exactly one block, because everything after the first 8 bytes is
        // taken as its sequences.
        ASSERT_EQ(file.size(), 8u + length);
        TBytes block = {'L', 'Z', '4', ' '};
        // Growing to 16 fills the rest of the header with zeros; the two sizes are copied in
        // afterwards, and the bytes from offset 12 stay 0.
        block.resize(16);
        const uint32_t decoded = static_cast<uint32_t>(source.size()), size = 16 + length;
        std::memcpy(block.data() + 4, &decoded, 4);
        std::memcpy(block.data() + 8, &size, 4);
        block.insert(block.end(), file.begin() + 8, file.end());
        TBytes output;
        ASSERT_TRUE(Decompress(block, output));
        EXPECT_EQ(output, source);
    }
}

TEST(LZ4Codec, PlainBlocksInteroperateWithTheSystemLiblz4)
{
    // The standard decoder wants the last 12 bytes of a block as literals (and the last 5 at
    // least). Each input here ends in 12 byte values found nowhere before them, so no match can
    // reach into them and our block ends that way.
    for (const TBytes& body : VariedInputs()) {
        TBytes input(body.size());
        // Reducing modulo 244 leaves only the values 0 to 243, which frees 244 to 255 for the
        // tail.
        std::transform(body.begin(), body.end(), input.begin(), [](unsigned char b) { return b % 244; });
        // The counter is an unsigned char, so it wraps from 255 to 0 and the loop ends after
        // exactly 12 bytes.
        for (unsigned char tail = 244; tail != 0; ++tail)
            input.push_back(tail);
        SCOPED_TRACE(testing::Message() << "size " << input.size());
        const TBytes block = Compress(input, false);
        // Confirms the precondition on the block itself, so that a failure in liblz4 below cannot
        // come from a match running into the tail.
        ASSERT_GE(ParseSequences(block).back().nLiterals, 12u);
        TBytes output(input.size() + 1, 0xAA);
        const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data() + LZ4_BLOCK_HEADER_SIZE),
                                                reinterpret_cast<char*>(output.data()),
                                                static_cast<int>(block.size() - LZ4_BLOCK_HEADER_SIZE),
                                                static_cast<int>(input.size()));
        ASSERT_EQ(decoded, static_cast<int>(input.size()));
        output.pop_back();
        EXPECT_EQ(output, input);
    }
    // The empty block's lone token is an empty block to liblz4 too.
    const TBytes empty = Compress({}, false);
    char none = 0;
    // One input byte and an output capacity of 0: the result 0 means zero bytes decoded, while
    // liblz4 reports errors as negative numbers.
    EXPECT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(empty.data() + LZ4_BLOCK_HEADER_SIZE), &none, 1, 0), 0);

    // The other way: liblz4's blocks, offset-1 runs and all, under our header decode with ours.
    std::vector<TBytes> inputs = VariedInputs();
    inputs.push_back(Slices(300000, 11));
    for (const TBytes& input : inputs) {
        SCOPED_TRACE(testing::Message() << "size " << input.size());
        // A higher acceleration makes liblz4 search less thoroughly, so the same input gives a
        // different mix of literals and matches to decode.
        for (int acceleration : {1, 8}) {
            // LZ4_compressBound gives the worst-case size, so compression cannot fail for lack of
            // room, even on random input.
            TBytes block(LZ4_BLOCK_HEADER_SIZE + static_cast<size_t>(LZ4_compressBound(static_cast<int>(input.size()))));
            const int length = LZ4_compress_fast(reinterpret_cast<const char*>(input.data()),
                                                 reinterpret_cast<char*>(block.data() + LZ4_BLOCK_HEADER_SIZE),
                                                 static_cast<int>(input.size()),
                                                 static_cast<int>(block.size() - LZ4_BLOCK_HEADER_SIZE), acceleration);
            ASSERT_GT(length, 0);
            block.resize(LZ4_BLOCK_HEADER_SIZE + static_cast<size_t>(length));
            // The block size has to be taken after the resize above, since it counts the header
            // and the bytes actually written.
            const uint32_t decodedSize = static_cast<uint32_t>(input.size()), blockSize = static_cast<uint32_t>(block.size());
            std::memcpy(block.data(), "LZ4 ", 4);
            std::memcpy(block.data() + 4, &decodedSize, 4);
            std::memcpy(block.data() + 8, &blockSize, 4);
            std::memset(block.data() + 12, 0, 4);
            TBytes output;
            ASSERT_TRUE(Decompress(block, output)) << acceleration;
            EXPECT_EQ(output, input) << acceleration;
        }
    }
}

TEST(LZ4Container, ChunksPerCoreAndRoundTrip)
{
    // 2097152 bytes divide evenly into 4 chunks of 524288, which puts the end of the input exactly
    // on a chunk boundary.
    const TBytes input = Slices(2097152, 10);
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_TRUE(CompressLZ4Container(input.data(), input.size(), out, size, 4));
    TBytes container(out, out + size);
    std::free(out);
    EXPECT_EQ(std::string(container.begin(), container.begin() + 4), "lz4 ");
    EXPECT_EQ(U32At(container, 4), input.size());
    // The size at offset 8 leaves out the container's own 32-byte header, unlike a block's size
    // field, which includes its header.
    EXPECT_EQ(U32At(container, 8) + 32, container.size());
    EXPECT_EQ(U32At(container, 12), 4u);
    size_t at = 32;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::string(container.begin() + at, container.begin() + at + 4), "LZ4 ");
        EXPECT_EQ(U32At(container, at + 4), 524288u) << k; // the last chunk is full, not empty
        // There is no table of chunks: each block's own size field leads to the next, so one wrong
        // size loses all the chunks after it.
        at += U32At(container, at + 8);
    }
    TBytes output;
    ASSERT_TRUE(Decompress(container, output));
    EXPECT_EQ(output, input);

    // A caller's buffer that is too small is grown.
    unsigned char* small = static_cast<unsigned char*>(std::malloc(10));
    size = 10;
    ASSERT_TRUE(DecompressLZ4(container.data(), container.size(), small, size));
    EXPECT_EQ(size, input.size());
    EXPECT_EQ(std::memcmp(small, input.data(), size), 0);
    std::free(small);

    // Odd sizes and chunk counts: chunks are multiples of 16 bytes but the last.
    for (size_t chunks : {1, 3, 7, 64}) {
        const TBytes odd = Words(100003, static_cast<unsigned>(chunks));
        // The previous buffer has been freed, so the pointer is cleared to have a new one
        // allocated.
        out = nullptr;
        ASSERT_TRUE(CompressLZ4Container(odd.data(), odd.size(), out, size, chunks));
        TBytes packed(out, out + size);
        std::free(out);
        ASSERT_TRUE(Decompress(packed, output));
        EXPECT_EQ(output, odd);
        // With one chunk the first is also the last and holds all 100003 bytes, which is 3 more
        // than a multiple of 16.
        if (chunks > 1) {
            EXPECT_EQ(U32At(packed, 32 + 4) % 16, 0u);
        }
    }
}

TEST(LZ4Container, AutoChoosesAContainerOnlyForLargeInputs)
{
    for (size_t n : {LZ4_CONTAINER_THRESHOLD - 1, LZ4_CONTAINER_THRESHOLD}) {
        const TBytes input = Slices(n, 11);
        unsigned char* out = nullptr;
        size_t size = 0;
        ASSERT_TRUE(CompressLZ4Auto(input.data(), input.size(), out, size));
        const std::string magic(out, out + 4);
        // With a single processor even a large input stays one block, so the expected magic
        // depends on the machine running the test. The two magics differ only in letter case.
        const bool bMultiCore = GetProcessorCount(false, true) > 1;
        EXPECT_EQ(magic, n >= LZ4_CONTAINER_THRESHOLD && bMultiCore ? "lz4 " : "LZ4 ");
        TBytes output;
        ASSERT_TRUE(Decompress(TBytes(out, out + size), output));
        EXPECT_EQ(output, input);
        std::free(out);
    }
}

TEST(LZ4Container, DamagedContainersFailAsAWhole)
{
    const TBytes input = Words(300000, 12);
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_TRUE(CompressLZ4Container(input.data(), input.size(), out, size, 3));
    const TBytes container(out, out + size);
    std::free(out);
    // The first block starts right after the 32-byte container header, and its size field at
    // offset 8 gives the distance to the second.
    const size_t second = 32 + U32At(container, 32 + 8);

    auto fails = [](const TBytes& bytes) {
        unsigned char* result = static_cast<unsigned char*>(std::malloc(64));
        size_t resultSize = 64;
        const bool ok = DecompressLZ4(bytes.data(), bytes.size(), result, resultSize);
        // A failed container decode frees the caller's buffer and clears both pointer and size.
        // The caller must not use an old copy of the pointer; the free below then gets null, which
        // does nothing.
        const bool released = result == nullptr && resultSize == 0;
        std::free(result);
        return !ok && released;
    };
    TBytes bad = container;
    // Only the second chunk loses its magic; the intact chunks around it must not turn this into a
    // partial success.
    bad[second] = 'X';
    EXPECT_TRUE(fails(bad));
    // These are the decoded size, the packed size and the chunk count. With 3 chunks the count is
    // tried as 0, 2, 4 and the largest 32-bit value.
    for (size_t field : {4u, 8u, 12u}) {
        for (uint32_t value : {0u, U32At(container, field) - 1, U32At(container, field) + 1, 0xFFFFFFFFu}) {
            bad = container;
            std::memcpy(bad.data() + field, &value, 4);
            EXPECT_TRUE(fails(bad)) << field << " " << value;
        }
    }
    // Sizes 0 and 15 are smaller than a block header, one less than the true size puts the next
    // chunk a byte early, and the largest value points far past the end.
    for (uint32_t value : {0u, 15u, U32At(container, 32 + 8) - 1, 0xFFFFFFFFu}) {
        bad = container;
        std::memcpy(bad.data() + 32 + 8, &value, 4);
        EXPECT_TRUE(fails(bad)) << value;
    }
    // The cuts fall after the magic, one byte short of the header, right after the header, between
    // the first two chunks, and before the last byte. Unlike a single block, a container never
    // decodes with its last byte missing.
    for (size_t cut : {size_t(4), size_t(31), size_t(32), second, container.size() - 1})
        EXPECT_TRUE(fails(TBytes(container.begin(), container.begin() + cut))) << cut;
}

TEST(LZ4Files, BucketedFileLayout)
{
    const std::string output = TempPath("buckets.packed.lz4");
    const std::string input = TempPath("buckets.input");

    // No input: the header alone.
    WriteFile(input, {});
    std::FILE* in = std::fopen(input.c_str(), "rb");
    ASSERT_TRUE(CompressFileInBuckets(output, in, 0, 6));
    // The input stream stays the caller's: it is closed here after success, and further down after
    // a failed call too.
    std::fclose(in);
    TBytes file = ReadFile(output);
    ASSERT_EQ(file.size(), 32u);
    EXPECT_EQ(U64At(file, 0), 32u);
    EXPECT_EQ(U64At(file, 8), 0u);
    EXPECT_EQ(U32At(file, 16), 16777216u);
    // The last argument of the call is stored in this byte.
    EXPECT_EQ(file[24], 6);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 32), "LZ4e");

    // 16 MiB + 1: two buckets, the second coding one byte.
    const TBytes stretch = Random(65536, 14);
    TBytes data(LZ4_FILE_BUCKET_SIZE + 1);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = stretch[i % stretch.size()];
    WriteFile(input, data);
    in = std::fopen(input.c_str(), "rb");
    ASSERT_TRUE(CompressFileInBuckets(output, in, data.size(), 2));
    std::fclose(in);
    file = ReadFile(output);
    // The header is followed by a table with one 64-bit file offset per bucket. Two entries take
    // 16 bytes, so the first bucket starts at 32 + 16 = 48.
    const uint64_t first = U64At(file, 32), second = U64At(file, 40);
    EXPECT_EQ(first, 48u);
    // The total at offset 0 counts the header and the packed bytes but not the offset table, so it
    // is 16 less than the file size here.
    EXPECT_EQ(U64At(file, 0), 32 + (file.size() - 48));
    EXPECT_EQ(U64At(file, 8), data.size());
    // Each bucket decodes alone once given a block header.
    const std::pair<uint64_t, uint64_t> buckets[] = {{first, second}, {second, file.size()}};
    size_t decodedSoFar = 0;
    for (const auto& [begin, end] : buckets) {
        // Decoded sizes are not stored per bucket but follow from the total: 16777216 for the
        // first bucket and the remaining 1 for the second.
        const uint32_t decoded = static_cast<uint32_t>(std::min<size_t>(LZ4_FILE_BUCKET_SIZE, data.size() - decodedSoFar));
        const uint32_t size = static_cast<uint32_t>(16 + end - begin);
        TBytes block = {'L', 'Z', '4', 'e'};
        block.resize(16);
        std::memcpy(block.data() + 4, &decoded, 4);
        std::memcpy(block.data() + 8, &size, 4);
        block.insert(block.end(), file.begin() + static_cast<long>(begin), file.begin() + static_cast<long>(end));
        TBytes output2;
        // Decoding works without the previous bucket's output, so no match may reach back across a
        // bucket boundary.
        ASSERT_TRUE(Decompress(block, output2));
        ASSERT_TRUE(std::equal(output2.begin(), output2.end(), data.begin() + static_cast<long>(decodedSoFar)));
        decodedSoFar += decoded;
    }
    EXPECT_EQ(decodedSoFar, data.size());
    const TBytes log = ReadFile(output + ".log");
    const std::string text(log.begin(), log.end());
    // rfind with position 0 matches only at the very start of the text, which leaves the ratio
    // after it unchecked.
    EXPECT_EQ(text.rfind("Compressed bucket 1. Packed 16777217 of 16777217 (100%). Compression ratio ", 0), 0u) << text;

    // A short input fails and keeps the older file.
    in = std::fopen(input.c_str(), "rb");
    // The call promises 100 bytes more than the file holds. The existing output must survive byte
    // for byte, so it may be replaced only once the whole input has been packed.
    EXPECT_FALSE(CompressFileInBuckets(output, in, data.size() + 100, 2));
    std::fclose(in);
    EXPECT_EQ(ReadFile(output), file);
}

TEST(LZ4Files, WholeFileWriteAndRead)
{
    const TBytes input = Words(50000, 13);
    const std::string path = TempPath("image.lz4");
    ASSERT_TRUE(CompressToLZ4File(input.data(), input.size(), path));

    unsigned char* buffer = nullptr;
    size_t size = 0;
    ASSERT_TRUE(ReadWholeFile(path, buffer, size));
    const TBytes file = ReadFile(path);
    ASSERT_EQ(size, file.size());
    EXPECT_EQ(std::string(buffer, buffer + 4), "LZ4e");
    // The reported size excludes the spare bytes, which must still be allocated after the data and
    // set to zero.
    for (size_t i = 0; i < LZ4_INPUT_SPARE; ++i)
        EXPECT_EQ(buffer[size + i], 0);
    unsigned char* decoded = nullptr;
    size_t decodedSize = 0;
    ASSERT_TRUE(DecompressLZ4(buffer, size, decoded, decodedSize));
    EXPECT_EQ(TBytes(decoded, decoded + decodedSize), input);
    std::free(decoded);

    // The buffer is reused when it is large enough, grown when not.
    size_t capacity = file.size() + LZ4_INPUT_SPARE;
    unsigned char* kept = buffer;
    size = capacity;
    ASSERT_TRUE(ReadWholeFile(path, buffer, size));
    EXPECT_EQ(buffer, kept);
    std::free(buffer);

    const std::string empty = TempPath("empty.lz4");
    WriteFile(empty, {});
    buffer = nullptr;
    size = 0;
    // An empty file counts as a failure, just like a missing one, and neither leaves an allocated
    // buffer behind.
    EXPECT_FALSE(ReadWholeFile(empty, buffer, size));
    EXPECT_FALSE(ReadWholeFile(TempPath("missing.lz4"), buffer, size));
    EXPECT_EQ(buffer, nullptr);
}
