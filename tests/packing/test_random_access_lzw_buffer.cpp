/*
 * Tests the packed buffer as a caller uses it: elements are packed into an image in memory, saved,
 * loaded whole or on demand, and read back by index or all at once. TableData supplies repeatable
 * input, ExpectEveryIndex and ExpectUnpacksTo compare both ways of reading with it, and ReadFile
 * with U64At look at the saved bytes directly. Several tests damage a sound file and load the
 * result. After a failed Pack or a failed on-demand Load, reads must answer with the unknown mark.
 */
#include "packing/random_access_lzw_buffer.h"
#include "platform/window_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

using TLoad8Byte = CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
using TLoad8Word = CRandomAccessLZWBuffer<unsigned short, 8192, 0, 8, 1, 0>;
using TLoad16Byte = CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
using TLoad16Word = CRandomAccessLZWBuffer<unsigned short, 16384, 0, 8, 1, 0>;
using TPackByte = CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
using TPackWord = CRandomAccessLZWBuffer<unsigned short, 16384, 0, 1, 0, 0>;

std::string TempPath(const std::string& name)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "velmora_lzw";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Folds eight bytes from the highest down, as the file stores numbers low byte first: 00 40
// followed by six zero bytes gives 16384. The caller makes sure that eight bytes are there.
uint64_t U64At(const std::vector<unsigned char>& bytes, size_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[offset + i];
    return value;
}

// Data shaped like a register's table: mostly small depths, some unknown marks.
template <class TElement>
std::vector<TElement> TableData(size_t count, unsigned seed, TElement largest)
{
    std::mt19937 random(seed);
    std::vector<TElement> data(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t r = random() % 100;
        // About half the elements are 0 and 5% are the mark, which largest does not bound. The
        // rest lie in 1 to 17: r = 67 gives 1 + 67 % 17 = 17. The cast after ~ is needed because ~
        // works on int and would yield -1 for a byte.
        data[i] = r < 50 ? 0 : r < 55 ? static_cast<TElement>(~TElement(0)) : static_cast<TElement>(std::min<uint32_t>(largest, 1 + r % 17));
    }
    return data;
}

// A step above 1 samples the data. The last element is read in any case, since a step can jump
// over it.
template <class TBuffer, class TElement>
void ExpectEveryIndex(TBuffer& buffer, const std::vector<TElement>& data, size_t step = 1)
{
    for (size_t i = 0; i < data.size(); i += step)
        ASSERT_EQ(buffer.Get(i, false), data[i]) << i;
    if (!data.empty()) {
        ASSERT_EQ(buffer.Get(data.size() - 1, false), data.back());
    }
}

// UnpackAll hands over memory that the caller releases with std::free. Null means failure, so even
// an image of no elements must give a pointer; only the comparison is skipped for it.
template <class TBuffer, class TElement>
void ExpectUnpacksTo(TBuffer& buffer, const std::vector<TElement>& data)
{
    auto [pointer, count] = buffer.UnpackAll();
    ASSERT_NE(pointer, nullptr);
    ASSERT_EQ(count, data.size());
    if (!data.empty()) {
        EXPECT_EQ(std::memcmp(pointer, data.data(), data.size() * sizeof(TElement)), 0);
    }
    std::free(pointer);
}

} // namespace

TEST(RandomAccessLZWBuffer, EveryIndexReadsBackInMemoryFromFileAndOnDemand)
{
    // Makes four blocks, the last holding just 1000 elements, so a short final block is read too.
    const std::vector<unsigned char> data = TableData<unsigned char>(3 * 8192 + 1000, 1, 254);
    TLoad8Byte packer(true);
    ASSERT_TRUE(packer.Pack(data.size(), data.data(), false, 0, 0, 1));
    ExpectEveryIndex(packer, data);
    ExpectUnpacksTo(packer, data);
    const std::string path = TempPath("every_index.packed.lzw");
    ASSERT_TRUE(packer.Save(path, true, 2));

    for (bool bOnDemand : {false, true}) {
        TLoad8Byte loaded(true);
        ASSERT_TRUE(loaded.Load(path, bOnDemand));
        EXPECT_EQ(loaded.IsReadFromFile(), bOnDemand);
        ExpectEveryIndex(loaded, data);
        ExpectUnpacksTo(loaded, data);
        EXPECT_EQ(loaded.GetPackedSize(), packer.GetPackedSize());
        // On demand, only the header and the offset table stay in memory: 40 bytes, and 8 for each
        // of the 4 blocks. Loaded whole, the buffer holds the entire image.
        EXPECT_EQ(loaded.GetMemoryUsed(), bOnDemand ? 8 * 4 + 40 : packer.GetPackedSize());
        EXPECT_EQ(loaded.Get(data.size(), false), 255); // out of range: unknown
    }
}

TEST(RandomAccessLZWBuffer, AllInstancesRoundTripVariedCounts)
{
    // The counts sit around the block edges: 8191 and 8192 fill a small block almost and exactly,
    // 16385 opens a further block for a single element, and 0 gives an image without elements.
    const size_t counts[] = {0, 1, 8191, 8192, 16384, 16385, 40000};
    for (size_t count : counts) {
        SCOPED_TRACE(count);
        const auto bytes = TableData<unsigned char>(count, 2, 254);
        const auto words = TableData<unsigned short>(count, 3, 1023);
        TLoad8Byte a(true);
        TLoad8Word b(false);
        TLoad16Byte c(false);
        TLoad16Word d(false);
        TPackByte e(true);
        ASSERT_TRUE(a.Pack(count, bytes.data(), false, 0, 0, 1));
        ASSERT_TRUE(b.Pack(count, words.data(), true, 0, 0, 1));
        ASSERT_TRUE(c.Pack(count, bytes.data(), false, 0, 0, 1));
        ASSERT_TRUE(d.Pack(count, words.data(), false, 0, 0, 1));
        ASSERT_TRUE(e.Pack(count, bytes.data(), true, 0, 0, 1));
        ExpectEveryIndex(a, bytes, 97);
        ExpectEveryIndex(b, words, 97);
        ExpectEveryIndex(c, bytes, 97);
        ExpectEveryIndex(d, words, 97);
        ExpectEveryIndex(e, bytes, 97);
        ExpectUnpacksTo(b, words);
        ExpectUnpacksTo(d, words);
        ExpectUnpacksTo(e, bytes);
    }
    // The plain two-byte dictionary has no code for the unknown mark: such data is refused.
    TPackWord f(true);
    const auto words = TableData<unsigned short>(20000, 4, 1023);
    EXPECT_FALSE(f.Pack(words.size(), words.data(), false, 0, 0, 1));
    // Eight bytes is the size reported without an image, so the refused Pack has kept nothing.
    EXPECT_EQ(f.GetPackedSize(), 8u);
    std::vector<unsigned short> known = words;
    for (auto& w : known)
        w = w == 65535 ? 1023 : w;
    ASSERT_TRUE(f.Pack(known.size(), known.data(), false, 0, 0, 1));
    ExpectUnpacksTo(f, known);
}

TEST(RandomAccessLZWBuffer, PackOptions)
{
    const auto data = TableData<unsigned char>(5000, 5, 254);
    TPackByte buffer(true);
    // The last argument repeats the input: three copies of 5000 elements make 15000, and index i
    // reads data[i % 5000].
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 3));
    for (size_t i = 0; i < 3 * data.size(); i += 13)
        ASSERT_EQ(buffer.Get(i, false), data[i % data.size()]) << i;
    EXPECT_EQ(buffer.Get(3 * data.size() - 1, true), data.back());

    // Short blocks are padded to minBlockBytes, and slack is added to the size.
    TPackByte padded(true), plain(true);
    const std::vector<unsigned char> zeros(3 * 16384, 0);
    ASSERT_TRUE(plain.Pack(zeros.size(), zeros.data(), false, 0, 0, 1));
    ASSERT_TRUE(padded.Pack(zeros.size(), zeros.data(), true, 4096, 100, 1));
    // The terms are 8 bytes that exist only in memory, the 32-byte file header, three offsets,
    // three padded blocks and the slack, 12452 in all. Without padding, 16384 zeros take only
    // about 204 bytes, as each code covers one zero more than the code before.
    EXPECT_EQ(padded.GetPackedSize(), 8 + 32 + 8 * 3 + 3 * 4096 + 100);
    EXPECT_LT(plain.GetPackedSize(), padded.GetPackedSize());
    EXPECT_EQ(padded.Get(40000, false), 0);

    // Bytes that do not compress do not fit their blocks' room: Pack fails and holds no image.
    std::mt19937 random(6);
    std::vector<unsigned char> noise(40000);
    for (auto& b : noise)
        b = static_cast<unsigned char>(random());
    // The buffer still holds the image packed above. The failed Pack must discard it, so index 0
    // gives the mark and not the old element.
    EXPECT_FALSE(buffer.Pack(noise.size(), noise.data(), false, 0, 0, 1));
    EXPECT_EQ(buffer.GetPackedSize(), 8u);
    EXPECT_EQ(buffer.Get(0, false), 255);

    buffer.SetUserValue(7); // without an image: nothing happens
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    buffer.SetUserValue(0xDEADBEEF);
    EXPECT_EQ(buffer.GetUserValue(), 0xDEADBEEF);
    // Update throws a std::string, which a handler for std::exception would not catch. FAIL covers
    // the case that nothing is thrown.
    try {
        buffer.Update(0, 1);
        FAIL();
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
    }
}

TEST(RandomAccessLZWBuffer, HeaderFieldsAndStartDictionaryBit)
{
    const auto data = TableData<unsigned char>(20000, 7, 254);
    for (bool bPlain : {true, false}) {
        TLoad16Byte buffer(bPlain);
        ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
        buffer.SetUserValue(5);
        const std::string path = TempPath(bPlain ? "plain.packed.lzw" : "extended.packed.lzw");
        ASSERT_TRUE(buffer.Save(path, false, 6));
        const auto file = ReadFile(path);
        ASSERT_EQ(file.size() + 8, buffer.GetPackedSize());
        // The file holds its total size at 0, with bit 63 telling the plain dictionary, the
        // element count at 8, the block size at 16, the user value at 20, the flags given to Save
        // at 24 and the offset table from 32.
        EXPECT_EQ(U64At(file, 0) >> 63, bPlain ? 1u : 0u);
        EXPECT_EQ(U64At(file, 0) & ~PLAIN_DICTIONARY_BIT, file.size());
        EXPECT_EQ(U64At(file, 8), data.size());
        EXPECT_EQ(file[16] | file[17] << 8 | file[18] << 16, 16384);
        EXPECT_EQ(file[20], 5);
        EXPECT_EQ(file[24], 6);
        // Offsets count from the start of the file. 20000 elements make two blocks, so the first
        // block begins at 48, after the header and two table entries.
        EXPECT_EQ(U64At(file, 32), 32u + 8 * 2);

        TLoad16Byte loaded(bPlain);
        ASSERT_TRUE(loaded.Load(path, false));
        ExpectEveryIndex(loaded, data, 31);
        // Saved again, the file is the same: the bit is masked in memory and written back.
        const std::string again = TempPath("again.packed.lzw");
        ASSERT_TRUE(loaded.Save(again, false, 6));
        EXPECT_EQ(ReadFile(again), file);
        // A buffer of the other block size refuses it.
        TLoad8Byte other(bPlain);
        EXPECT_FALSE(other.Load(path, false));
        EXPECT_FALSE(other.Load(path, true));
    }
}

TEST(RandomAccessLZWBuffer, PackFileWritesChunksWithContinuousOffsets)
{
    const auto data = TableData<unsigned short>(2 * 32768 + 1, 8, 1023);
    const std::string input = TempPath("pack_input.bin");
    WriteFile(input, std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(data.data()),
                                                reinterpret_cast<const unsigned char*>(data.data() + data.size())));
    const std::string output = TempPath("pack_output.packed.lzw");
    TLoad16Word packer(false);
    std::FILE* in = std::fopen(input.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // Chunks of two blocks: three chunks, the last holding one block of one entry.
    ASSERT_TRUE(packer.PackFileInChunks(output, in, data.size(), 4, 32768));
    // The packer leaves the input stream open, and closing it stays with the caller.
    std::fclose(in);

    const auto file = ReadFile(output);
    EXPECT_EQ(U64At(file, 0) >> 63, 0u);
    EXPECT_EQ(U64At(file, 0), file.size());
    EXPECT_EQ(U64At(file, 8), data.size());
    EXPECT_EQ(file[24], 4);
    const size_t blocks = 5;
    // The table for all five blocks stands ahead of the first chunk, so coded data begins at 72.
    EXPECT_EQ(U64At(file, 32), 32 + 8 * blocks);
    for (size_t chunkStart : {2u, 4u}) {
        // Each chunk's coded blocks are followed by 8 zero bytes, then the next chunk starts.
        const uint64_t start = U64At(file, 32 + 8 * chunkStart);
        EXPECT_GT(start, U64At(file, 32 + 8 * (chunkStart - 1)));
        for (uint64_t i = start - 8; i < start; ++i)
            EXPECT_EQ(file[i], 0) << i;
    }
    // The last chunk ends like the others, so the file closes with eight zero bytes.
    for (size_t i = 8; i > 0; --i)
        EXPECT_EQ(file[file.size() - i], 0);

    for (bool bOnDemand : {false, true}) {
        TLoad16Word loaded(false);
        ASSERT_TRUE(loaded.Load(output, bOnDemand));
        ExpectEveryIndex(loaded, data, 101);
        ExpectUnpacksTo(loaded, data);
    }

    // Flags that disagree with the entry size are refused, and leave no file behind.
    const std::string refused = TempPath("refused.packed.lzw");
    in = std::fopen(input.c_str(), "rb");
    EXPECT_FALSE(packer.PackFile(refused, in, data.size(), 2));
    // A short input fails, and leaves no half-written file.
    EXPECT_FALSE(packer.PackFile(refused, in, data.size() * 2, 4));
    std::fclose(in);
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST(RandomAccessLZWBuffer, CollectIndexesOfMaxValue)
{
    std::vector<unsigned char> data(30000, 0);
    data[0] = 200; // entry 0 holds the file's flags
    data[5] = 255;
    data[17] = 9;
    data[20000] = 9;
    data[20001] = 9;
    data[25000] = 3;
    TLoad16Byte buffer(true);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    std::set<uint64_t> indexes;
    // The limit of 2 leaves out index 20001, though it holds 9 as well. Index 0 and the mark at 5
    // do not count, or the maximum would be 200 or 255. The two hits lie in different blocks, as
    // the second block starts at 16384.
    EXPECT_EQ(buffer.CollectIndexesOfMaxValue(indexes, 2), 9);
    EXPECT_EQ(indexes, (std::set<uint64_t>{17, 20000}));

    std::vector<unsigned char> unknownOrZero(20000, 255);
    unknownOrZero[3] = unknownOrZero[4] = unknownOrZero[9] = 0;
    unknownOrZero[0] = 0;
    ASSERT_TRUE(buffer.Pack(unknownOrZero.size(), unknownOrZero.data(), false, 0, 0, 1));
    indexes.clear();
    // With nothing but zeros and marks the maximum is 0. It stands at 3, 4 and 9, of which the
    // first two are taken, and index 0 is passed over again.
    EXPECT_EQ(buffer.CollectIndexesOfMaxValue(indexes, 2), 0);
    EXPECT_EQ(indexes, (std::set<uint64_t>{3, 4}));
}

TEST(RandomAccessLZWBuffer, ManyThreadsReadAtOnce)
{
    const auto data = TableData<unsigned short>(5 * 16384 + 77, 9, 1023);
    TLoad16Word buffer(false);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    const std::string path = TempPath("threads.packed.lzw");
    ASSERT_TRUE(buffer.Save(path, false, 4));
    for (bool bOnDemand : {false, true}) {
        TLoad16Word loaded(false);
        ASSERT_TRUE(loaded.Load(path, bOnDemand));
        // The threads only count mismatches, and the expectation runs after the joins. Loading is
        // complete before the first thread starts, so Get is the only call made concurrently.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 12; ++t)
            threads.emplace_back([&, t] {
                // Each thread has its own generator, as a shared one would be a data race. Twelve
                // readers over six blocks often meet in the same block.
                std::mt19937 random(t);
                for (int i = 0; i < 300; ++i) {
                    const size_t index = random() % data.size();
                    if (loaded.Get(index, false) != data[index])
                        ++wrong;
                }
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RandomAccessLZWBuffer, DamagedFilesFailToLoadOrReadSafely)
{
    const auto data = TableData<unsigned char>(3 * 16384 + 5, 10, 254);
    TLoad16Byte buffer(true);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    const std::string path = TempPath("sound.packed.lzw");
    ASSERT_TRUE(buffer.Save(path, false, 0));
    const auto sound = ReadFile(path);
    const std::string damagedPath = TempPath("damaged.packed.lzw");

    auto loads = [&](const std::vector<unsigned char>& bytes, bool bOnDemand) {
        WriteFile(damagedPath, bytes);
        TLoad16Byte loaded(true);
        return loaded.Load(damagedPath, bOnDemand);
    };
    // Both modes must refuse the same files. The lengths 31, 32 and 40 end inside the header,
    // right after it, and after the first of four offsets.
    for (bool bOnDemand : {false, true}) {
        // Truncated anywhere, even in the last block.
        for (size_t cut : {size_t(0), size_t(31), size_t(32), size_t(40), sound.size() / 2, sound.size() - 1})
            EXPECT_FALSE(loads(std::vector<unsigned char>(sound.begin(), sound.begin() + cut), bOnDemand)) << cut;
        // Each patch overwrites one 8-byte field: the image size at 0, the element count at 8, or
        // one of the first three block offsets at 32, 40 and 48. Four blocks end the table at 64,
        // which is why a size of 40 is too small.
        struct TPatch {
            size_t offset;
            uint64_t value;
        };
        const TPatch patches[] = {
            {0, sound.size() + 1},            // image larger than the file
            {0, 40},                          // image smaller than its offset table
            {8, uint64_t(1) << 62},           // an element count far beyond the offsets
            {32, 8},                          // a block starting inside the header
            {40, sound.size() + 100},         // a block starting past the image
            {48, U64At(sound, 40) - 1},       // offsets out of order
        };
        for (const TPatch& patch : patches) {
            auto bytes = sound;
            for (int i = 0; i < 8; ++i)
                bytes[patch.offset + i] = static_cast<unsigned char>(patch.value >> (8 * i));
            EXPECT_FALSE(loads(bytes, bOnDemand)) << patch.offset;
        }
    }

    // Coded bytes damaged: every read gives a value or the unknown mark, never a crash.
    std::mt19937 random(12);
    std::string messages;
    // The handler below captures nothing, so it reaches the local string through a static pointer.
    static std::string* s_pMessages = &messages;
    const TMessageBoxHandler previous =
        SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned) {
            *s_pMessages += caption + ":" + text;
            return MESSAGE_BOX_ANSWER_OK;
        });
    size_t unpackFailures = 0;
    size_t decodeFailures = 0;
    for (int trial = 0; trial < 30; ++trial) {
        auto bytes = sound;
        // The damage starts at 64, past the header and the four offsets, so Load still succeeds
        // and a fault can show only when a block is decoded.
        for (int i = 0; i < 20; ++i)
            bytes[64 + random() % (bytes.size() - 64)] = static_cast<unsigned char>(random());
        WriteFile(damagedPath, bytes);
        TLoad16Byte loaded(true);
        ASSERT_TRUE(loaded.Load(damagedPath, trial % 2 == 1));
        for (size_t i = 0; i < data.size(); i += 499)
            (void)loaded.Get(i, i % 2 == 0);
        bool bDecodeFailed = false;
        auto [pointer, count] = loaded.UnpackAll(&bDecodeFailed);
        // Damaged codes may also decode to wrong values without an error, so both outcomes are
        // accepted. A failure has to come with null, a count of 0 and the flag.
        if (!pointer) {
            EXPECT_EQ(count, 0u);
            ++unpackFailures;
            decodeFailures += bDecodeFailed;
        } else {
            EXPECT_FALSE(bDecodeFailed);
        }
        std::free(pointer);
    }
    // The previous handler returns before messages goes out of scope, since the test's handler
    // writes to that string.
    SetMessageBoxHandler(previous);
    // At least one trial must have failed, or the comparison below would hold merely as 0 == 0.
    EXPECT_GT(unpackFailures, 0u);
    // The buffer reports a block that does not decode; its caller tells the user.
    EXPECT_EQ(decodeFailures, unpackFailures);
    EXPECT_EQ(messages, "");
}

namespace {

// Counts this process's descriptors through /proc on Linux. The iterator has the directory open
// while it counts, so its own descriptor is included each time and cancels out when two counts are
// compared.
size_t OpenFileCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST(RandomAccessLZWBuffer, FailedOnDemandLoadKeepsItsFileUntilTheBufferGoes)
{
    const auto data = TableData<unsigned char>(2 * 16384 + 7, 11, 254);
    TPackByte packer(true);
    ASSERT_TRUE(packer.Pack(data.size(), data.data(), false, 0, 0, 1));
    const std::string soundPath = TempPath("keep_sound.packed.lzw");
    ASSERT_TRUE(packer.Save(soundPath, false, 0));
    auto bytes = ReadFile(soundPath);
    bytes[40] = 8; // the second block starts inside the header
    for (int i = 1; i < 8; ++i)
        bytes[40 + i] = 0;
    const std::string damagedPath = TempPath("keep_damaged.packed.lzw");
    WriteFile(damagedPath, bytes);
    // 31 bytes are one short of the header, so this file fails before a mode is chosen.
    const std::string shortPath = TempPath("keep_short.packed.lzw");
    WriteFile(shortPath, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 31));

    const size_t baseline = OpenFileCount();
    {
        TLoad16Byte buffer(true);
        // A failed on-demand load keeps both its mode and its descriptor. The file closes on the
        // next Load or when the buffer is destroyed, and the counts that follow test both ways.
        EXPECT_FALSE(buffer.Load(damagedPath, true));
        EXPECT_TRUE(buffer.IsReadFromFile());
        EXPECT_EQ(OpenFileCount(), baseline + 1);
        EXPECT_EQ(buffer.Get(0, false), TLoad16Byte::UNKNOWN_MARK); // nothing of the failed image answers
        // Loading again closes it first.
        ASSERT_TRUE(buffer.Load(soundPath, false));
        EXPECT_FALSE(buffer.IsReadFromFile());
        EXPECT_EQ(OpenFileCount(), baseline);
        EXPECT_EQ(buffer.Get(data.size() - 1, false), data.back());
        // This time the failure follows a successful load, and it is left to the destructor at the
        // end of the scope to close the file.
        EXPECT_FALSE(buffer.Load(damagedPath, true));
        EXPECT_EQ(OpenFileCount(), baseline + 1);
    }
    EXPECT_EQ(OpenFileCount(), baseline);
    {
        // The block size is checked with the offsets, in the mode already chosen.
        TLoad8Byte buffer(true);
        EXPECT_FALSE(buffer.Load(soundPath, true));
        EXPECT_TRUE(buffer.IsReadFromFile());
    }
    EXPECT_EQ(OpenFileCount(), baseline);
    // In the whole mode, and before the mode is chosen, a failure closes the file at once.
    for (const auto& [path, bOnDemand] : {std::pair{damagedPath, false}, std::pair{shortPath, true}}) {
        TLoad16Byte buffer(true);
        EXPECT_FALSE(buffer.Load(path, bOnDemand)) << path;
        EXPECT_FALSE(buffer.IsReadFromFile()) << path;
        EXPECT_EQ(OpenFileCount(), baseline) << path;
    }
    // This is the block size mismatch from above in the whole mode, where no file stays open after
    // the failure.
    TLoad8Byte wrongSize(true);
    EXPECT_FALSE(wrongSize.Load(soundPath, false));
    EXPECT_EQ(OpenFileCount(), baseline);
}
