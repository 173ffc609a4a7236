// Start-up and shut-down of the window: the program log, the problem of an empty or missing
// file, where the program's own files go, the single-instance check, the language switch.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"

#include "platform/user_folders.h"
#include "solving/options_file.h"
#include "solving/solution_texts.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Problem 1 with the kings on e1 and e8 alone, mate in two.
void ExpectKingsOnlyProblem()
{
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 1u);
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->m_nNumber, 1u);
    EXPECT_EQ(problem->m_shPlies, 3);
    EXPECT_EQ(problem->GetStipulationText(), L"#2");
    for (int field = 0; field < 64; ++field) {
        const uint8_t expected = field == 4 ? (FIGURE_WHITE | FIGURE_KING) : field == 60 ? (FIGURE_BLACK | FIGURE_KING) : 0;
        EXPECT_EQ(problem->m_pStartChessboard->m_cFields[field], expected) << "field " << field;
    }
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
}

constexpr const char* TWO_PROBLEMS = "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n\n2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

std::wstring StatusText()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusText;
}

} // namespace

TEST(WindowStartup, OpenAndCloseWriteTheProgramLogLines)
{
    std::remove(ProgramLogPath().c_str());
    OpenWindow(L"");
    ASSERT_NE(g_pMainWindow.load(), nullptr);
    // The open file is named in the title.
    EXPECT_EQ(g_pMainWindow.load()->GetTitle().ToStdWstring(), L"Velmora - Zerur Areduzidud - " + GetDefaultProblemFilePath());
    CloseWindow();
    const std::string log = ReadTextFile(ProgramLogPath());
    const std::regex opened(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d, )" + std::to_string(getpid()) + R"(: Program opened \(/.*test_ui\)\n)");
    const std::regex closed(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d, )" + std::to_string(getpid()) + R"(: Program close \(/.*test_ui\)\n$)");
    EXPECT_TRUE(std::regex_search(log, opened)) << log;
    EXPECT_TRUE(std::regex_search(log, closed)) << log;
}

TEST(WindowStartup, EmptyOrMissingFileGivesTheKingsOnlyProblem)
{
    const std::string empty = TestDirectory() + "/empty.cp";
    WriteTextFile(empty, "");
    OpenWindow(NarrowToWide(empty));
    ExpectKingsOnlyProblem();
    CloseWindow();

    g_vShownBoxes.clear();
    OpenWindow(NarrowToWide(TestDirectory() + "/no such file.cp"));
    ExpectKingsOnlyProblem();
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"An error occurred");
    EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"no such file.cp"), std::wstring::npos);
    CloseWindow();

    // The error box of the start is captioned in English whatever the language.
    for (const char* language : {"0", "2"}) {
        WriteTextFile(GetProgramOptionsPath(), std::string("[chess]\nLanguageId=") + language + "\n");
        g_vShownBoxes.clear();
        OpenWindow(NarrowToWide(TestDirectory() + "/no such file.cp"));
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"An error occurred") << language;
        CloseWindow();
    }
    std::filesystem::remove(GetProgramOptionsPath());
}

TEST(WindowStartup, SecondInstanceIsDetected)
{
    // Another process holds the instance lock of this name, as a running program would.
    const std::string name = "VelmoraTest" + std::to_string(getpid());
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        close(toChild[1]);
        CheckSingleInstance(name);
        const char byte = 1;
        (void)!write(toParent[1], &byte, 1);
        char wait;
        (void)!read(toChild[0], &wait, 1); // until the parent closes its end
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    char byte;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);
    EXPECT_TRUE(CheckSingleInstance(name));
    EXPECT_TRUE(g_bSecondInstance);
    close(toChild[1]);
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EndProgram();
    EXPECT_FALSE(CheckSingleInstance(name));
    EXPECT_FALSE(g_bSecondInstance);
    EndProgram();
}

TEST(WindowStartup, TheProgramsOwnFilesGoToTheUserFolderAndAFileNamedIsTakenFromTheStartFolder)
{
    const std::string user = GetUserDataFolder();
    std::filesystem::remove(user + "/myChessProblems.cp");
    OpenWindow(L"");
    EXPECT_EQ(g_ProblemCollection.m_sFilePath, NarrowToWide(user + "/myChessProblems.cp"));
    CloseWindow();
    EXPECT_TRUE(std::filesystem::exists(user + "/myChessProblems.cp"));
    EXPECT_TRUE(std::filesystem::exists(user + "/dorazEZU.log"));
    // Nothing of the program's own in the folder the program was started in.
    for (const char* name : {"myChessProblems.cp", "options.ini", "dorazEZU.log", "SolvedProblemsDB"})
        EXPECT_FALSE(std::filesystem::exists(TestDirectory() + "/" + name)) << name;

    // A relative name on the command line is a file of the start folder.
    WriteTextFile(TestDirectory() + "/relative.cp", TWO_PROBLEMS);
    OpenWindow(L"relative.cp");
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    EXPECT_EQ(g_ProblemCollection.m_sFilePath, L"relative.cp");
    CloseWindow();
}

TEST(WindowLanguage, ChosenFromTheMenuItRewritesTheMenusAndIsRemembered)
{
    const std::string options = GetProgramOptionsPath();
    WriteTextFile(options, "[chess]\nLanguageId=1\n");
    const std::string path = TestDirectory() + "/language.cp";
    WriteTextFile(path, TWO_PROBLEMS);
    OpenWindow(NarrowToWide(path));
    ASSERT_EQ(g_ProgramOptions.LanguageId, 1);
    ASSERT_EQ(StatusText().rfind(L"Number of chess problems in this file: 2", 0), 0u) << WideToNarrow(StatusText());
    g_ProgramOptions.QuickMode = false; // applied in the options dialog, not saved

    // The user opens the menu bar (F10), goes left to the last menu (Language), down to its first
    // item (Polski) and takes it.
    wxUIActionSimulator sim;
    for (const int key : {WXK_F10, WXK_LEFT, WXK_DOWN, WXK_RETURN}) {
        sim.Char(key);
        PumpFor(300);
    }
    ASSERT_TRUE(PumpUntil([] { return g_ProgramOptions.LanguageId == 0; }, 5000));
    PumpFor(200);

    EXPECT_EQ(g_pMainWindow.load()->GetMenuBar()->GetMenuLabel(0), "&Plik");
    // The status line shown before keeps the language it was written in.
    EXPECT_EQ(StatusText().rfind(L"Number of chess problems in this file: 2", 0), 0u) << WideToNarrow(StatusText());
    EXPECT_EQ(ToolTipTextAt(540, 100), L"Opcje programu");
    // Only the language is written: the unsaved setting stays unsaved.
    const std::string text = ReadTextFile(options);
    EXPECT_NE(text.find("LanguageId=0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("QuickMode"), std::string::npos) << text;
    CloseWindow();

    // The next start speaks Polish.
    g_ProgramOptions.LanguageId = 1;
    OpenWindow(NarrowToWide(path));
    EXPECT_EQ(g_ProgramOptions.LanguageId, 0);
    CloseWindow();
    g_ProgramOptions.LanguageId = 1;
    g_ProgramOptions.QuickMode = true;
    std::filesystem::remove(options);
}
