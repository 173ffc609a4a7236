/*
 * Checks the LZW encoder and decoder in three ways: against a slow independent encoder, by round
 * trips, and against stored digests. Blocks go through Encode, whose bytes are compared with
 * ReferenceEncode or read code by code with CodeAt, and then mostly back through the decoder. Both
 * sides must be given the same start dictionary, since new entries are numbered from its end. An
 * empty coded vector stands for a refusal. Generators have constant seeds, so a failure repeats.
 */
#include "packing/lzw_coder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

// A literal reading of the coder's rules: a dictionary kept as a map from string to code, codes
// written LSB first with the width rule. Our encoder must produce the same bytes.
// An element-wise order: GCC 12 at -O3 warns falsely of an impossible length in the memcmp that
// std::vector's own operator< uses for bytes.
struct TElementwiseLess {
    // The first differing element decides, and a proper prefix sorts before the longer string, so
    // {7} < {7, 7} < {7, 8}. This is the strict order std::map needs.
    template <class TElement>
    bool operator()(const std::vector<TElement>& a, const std::vector<TElement>& b) const
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() < b.size();
    }
};

// Finds the longest known string at each position, writes its code, then stores that string plus
// the next element under the next free code. Each element of data needs a start code: i moves by
// length - 1, so a miss at length 1 would leave it in place.
template <class TElement>
std::vector<unsigned char> ReferenceEncode(const CLZWStartDictionary<TElement>& start, const std::vector<TElement>& data,
                                           uint32_t entryLimit)
{
    std::map<std::vector<TElement>, uint32_t, TElementwiseLess> dictionary;
    for (uint32_t code = 0; code < start.GetEntryCount(); ++code)
        dictionary[std::vector<TElement>(start.GetString(code), start.GetString(code) + start.GetLength(code))] = code;
    uint32_t count = start.GetEntryCount();
    unsigned width = 0;
    uint32_t threshold = 1;
    // Sets width to the bit length of count: 256 entries give width 9 and threshold 512, and 1024
    // entries give width 11 and threshold 2048.
    for (uint32_t c = 1; c <= count; ++c)
        if (c == threshold) {
            ++width;
            threshold = 1u << width;
        }
    std::vector<unsigned char> out;
    uint64_t bits = 0;
    // Appends the low width bits of code, adding a zero byte whenever the position enters a new
    // one. Codes 7 and 256 at nine bits give the bytes 07 00 02, as the only set bit of 256 lands
    // on bit 17.
    auto put = [&](uint32_t code) {
        for (unsigned i = 0; i < width; ++i, ++bits) {
            if (bits / 8 >= out.size())
                out.push_back(0);
            if (code >> i & 1)
                out[bits / 8] |= static_cast<unsigned char>(1u << (bits % 8));
        }
    };
    size_t i = 0, length = 1;
    uint32_t match = 0;
    while (i + length <= data.size()) {
        std::vector<TElement> s(data.begin() + i, data.begin() + i + length);
        auto found = dictionary.find(s);
        if (found != dictionary.end()) {
            match = found->second;
            ++length;
            continue;
        }
        // The code goes out before the new entry is counted. In the other order it would be one
        // bit too wide whenever that entry reaches the threshold.
        put(match);
        // Byte strings longer than 255 get no entry, and nothing is added once the limit is
        // reached. Matching goes on with the entries there are.
        if (count < entryLimit && (sizeof(TElement) != 1 || length <= 255)) {
            dictionary[s] = count;
            // The width follows the count, not the code just written: entry 511 makes the count
            // 512, and the next code takes ten bits. With a limit of 2048 the last addition still
            // raises the width from 11 to 12.
            if (++count == threshold) {
                ++width;
                threshold = 1u << width;
            }
        }
        // The element that broke the match has not been coded yet, so it begins the next string.
        i += length - 1;
        length = 1;
    }
    put(match);
    return out;
}

// Shrinks the buffer to the byte count the encoder returns, so a return of 0 becomes an empty
// vector. The default capacity is ample: 16384 elements at one 13-bit code each would take 26624
// bytes.
template <class TElement, uint32_t Limit>
std::vector<unsigned char> Encode(const CLZWStartDictionary<TElement>& start, const std::vector<TElement>& data,
                                  size_t capacity = 1 << 16)
{
    CLZWEncoder<TElement, Limit> encoder(start);
    std::vector<unsigned char> out(capacity, 0);
    out.resize(encoder.Encode(data.data(), data.size(), out.data(), out.size()));
    return out;
}

// The caller sizes out beforehand, as its size is passed on as the room available. Whole strings
// are written, so produced can exceed wanted.
template <class TElement, uint32_t Limit>
bool Decode(const CLZWStartDictionary<TElement>& start, const std::vector<unsigned char>& coded, size_t wanted,
            std::vector<TElement>& out, size_t& produced)
{
    CLZWDecoder<TElement, Limit> decoder(start);
    return decoder.Decode(coded.data(), coded.size(), wanted, out.data(), out.size(), produced);
}

// Reads back one code as put lays it down. The caller supplies the width, so steps of nine bits
// hold only while the dictionary has fewer than 512 entries.
uint32_t CodeAt(const std::vector<unsigned char>& coded, uint64_t bit, unsigned width)
{
    uint32_t code = 0;
    for (unsigned i = 0; i < width; ++i, ++bit)
        code |= static_cast<uint32_t>(coded[bit / 8] >> (bit % 8) & 1) << i;
    return code;
}

// Refills one vector in place and stores a copy after each pattern. When largest is 65535, the
// random draws still stop at 1023 and the mark is mixed in separately, because values such as 1024
// have no code.
template <class TElement>
std::vector<std::vector<TElement>> VariedBlocks(size_t n, TElement largest)
{
    std::mt19937 random(7);
    std::vector<std::vector<TElement>> blocks;
    std::vector<TElement> block(n);
    for (auto& e : block) // mate depths: small values, mostly a few of them
        e = static_cast<TElement>(std::min<uint32_t>(largest, std::geometric_distribution<uint32_t>(0.3)(random)));
    blocks.push_back(block);
    for (auto& e : block) // anything in the alphabet
        e = random() % 50 == 0 ? largest : static_cast<TElement>(random() % (std::min<uint32_t>(largest, 1023) + 1));
    blocks.push_back(block);
    for (size_t i = 0; i < n; ++i) // runs
        block[i] = static_cast<TElement>((i / 37) % 5 == 0 ? largest : (i / 37) % 7);
    blocks.push_back(block);
    blocks.push_back(std::vector<TElement>(n, 0));
    blocks.push_back(std::vector<TElement>(n, largest));
    blocks.push_back(std::vector<TElement>(1, 3));
    for (size_t i = 0; i < n; ++i) // a phrase repeated at once, again and again
        block[i] = static_cast<TElement>(i % 3 == 2 ? 1 : 7);
    blocks.push_back(block);
    return blocks;
}

// A fatal assertion leaves only this helper, so the calling test still goes on to its next
// combination.
template <class TElement, uint32_t Limit>
void CheckAgainstReference(bool bPlain, TElement largest, size_t n)
{
    CLZWStartDictionary<TElement> start(bPlain);
    for (const auto& block : VariedBlocks<TElement>(n, largest)) {
        const auto coded = Encode<TElement, Limit>(start, block);
        ASSERT_FALSE(coded.empty());
        EXPECT_EQ(coded, ReferenceEncode(start, block, Limit));
        std::vector<TElement> out(block.size());
        size_t produced = 0;
        ASSERT_TRUE((Decode<TElement, Limit>(start, coded, block.size(), out, produced)));
        EXPECT_EQ(produced, block.size());
        EXPECT_EQ(out, block);
        // Partial decoding stops early, yet what it gives is right.
        const size_t wanted = block.size() / 2 + 1;
        // Half plus one never passes the end: a block of one element asks for 1, a block of 8192
        // for 4097. The vector keeps the full size because the last string may run past wanted.
        std::vector<TElement> part(block.size());
        ASSERT_TRUE((Decode<TElement, Limit>(start, coded, wanted, part, produced)));
        EXPECT_GE(produced, wanted);
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + produced, block.begin()));
    }
}

} // namespace

TEST(LZWCoder, StartDictionariesHaveTheirSizesAndCodes)
{
    CLZWStartDictionary<unsigned char> plain1(true), extended1(false);
    CLZWStartDictionary<unsigned short> plain2(true), extended2(false);
    EXPECT_EQ(plain1.GetEntryCount(), 256u);
    EXPECT_EQ(extended1.GetEntryCount(), 403u);
    EXPECT_EQ(plain2.GetEntryCount(), 1024u);
    EXPECT_EQ(extended2.GetEntryCount(), 1172u);
    // A count that is a power of two takes the larger width, although the highest start code, 255
    // or 1023, would fit in one bit less.
    EXPECT_EQ(plain1.GetStartWidth(), 9u);
    EXPECT_EQ(extended1.GetStartWidth(), 9u);
    EXPECT_EQ(plain2.GetStartWidth(), 11u);
    EXPECT_EQ(extended2.GetStartWidth(), 11u);

    // Element 255 gets code 275 because 255 smaller elements and 20 two-element strings come
    // before it. Longer runs of 255 follow, so the run of 128 has code 275 + 127 = 402, the last
    // of the 403.
    EXPECT_EQ(extended1.GetSingleCode(255), 275);
    EXPECT_EQ(extended1.GetSingleCode(20), 39);
    EXPECT_EQ(extended1.GetSingleCode(21), 41);
    EXPECT_EQ(extended1.GetLength(40), 2u);
    EXPECT_EQ(extended1.GetString(40)[1], 255);
    EXPECT_EQ(extended1.GetLength(402), 128u);
    // Here the runs of the mark come first, as codes 0 to 127, which moves element 0 to 128. The
    // last code is then 128 + 1023 + 20 = 1171.
    EXPECT_EQ(extended2.GetSingleCode(65535), 0);
    EXPECT_EQ(extended2.GetSingleCode(0), 128);
    EXPECT_EQ(extended2.GetSingleCode(1023), 1171);
    EXPECT_EQ(extended2.GetLength(127), 128u);
    EXPECT_EQ(extended2.GetLength(168), 2u); // [20, 65535]
    EXPECT_EQ(plain2.GetSingleCode(1024), -1);
    EXPECT_EQ(plain2.GetSingleCode(65535), -1);
}

TEST(LZWCoder, EncoderMatchesTheReferenceAndRoundTrips)
{
    CheckAgainstReference<unsigned char, 2048>(true, 255, 8192);
    CheckAgainstReference<unsigned char, 2048>(false, 255, 8192);
    CheckAgainstReference<unsigned char, 4096>(true, 255, 16384);
    CheckAgainstReference<unsigned char, 4096>(false, 255, 16384);
    // The largest value must have a code in the chosen dictionary, so the plain two-byte cases
    // stop at 1023.
    CheckAgainstReference<unsigned short, 2048>(true, 1023, 8192);
    CheckAgainstReference<unsigned short, 4096>(true, 1023, 16384);
    CheckAgainstReference<unsigned short, 4096>(false, 65535, 16384);
}

TEST(LZWCoder, RunOfTheUnknownMarkStartsWithTheLongestStartRun)
{
    CLZWStartDictionary<unsigned char> start(false);
    const std::vector<unsigned char> block(8192, 255);
    const auto coded = Encode<unsigned char, 2048>(start, block);
    // The strings are 128, 129 and 130 elements long: the second and third codes each name the
    // entry added right after the code before them.
    EXPECT_EQ(CodeAt(coded, 0, 9), 402u);
    EXPECT_EQ(CodeAt(coded, 9, 9), 403u); // the run of 129, added after the first code
    EXPECT_EQ(CodeAt(coded, 18, 9), 404u);

    std::vector<unsigned char> out(8192);
    size_t produced = 0;
    ASSERT_TRUE((Decode<unsigned char, 2048>(start, coded, 1, out, produced)));
    EXPECT_EQ(produced, 128u); // one code read, its whole string written
}

TEST(LZWCoder, RepeatedPhraseUsesTheCodeNotYetKnownToTheDecoder)
{
    CLZWStartDictionary<unsigned char> start(true);
    const std::vector<unsigned char> block{7, 7, 7};
    const auto coded = Encode<unsigned char, 2048>(start, block);
    // The encoder writes [7], stores [7, 7] as 256 and at once matches the other two elements with
    // it. The decoder meets 256 before it has that entry and has to form it from the previous
    // string plus that string's first element. Two nine-bit codes make 18 bits, hence 3 bytes.
    ASSERT_EQ(coded.size(), 3u);
    EXPECT_EQ(CodeAt(coded, 0, 9), 7u);
    EXPECT_EQ(CodeAt(coded, 9, 9), 256u);
    std::vector<unsigned char> out(3);
    size_t produced = 0;
    ASSERT_TRUE((Decode<unsigned char, 2048>(start, coded, 3, out, produced)));
    EXPECT_EQ(out, block);
}

TEST(LZWCoder, WidthGrowsAt512EntriesAndStopsAtTheLimit)
{
    // Random bytes make short phrases and one entry per code: the widths pass 10, 11 and 12 bits
    // and the entry limit is reached.
    CLZWStartDictionary<unsigned char> start(true);
    std::mt19937 random(3);
    std::vector<unsigned char> block(8192);
    for (auto& e : block)
        e = static_cast<unsigned char>(random());
    const auto coded = Encode<unsigned char, 2048>(start, block);
    EXPECT_EQ(coded, ReferenceEncode(start, block, 2048));
    std::vector<unsigned char> out(8192);
    size_t produced = 0;
    CLZWDecoder<unsigned char, 2048> decoder(start);
    ASSERT_TRUE(decoder.Decode(coded.data(), coded.size(), block.size(), out.data(), out.size(), produced));
    EXPECT_EQ(out, block);
}

TEST(LZWCoder, SingleElementAndFullOutput)
{
    CLZWStartDictionary<unsigned char> start1(true);
    CLZWStartDictionary<unsigned short> start2(true);
    EXPECT_EQ((Encode<unsigned char, 2048>(start1, {200})).size(), 2u);
    EXPECT_EQ((Encode<unsigned short, 4096>(start2, {1000})).size(), 2u);

    std::vector<unsigned char> block(1000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7919 % 251);
    const size_t needed = Encode<unsigned char, 2048>(start1, block).size();
    // The exact size must be enough, while one byte less must give a refusal and not a shortened
    // stream.
    EXPECT_TRUE((Encode<unsigned char, 2048>(start1, block, needed)).size() == needed);
    EXPECT_TRUE((Encode<unsigned char, 2048>(start1, block, needed - 1)).empty());
}

TEST(LZWCoder, ElementsOutsideTheAlphabetAreRefused)
{
    // The plain two-byte dictionary cannot code the unknown mark: the block is refused rather than
    // coded to other values.
    CLZWStartDictionary<unsigned short> plain(true), extended(false);
    EXPECT_TRUE((Encode<unsigned short, 4096>(plain, {1, 2, 65535, 3})).empty());
    EXPECT_TRUE((Encode<unsigned short, 4096>(plain, {1, 1024})).empty());
    EXPECT_TRUE((Encode<unsigned short, 4096>(extended, {1, 1024})).empty());
    EXPECT_FALSE((Encode<unsigned short, 4096>(extended, {1, 2, 65535, 3})).empty());
}

TEST(LZWCoder, DamagedStreamsFailOrStayInsideTheBlock)
{
    CLZWStartDictionary<unsigned char> start(false);
    std::mt19937 random(11);
    const auto blocks = VariedBlocks<unsigned char>(8192, 255);
    CLZWDecoder<unsigned char, 2048> decoder(start);
    size_t failures = 0;
    for (const auto& block : blocks) {
        const auto coded = Encode<unsigned char, 2048>(start, block);
        std::vector<unsigned char> out(block.size());
        size_t produced = 0;
        // Cut short: a sound stream's last code ends in its last byte.
        for (size_t cut = 0; cut < coded.size(); cut += 1 + coded.size() / 64) {
            const bool ok = decoder.Decode(coded.data(), cut, block.size(), out.data(), out.size(), produced);
            EXPECT_FALSE(ok) << cut;
        }
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<unsigned char> damaged = coded;
            for (int flips = 0; flips < 1 + trial % 4; ++flips)
                damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
            // One to four flipped bits may still spell valid codes for other values, so single
            // trials are only counted and the total is tested at the end.
            failures += !decoder.Decode(damaged.data(), damaged.size(), block.size(), out.data(), out.size(), produced);
        }
    }
    std::vector<unsigned char> noise(3000), out(8192);
    for (auto& b : noise)
        b = static_cast<unsigned char>(random());
    size_t produced = 0;
    failures += !decoder.Decode(noise.data(), noise.size(), out.size(), out.data(), out.size(), produced);
    EXPECT_GT(failures, 0u);
}

namespace {

// Blocks made by a fixed little generator, so that their codes never depend on a library's
// distributions: register-like depths with unknown marks, long runs, noise, one element.
template <class TElement>
std::vector<std::vector<TElement>> FixedBlocks(size_t n, TElement largest)
{
    // Both random blocks draw from this one state, so changing the order or number of draws alters
    // the digests below.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    std::vector<std::vector<TElement>> blocks(4, std::vector<TElement>(n));
    for (auto& e : blocks[0]) {
        const uint32_t r = next() % 100;
        e = r < 60 ? 0 : r < 63 ? largest : static_cast<TElement>(1 + 2 * (r % 8));
    }
    // The runs of largest are 301 long, more than the 128 of the longest start run and the 255
    // allowed to a byte entry.
    for (size_t i = 0; i < n; ++i)
        blocks[1][i] = static_cast<TElement>((i / 301) % 3 == 0 ? largest : (i / 53) % 9);
    for (auto& e : blocks[2])
        e = static_cast<TElement>(next() % (std::min<uint32_t>(largest, 1023) + 1));
    blocks[3].assign(1, static_cast<TElement>(5));
    return blocks;
}

// FNV-1a over the coded lengths and bytes of every block.
template <class TElement, uint32_t Limit>
uint64_t CodedDigest(bool bPlain, TElement largest, size_t n)
{
    CLZWStartDictionary<TElement> start(bPlain);
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&](unsigned char b) { hash = (hash ^ b) * 1099511628211ull; };
    for (const auto& block : FixedBlocks<TElement>(n, largest)) {
        const auto coded = Encode<TElement, Limit>(start, block);
        // The length goes in ahead of the bytes, so a byte moving from one block to the next
        // changes the digest.
        for (int shift = 0; shift < 32; shift += 8)
            mix(static_cast<unsigned char>(coded.size() >> shift));
        for (unsigned char b : coded)
            mix(b);
    }
    return hash;
}

} // namespace

// The codes written for fixed data stay byte for byte those that packed files already hold.
TEST(LZWCoder, CodesOfFixedDataAreFrozen)
{
    // A rule changed in both the encoder and ReferenceEncode would pass the comparison tests but
    // fail here. The digests also depend on FixedBlocks, the block sizes and the block order, so
    // an edit there changes them although the coder is the same.
    EXPECT_EQ((CodedDigest<unsigned char, 2048>(true, 255, 8192)), 0xa1a2e3770a7ef9baull);
    EXPECT_EQ((CodedDigest<unsigned char, 2048>(false, 255, 8192)), 0x8b5bbcf43877da9cull);
    EXPECT_EQ((CodedDigest<unsigned char, 4096>(true, 255, 16384)), 0xc69cfa3d4bd0db29ull);
    EXPECT_EQ((CodedDigest<unsigned char, 4096>(false, 255, 16384)), 0x759de68f1045e423ull);
    EXPECT_EQ((CodedDigest<unsigned short, 4096>(true, 1023, 16384)), 0x94746d6f4749869aull);
    EXPECT_EQ((CodedDigest<unsigned short, 4096>(false, 65535, 16384)), 0x99aca47c4a2cab45ull);
}
