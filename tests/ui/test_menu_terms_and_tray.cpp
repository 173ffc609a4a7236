// The terms of the menu refresh (a requested regression test is busy, the skip command follows
// the solve alone, resume after a pause with a variant presented), the flag of the shown
// problem's solve across navigation, and the notification-area rules: Ctrl with any tray mode
// above 1, and a refused close from the icon's popup that leaves the window hidden. The icon's
// popup, the plain rotate item and the affinity marks of a refresh without a shown board.
#include "window_test_support.h"

#include "board/locks.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/solving_bookkeeping.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"
#include "ui/menu_commands.h"
#include "ui/shell_commands.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <sched.h>

#include <memory>

namespace {

// Problem 1 runs long (mate in nine from the initial position), problem 2 is short.
std::string TwoProblemsFile()
{
    const std::string path = TestDirectory() + "/menu_terms.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n\n"
                        "2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    return path;
}

class MenuTerms : public testing::Test {
protected:
    void SetUp() override { m_Saved = g_ProgramOptions; }
    void TearDown() override
    {
        g_bRegressionRequested = false;
        g_cVariantAnimationState = 0;
        g_ProgramOptions = m_Saved;
        g_nBoxAnswer = 1;
        StopAllSolvingAndWait();
        CloseWindow();
    }
    TProgramOptions m_Saved;
};

} // namespace

TEST_F(MenuTerms, BusyStatesOfTheRefreshAndTheShownSolveFlag)
{
    OpenWindow(NarrowToWide(TwoProblemsFile()));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    TChessProblem* problem = GetCurrentProblem();

    // A regression test asked for counts as busy before its first solve starts.
    g_bRegressionRequested = true;
    UpdateMenusAndButtons();
    EXPECT_FALSE(IsMenuItemEnabled(CMD_SOLVE));
    EXPECT_TRUE(IsMenuItemEnabled(CMD_STOP_SOLVING));
    g_bRegressionRequested = false;
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SOLVE));

    // A paused engine with a variant presented may be resumed, as the presentation may.
    SetEngineState(problem, SCHEDULER_WAIT, -1);
    g_cVariantAnimationState = 1;
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemEnabled(CMD_RESUME_SOLVING));
    g_cVariantAnimationState = 0;
    UpdateMenusAndButtons();
    EXPECT_FALSE(IsMenuItemEnabled(CMD_RESUME_SOLVING)) << "paused, but nothing runs";
    SetEngineState(problem, SCHEDULER_RUN, -1);

    // The skip of the root move is offered with the solve, whether or not the thread-peek
    // popup's manual control is on.
    g_ProgramOptions.EnableManualEngineControl = false;
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SKIP_MOVE));
    EXPECT_TRUE(g_bSolveInProgress.load());

    // The flag follows the problem shown: off on the next one while the first is solved on.
    g_nBoxAnswer = 7; // No: keep problem 1 running
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    ASSERT_TRUE(IsProblemBeingSolved(1, false));
    EXPECT_FALSE(g_bSolveInProgress.load());
    PressKey(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    EXPECT_TRUE(g_bSolveInProgress.load());
}

TEST_F(MenuTerms, TrayRules)
{
    OpenWindow(NarrowToWide(TwoProblemsFile()));
    wxFrame* window = g_pMainWindow.load();

    // Any mode above 1 goes to the notification area when Ctrl is held: the icon is shown, or
    // its failure is reported where no notification area exists.
    for (uint8_t mode : {uint8_t(2), uint8_t(3), uint8_t(200)}) {
        SCOPED_TRACE(int(mode));
        g_ProgramOptions.MinimizeToTray = mode;
        ForgetShownDialogs();
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_CONTROL);
        PumpFor(100);
        HandleWindowIconized(window, true);
        sim.KeyUp(WXK_CONTROL);
        PumpFor(100);
        const bool bTray = IsTrayIconShown();
        EXPECT_TRUE(bTray || (g_vShownBoxes.size() == 1 && g_vShownBoxes[0].m_sText == L"Unable to Set Tray Icon"));
        RestoreWindowFromTray();
        window->Iconize(false);
        window->Show();
        PumpFor(100);
    }
    // Without Ctrl, mode 2 minimises as usual.
    g_ProgramOptions.MinimizeToTray = 2;
    ForgetShownDialogs();
    HandleWindowIconized(window, true);
    EXPECT_FALSE(IsTrayIconShown());
    EXPECT_TRUE(g_vShownBoxes.empty());

    // Closing from the icon's popup asks first; Cancel leaves the window where it was, hidden.
    const std::wstring description = GetCurrentProblem()->m_sDescription;
    GetCurrentProblem()->m_sDescription = L"changed";
    window->Hide();
    PumpFor(100);
    ForgetShownDialogs();
    g_nBoxAnswer = 2; // Cancel
    CloseProgramFromTray();
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_pMainWindow.load(), window);
    EXPECT_FALSE(window->IsShown());
    window->Show();
    GetCurrentProblem()->m_sDescription = description;
}

// The icon's popup: a separator stands between showing and closing the program.
TEST_F(MenuTerms, TrayPopupSeparatesShowFromClose)
{
    OpenWindow(NarrowToWide(TwoProblemsFile()));
    g_ProgramOptions.LanguageId = 1;
    const std::unique_ptr<wxMenu> menu(CreateTrayPopupMenu());
    const wxMenuItemList& items = menu->GetMenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetId(), 300);
    EXPECT_EQ(items[0]->GetItemLabel(), "Show program");
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->GetId(), 310);
    EXPECT_EQ(items[2]->GetItemLabel(), "Close program");
}

// Rotating the view turns the board round and back; the item is a plain one, which shows no
// check mark either way.
TEST_F(MenuTerms, RotateViewCarriesNoCheckMark)
{
    OpenWindow(NarrowToWide(TwoProblemsFile()));
    wxMenuItem* item = g_pMainWindow.load()->GetMenuBar()->FindItem(CMD_ROTATE_BOARD_VIEW);
    ASSERT_NE(item, nullptr);
    for (const bool bFlipped : {true, false}) {
        ASSERT_TRUE(ChooseMenuCommand(CMD_ROTATE_BOARD_VIEW));
        EXPECT_EQ(g_bBoardFlipped, bFlipped);
        EXPECT_FALSE(item->IsCheckable()) << bFlipped;
    }
}

// With no board shown the refresh ends before the affinity marks: they show the mask of the last
// refresh that had a board, and follow the mask again once a board is shown.
TEST_F(MenuTerms, WithNoBoardShownTheAffinityMarksStay)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    if (!CPU_ISSET(0, &original) || !CPU_ISSET(1, &original))
        GTEST_SKIP() << "processors 0 and 1 are needed";
    OpenWindow(NarrowToWide(TwoProblemsFile()));
    ASSERT_TRUE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 1));
    TChessboard* shown;
    {
        CCriticalSectionGuard display(g_csDisplay);
        shown = g_pDisplayedChessboard;
        g_pDisplayedChessboard = nullptr;
    }
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 1));
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_pDisplayedChessboard = shown;
    }
    UpdateMenusAndButtons();
    EXPECT_TRUE(IsMenuItemChecked(CMD_PROCESSOR_FIRST));
    EXPECT_FALSE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 1));
    sched_setaffinity(0, sizeof original, &original);
    UpdateMenusAndButtons();
}
