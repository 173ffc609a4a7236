#include "register_fixture.h"

#include "global_register/precalc_tools.h"
#include "packing/random_access_lzw_buffer.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

std::vector<std::string>& ToolBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
std::wstring& Status()
{
    static std::wstring status;
    return status;
}

// Questions: keep the packed-data setting off for the run (Cancel), repair faults (Yes).
int AnswerBox(const std::string& text, const std::string&, unsigned)
{
    ToolBoxes().push_back(text);
    if (text.rfind("Option to use compressed data", 0) == 0)
        return MESSAGE_BOX_ANSWER_CANCEL;
    if (text.rfind("Should program try to fix data", 0) == 0)
        return MESSAGE_BOX_ANSWER_YES;
    return MESSAGE_BOX_ANSWER_NO;
}

void RecordStatus(const std::wstring& text) { Status() = text; }

class VerificationThreads : public register_test::RegisterDirectoryTest {
protected:
    char m_sSavedDirectory[4096] = {};
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pShown;

    void SetUp() override
    {
        RegisterDirectoryTest::SetUp();
        ASSERT_NE(getcwd(m_sSavedDirectory, sizeof(m_sSavedDirectory)), nullptr);
        ASSERT_EQ(chdir(m_sDir.c_str()), 0); // the data folder (the failure lists go there) is m_sDir too
        TPrecalcToolHandlers handlers;
        handlers.m_pfnShowBox = AnswerBox;
        handlers.m_pfnSetStatusText = RecordStatus;
        SetPrecalcToolHandlers(handlers);
        ToolBoxes().clear();
        Status().clear();
        m_pShown = register_test::Board("Kc3 Qd4 ka8", 1);
        m_pShown->m_pProblem = &m_Problem;
    }

    void TearDown() override
    {
        SetPrecalcToolHandlers(TPrecalcToolHandlers{});
        ASSERT_EQ(chdir(m_sSavedDirectory), 0);
        RegisterDirectoryTest::TearDown();
    }

    std::vector<std::string> FailureLines(const std::string& name = "PrecalcFailuresQ.txt")
    {
        std::vector<std::string> lines;
        const auto bytes = kqk::ReadFile(m_sDir + "/" + name);
        std::string line;
        for (uint8_t c : bytes) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        return lines;
    }
};

// A position of the data with a mate in four moves, and its index.
uint64_t MateInFourIndex(std::string& fen)
{
    TGlobalRegister reg(2);
    TChessboard board(false);
    for (int s : kqk::LegalStates()) {
        if (kqk::Table().m_Dtm[s] != 4)
            continue;
        kqk::SetUp(board, s);
        const uint64_t index = reg.GetIndexWithoutPawns(board);
        TChessboard decoded(false);
        if (!reg.GetPositionByIndexWithoutPawns(index, &decoded))
            continue;
        char text[128];
        decoded.WriteFEN(text, true, 1);
        fen = text;
        return index;
    }
    return 0;
}

} // namespace

// The verification recomputes every entry of the king-and-queen data from the entries one move
// deeper: the data made by an independent retrograde pass agree everywhere.
TEST_F(VerificationThreads, SoundDataHaveNoFault)
{
    WriteKqkPlain();
    RunPrecalcVerificationCommand(*m_pShown, false);
    EXPECT_EQ(Status(), L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    EXPECT_EQ(g_nVerificationFaults.load(), 0u);
    EXPECT_TRUE(FailureLines().empty());
    // The settings the run switched are back.
    EXPECT_EQ(g_ProgramOptions.UseDataPackedForRandomAccess, 2);
}

// A stored mate in five (9 plies) whose best line reaches a stored mate in three (5 plies) is
// recomputed as 7 plies, listed and repaired to 4 in the file.
TEST_F(VerificationThreads, TooLongMateIsRepaired)
{
    std::string fen;
    const uint64_t index = MateInFourIndex(fen);
    ASSERT_NE(index, 0u);
    std::vector<uint8_t> data = kqk::DataFile();
    ASSERT_EQ(data[index], 4);
    data[index] = 5;
    const std::string path = m_sPrecalc + "Q.precalc";
    ASSERT_TRUE(kqk::WriteFile(path, data.data(), data.size()));
    RunPrecalcVerificationCommand(*m_pShown, false);
    const std::string expected = std::to_string(index) + "," + fen + ",9,7";
    bool bListed = false;
    for (const std::string& line : FailureLines()) {
        if (line == expected) {
            bListed = true;
            continue;
        }
        // Positions leading here may have read the wrong entry first: they are listed, never
        // repaired (a longer recomputed mate is no fixable fault).
        const int stored = std::stoi(line.substr(line.rfind(',', line.rfind(',') - 1) + 1));
        const int recomputed = std::stoi(line.substr(line.rfind(',') + 1));
        EXPECT_GT(recomputed, stored) << line;
    }
    EXPECT_TRUE(bListed) << expected;
    EXPECT_EQ(kqk::ReadFile(path)[index], 4);
    EXPECT_NE(Status().find(L"1 fixable, 1 fixed)"), std::wstring::npos);

    // A second run over the repaired file finds nothing.
    std::filesystem::remove(m_sDir + "/PrecalcFailuresQ.txt");
    RunPrecalcVerificationCommand(*m_pShown, false);
    EXPECT_EQ(Status(), L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");
}

// The second pass rechecks the listed indexes and the entries stored as no mate only.
TEST_F(VerificationThreads, SecondPassChecksTheListedIndexes)
{
    std::string fen;
    const uint64_t index = MateInFourIndex(fen);
    std::vector<uint8_t> data = kqk::DataFile();
    data[index] = 5;
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "Q.precalc", data.data(), data.size()));
    const std::string listed = std::to_string(index) + ",x,9,7\n";
    ASSERT_TRUE(kqk::WriteFile(m_sDir + "/PrecalcFailuresQ.txt", listed.data(), listed.size()));
    // Yes to the second pass as well.
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned buttons) {
        if (text.rfind("Unempty log file", 0) == 0)
            return MESSAGE_BOX_ANSWER_YES;
        return AnswerBox(text, caption, buttons);
    };
    handlers.m_pfnSetStatusText = RecordStatus;
    SetPrecalcToolHandlers(handlers);
    RunPrecalcVerificationCommand(*m_pShown, false);
    const auto lines = FailureLines("PrecalcFailuresQ_pass2.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::to_string(index) + "," + fen + ",9,7");
    EXPECT_EQ(Status(), L"Complete (1 fault(s) found, 1 fixable, 1 fixed)");
}

TEST_F(VerificationThreads, StopCancelsTheRun)
{
    WriteKqkPlain();
    // The command sets the engine running; a stop given before the loop ends it at once.
    g_bPrecalcSurveyRunning = false;
    g_pGlobalRegisterContainer->HoldPositionType("Q", true);
    WriteEngineState(&m_Problem, SCHEDULER_STOP, -1);
    VerifyPrecalculatedData(*m_pShown, false);
    g_pGlobalRegisterContainer->HoldPositionType("Q", false);
    EXPECT_EQ(Status(), L"Cancelled");
    bool bBox = false;
    for (const std::string& box : ToolBoxes())
        bBox = bBox || box == "Check failed because of the following reason:\nCancelled by user";
    EXPECT_TRUE(bBox);
    // The shown board is back as it was.
    EXPECT_EQ(m_pShown->m_cFields[Field("d4")], WHITE_QUEEN);
}

// A run of the survey asks nothing and shows no box, the largest partial mate included; the
// questions of a run from the menu have the caption of the user-interface language.
TEST_F(VerificationThreads, BatchRunsAreSilentAndQuestionsSpeakTheLanguage)
{
    WriteKqkPlain();
    g_bPrecalcSurveyRunning = true;
    g_pGlobalRegisterContainer->HoldPositionType("Q", true);
    WriteEngineState(&m_Problem, SCHEDULER_RUN, -1);
    VerifyPrecalculatedData(*m_pShown, true);
    g_pGlobalRegisterContainer->HoldPositionType("Q", false);
    g_bPrecalcSurveyRunning = false;
    EXPECT_TRUE(ToolBoxes().empty()) << ToolBoxes().front();
    EXPECT_EQ(Status(), L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");

    static std::string secondPassCaption;
    secondPassCaption.clear();
    const std::string listed = "5,x,9,7\n";
    ASSERT_TRUE(kqk::WriteFile(m_sDir + "/PrecalcFailuresQ.txt", listed.data(), listed.size()));
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned) {
        if (text.rfind("Unempty log file", 0) == 0)
            secondPassCaption = caption;
        // Keep the packed-data setting off for the run, as the English answer does.
        if (text.rfind("Włączona jest opcja korzystania z danych spakowanych", 0) == 0)
            return MESSAGE_BOX_ANSWER_CANCEL;
        return MESSAGE_BOX_ANSWER_NO;
    };
    handlers.m_pfnSetStatusText = RecordStatus;
    SetPrecalcToolHandlers(handlers);
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 0;
    RunPrecalcVerificationCommand(*m_pShown, false);
    g_ProgramOptions.LanguageId = language;
    EXPECT_EQ(secondPassCaption, "Pytanie");
}

namespace {

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

// Data held packed for random access refuse the repair in memory: every fault is still listed
// and counted, and the run goes on to the end (the data file, there being none, repairs nothing).
TEST_F(VerificationThreads, PackedDataListEveryFault)
{
    std::string fen;
    const uint64_t index = MateInFourIndex(fen);
    ASSERT_NE(index, 0u);
    std::vector<uint8_t> data = kqk::DataFile();
    data[index] = 5;
    RandomAccessLZWBuffer::CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0> buffer(true);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), false, 0, 0, 1));
    ASSERT_TRUE(buffer.Save(m_sPrecalc + "Q.precalc.packed.lzw", false, 0));
    // Keep the packed form for the run.
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned buttons) {
        if (text.rfind("Option to use compressed data", 0) == 0)
            return MESSAGE_BOX_ANSWER_YES;
        return AnswerBox(text, caption, buttons);
    };
    handlers.m_pfnSetStatusText = RecordStatus;
    SetPrecalcToolHandlers(handlers);
    RunPrecalcVerificationCommand(*m_pShown, false);
    const auto lines = FailureLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(index) + "," + fen + ",9,7"), lines.end());
    EXPECT_EQ(Status(), L"Complete (" + std::to_wstring(lines.size()) + L" fault(s) found, 1 fixable, 0 fixed)");
    EXPECT_EQ(g_nVerificationFaults.load(), lines.size());
}

// However a run ends, the caller gets 0; a run broken by an unexpected exception still closes
// the data file, publishes its count, shows itself cancelled and hands the exception on.
TEST_F(VerificationThreads, EveryEndingCleansUp)
{
    WriteKqkPlain();
    g_bPrecalcSurveyRunning = false;
    g_pGlobalRegisterContainer->HoldPositionType("Q", true);
    // Runs that end before the parallel phase: No to the first question, a type without data.
    struct TCase {
        const char* m_pMen;
        int (*m_pfnBox)(const std::string& text, const std::string& caption, unsigned buttons);
    };
    const TCase early[] = {
        {"Kc3 Qd4 ka8", [](const std::string&, const std::string&, unsigned) { return MESSAGE_BOX_ANSWER_NO; }},
        {"Kc3 Rd4 ka8", AnswerBox},
    };
    for (const TCase& c : early) {
        TPrecalcToolHandlers handlers;
        handlers.m_pfnShowBox = c.m_pfnBox;
        handlers.m_pfnSetStatusText = RecordStatus;
        SetPrecalcToolHandlers(handlers);
        auto shown = register_test::Board(c.m_pMen, 1);
        shown->m_pProblem = &m_Problem;
        WriteEngineState(&m_Problem, SCHEDULER_RUN, -1);
        EXPECT_EQ(VerifyPrecalculatedData(*shown, false), 0) << c.m_pMen;
    }

    // A mate in four stored as no mate: the question whether to repair it fails.
    std::string fen;
    const uint64_t index = MateInFourIndex(fen);
    std::vector<uint8_t> data = kqk::DataFile();
    data[index] = 0;
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "Q.precalc", data.data(), data.size()));
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = [](const std::string& text, const std::string& caption, unsigned buttons) {
        if (text == "Error encountered. Try fix?")
            throw std::runtime_error("no box");
        if (text.rfind("Should program try to fix data", 0) == 0)
            return MESSAGE_BOX_ANSWER_CANCEL; // ask later
        return AnswerBox(text, caption, buttons);
    };
    handlers.m_pfnSetStatusText = RecordStatus;
    SetPrecalcToolHandlers(handlers);
    WriteEngineState(&m_Problem, SCHEDULER_RUN, -1);
    g_nVerificationFaults = 1u << 30;
    const int descriptors = OpenDescriptors();
    EXPECT_THROW(VerifyPrecalculatedData(*m_pShown, false), std::runtime_error);
    g_pGlobalRegisterContainer->HoldPositionType("Q", false);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_LT(g_nVerificationFaults.load(), 40960u);
    EXPECT_EQ(Status(), L"Cancelled");
}
