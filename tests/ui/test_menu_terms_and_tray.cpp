// The terms of the menu refresh (a requested regression test is busy, the skip command follows
// the solve alone, resume after a pause with a variant presented), the flag of the shown
// problem's solve across navigation, and the notification-area rules: Ctrl with any tray mode
// above 1, and a refused close from the icon's popup that leaves the window hidden.
#include "window_test_support.h"

#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/menu_commands.h"
#include "ui/shell_commands.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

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
