/*
 * Checks that a register loaded from a data file gives the answers that were stored in it,
 * whichever form the file has: plain, two-bit, run-length, LZ4 or random-access LZW. The usual
 * path is to write a file into the fixture's directory, set g_ProgramOptions, fetch a register
 * from m_Container with a board, compare its answers with kqk::Table(), then release the register
 * and unload the container. The release and unload matter between passes, because the container
 * keeps what it loaded and also remembers failed loads. Message boxes are collected in Boxes(), so
 * tests can check their text or their absence. Some tests skip the container and fill a
 * TGlobalRegister's fields by hand.
 */
#include "board/text_utils.h"
#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "packing/random_access_lzw_buffer.h"
#include "register_fixture.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>
#include <random>

using register_test::Board;
using register_test::Boxes;
using register_test::RegisterDirectoryTest;
using RandomAccessLZWBuffer::CRandomAccessLZWBuffer;

namespace {

using TPackByte = CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
using TPackWord = CRandomAccessLZWBuffer<unsigned short, 16384, 0, 1, 0, 0>;

// Every stride-th legal position answers what the retrograde pass found (transformed by
// `expected` for forms that keep less than the whole value).
template <class TExpected>
void ExpectKqkAnswers(const TGlobalRegister& reg, size_t stride, TExpected expected)
{
    // One board is reused for all states. A failing ASSERT returns from this helper only; the
    // calling test goes on with its next statement.
    TChessboard board(false);
    const auto& states = kqk::LegalStates();
    for (size_t i = 0; i < states.size(); i += stride) {
        ASSERT_TRUE(kqk::SetUp(board, states[i]));
        ASSERT_EQ(reg.IsMateByIndex(board), expected(states[i])) << "state " << states[i];
    }
}

// The usual expectation is the full ply count. Tests of forms that keep less pass their own
// function to the overload above.
void ExpectKqkAnswers(const TGlobalRegister& reg, size_t stride)
{
    ExpectKqkAnswers(reg, stride, [](int s) { return kqk::Table().Plies(s); });
}

// Every legal position is looked up; what a damaged file answers does not matter.
void LookUpEverything(const TGlobalRegister& reg)
{
    // The stride of 97 samples the positions, which keeps the many damaged images affordable. No
    // answer is compared: the lookups only have to return.
    TChessboard board(false);
    const auto& states = kqk::LegalStates();
    for (size_t i = 0; i < states.size(); i += 97) {
        kqk::SetUp(board, states[i]);
        (void)reg.IsMateByIndex(board);
    }
}

// Leaves the image at the path and also returns its bytes, so a caller can use either the file or
// the copy. The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
std::vector<uint8_t> PackedLZWImage(const std::string& path)
{
    const auto& data = kqk::DataFile();
    TPackByte buffer(true);
    EXPECT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    EXPECT_TRUE(buffer.Save(path, false, 0));
    return kqk::ReadFile(path);
}

// One fixed position is enough to fetch the register for these men; the register is then asked
// about other king and queen placements as well.
std::unique_ptr<TChessboard> KqkBoard() { return Board("Kc3 Qd4 ka8"); }

} // namespace

TEST(KqkTable, LongestMateIsTenMoves)
{
    // With White to move every legal position is a win, none longer than ten moves.
    const auto& table = kqk::Table();
    // Counted in moves, not plies: ten moves are 2 * 10 - 1 = 19 plies, the unit in which
    // IsMateByIndex answers.
    int longest = 0;
    for (int s : kqk::LegalStates()) {
        ASSERT_GE(table.m_Dtm[s], 1) << s;
        longest = std::max<int>(longest, table.m_Dtm[s]);
    }
    EXPECT_EQ(longest, 10);
    // Positions that share an index are images of each other and need equally many moves.
    TGlobalRegister reg(2);
    // One slot per index, with -1 for an index not met yet. Each slot holds the latest state that
    // mapped to it, so comparing neighbours in this chain is enough to show that all states of one
    // index agree.
    std::vector<int> seen(reg.GetPositionCount(), -1);
    TChessboard board(false);
    for (int s : kqk::LegalStates()) {
        kqk::SetUp(board, s);
        int& other = seen[reg.GetIndexWithoutPawns(board)];
        if (other >= 0) {
            ASSERT_EQ(table.m_Dtm[other], table.m_Dtm[s]) << s << " " << other;
        }
        other = s;
    }
}

// Shows that the disk option changes where the bytes are read from and not the answers. In memory
// the table takes 10 * 64 * 64 = 40960 bytes, one per position; read on demand it counts as 0
// bytes used.
TEST_F(RegisterDirectoryTest, PlainFileInMemoryAndOnDisk)
{
    WriteKqkPlain();
    for (bool bDisk : {false, true}) {
        g_ProgramOptions.GlobalRegisterForceDiskAccess = bDisk;
        TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->IsReadFromDisk(), bDisk);
        EXPECT_FALSE(reg->IsPacked());
        EXPECT_EQ(reg->GetMemoryUsed(), bDisk ? 0u : 40960u);
        ExpectKqkAnswers(*reg, 1);
        // The order matters: the register is handed back first, then the container is emptied.
        // Without the unload the next pass could get the register already loaded under the
        // previous option value.
        m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
    }
    // Disk access forced, yet a quicker-mate search reads the data into memory.
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    // This board needs an analysis context, since the two quicker-mate fields set below live there
    // and GetRegister has to see them through the board.
    TChessboard board(true);
    ASSERT_TRUE(kqk::SetUp(board, kqk::LegalStates()[100]));
    board.m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 1;
    board.m_pAnalysisContext->m_Heuristics.m_shQuickerMateAdditionalMoves = 1;
    TGlobalRegister* reg = m_Container.GetRegister(board);
    ASSERT_NE(reg, nullptr);
    EXPECT_FALSE(reg->IsReadFromDisk());
    m_Container.ReleaseRegister(reg);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegisterDirectoryTest, PackedForms)
{
    // Random-access LZW, in memory and read block by block from disk.
    const std::string lzw = m_sPrecalc + "Q.precalc.packed.lzw";
    // Only the file is wanted here, so the returned bytes are dropped.
    PackedLZWImage(lzw);
    for (bool bDisk : {false, true}) {
        g_ProgramOptions.GlobalRegisterForceDiskAccess = bDisk;
        TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
        ASSERT_NE(reg, nullptr);
        ASSERT_NE(reg->GetPackedBuffer(), nullptr);
        EXPECT_EQ(reg->m_cBufferKind, BUFFER_KIND_LZW);
        EXPECT_EQ(reg->GetPackedBuffer()->IsReadFromFile(), bDisk);
        ExpectKqkAnswers(*reg, 13);
        m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
    }
    // Settings 0 and 1 unpack the image into a plain array.
    g_ProgramOptions.GlobalRegisterForceDiskAccess = false;
    // The same LZW file is still in place, but this setting gives a register with no packed buffer
    // and plain bytes instead, so every position is checked rather than each thirteenth.
    g_ProgramOptions.UseDataPackedForRandomAccess = 1;
    TGlobalRegister* unpacked = m_Container.GetRegister(*KqkBoard());
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(unpacked->GetPackedBuffer(), nullptr);
    EXPECT_FALSE(unpacked->IsPacked());
    ExpectKqkAnswers(*unpacked, 1);
    m_Container.ReleaseRegister(unpacked);
    m_Container.Unload(false);
    // Removed so that the LZ4 file written next is the only data file the container can find for
    // these men.
    std::filesystem::remove(lzw);

    // The LZ4-format image, one block or a container, read whole into memory.
    const auto& data = kqk::DataFile();
    const std::string lz4 = m_sPrecalc + "Q.precalc.lz4";
    ASSERT_TRUE(CompressToLZ4File(data.data(), data.size(), lz4));
    unsigned char* container = nullptr;
    size_t containerSize = 0;
    ASSERT_TRUE(CompressLZ4Container(data.data(), data.size(), container, containerSize, 3));
    // The container bytes are copied into a vector so that the buffer from the compressor can be
    // freed at once, before any assertion in the loop can leave the test.
    const std::vector<uint8_t> containerBytes(container, container + containerSize);
    std::free(container);
    // Form 0 uses the single block already on disk; form 1 overwrites the same path with the
    // container. The name is equal for both, so the loader has to tell them apart by content. Even
    // with disk access forced, the register must not report reading from disk.
    for (int form = 0; form < 2; ++form) {
        if (form == 1) {
            ASSERT_TRUE(kqk::WriteFile(lz4, containerBytes.data(), containerBytes.size()));
        }
        for (bool bDisk : {false, true}) {
            g_ProgramOptions.GlobalRegisterForceDiskAccess = bDisk;
            TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
            ASSERT_NE(reg, nullptr) << form;
            EXPECT_FALSE(reg->IsReadFromDisk());
            ExpectKqkAnswers(*reg, 1);
            m_Container.ReleaseRegister(reg);
            m_Container.Unload(false);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegisterDirectoryTest, TwoBitData)
{
    // Four positions a byte; the flag byte in the ".details" companion.
    const auto& data = kqk::DataFile();
    // A quarter of the plain size: 40960 / 4 = 10240 bytes.
    std::vector<uint8_t> bits(data.size() / 4, 0);
    // Values above 3 are cut to 3, and position i goes to bits 2 * (i % 4) of byte i / 4. For i =
    // 6 and a value of 4, 3 << 4 = 0x30 is set in byte 1. The loop starts at 1 because the first
    // byte of a plain file carries the flags and is not an answer.
    for (size_t i = 1; i < data.size(); ++i)
        bits[i / 4] |= static_cast<uint8_t>(std::min<uint8_t>(data[i], 3) << (2 * (i % 4)));
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "Q.precalc", bits.data(), bits.size()));
    // Without the companion the data cannot be used.
    EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
    // The failed load is remembered, so the container has to be emptied before it will notice the
    // companion file written next.
    m_Container.Unload(false);
    // No flag is set, so it is not the flag byte that marks the data as two-bit.
    const uint8_t flags = 0;
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "Q.precalc.details", &flags, 1));
    TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(reg->m_bTwoBitData);
    EXPECT_NE(reg->m_pDetailsFile, nullptr);
    // Two-bit values come back as stored, without the conversion to plies: a mate in 2 answers 2
    // and not 3, and everything from 3 moves up answers 3.
    ExpectKqkAnswers(*reg, 1, [](int s) { return static_cast<uint16_t>(std::min<int>(kqk::Table().m_Dtm[s], 3)); });

    // Writing only ever sets bits.
    auto board = KqkBoard();
    const uint64_t index = reg->GetIndexWithoutPawns(*board);
    const uint16_t before = reg->IsMateByIndex(*board);
    // Writing 0 sets no bits, so the old value stays. Writing 3 sets both bits and gives 3
    // whatever was there before.
    reg->SetMateByIndex(index, 0);
    EXPECT_EQ(reg->IsMateByIndex(*board), before);
    reg->SetMateByIndex(index, 3);
    EXPECT_EQ(reg->IsMateByIndex(*board), 3);
    m_Container.ReleaseRegister(reg);
}

TEST_F(RegisterDirectoryTest, RunLengthImage)
{
    // Written on request from data read on demand, which it takes into memory.
    WriteKqkPlain();
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
    ASSERT_NE(reg, nullptr);
    ASSERT_TRUE(reg->IsReadFromDisk());
    // Answering No makes the save return false, but by then the data have already been read into
    // memory, as the check of IsReadFromDisk below shows. The second call, answered Yes, works
    // from that memory.
    register_test::g_nAnswer = MESSAGE_BOX_ANSWER_NO;
    EXPECT_FALSE(reg->SaveRunLengthImage(m_sPrecalc + "Q.precalc"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Question|Possible mem.save ratio = ", 0), 0u) << Boxes()[0];
    EXPECT_FALSE(reg->IsReadFromDisk());
    register_test::g_nAnswer = MESSAGE_BOX_ANSWER_YES;
    ASSERT_TRUE(reg->SaveRunLengthImage(m_sPrecalc + "Q.precalc"));
    m_Container.ReleaseRegister(reg);

    auto file = kqk::ReadFile(m_sPrecalc + "Q.precalc.packed.lz4");
    // The decompressor gets a buffer with LZ4_INPUT_SPARE extra bytes behind the input, while the
    // length passed to it leaves them out. Dropping either half of this pair breaks the call.
    file.resize(file.size() + LZ4_INPUT_SPARE);
    unsigned char* image = nullptr;
    size_t imageSize = 0;
    ASSERT_TRUE(DecompressLZ4(file.data(), file.size() - LZ4_INPUT_SPARE, image, imageSize));
    // The register is put together by hand instead of being loaded. The buffer kind and the image
    // size must both be set, since this data is shorter than the position count and cannot be
    // indexed directly.
    TGlobalRegister runLength(2);
    runLength.m_pData = image;
    runLength.m_nDataSize = imageSize;
    runLength.m_nRunLengthImageSize = static_cast<uint32_t>(imageSize);
    runLength.m_cBufferKind = BUFFER_KIND_RUN_LENGTH;
    EXPECT_LT(imageSize, 40960u);
    ExpectKqkAnswers(runLength, 1);

    // A value that a run byte would stand for cannot be written.
    TGlobalRegister plain(2);
    plain.m_pData = static_cast<uint8_t*>(std::calloc(40960, 1));
    plain.m_nDataSize = 40960;
    // A single such byte among 40960 is enough for the whole save to be refused, and no file may
    // be left behind.
    plain.m_pData[77] = 0x80;
    EXPECT_FALSE(plain.SaveRunLengthImage(m_sDir + "/other.precalc"));
    EXPECT_FALSE(std::filesystem::exists(m_sDir + "/other.precalc.packed.lz4"));
}

TEST_F(RegisterDirectoryTest, StoredValuesBecomePlies)
{
    // A stored n stands for mate in n moves and is answered as 2n - 1 plies: 3 gives 5 and 254
    // gives 507. The unknown mark depends on the entry size: 255 is unknown in one byte, but in
    // two bytes it is an ordinary value giving 509.
    struct TCase {
        uint8_t entrySize;
        uint16_t stored;
        uint16_t expected;
    };
    // Unknown marks, and values too large for a ply count, never pass for a mate.
    const TCase cases[] = {{1, 0, 0},   {1, 1, 1},     {1, 3, 5},      {1, 254, 507},  {1, 255, 0xFFFF},
                           {2, 0, 0},   {2, 3, 5},     {2, 0x100, 511}, {2, 255, 509}, {2, 0xFFFF, 0xFFFF},
                           {2, 0x8001, 0xFFFF}};
    auto board = KqkBoard();
    TGlobalRegister probe(2);
    const uint64_t index = probe.GetIndexWithoutPawns(*board);
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes(40960 * c.entrySize, 0);
        // Two-byte entries are stored low byte first: 0x100 becomes the bytes 00 01 at index * 2,
        // and is answered as 2 * 256 - 1 = 511.
        bytes[index * c.entrySize] = static_cast<uint8_t>(c.stored);
        if (c.entrySize == 2)
            bytes[index * 2 + 1] = static_cast<uint8_t>(c.stored >> 8);
        const std::string path = m_sDir + "/values.precalc";
        ASSERT_TRUE(kqk::WriteFile(path, bytes.data(), bytes.size()));

        TGlobalRegister memory(2);
        memory.m_cEntrySize = c.entrySize;
        memory.m_pData = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(memory.m_pData, bytes.data(), bytes.size());
        memory.m_nDataSize = bytes.size();
        EXPECT_EQ(memory.IsMateByIndex(*board), c.expected) << "memory " << c.stored;

        // The same bytes read through an open file instead of memory; no m_pData is set, so the
        // answer has to come from the file.
        TGlobalRegister disk(2);
        disk.m_cEntrySize = c.entrySize;
        disk.m_pDataFile = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(disk.IsMateByIndex(*board), c.expected) << "disk " << c.stored;

        // Two-byte images hold values up to 1023 and the unknown mark.
        if (c.entrySize == 2 && c.stored > 1023 && c.stored != 0xFFFF)
            continue;
        TGlobalRegister packed(2);
        packed.m_cEntrySize = c.entrySize;
        if (c.entrySize == 2)
            packed.m_pPackedBuffer = new TPackWord(false);
        else
            packed.m_pPackedBuffer = new TPackByte(true);
        ASSERT_TRUE(packed.m_pPackedBuffer->Pack(40960, bytes.data(), false, 0, 0, 1)) << c.stored;
        packed.m_cBufferKind = BUFFER_KIND_LZW;
        EXPECT_EQ(packed.IsMateByIndex(*board), c.expected) << "packed " << c.stored;
    }

    // A file shorter than its index reaches.
    TGlobalRegister shortFile(2);
    const std::string path = m_sDir + "/short.precalc";
    ASSERT_TRUE(kqk::WriteFile(path, "\0\1\2", 3));
    shortFile.m_pDataFile = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(shortFile.IsMateByIndex(*board), GLOBREG_UNKNOWN);

    // Plain data are written in place; a packed buffer refuses.
    TGlobalRegister memory(2);
    memory.m_pData = static_cast<uint8_t*>(std::calloc(40960, 1));
    memory.m_nDataSize = 40960;
    memory.SetMateByIndex(index, 4);
    EXPECT_EQ(memory.IsMateByIndex(*board), 7);
    // Valid indexes run from 0 to 40959, so 40960 is the first one outside and must throw rather
    // than write behind the buffer.
    EXPECT_THROW(memory.SetMateByIndex(40960, 1), std::string);
    TGlobalRegister packed(2);
    packed.m_pPackedBuffer = new TPackByte(true);
    try {
        packed.SetMateByIndex(index, 1);
        FAIL();
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
    }
    TGlobalRegister unknown(2);
    // Kind 7 is none that the lookup handles. It must throw even though the data pointer and size
    // are valid, instead of reading the bytes as plain data.
    unknown.m_cBufferKind = 7;
    unknown.m_pData = static_cast<uint8_t*>(std::calloc(40960, 1));
    unknown.m_nDataSize = 40960;
    EXPECT_THROW(unknown.IsMateByIndex(*board), std::string);
}

TEST_F(RegisterDirectoryTest, FileSizeMustMatchThePositionCount)
{
    const auto& data = kqk::DataFile();
    for (bool bDisk : {false, true}) {
        g_ProgramOptions.GlobalRegisterForceDiskAccess = bDisk;
        // One byte short, one byte long and almost empty. The long case is padded with a zero by
        // the resize below, so its first 40960 bytes are still correct and only the length gives
        // it away.
        for (size_t size : {data.size() - 1, data.size() + 1, size_t{1}}) {
            std::vector<uint8_t> bytes(data.begin(), data.begin() + std::min(size, data.size()));
            bytes.resize(size, 0);
            const std::string path = WriteKqkPlain();
            ASSERT_TRUE(kqk::WriteFile(path, bytes.data(), bytes.size()));
            Boxes().clear();
            EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr) << size;
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], "Warning|Data file size and/or its header seems improper:\n\n" + path +
                                      "\n\nFile size=" + std::to_string(size) + "\nExpected file size=40960");
            // The failure is remembered: no second search of the files.
            EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
            EXPECT_EQ(Boxes().size(), 1u);
            // Emptying the container also forgets the remembered failure, without which the next
            // size would never be looked at and its box would not appear.
            m_Container.Unload(false);
        }
    }
    // No data file at all: no box.
    std::filesystem::remove(m_sPrecalc + "Q.precalc");
    Boxes().clear();
    EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
    EXPECT_TRUE(Boxes().empty());

    // A data file that is there but cannot be opened (a socket): its size is unknown.
    const std::string path = m_sPrecalc + "Q.precalc";
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. The strict comparison leaves room for the terminating zero that
    // strcpy writes.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The search without any file just above was remembered as a failure, so it has to be cleared
    // before the socket can be found.
    m_Container.Unload(false);
    Boxes().clear();
    EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
    close(socketFd);
    ASSERT_EQ(Boxes().size(), 1u);
    // The unknown size is -1 held in an unsigned 64-bit number, which prints as
    // 18446744073709551615.
    EXPECT_EQ(Boxes()[0], "Warning|Data file size and/or its header seems improper:\n\n" + path +
                              "\n\nFile size=18446744073709551615\nExpected file size=40960");
}

TEST_F(RegisterDirectoryTest, DamagedFilesFailOrAnswerButNeverCrash)
{
    const auto& data = kqk::DataFile();
    unsigned char* block = nullptr;
    size_t blockSize = 0;
    ASSERT_TRUE(CompressLZ4(data.data(), data.size(), block, blockSize, true));
    const std::vector<uint8_t> lz4(block, block + blockSize);
    std::free(block);
    const std::vector<uint8_t> lzw = PackedLZWImage(m_sDir + "/image.lzw");

    // A fixed seed makes the damage the same in every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (const auto& [name, good] : {std::pair{std::string("Q.precalc.lz4"), lz4}, std::pair{std::string("Q.precalc.packed.lzw"), lzw}}) {
        std::vector<std::vector<uint8_t>> damaged;
        // Cuts from an empty file up to one that lacks just its last byte, with 31 and 33 on both
        // sides of 32.
        for (size_t cut : {size_t{0}, size_t{5}, size_t{31}, size_t{33}, good.size() / 2, good.size() - 1})
            damaged.emplace_back(good.begin(), good.begin() + cut);
        for (int i = 0; i < 24; ++i) {
            auto flipped = good;
            for (int bit = 0; bit < 1 + i % 4; ++bit) {
                // The first twelve images are damaged within their first 64 bytes, where a wrong
                // header field is likely; the other twelve anywhere. Each gets one to four bit
                // flips.
                const size_t at = i < 12 ? random() % std::min<size_t>(64, good.size()) : random() % good.size();
                flipped[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            damaged.push_back(flipped);
        }
        auto oversized = good;
        oversized.insert(oversized.end(), 1000, 0xAB);
        damaged.push_back(oversized);

        for (bool bDisk : {false, true}) {
            g_ProgramOptions.GlobalRegisterForceDiskAccess = bDisk;
            for (const auto& bytes : damaged) {
                ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + name, bytes.data(), bytes.size()));
                // Both outcomes are accepted: no register, or one that survives the lookups.
                if (TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard())) {
                    LookUpEverything(*reg);
                    m_Container.ReleaseRegister(reg);
                }
                m_Container.Unload(false);
            }
        }
        // Removed so that the next format is not tested with this one's last damaged file still
        // beside it.
        std::filesystem::remove(m_sPrecalc + name);
    }
    // An image of another element count is refused.
    TPackByte buffer(true);
    // The image itself is intact but holds 40959 elements, one less than the register's position
    // count.
    ASSERT_TRUE(buffer.Pack(data.size() - 1, data.data(), false, 0, 0, 1));
    ASSERT_TRUE(buffer.Save(m_sPrecalc + "Q.precalc.packed.lzw", false, 0));
    EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
}

TEST_F(RegisterDirectoryTest, APackedImageThatDoesNotUnpackIsReportedOnce)
{
    // Coded bytes damaged behind the header: some image loads but a block does not decode when
    // the whole table is unpacked (setting 1), and the user is told so, once per failure. The
    // text has no Ukrainian version: the Ukrainian user reads the English one.
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 2;
    const std::vector<uint8_t> good = PackedLZWImage(m_sDir + "/image.lzw");
    const std::string name = m_sPrecalc + "Q.precalc.packed.lzw";
    g_ProgramOptions.UseDataPackedForRandomAccess = 1;
    std::mt19937 random(12);
    size_t failures = 0;
    for (int trial = 0; trial < 40; ++trial) {
        auto bytes = good;
        // Only bytes from offset 64 on are overwritten, so that the damage hits the coded data and
        // the image still gets as far as unpacking.
        for (int i = 0; i < 20; ++i)
            bytes[64 + random() % (bytes.size() - 64)] = static_cast<uint8_t>(random());
        ASSERT_TRUE(kqk::WriteFile(name, bytes.data(), bytes.size()));
        // Boxes pile up over the trials, so each trial compares with the count before it. A trial
        // may also end without a box, since changed bytes can still decode.
        const size_t boxesBefore = Boxes().size();
        TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
        if (Boxes().size() > boxesBefore) {
            ++failures;
            ASSERT_EQ(Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(Boxes().back(), "Error|Error unpacking LZW data");
        }
        if (reg)
            m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
    }
    g_ProgramOptions.LanguageId = language;
    // At least one trial must really have failed to unpack, or the loop would have checked nothing
    // about the message.
    EXPECT_GT(failures, 0u);
}

TEST_F(RegisterDirectoryTest, PawnsCountedOver48FieldsFromTheFlagByteInMemory)
{
    // KPK: 32 white king places, 64 for the black king, 48 for the pawn.
    const uint64_t count = 32 * 64 * 48;
    const struct {
        bool m_bDisk;
        uint8_t m_cFlags;
        bool m_bPawns48;
    } cases[] = {
        {false, PRECALC_FLAG_PAWNS48, true},
        {false, 0, false}, // read into memory: the flag byte decides
        {true, PRECALC_FLAG_PAWNS48, true},
        {true, 0, true}, // read from disk: the 48-field count stays
    };
    for (const auto& t : cases) {
        std::vector<uint8_t> bytes(count, 0);
        bytes[0] = t.m_cFlags;
        ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "P.precalc", bytes.data(), bytes.size()));
        g_ProgramOptions.GlobalRegisterForceDiskAccess = t.m_bDisk;
        auto board = Board("Kc3 Pd4 ka8");
        TGlobalRegister* reg = m_Container.GetRegister(*board);
        ASSERT_NE(reg, nullptr) << int{t.m_cFlags} << " disk " << t.m_bDisk;
        EXPECT_EQ(reg->IsReadFromDisk(), t.m_bDisk);
        EXPECT_EQ(reg->m_bPawns48, t.m_bPawns48) << int{t.m_cFlags} << " disk " << t.m_bDisk;
        // All bytes but the flag byte are zero, so the lookup must answer 0 in every case,
        // whichever way the pawn is counted.
        EXPECT_EQ(reg->IsMateByIndex(*board), 0);
        m_Container.ReleaseRegister(reg);
        m_Container.Unload(false);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegisterDirectoryTest, WhereTheFilesAreLookedFor)
{
    // A key for a plain set of men is twice a number with one hex digit per man: 588 / 2 = 0x126,
    // with 1 for Q, 2 for R and 6 for q. File names put an underscore after each black letter,
    // giving QRq_.
    TGlobalRegister qrq(588);
    EXPECT_EQ(qrq.GetDataFileName(DATA_FILE_PLAIN, false, false), m_sDir + "/Precalc/QRq_.precalc");
    EXPECT_EQ(qrq.GetDataFileName(DATA_FILE_PACKED_LZW, true, false), m_sDir + "/Precalc/QRq_.precalc.details.packed.lzw");
    EXPECT_EQ(qrq.GetDataFileName(DATA_FILE_LZ4, false, true), ""); // no PrecalcPath
    TGlobalRegister nn((9 * 16 + 9) * 2);
    EXPECT_EQ(nn.GetDataFileName(DATA_FILE_PACKED_LZ4, false, false), m_sDir + "/Precalc/n_n_.precalc.packed.lz4");
    EXPECT_EQ(GetPackedFileName("a/Q.precalc", true), "a/Q.precalc.packed.lzw");
    // An existing .LZ4 ending is dropped before the new one is added, here in capitals.
    EXPECT_EQ(GetPackedFileName("a/Q.precalc.LZ4", false), "a/Q.precalc.packed.lz4");
    TGlobalRegister named(2);
    named.m_wsFileName = L"mine.precalc";
    EXPECT_EQ(named.GetDataFileName(DATA_FILE_PLAIN, false, true), m_sDir + "/mine.precalc");
    // A register with its own file name uses it for the plain form; asking for the LZ4 form gives
    // a name with a suffix that no real file is meant to carry.
    EXPECT_EQ(named.GetDataFileName(DATA_FILE_LZ4, false, false), m_sDir + "/mine.precalc_SKIPTHIS");

    // A folder per men count and pawns.
    std::filesystem::create_directory(m_sPrecalc + "3pieces-pawns");
    const auto& data = kqk::DataFile();
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "3pieces-pawns/Q.precalc", data.data(), data.size()));
    TGlobalRegister* reg = m_Container.GetRegister(*KqkBoard());
    ASSERT_NE(reg, nullptr);
    ExpectKqkAnswers(*reg, 101);
    m_Container.ReleaseRegister(reg);
    m_Container.Unload(false);

    // The precalculation path before the current directory.
    const std::string other = m_sDir + "/elsewhere";
    std::filesystem::create_directory(other);
    g_ProgramOptions.PrecalcPath = NarrowToWide(other);
    // The file here holds only zeros while the one in the fixture's directory holds real mates,
    // all at least one ply. An answer of 0 therefore proves which of the two was read.
    std::vector<uint8_t> zeros(data.size(), 0);
    ASSERT_TRUE(kqk::WriteFile(other + "/Q.precalc", zeros.data(), zeros.size()));
    reg = m_Container.GetRegister(*KqkBoard());
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->IsMateByIndex(*KqkBoard()), 0);
    m_Container.ReleaseRegister(reg);
    m_Container.Unload(false);

    // Disk access forced and setting 3: a ".packed.lz4" file makes the load fail, even with
    // the plain file there.
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    g_ProgramOptions.UseDataPackedForRandomAccess = 3;
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "3pieces-pawns/Q.precalc.packed.lz4", "x", 1));
    EXPECT_EQ(m_Container.GetRegister(*KqkBoard()), nullptr);
}

TEST_F(RegisterDirectoryTest, CombinationFlagsAndTwoByteEntries)
{
    // QRBq asks for combinations but has no two equal letters: unusable.
    const uint8_t flags = PRECALC_FLAG_COMBINATIONS;
    // The file is a single byte, which does not match the position count either. The empty list of
    // boxes shows that the register is given up because of the combinations, before any size
    // warning.
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "QRBq_.precalc", &flags, 1));
    EXPECT_EQ(m_Container.GetRegister(*Board("Ke1 Qa1 Rb1 Bc1 ke8 qh8")), nullptr);
    EXPECT_TRUE(Boxes().empty());

    // RRrr with combinations and two-byte entries, read on demand from a sparse file.
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    // Two equal rooks take 64 * 63 / 2 = 2016 pairs of fields, once for each side. This makes
    // 2601123840 entries, or 5202247680 bytes at two bytes each.
    const uint64_t count = 10ull * 64 * 2016 * 2016;
    const std::string path = m_sPrecalc + "RRr_r_.precalc";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const uint8_t first = PRECALC_FLAG_COMBINATIONS | PRECALC_FLAG_TWO_BYTE_ENTRIES;
        std::fwrite(&first, 1, 1, file);
        std::fclose(file);
        // Growing the file leaves a hole that reads as zeros, so every position not written below
        // answers 0 and little disk space is needed.
        std::filesystem::resize_file(path, count * 2);
    }
    // A register without data, used only to compute indexes. Its combination mode is switched on
    // by hand because no flag byte is read for it; it must number positions just as the loaded
    // register will. The digits 2 and 7 in the key are R and r.
    TGlobalRegister layout(0x2277 * 2);
    ASSERT_TRUE(layout.CreateCombinationMappings());
    layout.m_bCombinationIndex = true;
    auto mate = Board("Kd2 Rb2 Re3 rb5 rc7 kh8");
    auto unknown = Board("Ka1 Rc1 Rd1 re5 rf5 kh8");
    {
        // Opened for update, since "wb" would cut the file back to nothing. Offsets can exceed 32
        // bits, hence fseeko with off_t. The file is closed before the container opens it, so that
        // the buffered bytes are written.
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const uint8_t three[2] = {3, 0}, marks[2] = {0xFF, 0xFF};
        fseeko(file, static_cast<off_t>(layout.GetIndexWithoutPawns(*mate) * 2), SEEK_SET);
        std::fwrite(three, 1, 2, file);
        fseeko(file, static_cast<off_t>(layout.GetIndexWithoutPawns(*unknown) * 2), SEEK_SET);
        std::fwrite(marks, 1, 2, file);
        std::fclose(file);
    }
    TGlobalRegister* reg = m_Container.GetRegister(*mate);
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(reg->IsReadFromDisk());
    EXPECT_TRUE(reg->m_bCombinationIndex);
    EXPECT_EQ(reg->m_cEntrySize, 2);
    EXPECT_EQ(reg->GetPositionCount(), count);
    EXPECT_EQ(reg->IsMateByIndex(*mate), 5);
    EXPECT_EQ(reg->IsMateByIndex(*unknown), GLOBREG_UNKNOWN);
    // One black rook stands a field away from the mate position, which leads to an entry that was
    // never written. This shows that the 5 above comes from its own entry.
    EXPECT_EQ(reg->IsMateByIndex(*Board("Kd2 Rb2 Re3 rb5 rc6 kh8")), 0);
    m_Container.ReleaseRegister(reg);
}
