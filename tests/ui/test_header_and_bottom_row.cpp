// The drawn header (number, stipulation and the arrows right after it), the tag button beside
// the take-back and redo buttons, the register counts under the start button, the thread peek
// beside the progress area, the remaining-moves box that keeps its place when the window is
// resized, and the start-up line with the count of the problems read so far.
#include "window_test_support.h"

#include "board/startup_tables.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "ui/board_mouse.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wxPoint TAG_BUTTON(514, 109);

bool IsButtonFill(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 195 && image.GetGreen(x, y) == 227 && image.GetBlue(x, y) == 235;
}

bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
}

// The leftmost column from x on in which row y shows the buttons' fill, or -1.
int FirstButtonColumn(const wxImage& image, int from, int to, int y)
{
    for (int x = from; x < to && x < image.GetWidth(); ++x)
        if (IsButtonFill(image, x, y))
            return x;
    return -1;
}

// The rightmost dark column of the band, or -1.
int RightmostDarkColumn(const wxImage& image, int top, int bottom)
{
    int right = -1;
    for (int y = top; y <= bottom && y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (IsDark(image, x, y))
                right = std::max(right, x);
    return right;
}

// The initial position, mate in nine: a solve that runs until it is stopped.
std::string LongSolveFile()
{
    const std::string path = TestDirectory() + "/long_solve.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    return path;
}

class WindowHeaderAndBottomRow : public testing::Test {
protected:
    void SetUp() override
    {
        m_sPath = TestDirectory() + "/header_and_bottom_row.cp";
        WriteTextFile(m_sPath, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n\n"
                               "123 #12\n//#TAGS\n//#endgame\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
        OpenWindow(NarrowToWide(m_sPath));
        ASSERT_NE(GetCurrentProblem(), nullptr);
    }
    void TearDown() override
    {
        CloseWindow();
        ForgetShownDialogs();
    }
    std::string m_sPath;
};

} // namespace

TEST_F(WindowHeaderAndBottomRow, ArrowsFollowTheHeaderTextInBothModesAndTheirClickAgrees)
{
    // "1. #2" from x 31: the number's rectangle is the number only, the arrows come right after
    // the header text, drawn in play mode too, and the description keeps right of them.
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(IsPlayMode());
    wxImage image = TakeScreenshot();
    const TRect shortHeader = StipulationArrowsRect();
    EXPECT_TRUE(IsPointOnProblemNumber(31, 15));
    EXPECT_FALSE(IsPointOnProblemNumber(40, 15));
    EXPECT_GT(shortHeader.m_nLeft, 50);
    EXPECT_LT(shortHeader.m_nRight, 120);
    EXPECT_EQ(shortHeader.m_nBottom - shortHeader.m_nTop + 1, 30);
    EXPECT_EQ(FirstButtonColumn(image, 40, 590, 7), shortHeader.m_nLeft + 1) << "arrows drawn where the click tests them";
    EXPECT_FALSE(IsPointOnDescription(shortHeader.m_nRight, 15));

    // A longer header moves them; in set-up mode a real click on the upper one adds a move and
    // one on the lower one takes it away again.
    PressKey(WXK_END, wxMOD_CONTROL); // the last problem: "123. #12"
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 123u);
    image = TakeScreenshot();
    const TRect longHeader = StipulationArrowsRect();
    EXPECT_GT(longHeader.m_nLeft, shortHeader.m_nLeft + 10);
    EXPECT_EQ(FirstButtonColumn(image, 40, 590, 7), longHeader.m_nLeft + 1);
    EXPECT_TRUE(IsPointOnProblemNumber(40, 15));
    if (IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    ASSERT_FALSE(IsPlayMode());
    ClickInWindow(StipulationUpArrow());
    EXPECT_EQ(GetCurrentProblem()->GetStipulationText(), L"#13");
    ClickInWindow(StipulationUpArrow() + wxSize(0, 17));
    EXPECT_EQ(GetCurrentProblem()->GetStipulationText(), L"#12");
}

// The previous and next problem buttons: 29 x 29 at (0, 0) and at (599, 0).
TEST_F(WindowHeaderAndBottomRow, PreviousAndNextButtonsStandAtTheCorners)
{
    const wxImage image = TakeScreenshot();
    EXPECT_EQ(FirstButtonColumn(image, 0, 30, 14), 1);
    EXPECT_FALSE(IsButtonFill(image, 28, 14));
    EXPECT_TRUE(IsButtonFill(image, 27, 14));
    EXPECT_EQ(FirstButtonColumn(image, 585, 640, 14), 600);
    EXPECT_TRUE(IsButtonFill(image, 626, 14));
    EXPECT_FALSE(IsButtonFill(image, 14, 28));
}

TEST_F(WindowHeaderAndBottomRow, TagButtonAddsWithTheLeftButtonAndRemovesWithTheRight)
{
    // Problem 1 has no tag: the left button offers the tags to add, the right one only says so.
    ClickInWindow(TAG_BUTTON);
    ASSERT_TRUE(IsTagEditorOpen());
    auto* editor = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(503));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "Select or enter tag/label");
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE(IsTagEditorOpen());

    g_vShownBoxes.clear();
    ClickInWindow(TAG_BUTTON, wxMOUSE_BTN_RIGHT);
    EXPECT_FALSE(IsTagEditorOpen());
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"No tags are assigned to this problem");

    // Problem 123 has one: the right button opens the box that removes it.
    PressKey(WXK_END, wxMOD_CONTROL);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 123u);
    ClickInWindow(TAG_BUTTON, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(IsTagEditorOpen());
    editor = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(503));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "Select tag/label to remove");
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE(IsTagEditorOpen());
}

TEST(WindowBottomRow, RegisterCountsStandUnderTheStartButtonNotOnTheTagButton)
{
    // A solve stopped early leaves positions in the temporary register: their count is shown.
    OpenWindow(NarrowToWide(LongSolveFile()));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return IsCurrentProblemBeingSolved(); }, 3000));
    PumpFor(700);
    ASSERT_TRUE(ChooseMenuCommand(CMD_STOP_SOLVING));
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 10000));
    ASSERT_GT(GetCurrentProblem()->Solving().m_TemporaryRegister.GetElementsCount(), 0u);
    InvalidateMainWindow();
    const wxImage image = TakeScreenshot();
    bool bCountsBelowStart = false;
    for (int y = REGISTER_COUNTS_TOP; y < REGISTER_COUNTS_TOP + 18 && y < image.GetHeight(); ++y)
        for (int x = REGISTER_COUNTS_LEFT; x < 54; ++x)
            bCountsBelowStart |= image.GetGreen(x, y) > 90 && image.GetRed(x, y) < 70 && image.GetBlue(x, y) < 70;
    EXPECT_TRUE(bCountsBelowStart);
    // The counts are drawn over the start button's face, which ends at the bottom bar's end; the
    // tag button is a button.
    EXPECT_TRUE(IsButtonFill(image, 25, START_BUTTON_TOP + 3));
    EXPECT_FALSE(IsButtonFill(image, 48, START_BUTTON_TOP + START_BUTTON_HEIGHT + 2));
    EXPECT_TRUE(IsButtonFill(image, TAG_BUTTON_LEFT + 3, TAG_BUTTON_TOP + 3));
    // The counts say what they count.
    EXPECT_EQ(ToolTipTextAt(REGISTER_COUNTS_LEFT + 2, REGISTER_COUNTS_TOP + 2),
              L"Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)");
    CloseWindow();
}

TEST(WindowStartupLine, CountsTheProblemsReadSoFar)
{
    // A pipe as the problem file keeps the start-up screen up until the test writes it.
    const std::string path = TestDirectory() + "/slow_count.cp";
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    StartProgram(NarrowToWide(path));
    wxFrame* window = g_pMainWindow.load();
    ASSERT_NE(window, nullptr);
    PumpUntil([window] { return window->IsShownOnScreen(); });
    ASSERT_FALSE(g_bStartupDone.load());
    // The reader is waiting for the text: the count it shows is the one the test sets.
    int right[2] = {-1, -1};
    const int32_t counts[2] = {7, 77777};
    for (int i = 0; i < 2; ++i) {
        g_nProblemsReadSoFar = counts[i];
        window->Refresh();
        PumpFor(400);
        right[i] = RightmostDarkColumn(TakeScreenshot(), 5, 30);
    }
    EXPECT_GT(right[0], 60);
    EXPECT_GE(right[1], right[0] + 18) << "four more digits drawn";

    const std::string text = "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n\n2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";
    EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
    ASSERT_TRUE(PumpUntil([] { return g_bStartupDone.load(); }, 5000));
    EXPECT_EQ(g_nProblemsReadSoFar.load(), 2);
    CloseWindow();
    ::unlink(path.c_str());
}

TEST(WindowThreadPeekIcon, DrawnAndClickedOnlyWhileMoreThreadsWorkALevel)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    const unsigned threadsBefore = g_nThreadsPerLevel;
    g_nPeekedThread = -1;
    for (const unsigned threads : {2u, 1u}) {
        g_nThreadsPerLevel = threads;
        PressKey(WXK_F5);
        ASSERT_TRUE(PumpUntil([] { return IsCurrentProblemBeingSolved(); }, 3000));
        PumpFor(300);
        const wxImage image = TakeScreenshot();
        const bool bIcon = threads > 1;
        EXPECT_EQ(IsButtonFill(image, THREAD_PEEK_LEFT + 1, THREAD_PEEK_TOP + 5), bIcon) << threads;
        // Drawn after the progress area, the icon keeps its left edge on the area's last column.
        const bool bEdge = image.GetRed(THREAD_PEEK_LEFT, THREAD_PEEK_TOP + 5) == 128 &&
                           image.GetGreen(THREAD_PEEK_LEFT, THREAD_PEEK_TOP + 5) == 128;
        EXPECT_EQ(bEdge, bIcon) << threads;
        EXPECT_FALSE(IsButtonFill(image, THREAD_PEEK_RIGHT + 1, THREAD_PEEK_TOP + 5)) << threads;
        EXPECT_FALSE(IsButtonFill(image, THREAD_PEEK_LEFT + 1, THREAD_PEEK_BOTTOM + 2)) << threads;
        bool bLabel = false;
        for (int y = THREAD_PEEK_LABEL_TOP; y < THREAD_PEEK_LABEL_TOP + THREAD_PEEK_LABEL_HEIGHT; ++y)
            for (int x = THREAD_PEEK_LABEL_LEFT; x < image.GetWidth(); ++x)
                bLabel |= IsDark(image, x, y);
        EXPECT_EQ(bLabel, bIcon) << "\"A\" beside the icon";
        EXPECT_EQ(ToolTipTextAt(NEXT_PEEKED_THREAD.x, NEXT_PEEKED_THREAD.y).empty(), !bIcon);
        // The upper half of the icon peeks the first thread; without the icon nothing changes.
        ClickInWindow(NEXT_PEEKED_THREAD);
        EXPECT_EQ(g_nPeekedThread.load(), bIcon ? 1 : -1) << threads;
        g_nPeekedThread = -1;
        ASSERT_TRUE(ChooseMenuCommand(CMD_STOP_SOLVING));
        ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 10000));
    }
    g_nThreadsPerLevel = threadsBefore;
    CloseWindow();
}

TEST(WindowBottomRow, RemainingMovesBoxKeepsItsPlaceWhenTheWindowIsResizedDuringASolve)
{
    // The box is the window's only control while no editor is open: a resize must not stretch it
    // over the client area, where it showed over the board and took every click.
    OpenWindow(NarrowToWide(LongSolveFile()));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return IsCurrentProblemBeingSolved(); }, 3000));
    wxWindow* box = g_pMainWindow.load()->FindWindow(ID_SHOW_PLIES_LEFT);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PumpUntil([box] { return box->IsShown(); }, 3000));
    const wxSize clientBefore = g_pMainWindow.load()->GetClientSize();
    ASSERT_TRUE(ChooseMenuCommand(CMD_TOGGLE_PROGRESS_AREA));
    PumpUntil([clientBefore] { return g_pMainWindow.load()->GetClientSize() != clientBefore; }, 3000);
    ASSERT_NE(g_pMainWindow.load()->GetClientSize(), clientBefore);
    PumpFor(300);
    const wxRect rect = box->GetRect();
    EXPECT_EQ(rect.GetPosition(), wxPoint(610, 494));
    EXPECT_LT(rect.GetWidth(), 40);
    EXPECT_LT(rect.GetHeight(), 40);
    // The stop button beneath it is the window's again.
    ClickInWindow(wxPoint(START_BUTTON_LEFT + START_BUTTON_WIDTH / 2, START_BUTTON_TOP + START_BUTTON_HEIGHT / 2));
    EXPECT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved(); }, 10000));
    EXPECT_FALSE(g_bShowRemainingMoves.load());
    if (IsCurrentProblemBeingSolved())
        ChooseMenuCommand(CMD_STOP_SOLVING);
    PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 10000);
    g_bShowRemainingMoves = false;
    CloseWindow();
}
