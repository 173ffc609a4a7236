// The solved-problem register: its depth rules, supersession and incoherence, and its two files
// (the .cspdb entries, the .cpdb result) read back with every size checked.
#include "register_test_util.h"

#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace register_test;

namespace {

const TChessboardRegisterItem X(NumberedBoard(7)->m_cFields);
const TChessboardRegisterItem Y(NumberedBoard(8)->m_cFields);
constexpr TMove MOVE{12, 28, 0, 0};

class SolvedProblemsTest : public ::testing::Test {
protected:
    TRegisterMemoryShare m_Share{64}; // room for entries in the registers made here
    TTempDir m_Dir;
    TUserDataScope m_UserData{m_Dir.Path()};
    std::unique_ptr<TChessboard> m_pRoot = NumberedBoard(1234, 9);

    // A register of the root's files.
    std::unique_ptr<TChessboardRegister<bool>> Loaded()
    {
        auto reg = std::make_unique<TChessboardRegister<bool>>();
        reg->LoadSolvedProblems(*m_pRoot);
        return reg;
    }

    static std::string Header(int16_t plies, int32_t count, uint8_t resultStored = 1, uint32_t keyStored = 1,
                              uint8_t solutionsStored = 1)
    {
        std::string h(48, '\0');
        std::memcpy(h.data(), &plies, 2);
        h[2] = static_cast<char>(resultStored);
        h[3] = static_cast<char>(solutionsStored);
        std::memcpy(h.data() + 20, &keyStored, 4);
        h[24] = 12;
        h[25] = 28;
        h[26] = static_cast<char>(0xC0); // flag bits, cleared on reading
        std::memcpy(h.data() + 44, &count, 4);
        return h;
    }

    static std::string Entry(const TChessboardRegisterItem& item, uint16_t plies, uint8_t result)
    {
        TSubproblemRegisterInfo<bool> info{};
        info.m_shPlies = plies;
        info.m_shVersion = VERSION_NUMBER;
        info.m_Move = MOVE;
        info.m_bResult = result;
        return std::string(reinterpret_cast<const char*>(item.m_cFields), 64) +
               std::string(reinterpret_cast<const char*>(&info), sizeof(info));
    }
};

} // namespace

TEST_F(SolvedProblemsTest, DepthRulesAndSupersession)
{
    {
        // A mate in 7 plies is one in 9: the longer entry is not made.
        TChessboardRegister<bool> reg;
        reg.Insert(7, X, true, nullptr, false);
        reg.Insert(9, X, true, nullptr, false);
        EXPECT_EQ(reg.Find(9, X), 1);
        EXPECT_EQ(reg.m_mapByPlies.count(9), 0u);
    }
    {
        // A shorter mate erases the longer one.
        TChessboardRegister<bool> reg;
        reg.Insert(9, X, true, nullptr, false);
        reg.Insert(7, X, true, nullptr, false);
        EXPECT_EQ(reg.m_mapByPlies.count(9), 0u);
        EXPECT_EQ(reg.m_nElementsIn.load(), 1u);
        EXPECT_EQ(reg.Find(7, X), 1);
        EXPECT_EQ(reg.Find(5, X), REGISTER_UNKNOWN);
    }
    {
        // No mate within 7 says nothing of 9.
        TChessboardRegister<bool> reg;
        reg.Insert(7, X, false, nullptr, false);
        EXPECT_EQ(reg.Find(9, X), REGISTER_UNKNOWN);
        reg.Insert(9, X, true, nullptr, false);
        EXPECT_EQ(reg.Find(7, X), 0);
        EXPECT_EQ(reg.Find(5, X), 0);
        EXPECT_EQ(reg.Find(11, X), 1);
        EXPECT_EQ(reg.Find(9, Y), REGISTER_UNKNOWN);
        // A longer no-mate erases the shorter one.
        reg.Insert(5, Y, false, nullptr, false);
        reg.Insert(7, Y, false, nullptr, false);
        EXPECT_EQ(reg.m_mapByPlies[5].count(Y), 0u);
        EXPECT_EQ(reg.m_nElementsIn.load(), 3u);
    }
    {
        // Defences, mirrored: a failing defence at 8 answers 254 for 6; one that holds answers 1
        // with its move; a defence that holds longer supersedes the shorter one.
        TChessboardRegister<bool> reg;
        reg.InsertDefence(8, Y, false, &MOVE, false);
        TMove move{};
        EXPECT_EQ(reg.FindDefence(6, Y, &move), REGISTER_UNKNOWN);
        EXPECT_EQ(reg.FindDefence(10, Y, &move), 0);
        TChessboardRegister<bool> holds;
        holds.InsertDefence(6, Y, true, nullptr, false);
        holds.InsertDefence(8, Y, true, &MOVE, false);
        EXPECT_EQ(holds.m_mapByPlies.count(6), 0u);
        EXPECT_EQ(holds.FindDefence(6, Y, &move), 1);
        EXPECT_EQ(move.m_cFrom, MOVE.m_cFrom);
        EXPECT_EQ(move.m_cTo, MOVE.m_cTo);
        EXPECT_EQ(holds.m_nElementsIn.load(), 0u); // defences are not counted
        EXPECT_EQ(holds.Find(7, Y), REGISTER_UNKNOWN); // and never answer a mate task
    }
}

TEST_F(SolvedProblemsTest, AContradictionThrowsTheIncoherenceText)
{
    TChessboardRegister<bool> reg;
    reg.Insert(7, X, true, nullptr, false);
    try {
        reg.Insert(9, X, false, nullptr, false);
        FAIL() << "no incoherence reported";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Incoherent information in TChessboardRegister::Insert()");
    }
    reg.InsertDefence(8, Y, true, nullptr, false);
    EXPECT_THROW(reg.InsertDefence(6, Y, false, nullptr, false), std::string);
    // The register stays usable: its lock was given back.
    EXPECT_EQ(reg.Find(9, X), 1);
    reg.Insert(11, Y, true, nullptr, false);
}

TEST_F(SolvedProblemsTest, EntriesAreSavedWithABackupAndReadBack)
{
    {
        auto reg = Loaded();
        reg->Insert(9, X, true, &MOVE, true);
        reg->InsertDefence(8, Y, true, &MOVE, true);
        reg->Insert(7, Y, false, nullptr, true);
        EXPECT_TRUE(std::filesystem::exists(reg->m_sSolvedProblemsFile + ".BAK"));
        EXPECT_EQ(std::filesystem::file_size(reg->m_sSolvedProblemsFile), 3u * 76);
    }
    auto again = Loaded();
    EXPECT_EQ(again->Find(9, X), 1);
    EXPECT_EQ(again->Find(7, Y), 0);
    TMove move{};
    EXPECT_EQ(again->FindDefence(8, Y, &move), 1);
    EXPECT_EQ(move.m_cTo, MOVE.m_cTo);
    EXPECT_EQ(again->m_nElementsIn.load(), 2u);
    EXPECT_EQ(again->m_bEraseSuperseded, 1);

    // A file read back keeps what it holds, superseded or not; one with a contradiction stops
    // the load and none of its entries answers; an unknown result mark is no entry.
    const std::string path = again->m_sSolvedProblemsFile;
    WriteTextFile(path, Entry(X, 9, 1) + Entry(X, 7, 1) + Entry(Y, 5, 2) + Entry(Y, 0, 1) + std::string(30, '\0'));
    auto kept = Loaded();
    EXPECT_EQ(kept->m_mapByPlies[9].count(X), 1u);
    EXPECT_EQ(kept->Find(5, Y), REGISTER_UNKNOWN);
    EXPECT_EQ(kept->m_nElementsIn.load(), 2u);
    WriteTextFile(path, Entry(Y, 5, 1) + Entry(X, 7, 1) + Entry(X, 9, 0));
    std::unique_ptr<TChessboardRegister<bool>> contradicted;
    EXPECT_NO_THROW(contradicted = Loaded());
    EXPECT_EQ(contradicted->Find(9, X), REGISTER_UNKNOWN);
    EXPECT_EQ(contradicted->Find(5, Y), REGISTER_UNKNOWN);
    EXPECT_EQ(contradicted->m_nElementsIn.load(), 0u);
}

TEST_F(SolvedProblemsTest, TheResultFileIsReadWithItsSizesChecked)
{
    auto reg = Loaded();
    const std::string path = reg->m_sResultFile;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());

    // 48 bytes with a count of 0: a result and no solution moves.
    WriteTextFile(path, Header(7, 0));
    EXPECT_TRUE(reg->LoadResultFile());
    EXPECT_TRUE(reg->m_vSolutionMoves.empty());
    EXPECT_EQ(reg->GetStoredResultHeader()->m_cKeyMove[2], 0);
    // A key move: a mate within 7 is one within 9, never within 5; without, the other way round.
    EXPECT_TRUE(reg->HasStoredResult(9));
    EXPECT_FALSE(reg->HasStoredResult(5));
    EXPECT_TRUE(reg->HasStoredResult(-1));
    WriteTextFile(path, Header(7, 0, 1, 0));
    EXPECT_TRUE(reg->LoadResultFile());
    EXPECT_FALSE(reg->HasStoredResult(9));
    EXPECT_TRUE(reg->HasStoredResult(5));
    EXPECT_TRUE(reg->HasStoredSolutions(-1));
    EXPECT_FALSE(reg->HasStoredSolutions(9));

    // Counts the file does not hold: refused before anything is read or allocated.
    for (const int32_t count : {2, 0x7FFFFFFF}) {
        WriteTextFile(path, Header(7, count) + std::string(4, '\x01'));
        EXPECT_FALSE(reg->LoadResultFile()) << count;
        EXPECT_TRUE(reg->m_vSolutionMoves.empty());
        EXPECT_FALSE(reg->HasStoredSolutions(7));
    }
    // A negative count is none; a cut header is no result.
    WriteTextFile(path, Header(7, -5));
    EXPECT_TRUE(reg->LoadResultFile());
    EXPECT_TRUE(reg->m_vSolutionMoves.empty());
    WriteTextFile(path, Header(7, 0).substr(0, 47));
    EXPECT_FALSE(reg->LoadResultFile());
    // Solution moves as stored.
    std::string moves = Header(7, 2);
    moves += std::string("\x0C\x1C\x00\x00\x0B\x1B\x00\x00", 8);
    WriteTextFile(path, moves);
    EXPECT_TRUE(reg->LoadResultFile());
    EXPECT_EQ(reg->m_vSolutionMoves.size(), 2u);
    // The same moves under a header whose solutions do not count: read all the same, and they
    // answer nothing; too few of them make the read fail.
    WriteTextFile(path, Header(7, 2, 1, 1, 0) + moves.substr(48));
    EXPECT_TRUE(reg->LoadResultFile());
    EXPECT_EQ(reg->m_vSolutionMoves.size(), 2u);
    EXPECT_FALSE(reg->HasStoredSolutions(-1));
    WriteTextFile(path, Header(7, 3, 1, 1, 0) + moves.substr(48));
    EXPECT_FALSE(reg->LoadResultFile());
    EXPECT_TRUE(reg->m_vSolutionMoves.empty());
}
