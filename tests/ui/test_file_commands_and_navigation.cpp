// The File commands and the navigation between problems, driven by the window's keys: the save
// question and its answers, the duplicate-position check, the file dialogs' filter, new problems,
// the problem history; and the regression test's log over a small file.
#include "window_test_support.h"

#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"
#include "ui/menu_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/textctrl.h>

namespace {

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

uint32_t Shown()
{
    return GetCurrentProblem() ? GetCurrentProblem()->m_nNumber : 0;
}

void PressNext()
{
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
}

void PressPrevious()
{
    PressKey(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT);
}

const wchar_t* const SAVE_QUESTION = L"There are changes in the current problem.\nDo you want to save them?";

class FileCommands : public testing::Test {
protected:
    void SetUp() override { ForgetShownDialogs(); }
    void TearDown() override
    {
        g_nBoxAnswer = 6; // the save question of the close, if any: save
        if (g_pMainWindow.load())
            CloseWindow();
        g_nBoxAnswer = 1;
        g_sFileDialogAnswer.clear();
    }
};

std::string FourProblems(const std::string& name)
{
    const std::string path = TestDirectory() + "/" + name;
    WriteTextFile(path, "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #3\n{ W: Ke1, Rh1 B: Ke8 }\n"
                        "3 #2\n{ W: Kc1, Qd1 B: Ke8 }\n4 #2\n{ W: Kb1, Qd1 B: Ke8 }\n");
    return path;
}

} // namespace

TEST_F(FileCommands, OpenDialogFilterIsTheCpEntry)
{
    EXPECT_EQ(FormatFileDialogFilter(L"cp"), L"CP Files (*.cp)|*.cp");
    EXPECT_EQ(FormatFileDialogFilter(L".cp"), L"CP Files (*.cp)|*.cp");
    EXPECT_EQ(FormatFileDialogFilter(L"*"), L"All Files (*)|*"); // files without a dot show too
    OpenWindow(NarrowToWide(FourProblems("filter.cp")));
    PressKey('O', wxMOD_CONTROL); // cancelled: nothing changes
    ASSERT_EQ(g_vFileDialogs.size(), 1u);
    EXPECT_FALSE(g_vFileDialogs[0].m_bSave);
    EXPECT_EQ(g_vFileDialogs[0].m_sFilter, L"CP Files (*.cp)|*.cp");
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 4u);
    // A named file opens and the title names it.
    const std::string other = TestDirectory() + "/other.cp";
    WriteTextFile(other, "UTF-8\n7 #2\n{ W: Ke1, Qd1 B: Ke8 }\n");
    g_sFileDialogAnswer = NarrowToWide(other);
    PressKey('O', wxMOD_CONTROL);
    EXPECT_EQ(Shown(), 7u);
    EXPECT_EQ(Window()->GetTitle().ToStdWstring(), L"Velmora - Zerur Areduzidud - " + NarrowToWide(other));
    EXPECT_TRUE(g_vProblemHistory.empty() || g_vProblemHistory == std::vector<int32_t>{7});
}

TEST_F(FileCommands, SavingAPositionOfAnotherProblemNamesItAndNoWritesNothing)
{
    const std::string path = TestDirectory() + "/duplicate.cp";
    const std::string text = "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n5 #2\n{ W: Ke1, Rh1 B: Ke8 }\n"
                             "12 #3\n{\n\tDescription: Twelve moves\n\tW: Ke1, Qd1 B: Ke8\n}\n";
    WriteTextFile(path, text);
    OpenWindow(NarrowToWide(path));
    ASSERT_EQ(Shown(), 1u);
    EXPECT_EQ(FindProblemWithSamePosition(5), L"");
    g_nBoxAnswer = 7; // No
    PressKey('S', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"The same position already exists in this file as the following problem:\n"
                                        L"12. #3 Twelve moves\n\nDo you want to save changes anyway?");
    EXPECT_EQ(ReadTextFile(path), text);
    EXPECT_FALSE(std::filesystem::exists(path + ".BAK"));
    g_nBoxAnswer = 6; // Yes writes
    PressKey('S', wxMOD_CONTROL);
    EXPECT_TRUE(std::filesystem::exists(path + ".BAK"));
}

TEST_F(FileCommands, SaveQuestionOnNavigationCancelNoAndYes)
{
    const std::string path = FourProblems("question.cp");
    OpenWindow(NarrowToWide(path));
    const std::string before = ReadTextFile(path);
    // Unchanged: no question.
    PressNext();
    EXPECT_EQ(Shown(), 2u);
    EXPECT_TRUE(g_vShownBoxes.empty());
    ClickInWindow(SET_UP_TOOL);
    ClickInWindow(StipulationUpArrow());
    ASSERT_TRUE(IsCurrentProblemModified());
    ASSERT_EQ(GetCurrentProblem()->m_shPlies, 7);
    g_nBoxAnswer = 2; // Cancel: stay
    PressNext();
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, SAVE_QUESTION);
    EXPECT_EQ(g_vShownBoxes[0].m_nButtons & 0xF, 0x3u); // Yes/No/Cancel
    EXPECT_EQ(Shown(), 2u);
    g_nBoxAnswer = 7; // No: the saved state is put back and the navigation goes on
    PressNext();
    EXPECT_EQ(Shown(), 3u);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems[2]->m_shPlies, 5);
    EXPECT_EQ(ReadTextFile(path), before);
    // Yes saves.
    ClickInWindow(SET_UP_TOOL);
    ClickInWindow(StipulationUpArrow());
    ASSERT_TRUE(IsCurrentProblemModified());
    g_nBoxAnswer = 6;
    PressPrevious();
    EXPECT_EQ(Shown(), 2u);
    EXPECT_NE(ReadTextFile(path).find("3 #3"), std::string::npos);
}

TEST_F(FileCommands, ADiscardedNewProblemLeavesTheFileAndTheHistory)
{
    OpenWindow(NarrowToWide(FourProblems("new.cp")));
    PressNext();
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 5u);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 5u);
    EXPECT_EQ(g_vProblemHistory, (std::vector<int32_t>{1, 2, 5}));
    EXPECT_TRUE(IsCurrentProblemModified()); // a new problem was never saved
    g_nBoxAnswer = 7; // No: the new problem goes, the highest number is shown, nothing more
    PressPrevious();
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.count(5), 0u);
    EXPECT_EQ(Shown(), 4u);
    EXPECT_EQ(g_vProblemHistory, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(g_nProblemHistoryCursor, 2);
    EXPECT_FALSE(IsCurrentProblemModified());
}

TEST_F(FileCommands, HistoryWrapAndTheLastProblemQuestion)
{
    OpenWindow(NarrowToWide(FourProblems("history.cp")));
    for (int i = 0; i < 3; ++i)
        PressNext();
    ASSERT_EQ(g_vProblemHistory, (std::vector<int32_t>{1, 2, 3, 4}));
    PressKey('-', wxMOD_CONTROL);
    PressKey('-', wxMOD_CONTROL);
    EXPECT_EQ(Shown(), 2u);
    EXPECT_EQ(g_vProblemHistory.size(), 4u); // back adds nothing
    PressNext();
    EXPECT_EQ(g_vProblemHistory, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(g_nProblemHistoryCursor, 2);
    EXPECT_FALSE(IsMenuItemEnabled(CMD_HISTORY_FORWARD));
    PressKey('+', wxMOD_CONTROL); // at the end: nothing
    EXPECT_EQ(Shown(), 3u);

    // Next on the last problem asks for a new one; No stays.
    PressNext();
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7;
    PressNext();
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"This is the last problem.\nDo you want to create a new one?");
    EXPECT_EQ(Shown(), 4u);
    // Previous from the first problem shows the last.
    PressKey(WXK_HOME, wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 1u);
    PressPrevious();
    EXPECT_EQ(Shown(), 4u);
}

TEST_F(FileCommands, RegressionLogKeepsToTheMirrorAndRequiresRules)
{
    const std::string path = TestDirectory() + "/regression.cp";
    WriteTextFile(path, "UTF-8\n"
                        "1 #1 NOMIRROR\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n"
                        "2 #1 MIRRORONLY\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n"
                        "3 #1 REQUIRES KQRK\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n"
                        "4 #1\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n");
    // The log is the program's own file: in the user's data folder, never the current one.
    const std::string logPath = GetUserDataFolder() + "/RegressionTest.log";
    WriteTextFile(logPath, "old log\n");
    std::filesystem::remove(logPath + ".BAK");
    OpenWindow(NarrowToWide(path));
    g_nBoxAnswer = 6; // Yes: the mirror images too
    ChooseMenuCommand(CMD_REGRESSION_TEST);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    g_vShownBoxes.clear();
    ASSERT_TRUE(PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 60000));
    EXPECT_FALSE(g_bRegressionRequested.load());
    EXPECT_EQ(ReadTextFile(logPath + ".BAK"), "old log\n");
    EXPECT_FALSE(std::filesystem::exists("RegressionTest.log"));
    const std::string log = ReadTextFile(logPath);
    for (const TShownBox& box : g_vShownBoxes)
        ADD_FAILURE() << "box: " << WideToNarrow(box.m_sText);
    const auto count = [&log](const std::string& part) {
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("#1 M0"), 1u) << log; // NOMIRROR: only the problem itself
    EXPECT_EQ(count("#1 M1"), 0u) << log;
    EXPECT_EQ(count("#2 M0"), 0u) << log; // MIRRORONLY: only the mirror
    EXPECT_EQ(count("#2 M1"), 1u) << log;
    EXPECT_EQ(count("#3 M"), 0u) << log; // REQUIRES without the data: not solved
    EXPECT_EQ(count("Requires clause not satisfied\n"), 1u) << log;
    EXPECT_EQ(count("#4 M0"), 1u) << log;
    EXPECT_EQ(count("#4 M1"), 1u) << log;
    // The mirror image is undone: the problems are as they were read.
    EXPECT_EQ(g_ProblemCollection.m_mapProblems[2]->m_sDescription, L"");
    EXPECT_EQ(g_ProblemCollection.m_mapProblems[2]->m_pStartChessboard->m_cFields[15], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_FALSE(IsCurrentProblemModified());
}

// A started test is busy at once: its own items and the other idle commands are off before the
// test's thread shows anything, and on again when it ends.
TEST_F(FileCommands, AStartedRegressionTestTurnsTheIdleItemsOffAtOnce)
{
    const std::string path = TestDirectory() + "/regression_busy_items.cp";
    // Without the data of their clause the problems are never shown: the thread refreshes nothing
    // before its end, which is many steps on the window's thread away.
    std::string text = "UTF-8\n";
    for (int number = 1; number <= 40; ++number)
        text += std::to_string(number) + " #1 REQUIRES KQRK\n{\n\tFEN: k7/8/1K6/8/8/8/7Q/8\n}\n";
    WriteTextFile(path, text);
    OpenWindow(NarrowToWide(path));
    const int items[] = {CMD_REGRESSION_TEST, CMD_QUICK_REGRESSION_TEST};
    for (int item : items)
        ASSERT_TRUE(IsMenuItemEnabled(item)) << item;
    g_nBoxAnswer = 7; // No: without the mirror images
    ASSERT_TRUE(ChooseMenuCommand(CMD_QUICK_REGRESSION_TEST));
    g_nBoxAnswer = 1;
    ASSERT_TRUE(g_bRegressionRequested.load());
    for (int item : items)
        EXPECT_FALSE(IsMenuItemEnabled(item)) << item;
    ASSERT_TRUE(PumpUntil([] { return !g_bRegressionThreadActive.load(); }, 60000));
    ASSERT_TRUE(PumpUntil([&items] { return IsMenuItemEnabled(items[0]) && IsMenuItemEnabled(items[1]); }, 3000));
}

TEST_F(FileCommands, TheDefaultFileIsOpenedAsItIsAndNeverMade)
{
    OpenWindow(NarrowToWide(FourProblems("open.cp")));
    // The default file is read as it is: when it has gone, the open fails and makes none.
    const std::string defaultFile = WideToNarrow(GetDefaultProblemFilePath());
    std::filesystem::remove(defaultFile);
    ForgetShownDialogs();
    ChooseMenuCommand(CMD_OPEN_DEFAULT_FILE);
    EXPECT_FALSE(std::filesystem::exists(defaultFile));
    EXPECT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 4u);
}

TEST_F(FileCommands, SavingClosesTheDescriptionEditorWithoutAnUndoStep)
{
    OpenWindow(NarrowToWide(FourProblems("save_editor.cp")));
    ClickInWindow(DescriptionPoint());
    ASSERT_TRUE(IsDescriptionEditorOpen());
    auto* editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(500));
    ASSERT_NE(editor, nullptr);
    editor->SetValue("Saved while typed");
    const size_t undoSteps = g_EditUndoStack.size();
    ASSERT_TRUE(SaveProblemFile());
    EXPECT_FALSE(IsDescriptionEditorOpen());
    EXPECT_EQ(GetCurrentProblem()->m_sDescription, L"Saved while typed");
    EXPECT_EQ(g_EditUndoStack.size(), undoSteps);
    EXPECT_FALSE(IsCurrentProblemModified());
}

TEST_F(FileCommands, NewProblemsAreSetUpAsTasksAndAKeptSolveKeepsItsStatus)
{
    OpenWindow(NarrowToWide(FourProblems("last.cp")));
    PressKey(WXK_END, wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 4u);
    // Yes to the last-problem question: the new problem is shown as a task of its own.
    g_nBoxAnswer = 6;
    PressNext();
    ASSERT_EQ(Shown(), 5u);
    EXPECT_EQ(GetCurrentProblem()->Solving().m_cStartMaterial.m_cMen, 2);
    g_nBoxAnswer = 7; // discard it
    PressPrevious();
    ASSERT_EQ(Shown(), 4u);

    // A new problem while the shown one is solved on: its status text stays.
    g_nBoxAnswer = 1;
    const std::string path = TestDirectory() + "/long.cp";
    WriteTextFile(path, "UTF-8\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    g_sFileDialogAnswer = NarrowToWide(path);
    ChooseMenuCommand(CMD_OPEN_FILE);
    g_sFileDialogAnswer.clear();
    ASSERT_EQ(g_ProblemCollection.m_sFilePath, NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    SetStatusText(L"kept");
    g_nBoxAnswer = 7; // No: keep the solve
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(Shown(), 2u);
    ASSERT_TRUE(IsProblemBeingSolved(1, false));
    CCriticalSectionGuard display(g_csDisplay);
    EXPECT_EQ(g_sStatusText, L"kept");
}
