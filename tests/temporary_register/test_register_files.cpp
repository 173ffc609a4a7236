// The .tmpReg files: the level order of the writer and its byte limit, the loader of plain and
// packed files, and its answers to damaged and crafted files.
#include "register_test_util.h"

#include "packing/lz4_codec.h"
#include "packing/lz4_container.h"
#include "problems/chess_problem.h"
#include "temporary_register/register_files.h"
#include "solving/temp_dir.h"
#include "platform/threads.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace register_test;

namespace {

constexpr uint32_t SH = 0x11, PARAMS = 0x2200;
constexpr uint64_t SUB_KEY = SH | static_cast<uint64_t>(PARAMS) << 32;

using TFilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TFilePtr Open(const std::string& path, const char* mode)
{
    return TFilePtr(std::fopen(path.c_str(), mode), std::fclose);
}

std::string Bytes(const std::string& path)
{
    return ReadTextFile(path);
}

// Every item of a register: (section key, board) -> (mate, no-mate).
using TDump = std::map<std::pair<uint64_t, std::string>, std::pair<uint16_t, uint16_t>>;

TDump Dump(const TAggregatedTemporaryChessboardRegister& reg)
{
    TDump dump;
    auto add = [&](uint64_t key, const TRegisterCombinedMap& table) {
        table.ForEachItem([&](const TChessboardRegisterItem& item, const TRegisterValue& value) {
            dump[{key, std::string(reinterpret_cast<const char*>(item.m_cFields), 64)}] = {value.MovesMate,
                                                                                          value.MovesNoMate};
        });
    };
    add(0, reg.m_Table);
    for (const auto& [key, sub] : reg.m_mapSubregisters)
        add(key, sub->m_Table);
    return dump;
}

// The image read back: a marker is (key, -1, -1), a record (0, mate, no-mate).
std::vector<std::tuple<uint64_t, int, int>> Sections(const std::string& image)
{
    std::vector<std::tuple<uint64_t, int, int>> out;
    size_t pos = 0;
    while (pos + 4 <= image.size()) {
        uint32_t head;
        std::memcpy(&head, image.data() + pos, 4);
        if (head == 0xFFFFFFFFu) {
            uint64_t key;
            std::memcpy(&key, image.data() + pos + 4, 8);
            out.emplace_back(key, -1, -1);
            pos += 12;
        } else {
            out.emplace_back(0, head & 0xFFFF, head >> 16);
            pos += 68;
        }
    }
    return out;
}

std::string Record(uint16_t mate, uint16_t noMate, const TChessboard& board)
{
    std::string record(4, '\0');
    std::memcpy(record.data(), &mate, 2);
    std::memcpy(record.data() + 2, &noMate, 2);
    return record + std::string(reinterpret_cast<const char*>(board.m_cFields), 64);
}

std::string Marker(uint64_t key)
{
    std::string marker(12, '\xFF');
    std::memcpy(marker.data() + 4, &key, 8);
    return marker;
}

class RegisterFilesTest : public ::testing::Test {
protected:
    TRegisterMemoryShare m_Share{64};
    TTempDir m_Dir;
    TAggregatedTemporaryChessboardRegister m_Register;

    void SetUp() override { m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL); }

    // Items of every level from 1 to 9 in the main table, a few in a sub-register.
    void Fill()
    {
        for (uint16_t plies = 1; plies <= 9; ++plies) {
            m_Register.Insert(plies, *NumberedBoard(plies), (plies & 1) != 0);
            m_Register.InsertResultIntoSubregister(plies, *NumberedBoard(100 + plies), SH, PARAMS, true);
        }
        // Mate 7 and no-mate 5: level 7; mate 0 and no-mate 8: even, never written.
        m_Register.Insert(7, *NumberedBoard(50), true);
        m_Register.Insert(5, *NumberedBoard(50), false);
    }

    bool Save(const std::string& path, uint64_t limit, uint16_t top, uint64_t& written, uint16_t& reached)
    {
        TFilePtr file = Open(path, "wb");
        return m_Register.SaveLevels(file.get(), limit, written, top, reached);
    }

    static bool Load(TAggregatedTemporaryChessboardRegister& reg, const std::string& path, bool bLog = false)
    {
        TFilePtr file = Open(path, "rb");
        const uint64_t length = Bytes(path).size();
        return bLog ? reg.LoadAndLog(file.get(), REGISTER_BUCKETS_SMALL, length)
                    : reg.Load(file.get(), REGISTER_BUCKETS_SMALL, length);
    }

    // The register packed into a file as the compressed save writes it.
    std::string SavePacked(uint16_t top)
    {
        std::vector<uint8_t> buffer(1 << 20);
        uint64_t written = 0;
        uint16_t reached = 0;
        EXPECT_TRUE(m_Register.SaveLevelsToBuffer(buffer.data(), buffer.size(), written, top, reached));
        unsigned char* packed = nullptr;
        size_t size = 0;
        EXPECT_TRUE(CompressLZ4Auto(buffer.data(), written, packed, size));
        const std::string path = m_Dir.File("packed.tmpReg");
        WriteTextFile(path, std::string(reinterpret_cast<const char*>(packed), size));
        std::free(packed);
        return path;
    }

    static std::string LoadError(const std::string& path, uint64_t length)
    {
        TAggregatedTemporaryChessboardRegister reg;
        TFilePtr file = Open(path, "rb");
        try {
            reg.Load(file.get(), REGISTER_BUCKETS_SMALL, length);
        } catch (const std::string& text) {
            return text;
        }
        return "";
    }
};

} // namespace

TEST_F(RegisterFilesTest, TopLevelNineWritesEveryOddLevelLongestFirst)
{
    Fill();
    const std::string path = m_Dir.File("levels.tmpReg");
    uint64_t written = 0;
    uint16_t reached = 0;
    ASSERT_TRUE(Save(path, 0x100000, 9, written, reached));
    const std::string image = Bytes(path);
    EXPECT_EQ(written, image.size());

    // Per level a main marker and the sub-register's marker, each with that level's items.
    std::vector<std::tuple<uint64_t, int, int>> expected;
    for (int level = 9; level >= 1; level -= 2) {
        expected.emplace_back(0, -1, -1);
        if (level == 7)
            expected.emplace_back(0, 7, 5);
        expected.emplace_back(0, level, 0);
        expected.emplace_back(SUB_KEY, -1, -1);
        expected.emplace_back(0, 0, level);
    }
    std::vector<std::tuple<uint64_t, int, int>> got = Sections(image);
    // Within a section the order is the table's walk order: compare sections as sets of records.
    auto normalise = [](std::vector<std::tuple<uint64_t, int, int>> v) {
        for (size_t i = 0; i < v.size();) {
            size_t end = i + 1;
            while (end < v.size() && std::get<1>(v[end]) != -1)
                ++end;
            std::sort(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(end));
            i = end;
        }
        return v;
    };
    EXPECT_EQ(normalise(got), normalise(expected));

    // Even top level: the odd items are of the other parity and stay out; empty sections remain.
    written = 0;
    ASSERT_TRUE(Save(path, 0x100000, 8, written, reached));
    got = Sections(Bytes(path));
    ASSERT_EQ(got.size(), 4u * 2 + 4u * 2); // levels 8, 6, 4, 2: two markers and two records each
    EXPECT_EQ(got[0], std::make_tuple(uint64_t{0}, -1, -1));
    EXPECT_EQ(got[1], std::make_tuple(uint64_t{0}, 0, 8));
}

TEST_F(RegisterFilesTest, AByteLimitStopsAfterTheRecordThatLeavesNoRoom)
{
    Fill();
    const std::string path = m_Dir.File("limit.tmpReg");
    uint64_t written = 0;
    uint16_t reached = 0;
    EXPECT_FALSE(Save(path, 100, 9, written, reached));
    EXPECT_EQ(written, 80u); // the marker and one record: 80 >= 100 - 67
    EXPECT_EQ(reached, 9);
    EXPECT_EQ(Bytes(path).size(), 80u);

    // The buffer twin never writes past its end, markers included.
    std::vector<uint8_t> buffer(200, 0xAB);
    written = 0;
    EXPECT_FALSE(m_Register.SaveLevelsToBuffer(buffer.data(), 20, written, 9, reached));
    EXPECT_EQ(written, 12u);
    EXPECT_EQ(buffer[20], 0xAB);
    // What a limit left is still an image that loads.
    TAggregatedTemporaryChessboardRegister loaded;
    EXPECT_TRUE(Load(loaded, path));
    EXPECT_EQ(loaded.m_nItemCount.load(), 1u);
}

TEST_F(RegisterFilesTest, PlainAndPackedFilesLoadBackAndTwiceIsOnce)
{
    Fill();
    const std::string plain = m_Dir.File("plain.tmpReg");
    uint64_t written = 0;
    uint16_t reached = 0;
    ASSERT_TRUE(Save(plain, 0, 9, written, reached)); // a limit of 0 sets none
    const std::string packed = SavePacked(9);
    ASSERT_NE(Bytes(packed).substr(0, 3), std::string("\xFF\xFF\xFF", 3));

    // What a top level of 9 keeps: the odd levels, the sub-register's no-mates of odd plies.
    TDump expected;
    for (const auto& [key, value] : Dump(m_Register)) {
        const uint16_t level = std::max(value.first, value.second);
        if (level & 1)
            expected[key] = value;
    }
    for (const std::string& path : {plain, packed}) {
        TAggregatedTemporaryChessboardRegister once, twice;
        EXPECT_TRUE(Load(once, path));
        EXPECT_TRUE(Load(twice, path));
        EXPECT_TRUE(Load(twice, path));
        EXPECT_EQ(Dump(once), expected) << path;
        EXPECT_EQ(Dump(twice), expected) << path;
        EXPECT_EQ(twice.m_nItemCount.load(), once.m_nItemCount.load());
        EXPECT_EQ(twice.DoubtfulElementsIn.load(), once.DoubtfulElementsIn.load());
        // The loaded results answer as the saved ones did.
        EXPECT_EQ(once.IsMate(9, *NumberedBoard(9), 0, 0), TEMPREG_MATE);
        EXPECT_EQ(once.IsMate(7, *NumberedBoard(107), SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    }
}

TEST_F(RegisterFilesTest, ADamagedContainerFailsAndLeavesTheRegister)
{
    Fill();
    const std::string packed = SavePacked(9);
    std::string bytes = Bytes(packed);
    ASSERT_GT(bytes.size(), 40u);
    bytes[bytes.size() / 2] ^= 0x5A;
    bytes[bytes.size() / 2 + 1] ^= 0xA5;
    bytes.resize(bytes.size() - 3);
    WriteTextFile(packed, bytes);

    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    reg.Insert(5, *NumberedBoard(999), true);
    const TDump before = Dump(reg);
    try {
        Load(reg, packed);
        FAIL() << "a damaged container loaded";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "An error occurred during LZ4 decompression.");
    }
    EXPECT_EQ(Dump(reg), before);
}

TEST_F(RegisterFilesTest, ASaveWithNothingToWriteLeavesTheFileEmptyPackedOrNot)
{
    // Plies 0 give no level at all; plies 1 give one level (its empty main section).
    const struct {
        uint16_t m_shPlies;
        bool m_bCompress;
        size_t m_nFileBytes; // 0: empty, else at least this many
        bool m_bPacked;
    } rows[] = {{0, false, 0, false}, {0, true, 0, false}, {1, false, 12, false}, {1, true, 4, true}};
    for (const auto& row : rows) {
        TChessProblem problem;
        problem.m_shPlies = row.m_shPlies;
        const std::string path = m_Dir.File("saved.tmpReg");
        const TTemporaryRegisterSaveResult saved = SaveTemporaryRegisterFile(problem, path, 32, row.m_bCompress);
        const std::string bytes = Bytes(path);
        const std::string what = std::to_string(row.m_shPlies) + (row.m_bCompress ? " packed" : " plain");
        EXPECT_TRUE(saved.m_bComplete) << what;
        if (row.m_nFileBytes == 0) {
            EXPECT_EQ(bytes.size(), 0u) << what;
            EXPECT_EQ(saved.m_nBytesWritten, 0u) << what;
            continue;
        }
        ASSERT_GE(bytes.size(), row.m_nFileBytes) << what;
        EXPECT_EQ(bytes.substr(0, 4) != std::string(4, '\xFF'), row.m_bPacked) << what;
        TAggregatedTemporaryChessboardRegister loaded;
        EXPECT_TRUE(Load(loaded, path)) << what;
        EXPECT_EQ(loaded.m_nItemCount.load(), 0u) << what;
    }
}

TEST_F(RegisterFilesTest, ASaveIntoAMissingFolderFailsAtTheOpeningAndMakesNoFolder)
{
    TChessProblem problem;
    problem.m_shPlies = 1;
    const std::string folder = m_Dir.File("missing");
    for (const bool bCompress : {false, true}) {
        bool bOpened = true;
        EXPECT_ANY_THROW(SaveTemporaryRegisterFile(problem, folder + "/saved.tmpReg", 32, bCompress, &bOpened));
        EXPECT_FALSE(bOpened) << bCompress;
        EXPECT_FALSE(std::filesystem::exists(folder)) << bCompress;
    }
}

TEST_F(RegisterFilesTest, CraftedFilesFailWithTheirMessages)
{
    const std::string path = m_Dir.File("crafted.tmpReg");
    WriteTextFile(path, "LZ4");
    EXPECT_EQ(LoadError(path, 3), "Error - data file is empty.");

    // A length the file does not have is refused before anything is allocated for it.
    WriteTextFile(path, std::string("lz4 ") + std::string(40, '\0'));
    EXPECT_EQ(LoadError(path, 1ull << 40), "Error reading file");
    EXPECT_EQ(LoadError(path, 1000), "Error reading file");

    // A container claiming 4 GiB from a few bytes, a block claiming 2 GiB: never unpacked.
    for (const char* magic : {"lz4 ", "LZ4 ", "LZ4e"}) {
        std::string header = std::string(magic) + std::string(28, '\0');
        const uint32_t huge = std::strcmp(magic, "lz4 ") == 0 ? 0xFFFFFFF0u : 0x80000000u;
        std::memcpy(header.data() + 4, &huge, 4);
        WriteTextFile(path, header);
        EXPECT_EQ(LoadError(path, header.size()), "An error occurred during LZ4 decompression.") << magic;
    }
}

TEST_F(RegisterFilesTest, RecordRulesOfTheLoader)
{
    const std::string path = m_Dir.File("records.tmpReg");
    auto mated = NumberedBoard(1), other = NumberedBoard(2), third = NumberedBoard(3);
    auto invalid = NumberedBoard(4);
    invalid->m_cFields[30] = 0x8E; // a black figure of no type
    const std::string zeros(68, '\0');
    // A leading record of zeros, records before any marker (main part), a sub-register section,
    // a length no search has (an unknown mark), a board with an invalid square, a cut record.
    const std::string image = zeros + Record(5, 0, *mated) + Marker(SUB_KEY) + Record(0, 7, *other) +
                              Marker(0) + Record(0xFFFF, 3, *third) + Record(3, 0xFFFE, *third) +
                              Record(0, 9, *invalid) + Record(11, 0, *third).substr(0, 40);
    WriteTextFile(path, image);

    TAggregatedTemporaryChessboardRegister reg;
    EXPECT_FALSE(Load(reg, path)); // invalid records were met
    const TDump dump = Dump(reg);
    EXPECT_EQ(dump.size(), 3u);
    EXPECT_EQ(reg.IsMate(5, *mated, 0, 0), TEMPREG_MATE);
    EXPECT_EQ(reg.IsMate(7, *other, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(reg.IsMate(11, *third, 0, 0), TEMPREG_NO_ENTRY); // no unknown mark is a mate
    EXPECT_EQ(reg.IsMate(9, *invalid, 0, 0), TEMPREG_NO_MATE); // stored all the same

    // A sound file reports no invalid record.
    WriteTextFile(path, Record(5, 0, *mated));
    TAggregatedTemporaryChessboardRegister sound;
    EXPECT_TRUE(Load(sound, path));
}

TEST_F(RegisterFilesTest, LoadAndLogWritesTheLogAndTheUnpackedImage)
{
    m_Register.Insert(5, *NumberedBoard(1), true);
    m_Register.InsertResultIntoSubregister(7, *NumberedBoard(2), SH, PARAMS, true);
    const std::string packed = SavePacked(7);
    // Both go to the user's data folder, none to the current one.
    const std::string folder = GetUserDataFolder();
    std::filesystem::remove(folder + "/TmpRegLoad.log");
    TCurrentDirScope cwd(m_Dir.Path());
    TAggregatedTemporaryChessboardRegister reg;
    EXPECT_TRUE(Load(reg, packed, true));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("TmpRegLoad.log")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("UncompressedTmpRegLoadData.tmpReg")));

    const std::string log = Bytes(folder + "/TmpRegLoad.log");
    EXPECT_EQ(log.find("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n"), 0u);
    EXPECT_NE(log.find("5,0,0,0,"), std::string::npos);
    EXPECT_NE(log.find("0,7,17,8704,"), std::string::npos);
    const std::string image = Bytes(folder + "/UncompressedTmpRegLoadData.tmpReg");
    EXPECT_EQ(Sections(image).size(), 10u); // levels 7, 5, 3, 1: two markers each, and two records
}

TEST_F(RegisterFilesTest, AFileNamingManyKeysMakesNoMoreSubregistersThanTheMemoryHolds)
{
    TRegisterMemoryShare small(1);
    TAggregatedTemporaryChessboardRegister reg;
    std::string image;
    for (uint64_t key = 1; key <= 40; ++key)
        image += Marker(key) + Record(0, 5, *NumberedBoard(static_cast<uint32_t>(key)));
    const std::string path = m_Dir.File("keys.tmpReg");
    WriteTextFile(path, image);
    EXPECT_TRUE(Load(reg, path));
    EXPECT_GT(reg.m_mapSubregisters.size(), 0u);
    EXPECT_LT(reg.m_mapSubregisters.size(), 40u);
    EXPECT_LE(reg.m_mapSubregisters.size() * REGISTER_BUCKETS_SMALL * 8, reg.m_nUsableMemory.load());
}

namespace {

// A stream that fails where a damaged disk or a pipe would: its seek, or its reads from a given
// byte on.
struct TFailingStream {
    std::string m_sData;
    size_t m_nReadable;
    bool m_bSeekFails;
    size_t m_nPos = 0;
};

ssize_t ReadFailing(void* cookie, char* buffer, size_t size)
{
    TFailingStream& s = *static_cast<TFailingStream*>(cookie);
    if (s.m_nPos >= s.m_sData.size())
        return 0;
    if (s.m_nPos >= s.m_nReadable) {
        errno = EIO;
        return -1;
    }
    const size_t n = std::min(size, s.m_nReadable - s.m_nPos);
    std::memcpy(buffer, s.m_sData.data() + s.m_nPos, n);
    s.m_nPos += n;
    return static_cast<ssize_t>(n);
}

int SeekFailing(void* cookie, off64_t* offset, int whence)
{
    TFailingStream& s = *static_cast<TFailingStream*>(cookie);
    if (s.m_bSeekFails) {
        errno = ESPIPE;
        return -1;
    }
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(s.m_nPos)
                                                                      : static_cast<off64_t>(s.m_sData.size());
    s.m_nPos = static_cast<size_t>(base + *offset);
    *offset = static_cast<off64_t>(s.m_nPos);
    return 0;
}

} // namespace

TEST_F(RegisterFilesTest, AFileThatCannotBeReadToItsEndFailsWithItsMessage)
{
    // Two mates in the main part. A seek back that fails would read the records four bytes
    // late: the first mate lost, and the rook on a8 of its board read as a mate of 72 plies of
    // a board made of the wrong bytes. A read that fails would end the load early as if the file
    // had ended there, and the load would be reported done.
    auto first = NumberedBoard(1), second = NumberedBoard(2);
    first->m_cFields[56] = WHITE_ROOK;
    const std::string image = Marker(0) + Record(5, 0, *first) + Record(7, 0, *second);
    const struct {
        size_t m_nReadable;
        bool m_bSeekFails;
        size_t m_nLoaded; // items taken before the failure
    } cases[] = {{image.size(), true, 0}, {12 + 68 + 30, false, 1}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.m_bSeekFails ? "the seek fails" : "a read fails");
        TFailingStream stream{image, t.m_nReadable, t.m_bSeekFails};
        std::FILE* file = fopencookie(&stream, "rb", {ReadFailing, nullptr, SeekFailing, nullptr});
        ASSERT_NE(file, nullptr);
        TAggregatedTemporaryChessboardRegister reg;
        std::string error;
        try {
            reg.Load(file, REGISTER_BUCKETS_SMALL, image.size());
        } catch (const std::string& text) {
            error = text;
        }
        std::fclose(file);
        EXPECT_EQ(error, "Error reading file in TAggregatedTemporaryChessboardRegister::Load");
        EXPECT_EQ(Dump(reg).size(), t.m_nLoaded);
        EXPECT_EQ(reg.IsMate(7, *second, 0, 0), TEMPREG_NO_ENTRY);
    }
    // The same bytes from a sound stream load both.
    TFailingStream sound{image, image.size(), false};
    std::FILE* file = fopencookie(&sound, "rb", {ReadFailing, nullptr, SeekFailing, nullptr});
    ASSERT_NE(file, nullptr);
    TAggregatedTemporaryChessboardRegister reg;
    EXPECT_TRUE(reg.Load(file, REGISTER_BUCKETS_SMALL, image.size()));
    std::fclose(file);
    EXPECT_EQ(reg.IsMate(5, *first, 0, 0), TEMPREG_MATE);
    EXPECT_EQ(reg.IsMate(7, *second, 0, 0), TEMPREG_MATE);
}

TEST_F(RegisterFilesTest, OnlyABlackFigureOfNoKnownTypeMakesARecordInvalid)
{
    // The load log writes such a square as "e"; every other code has a figure's letter, white
    // or black (both colour bits read as black, neither as white), blocked or not.
    const struct {
        uint8_t m_cCode;
        bool m_bValid;
    } cases[] = {{0x8E, false}, {0xC3, false}, {0x83, false}, {0x43, true}, {0x04, true},
                 {0xC4, true},  {0x64, true},  {0xA2, true},  {0x81, true}};
    const std::string path = m_Dir.File("codes.tmpReg");
    for (const auto& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.m_cCode));
        auto board = NumberedBoard(4);
        board->m_cFields[30] = t.m_cCode;
        WriteTextFile(path, Record(0, 9, *board));
        TAggregatedTemporaryChessboardRegister reg;
        EXPECT_EQ(Load(reg, path), t.m_bValid);
        EXPECT_EQ(reg.IsMate(9, *board, 0, 0), TEMPREG_NO_MATE); // stored either way
    }
}

TEST_F(RegisterFilesTest, ALoadedResultNeedsRoomInTheWholeRegister)
{
    // The heuristics' part and the main table together at the capacity, the clean-up resting
    // after its last run: the main table alone has room, but the register's memory holds both
    // parts, so the loaded result is not stored.
    TRegisterMemoryShare small(1);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    const uint32_t capacity = reg.m_nCapacity.load();
    ASSERT_GT(capacity, 100u);
    uint32_t number = 0;
    while (number < 20)
        reg.InsertResultIntoSubregister(9, *NumberedBoard(++number), SH, PARAMS, true);
    while (reg.GetElementsCount() < capacity)
        reg.Insert(9, *NumberedBoard(++number), false);
    ASSERT_LT(reg.m_nItemCount.load(), capacity);

    const std::string path = m_Dir.File("room.tmpReg");
    auto loaded = NumberedBoard(++number);
    WriteTextFile(path, Record(5, 0, *loaded));
    reg.m_nLastCleanUpTick = GetTickCount64();
    EXPECT_TRUE(Load(reg, path));
    EXPECT_EQ(reg.IsMate(5, *loaded, 0, 0), TEMPREG_NO_ENTRY);
    EXPECT_LE(reg.GetElementsCount(), capacity);
}
