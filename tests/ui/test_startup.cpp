// Start-up and shut-down of the window: the program log, the problem of an empty or missing
// file, the single-instance check.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string LogPath()
{
    return TestDirectory() + "/dorazEZU.log";
}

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

} // namespace

TEST(WindowStartup, OpenAndCloseWriteTheProgramLogLines)
{
    std::remove(LogPath().c_str());
    OpenWindow(L"");
    ASSERT_NE(g_pMainWindow, nullptr);
    EXPECT_EQ(g_pMainWindow->GetTitle(), "Velmora - Zerur Areduzidud");
    CloseWindow();
    const std::string log = ReadTextFile(LogPath());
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
        wxSingleInstanceChecker holder;
        holder.Create(name + "-" + wxGetUserId());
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
