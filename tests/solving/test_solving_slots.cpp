// The four solving slots and the solved-result file with its layout and backup.
#include "problems/chess_problem.h"
#include "solving/solving_setup.h"
#include "solving/solving_slot_guard.h"
#include "solving/temp_dir.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

// A refused acquire must say so twice, by a null owner and by a null m_pSlot in the guard, and
// must leave the used count at four. The count is compared with a plain 4, so no other slot may be
// in use when this test starts.
TEST(SolvingSlots, AFifthSolveGetsNoSlot)
{
    TSolvingSlotGuard guards[5];
    TSolvingSlot* owners[5] = {};
    for (int i = 0; i < 4; ++i) {
        AcquireSolvingSlot(guards[i], &owners[i]);
        ASSERT_NE(owners[i], nullptr);
        EXPECT_EQ(owners[i], guards[i].m_pSlot);
    }
    // The pointer starts as a non-null dummy; from a null start, the check below would pass even
    // if the call wrote nothing.
    owners[4] = reinterpret_cast<TSolvingSlot*>(&guards[4]); // overwritten with null
    AcquireSolvingSlot(guards[4], &owners[4]);
    EXPECT_EQ(owners[4], nullptr);
    EXPECT_EQ(guards[4].m_pSlot, nullptr);
    EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), 4u);
    // Only the guard is passed in, yet owners[2] becomes null: the release reaches the owner
    // through the address given to AcquireSolvingSlot, so that pointer must still exist at this
    // moment.
    ReleaseSolvingSlot(guards[2]);
    EXPECT_EQ(owners[2], nullptr);
    EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), 3u);
    // The guard that was refused before is used again and gets the freed slot, which has to start
    // with both of its counters at zero.
    AcquireSolvingSlot(guards[4], &owners[4]);
    EXPECT_NE(owners[4], nullptr);
    EXPECT_EQ(owners[4]->m_cNextEntry, 0);
    EXPECT_EQ(owners[4]->m_cPublishedCount, 0);
}

TEST(SolvingSlots, TheGuardGivesTheSlotBack)
{
    const uint64_t before = g_SolvingSlots.m_nUsedCount.load();
    // Declared outside the inner block because the guard's destructor clears it, and it is read
    // after that.
    TSolvingSlot* owner = nullptr;
    {
        TSolvingSlotGuard guard;
        AcquireSolvingSlot(guard, &owner);
        EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), before + 1);
    }
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), before);
}

namespace {

// Reads four bytes, lowest first, going from the last one down: CC 03 00 00 gives 0, 0, 3 and then
// 3 * 256 + 204 = 972. Without the unsigned cast a byte from 0x80 up could be sign-extended and
// spoil the higher bits. The index is not checked, so the data must hold at least at + 4 bytes.
uint32_t Le32(const std::string& data, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
    return value;
}

// The local date as one decimal number: tm_year 124, tm_mon 2 and tm_mday 5 give 20240305. tm_year
// counts from 1900 and tm_mon from 0, hence the two additions.
uint32_t Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

class ResultFile : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list, so m_Dir must stay
    // declared first: both scopes take its path. They are also destroyed before it.
    ResultFile() : m_Cwd(m_Dir.Path()), m_UserData(m_Dir.Path()) {}
    TTempDir m_Dir;
    TCurrentDirScope m_Cwd;
    TUserDataScope m_UserData;
};

} // namespace

TEST_F(ResultFile, LayoutBackupAndTheSameKeyAgain)
{
    // Mate in 7 is 13 plies, White's 7 moves and Black's 6 between them; that is the 13 passed to
    // the saves below.
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
    TChessboardRegister<bool>& reg = problem->Solving().m_SolvedProblemsRegister;
    reg.LoadSolvedProblems(*problem->m_pStartChessboard);
    const std::string path = reg.m_sResultFile;
    ASSERT_EQ(path.rfind(m_Dir.File("velmora/SolvedProblemsDB/"), 0), 0u);
    ASSERT_EQ(path.substr(path.size() - 5), ".cpdb");

    // The figure carries the extra bit 0x20 so that the check of byte 26 can show that only the
    // low five bits reach the file.
    const TMove key{FieldOf(6, 0), FieldOf(6, 7), 0x20 | FIGURE_QUEEN, 77};
    reg.SaveSingleSolutionResult(&key, 13, 4321);
    std::string data = ReadTextFile(path);
    ASSERT_EQ(data.size(), 48u);
    // The shift binds tighter than the or, so this is the low byte plus 256 times the high byte.
    EXPECT_EQ(static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8, 13);
    // Byte 2 marks a stored first-solution result and byte 3 a stored all-solutions result; so far
    // only the first was saved.
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(data[3], 0);
    EXPECT_EQ(Le32(data, 4), Today());
    EXPECT_EQ(Le32(data, 12), 4321u);
    EXPECT_EQ(Le32(data, 16), 972u);
    // The number of keys, 1 here. Zero in this place means "no solution", as the third write below
    // shows.
    EXPECT_EQ(Le32(data, 20), 1u);
    EXPECT_EQ(static_cast<unsigned char>(data[24]), key.m_cFrom);
    EXPECT_EQ(static_cast<unsigned char>(data[25]), key.m_cTo);
    EXPECT_EQ(static_cast<unsigned char>(data[26]), FIGURE_QUEEN & 0x1F);
    EXPECT_EQ(Le32(data, 40), 972u);
    EXPECT_FALSE(std::filesystem::exists(path + ".BAK"));

    // The same key (other plies) again: the file is not touched.
    const auto written = std::filesystem::last_write_time(path);
    // The stored 13 plies and 4321 win over the 15 and 1 of this call. The write time would also
    // give away a rewrite with equal bytes.
    reg.SaveSingleSolutionResult(&key, 15, 1);
    EXPECT_EQ(ReadTextFile(path), data);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    EXPECT_FALSE(std::filesystem::exists(path + ".BAK"));

    // An all-solutions result keeps the first-solution part; the old file becomes the backup.
    const std::vector<TMove> keys{key, TMove{FieldOf(7, 0), FieldOf(7, 7), 0, 5}};
    reg.SaveAllSolutionsResult(keys, 13, 999);
    const std::string both = ReadTextFile(path);
    ASSERT_EQ(both.size(), 48u + 8u);
    EXPECT_EQ(ReadTextFile(path + ".BAK"), data);
    // Byte 3 is left out of the comparison because it is the one that changes, from 0 to 1; bytes
    // 4 to 27 are the first-solution part.
    EXPECT_EQ(both.substr(0, 3), data.substr(0, 3));
    EXPECT_EQ(both.substr(4, 24), data.substr(4, 24));
    EXPECT_EQ(both[3], 1);
    // The all-solutions part repeats the layout 24 bytes further on: date 4 + 24 = 28, the third
    // argument 12 + 24 = 36, key count 20 + 24 = 44.
    EXPECT_EQ(Le32(both, 28), Today());
    EXPECT_EQ(Le32(both, 36), 999u);
    EXPECT_EQ(Le32(both, 40), 972u);
    EXPECT_EQ(Le32(both, 44), 2u);
    // The moves follow the 48-byte header at four bytes apiece, so the second one starts at 52
    // with its from field, then its to field.
    EXPECT_EQ(static_cast<unsigned char>(both[48 + 4]), FieldOf(7, 0));
    EXPECT_EQ(static_cast<unsigned char>(both[48 + 5]), FieldOf(7, 7));

    // A third write replaces the older backup; no temporary file stays behind.
    reg.SaveSingleSolutionResult(nullptr, 13, 5);
    EXPECT_EQ(ReadTextFile(path + ".BAK"), both);
    const std::string none = ReadTextFile(path);
    EXPECT_EQ(Le32(none, 20), 0u);
    EXPECT_EQ(static_cast<unsigned char>(none[24]), key.m_cFrom); // the move bytes stay
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Dir.File("velmora/SolvedProblemsDB")))
        ++files;
    // The result file and its .BAK.
    EXPECT_EQ(files, 2);

    // Read back by a new register of the same position.
    auto again = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
    TChessboardRegister<bool>& loaded = again->Solving().m_SolvedProblemsRegister;
    loaded.LoadSolvedProblems(*again->m_pStartChessboard);
    // The list of all solutions still answers for 13 plies although the single result is now "no
    // solution": a save of one part leaves the other standing.
    EXPECT_TRUE(loaded.HasStoredSolutions(13));
    EXPECT_FALSE(loaded.HasStoredSolutions(11));
    EXPECT_TRUE(loaded.HasStoredResult(13));
    EXPECT_TRUE(loaded.HasStoredResult(11));
    EXPECT_FALSE(loaded.HasStoredResult(15)); // "no solution" in 13 plies says nothing of 15
    ASSERT_EQ(loaded.m_vSolutionMoves.size(), 2u);

    // After a stored "no solution" the same move bytes are a new result, not the stored one.
    reg.SaveSingleSolutionResult(&key, 13, 6);
    // Bytes 24 and 25 already held this key, so a comparison of the moves alone would have skipped
    // the save; the count of 0 has to be looked at too.
    EXPECT_EQ(Le32(ReadTextFile(path), 20), 1u);
}

TEST_F(ResultFile, ARegisterWithoutFilesWritesNothing)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
    TChessboardRegister<bool>& reg = problem->Solving().m_SolvedProblemsRegister;
    // Set before the load, so that the load cannot create the directory either; the last check
    // wants it absent.
    reg.m_bNoFiles = 1;
    reg.LoadSolvedProblems(*problem->m_pStartChessboard);
    const TMove key{FieldOf(6, 0), FieldOf(6, 7), 0, 0};
    // Nothing written is no success: the caller hears why.
    EXPECT_EQ(reg.SaveSingleSolutionResult(&key, 13, 1), "results of this problem are not written to files");
    EXPECT_EQ(reg.SaveAllSolutionsResult({key}, 13, 1), "results of this problem are not written to files");
    EXPECT_EQ(reg.WriteResultFile(), "results of this problem are not written to files");
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("velmora/SolvedProblemsDB")));
}

TEST_F(ResultFile, AShortOrTruncatedFileGivesNoResult)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
    TChessboardRegister<bool>& reg = problem->Solving().m_SolvedProblemsRegister;
    reg.LoadSolvedProblems(*problem->m_pStartChessboard);
    reg.SaveAllSolutionsResult({TMove{1, 2, 0, 0}, TMove{3, 4, 0, 0}}, 13, 1);
    const std::string path = reg.m_sResultFile;
    const std::string whole = ReadTextFile(path);
    // The whole file has 48 + 2 * 4 = 56 bytes. Ten bytes end inside the header; 52 leave the
    // header complete, with a count of two solutions but only one move behind it.
    for (const size_t size : {size_t{10}, whole.size() - 4}) {
        WriteTextFile(path, whole.substr(0, size));
        auto again = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
        again->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*again->m_pStartChessboard);
        EXPECT_FALSE(again->Solving().m_SolvedProblemsRegister.HasStoredSolutions(13)) << size;
    }
}

// A stored key proves a mate within its plies and so within more; a stored "no solution" proves
// no mate within its plies and so none within fewer. Nothing else follows from either.
TEST_F(ResultFile, AStoredResultAnswersOnlyWhatItProves)
{
    const TMove key{FieldOf(6, 0), FieldOf(6, 7), 0, 0};
    // The result is stored for 13 plies in all cases; m_shAsked is the length asked about. A key
    // answers 15 but not 11, "no solution" answers 11 but not 15.
    const struct {
        bool m_bKey;
        int16_t m_shAsked;
        bool m_bAnswers;
    } cases[] = {
        {true, 13, true}, {true, 15, true}, {true, 11, false}, {true, 5, false},
        {false, 13, true}, {false, 11, true}, {false, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_bKey) + " " + std::to_string(c.m_shAsked));
        std::filesystem::remove_all("SolvedProblemsDB");
        auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
        problem->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*problem->m_pStartChessboard);
        problem->Solving().m_SolvedProblemsRegister.SaveSingleSolutionResult(c.m_bKey ? &key : nullptr, 13, 1);
        // A second problem is made so that the answer comes from the file and not from the
        // register that did the saving.
        auto again = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
        again->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*again->m_pStartChessboard);
        EXPECT_EQ(again->Solving().m_SolvedProblemsRegister.HasStoredResult(c.m_shAsked), c.m_bAnswers);
    }
}

// Bytes that cannot be a stored result of this kind are refused on reading: the result (or the
// solutions) count as not stored. The moves of a header whose solutions do not count are read
// all the same; they answer nothing.
TEST_F(ResultFile, ForgedBytesAreRefused)
{
    // The damaged byte decides which part falls. Bytes 24 and 25 belong to the single key, so the
    // list survives; 6 in byte 25 equals the from field in byte 24. The plies in byte 0 serve both
    // parts, so a zero there refuses both. Offset 48 + 4 + 1 = 53 is the to field of the second
    // solution, and 64 is the first number past the fields 0 to 63: the whole list is dropped, its
    // good first move included.
    const struct {
        const char* m_sName;
        size_t m_nOffset;
        unsigned char m_cByte;
        bool m_bResult;
        bool m_bSolutions;
        size_t m_nMoves;
    } cases[] = {
        {"unchanged", 24, 6, true, true, 2},
        {"key from outside the board", 24, 200, false, true, 2},
        {"key to outside the board", 25, 250, false, true, 2},
        {"key to its own field", 25, 6, false, true, 2},
        {"no plies", 0, 0, false, false, 2},
        {"a solution to outside the board", 48 + 4 + 1, 64, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sName);
        std::filesystem::remove_all("SolvedProblemsDB");
        auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
        TChessboardRegister<bool>& reg = problem->Solving().m_SolvedProblemsRegister;
        reg.LoadSolvedProblems(*problem->m_pStartChessboard);
        const TMove key{FieldOf(6, 0), FieldOf(6, 7), 0, 0};
        reg.SaveSingleSolutionResult(&key, 13, 1);
        // Both parts are stored before the damage, so that a false below comes from the changed
        // byte and not from a part that was missing.
        reg.SaveAllSolutionsResult({key, TMove{FieldOf(7, 0), FieldOf(7, 7), 0, 0}}, 13, 1);
        std::string data = ReadTextFile(reg.m_sResultFile);
        // One byte is replaced and the length stays, so the refusal has to come from the value,
        // unlike in the truncation test.
        data[c.m_nOffset] = static_cast<char>(c.m_cByte);
        WriteTextFile(reg.m_sResultFile, data);

        auto again = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
        TChessboardRegister<bool>& loaded = again->Solving().m_SolvedProblemsRegister;
        loaded.LoadSolvedProblems(*again->m_pStartChessboard);
        EXPECT_EQ(loaded.HasStoredResult(13), c.m_bResult);
        EXPECT_EQ(loaded.HasStoredSolutions(13), c.m_bSolutions);
        EXPECT_EQ(loaded.m_vSolutionMoves.size(), c.m_nMoves);
    }
}
