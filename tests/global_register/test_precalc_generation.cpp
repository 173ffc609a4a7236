#include "register_fixture.h"

#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <unistd.h>

namespace {

std::vector<std::string>& ToolBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keep the packed-data setting off for a verification (Cancel); repair nothing.
int AnswerBox(const std::string& text, const std::string&, unsigned)
{
    ToolBoxes().push_back(text);
    if (text.rfind("Option to use compressed data", 0) == 0)
        return MESSAGE_BOX_ANSWER_CANCEL;
    return MESSAGE_BOX_ANSWER_NO;
}

void RecordLog(const std::string& line) { LogLines().push_back(line); }

// A scratch data folder shared by the tests of this program: each type is generated once, its
// smaller types first.
class GenerationThreads : public register_test::RegisterDirectoryTest {
protected:
    char m_sSavedDirectory[4096] = {};

    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        ASSERT_NE(getcwd(m_sSavedDirectory, sizeof(m_sSavedDirectory)), nullptr);
        ASSERT_EQ(chdir(m_sDir.c_str()), 0); // the data folder (the failure lists go there) is m_sDir too
        TPrecalcToolHandlers handlers;
        handlers.m_pfnShowBox = AnswerBox;
        handlers.m_pfnWriteLog = RecordLog;
        SetPrecalcToolHandlers(handlers);
        ToolBoxes().clear();
        LogLines().clear();
    }

    void TearDown() override
    {
        SetPrecalcToolHandlers(TPrecalcToolHandlers{});
        ASSERT_EQ(chdir(m_sSavedDirectory), 0);
        RegisterDirectoryTest::TearDown();
    }

    // Generates the board's type; the longest mate, or -1 when nothing was written.
    int Generate(const std::string& men)
    {
        auto board = register_test::Board(men, 13);
        if (GeneratePrecalculatedData(*board) != 0)
            return -1;
        return g_nGeneratedLongestMate.load();
    }

    // The file the full passes write (every open index recomputed in every pass) and the one
    // the passes that recompute only what can change write.
    void ExpectBothPassKindsWriteTheSameFile(const std::string& men, const std::string& file)
    {
        SCOPED_TRACE(men);
        precalc_tools::g_bGenerationFullPasses = true;
        const int fullLongest = Generate(men);
        precalc_tools::g_bGenerationFullPasses = false;
        const auto full = kqk::ReadFile(m_sPrecalc + file);
        ASSERT_GT(fullLongest, 0);
        EXPECT_EQ(Generate(men), fullLongest);
        const auto fast = kqk::ReadFile(m_sPrecalc + file);
        ASSERT_EQ(fast.size(), full.size());
        EXPECT_TRUE(fast == full);
    }

    uint64_t VerificationFaults(const std::string& men)
    {
        auto board = register_test::Board(men, 13);
        g_nVerificationFaults = 12345;
        EXPECT_EQ(VerifyPrecalculatedData(*board, false), 0);
        return g_nVerificationFaults.load();
    }
};

struct TTypeCase {
    const char* m_sMen;
    const char* m_sFile;
    int m_nLongest;
};

} // namespace

// Each type in the order its captures and promotions need: the file verifies with no fault and
// its longest mate is the known one.
TEST_F(GenerationThreads, SmallTypesVerifyAndHaveTheKnownLongestMates)
{
    const TTypeCase cases[] = {
        {"Kc3 Qd4 ka8", "Q.precalc", 10},
        {"Kc3 Rd4 ka8", "R.precalc", 16},
        {"Kc3 Pd4 ka8", "P.precalc", -2},
    };
    for (const TTypeCase& c : cases) {
        SCOPED_TRACE(c.m_sMen);
        const int longest = Generate(c.m_sMen);
        if (c.m_nLongest != -2)
            EXPECT_EQ(longest, c.m_nLongest);
        else
            EXPECT_GT(longest, 0);
        EXPECT_TRUE(std::filesystem::exists(m_sPrecalc + c.m_sFile));
        EXPECT_EQ(VerificationFaults(c.m_sMen), 0u);
    }
}

// Recomputing only the positions whose successors got a value writes the file bit for bit:
// the queen's and rook's diagonal kings, the pawn's double steps and promotions.
TEST_F(GenerationThreads, PassesOfChangedPositionsWriteTheFullPassesFile)
{
    const std::pair<const char*, const char*> types[] = {
        {"Kc3 Qd4 ka8", "Q.precalc"}, {"Kc3 Rd4 ka8", "R.precalc"}, {"Kc3 Pd4 ka8", "P.precalc"}};
    for (const auto& [men, file] : types)
        ExpectBothPassKindsWriteTheSameFile(men, file);
}

// A stop given before the run ends it: the old file stays as it was and the log says why.
TEST_F(GenerationThreads, StopLeavesTheOldFile)
{
    const std::string path = WriteKqkPlain();
    const auto before = kqk::ReadFile(path);
    TChessProblem problem;
    auto board = register_test::Board("Kc3 Qd4 ka8", 13);
    board->m_pProblem = &problem;
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_NE(GeneratePrecalculatedData(*board), 0);
    EXPECT_EQ(kqk::ReadFile(path), before);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), "Generation of precalculated data of type Q failed: Cancelled by user; no file was written.");
}

// A type whose captures reach a type without data is refused, naming it.
TEST_F(GenerationThreads, MissingSmallerTypeIsNamed)
{
    EXPECT_EQ(Generate("Kc3 Qd4 ka8 rh1"), -1);
    EXPECT_FALSE(std::filesystem::exists(m_sPrecalc + "Qr_.precalc"));
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), "The precalculated data of type Q are missing: generate them first, then type Qr.");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
#define VELMORA_SLOW_GENERATION_SKIPPED 1
#endif

// The four-man types of long mates take a while: optimised builds only.
TEST_F(GenerationThreads, FourMenTypesHaveTheKnownLongestMates)
{
#ifdef VELMORA_SLOW_GENERATION_SKIPPED
    GTEST_SKIP() << "four-man generation runs in optimised builds only";
#endif
    ASSERT_EQ(Generate("Kc3 Qd4 ka8"), 10);
    const TTypeCase cases[] = {
        {"Kc1 Bd4 Be4 ka8", "BB.precalc", 19},
        {"Kc1 Bd4 Ne4 ka8", "BN.precalc", 33},
        {"Kc1 Qd4 ka8 rh1", "Qr_.precalc", 35},
    };
    for (const TTypeCase& c : cases) {
        SCOPED_TRACE(c.m_sMen);
        EXPECT_EQ(Generate(c.m_sMen), c.m_nLongest);
        EXPECT_TRUE(std::filesystem::exists(m_sPrecalc + c.m_sFile));
        EXPECT_EQ(VerificationFaults(c.m_sMen), 0u);
    }
}

// Black men's replies (a pawn's steps, double steps and promotions; a rook's moves) and waits
// for later passes: recomputing only what can change writes the full passes' file.
TEST_F(GenerationThreads, PassesOfChangedPositionsWriteTheFullPassesFileAgainstBlackMen)
{
#ifdef VELMORA_SLOW_GENERATION_SKIPPED
    GTEST_SKIP() << "full passes over four-man types run in optimised builds only";
#endif
    for (const char* men : {"Kc3 Qd4 ka8", "Kc1 Nd4 ka8 qh1", "Kc1 Nd4 ka8 rh1", "Kc1 Nd4 ka8 bh1", "Kc1 Nd4 ka8 nh1"})
        ASSERT_GE(Generate(men), 0) << men;
    ExpectBothPassKindsWriteTheSameFile("Kc1 Nd4 ka8 pe5", "Np_.precalc");
    ExpectBothPassKindsWriteTheSameFile("Kc1 Qd4 ka8 rh1", "Qr_.precalc");
}

// Sixteen threads, however the machine shares its cores among them, run after run: the twins of
// a position (the white king on the long diagonal) are often recomputed at once, and whichever gives
// the value first, the passes that recompute only what can change write the full passes' file.
TEST_F(GenerationThreads, ManyThreadsWriteTheFullPassesFileRunAfterRun)
{
    const std::pair<const char*, const char*> types[] = {{"Kc3 Qd4 ka8", "Q.precalc"}, {"Kc3 Rd4 ka8", "R.precalc"}};
    for (const auto& [men, file] : types) {
        SCOPED_TRACE(men);
        auto board = register_test::Board(men, 13);
        precalc_tools::g_bGenerationFullPasses = true;
        const int fullResult = GeneratePrecalculatedData(*board, 1);
        precalc_tools::g_bGenerationFullPasses = false;
        ASSERT_EQ(fullResult, 0);
        const auto full = kqk::ReadFile(m_sPrecalc + file);
        for (int round = 0; round < 10; ++round) {
            ASSERT_EQ(GeneratePrecalculatedData(*board, 16), 0);
            ASSERT_TRUE(kqk::ReadFile(m_sPrecalc + file) == full) << "round " << round;
        }
    }
}
