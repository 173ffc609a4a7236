// The window's solves as the user drives them: a heuristics dialog cancelled at the start, a
// solve left running on a problem no longer shown, and the time of a solve that was paused.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "ui/activity_icons.h"
#include "ui/board_mouse.h"
#include "ui/heuristics_dialog.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

class WindowSolves : public testing::Test {
protected:
    void TearDown() override
    {
        g_nBoxAnswer = 1;
        StopAllSolvingAndWait();
        CloseWindow();
    }
};

bool SolvesEnded()
{
    return !IsAnyProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0;
}

// Ctrl+F5 (with the modifiers given) opens the heuristics dialog, closed by a real click on its
// Cancel button; true once it was clicked and the dialog is gone.
bool CancelHeuristicsDialogByClick(int modifiers)
{
    bool bClicked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dialog = g_pHeuristicsDialog;
        if (bClicked || !dialog || !dialog->IsShown())
            return;
        bClicked = true;
        wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
        wxUIActionSimulator sim;
        sim.MouseMove(cancel->GetScreenPosition() + wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2));
        PumpFor(150);
        sim.MouseClick();
    });
    timer.Start(100);
    PressKey(WXK_F5, modifiers);
    const bool bDone = PumpUntil([&] { return bClicked && g_pHeuristicsDialog == nullptr; }, 20000);
    timer.Stop();
    return bDone;
}

std::wstring WindowTitle()
{
    return g_pMainWindow.load()->GetTitle().ToStdWstring();
}

} // namespace

TEST_F(WindowSolves, CancelledHeuristicsDialogStartsNoSolveAndShowsNoVerdict)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    PressKey(WXK_END, wxMOD_CONTROL); // problem 12, #6
    const struct {
        uint32_t m_nNumber;
        int m_nModifiers;
        bool m_bClickCancel;
    } cases[] = {
        {12, wxMOD_CONTROL | wxMOD_SHIFT, true}, // Shift+Ctrl+F5, the Cancel button
        {10, wxMOD_CONTROL, false},              // Ctrl+F5, Escape
        {10, wxMOD_CONTROL | wxMOD_SHIFT, false},
        {12, wxMOD_CONTROL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nNumber);
        while (GetCurrentProblem()->m_nNumber != c.m_nNumber)
            PressKey(GetCurrentProblem()->m_nNumber > c.m_nNumber ? WXK_LEFT : WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
        TChessProblem* problem = GetCurrentProblem();
        std::filesystem::remove(ProgramLogPath());
        g_vShownBoxes.clear();
        if (c.m_bClickCancel) {
            ASSERT_TRUE(CancelHeuristicsDialogByClick(c.m_nModifiers));
        } else {
            const TEscapedDialog dialog = CloseDialogByEscape([&] { PressKey(WXK_F5, c.m_nModifiers); });
            ASSERT_TRUE(dialog.m_bShown);
            EXPECT_FALSE(dialog.m_bForced);
        }
        ASSERT_TRUE(PumpUntil(SolvesEnded, 20000));
        PumpFor(300);
        // As if the command was never given: no verdict, no time, no box, no log line, the key
        // not played.
        EXPECT_EQ(GetStatusText(), L"");
        EXPECT_TRUE(g_vShownBoxes.empty()) << WideToNarrow(g_vShownBoxes.empty() ? L"" : g_vShownBoxes[0].m_sText);
        EXPECT_EQ(ReadTextFile(ProgramLogPath()).find("Engine"), std::string::npos) << ReadTextFile(ProgramLogPath());
        EXPECT_EQ(GetCurrentProblem(), problem);
        EXPECT_TRUE(GetShownBoard() == problem->m_pStartChessboard);
    }
}

TEST_F(WindowSolves, CancelledHeuristicsDialogOfASolveFromThePositionShowsNoTimeEither)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    while (GetCurrentProblem()->m_nNumber != 9) // #4: 6k1/8/1K6/P7/2R5/6P1/8/8
        PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(26), FieldCentre(50)); // Rc4-c7
    DragInWindow(FieldCentre(62), FieldCentre(61)); // Kg8-f8: a mate in three from here
    PumpFor(200);
    const TChessboard* position = GetShownBoard();
    ASSERT_EQ(position->m_shPliesLeft, 5);
    g_vShownBoxes.clear();
    const TEscapedDialog dialog = CloseDialogByEscape([] { PressKey(WXK_F5, wxMOD_CONTROL); });
    ASSERT_TRUE(dialog.m_bShown);
    ASSERT_TRUE(PumpUntil(SolvesEnded, 20000));
    PumpFor(300);
    EXPECT_EQ(GetStatusText(), L"");
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(GetShownBoard(), position);
}

TEST_F(WindowSolves, ASolveLeftRunningKeepsTheTitleAndItsResultNamesProblemAndSearch)
{
    // Problem 1 has no mate in six from the initial position (a few seconds of search);
    // problem 2 is Morphy's mate in two.
    const std::string path = TestDirectory() + "/two.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #6\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n\n"
                        "2 #2\n{\n\tFEN: 4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    std::filesystem::remove(ProgramLogPath());
    // The title names the file only, whatever runs.
    const std::wstring fileTitle = L"Velmora - Zerur Areduzidud - " + NarrowToWide(path);
    EXPECT_EQ(WindowTitle(), fileTitle);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7; // No: the solve goes on
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    g_nBoxAnswer = 1;
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Search for mate pending. Do you want to stop this task?");
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    ASSERT_TRUE(IsProblemBeingSolved(1, false)) << "solved before the test looked";
    PumpFor(200);
    EXPECT_EQ(WindowTitle(), fileTitle);

    ASSERT_TRUE(PumpUntil(SolvesEnded, 120000));
    PumpFor(300);
    ASSERT_EQ(g_vShownBoxes.size(), 2u);
    EXPECT_EQ(g_vShownBoxes[1].m_sCaption, L"Thread solving problem 1 completed successfully.");
    EXPECT_EQ(g_vShownBoxes[1].m_sText, L"No solution found of the problem 1 (search for the first solution). ");
    const std::string log = ReadTextFile(ProgramLogPath());
    // The log line is the one of a solve still shown, with its time, and nothing after it.
    EXPECT_NE(log.find("RNBQKBNR #6: Engine has completed: Not found any solutions for #6 ("), std::string::npos) << log;
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("(AllSolutions)"), std::string::npos) << log;
    EXPECT_EQ(WindowTitle(), fileTitle);
    // The problem shown was left alone.
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    EXPECT_EQ(GetStatusText().find(L"No solution"), std::wstring::npos);
}

TEST_F(WindowSolves, TheResultTimeLeavesThePauseOutAsTheClockDoes)
{
    const std::string path = TestDirectory() + "/long.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    const auto begin = std::chrono::steady_clock::now();
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    PumpFor(1500);
    ChooseMenuCommand(CMD_PAUSE_SOLVING);
    PumpFor(3000);
    ChooseMenuCommand(CMD_RESUME_SOLVING);
    PumpFor(1500);
    ChooseMenuCommand(CMD_STOP_SOLVING);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_FALSE(IsCurrentProblemBeingSolved());

    const std::string status = WideToNarrow(GetStatusText());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(status, match, std::regex(R"(^Analysis stopped by user \(([0-9.]+) sec\.\))"))) << status;
    const double result = std::stod(match[1].str());
    const int clock = GetProblemSeconds(GetCurrentProblem()->m_nNumber);
    // The three seconds of the pause count in neither; the clock shows the whole seconds.
    EXPECT_LT(result, wall - 2.5) << status;
    EXPECT_NEAR(result, clock + 0.5, 1.0) << status << ", clock " << clock;
}

namespace {

// The pixels of an icon, to tell two icons apart.
std::vector<unsigned char> IconPixels(const wxIcon& icon)
{
    if (!icon.IsOk())
        return {};
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    const wxImage image = bitmap.ConvertToImage();
    return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
}

// Whether the window shows the icon of that number at that size.
bool ShowsIcon(int id, int size)
{
    wxFrame* window = g_pMainWindow.load();
    return window && IconPixels(window->GetIcons().GetIcon(size, wxIconBundle::FALLBACK_NONE)) == IconPixels(ActivityIcon(id));
}

} // namespace

// The window's icons follow the solving: idle, then the running one with its small icon turning,
// the paused pair while the solve is paused, running again, and idle once it is stopped.
TEST_F(WindowSolves, TheIconsShowARunningPausedAndStoppedSolve)
{
    const std::string path = TestDirectory() + "/icons.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    EXPECT_TRUE(ShowsIcon(ICON_IDLE_BIG, 32));
    EXPECT_TRUE(ShowsIcon(ICON_IDLE_SMALL, 16));
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    ASSERT_TRUE(PumpUntil([] { return ShowsIcon(ICON_RUNNING_BIG, 32); }, 5000));
    // The small icon goes through its frames.
    std::set<std::string> frames;
    PumpUntil([&] {
        const std::vector<unsigned char> pixels = IconPixels(g_pMainWindow.load()->GetIcons().GetIcon(16, wxIconBundle::FALLBACK_NONE));
        frames.insert(std::string(pixels.begin(), pixels.end()));
        return frames.size() >= 3;
    }, 5000);
    EXPECT_GE(frames.size(), 3u);
    ChooseMenuCommand(CMD_PAUSE_SOLVING);
    EXPECT_TRUE(PumpUntil([] { return ShowsIcon(ICON_PAUSED_BIG, 32) && ShowsIcon(ICON_PAUSED_SMALL, 16); }, 5000));
    ChooseMenuCommand(CMD_RESUME_SOLVING);
    EXPECT_TRUE(PumpUntil([] { return ShowsIcon(ICON_RUNNING_BIG, 32); }, 5000));
    ChooseMenuCommand(CMD_STOP_SOLVING);
    ASSERT_FALSE(IsCurrentProblemBeingSolved());
    EXPECT_TRUE(PumpUntil([] { return ShowsIcon(ICON_IDLE_BIG, 32) && ShowsIcon(ICON_IDLE_SMALL, 16); }, 5000));
}
