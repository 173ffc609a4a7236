// The right button on the problem number and on the start button, the online tablebase left
// alone while a stored variant is replayed or presented, the display-scaling question and the
// levels on the thread-count button. Real clicks in the window.
#include "window_test_support.h"
#include "move_list_points.h"

#include "board/locks.h"
#include "board/startup_tables.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"
#include "tablebase/lichess_http.h"
#include "ui/board_mouse.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// K+R against K, mate in 3, with a main variant of 7 plies; a second problem for the list.
const char* const ROOK_FILE = "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                              "//!{Main variant} Rd1-d2[quiet] Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4 Kh8-g8 Rd4-d5\n//!ENDVARIANTS\n"
                              "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n"
                              "2 #2\n{\n\tDescription: Second\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

const wxPoint PROBLEM_NUMBER(34, 15);
const wxPoint START_BUTTON(30, 480);

class WindowRightButton : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = TestDirectory() + "/right_button.cp";
        WriteTextFile(path, ROOK_FILE);
        PurgeLiChessCache();
        m_nSavedLevels = g_ProgramOptions.LichessLevels;
        OpenWindow(NarrowToWide(path));
        ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
        g_vShownBoxes.clear();
    }
    void TearDown() override
    {
        g_bStopVariantAnimation = true;
        PumpUntil([] { return g_cVariantAnimationState.load() == 0; });
        g_ProgramOptions.LichessLevels = m_nSavedLevels;
        CloseWindow();
        PurgeLiChessCache();
    }
    int16_t m_nSavedLevels = 0;
};

} // namespace

TEST_F(WindowRightButton, OnTheProblemNumberOpensTheListOfProblems)
{
    TakeScreenshot(); // the number's rectangle is the one painted last
    ClickInWindow(PROBLEM_NUMBER, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(IsProblemNumberEditorOpen());
    auto* editor = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(501));
    ASSERT_NE(editor, nullptr);
    // The list with the descriptions, not the box for a number.
    EXPECT_EQ(editor->GetPosition().x, 400);
    bool bDescribed = false;
    for (unsigned i = 0; i < editor->GetCount(); ++i)
        bDescribed |= editor->GetString(i).Contains("Second");
    EXPECT_TRUE(bDescribed);
    PressKey(WXK_ESCAPE);
    EXPECT_FALSE(IsProblemNumberEditorOpen());
}

TEST_F(WindowRightButton, OnTheStartButtonPausesAPresentationAndSolvesNothing)
{
    ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT);
    // Between two moves of the presentation (a move is shown for 1.6 s, the board is still for
    // the second half of it).
    ASSERT_TRUE(PumpUntil([] { return GetShownBoard()->m_shPliesLeft == 4 && !g_bBoardMoveInProgress.load(); }, 8000));
    ClickInWindow(START_BUTTON, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(g_cVariantAnimationState.load(), 2);
    EXPECT_FALSE(IsCurrentProblemBeingSolved());
    PumpFor(300);
    EXPECT_FALSE(IsAnyProblemBeingSolved());
    EXPECT_TRUE(g_vShownBoxes.empty());
}

TEST_F(WindowRightButton, AReplayedOrPresentedVariantAsksTheTablebaseNothing)
{
    g_LiChess.Configure("127.0.0.1:1"); // a query would be counted and fail at once
    g_ProgramOptions.LichessLevels = 1;
    uint64_t before = g_LiChess.GetRequestCount();
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    PumpFor(300);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before);

    g_bRegressionRequested = true; // 200 ms a move
    ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT);
    ASSERT_TRUE(PumpUntil([] { return g_cVariantAnimationState.load() == 0; }, 10000));
    g_bRegressionRequested = false;
    PumpFor(300);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before);

    // The same board shown by itself is asked about (the check above can see a query).
    ShowChessboard(GetShownBoard(), false, false);
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    EXPECT_EQ(g_LiChess.GetRequestCount(), before + 1);
}

namespace {

// The point of the peeked move of the line that HoverPeekedRookMove laid out.
wxPoint PeekedMovePoint()
{
    CCriticalSectionGuard display(g_csDisplay);
    const int32_t* r = g_DisplayedProgress.m_vLine[0].m_rcItem;
    return wxPoint(r[2] - 5, (r[1] + r[3]) / 2);
}

} // namespace

// Menu 110 of a peeked move: the skip to the next move and the two reorderings need the manual
// engine control; the reorderings are not offered for the line's first move nor for White's moves
// within the scheduler levels.
TEST_F(WindowRightButton, ThePeekMenuOffersTheSkipAndTheReorderingsByTheirRule)
{
    struct TCase {
        bool m_bManualControl;
        uint16_t m_shMoveNumber;
        uint8_t m_cSchedulerLevels;
        bool m_bReorderings;
    };
    const TCase cases[] = {
        {false, 2, 0, false}, // no manual control
        {true, 1, 0, false},  // the line's first move
        {true, 2, 0, true},
        {true, 3, 1, false},  // White's move within one scheduler level
        {true, 5, 1, true},   // White's move below it
        {true, 4, 2, true},   // Black's move
    };
    const bool bSavedManualControl = g_ProgramOptions.EnableManualEngineControl;
    TChessProblem* problem = GetCurrentProblem();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.m_shMoveNumber << ", levels " << int(c.m_cSchedulerLevels));
        g_ProgramOptions.EnableManualEngineControl = c.m_bManualControl;
        problem->m_cSchedulerLevels = c.m_cSchedulerLevels;
        ASSERT_TRUE(HoverPeekedRookMove());
        {
            CCriticalSectionGuard display(g_csDisplay);
            g_DisplayedProgress.m_vLine[0].m_shPliesPlayed = c.m_shMoveNumber;
        }
        const TPopupChoice popup = ChoosePopupMenuItem(PeekedMovePoint(), wxID_NONE);
        ASSERT_TRUE(popup.m_bOpened);
        EXPECT_EQ(popup.m_setEnabled.count(CMD_PEEK_SKIP_TO_NEXT_MOVE) == 1, c.m_bManualControl);
        EXPECT_EQ(popup.m_setEnabled.count(CMD_PEEK_SWAP_WITH_NEXT_MOVE) == 1, c.m_bReorderings);
        EXPECT_EQ(popup.m_setEnabled.count(CMD_PEEK_SHIFT_TO_END) == 1, c.m_bReorderings);
    }
    g_ProgramOptions.EnableManualEngineControl = bSavedManualControl;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_DisplayedProgress.m_vLine.clear();
    }
}

// Whether the next solve keeps the stored results is said anew by every right click: one in the
// start button's corner sets it, any other clears it, also one that opens a menu or that meets a
// move being shown on the board.
TEST_F(WindowRightButton, EveryClickSetsOrClearsTheToolCorner)
{
    const wxPoint CORNER(5, 470);
    // A move shown on the board: the click does nothing else (no solve starts).
    g_bBoardMoveInProgress = true;
    g_bToolCornerHover = false;
    ClickInWindow(CORNER, wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(g_bToolCornerHover.load());
    ClickInWindow(FieldCentre(0), wxMOUSE_BTN_RIGHT);
    EXPECT_FALSE(g_bToolCornerHover.load());
    g_bBoardMoveInProgress = false;
    EXPECT_FALSE(IsAnyProblemBeingSolved());

    // The popup of a peeked move.
    ASSERT_TRUE(HoverPeekedRookMove());
    g_bToolCornerHover = true;
    ASSERT_TRUE(ChoosePopupMenuItem(PeekedMovePoint(), wxID_NONE).m_bOpened);
    EXPECT_FALSE(g_bToolCornerHover.load());
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_DisplayedProgress.m_vLine.clear();
    }
    SetStatusText(std::wstring());

    // The popup of the main-variant mark.
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    PumpFor(300); // painted
    g_bToolCornerHover = true;
    ASSERT_TRUE(ChoosePopupMenuItem(MainVariantMarkPoint(), wxID_NONE).m_bOpened);
    EXPECT_FALSE(g_bToolCornerHover.load());
}

// The right button on the stipulation arrows: ten moves more on the upper half, ten less on the
// lower one, within 1 to 599 plies, in set-up mode. In play mode the arrows are greyed: the right
// button does nothing there, it does not even refuse.
TEST_F(WindowRightButton, OnTheStipulationArrowsTenMovesInSetUpModeOnly)
{
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_FALSE(IsPlayMode()); // an opened file's start position is open for set-up
    struct TCase {
        uint16_t m_shPlies;
        bool m_bUp;
        uint16_t m_shExpected;
    };
    const TCase cases[] = {
        {5, true, 25},    // mate in 3 becomes mate in 13
        {25, false, 5},
        {597, true, 599}, // mate in 299 stops at 599 plies
        {5, false, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_shPlies << (c.m_bUp ? " up" : " down"));
        problem->m_shPlies = c.m_shPlies;
        problem->m_pStartChessboard->m_shPliesAtRoot = problem->m_pStartChessboard->m_shPliesLeft = c.m_shPlies;
        const wxPoint up = StipulationUpArrow();
        ClickInWindow(c.m_bUp ? up : up + wxSize(0, 17), wxMOUSE_BTN_RIGHT);
        EXPECT_EQ(problem->m_shPlies, c.m_shExpected);
        EXPECT_EQ(problem->m_pStartChessboard->m_shPliesAtRoot, c.m_shExpected);
    }
    // The change can be undone as any edit of the position.
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_shPlies, 5);

    ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(IsPlayMode());
    for (const bool bUp : {true, false}) {
        const wxPoint up = StipulationUpArrow();
        ClickInWindow(bUp ? up : up + wxSize(0, 17), wxMOUSE_BTN_RIGHT);
        EXPECT_EQ(problem->m_shPlies, 5);
    }
    EXPECT_TRUE(g_vShownBoxes.empty());
}

namespace {

size_t ScalingQuestions()
{
    size_t count = 0;
    for (const TShownBox& box : g_vShownBoxes)
        count += box.m_sText.find(L"100%") != std::wstring::npos && (box.m_nButtons & MESSAGE_BOX_YES_NO) != 0;
    return count;
}

// A repaint as the desktop asks for one, and the events queued after it.
void Repaint()
{
    g_pMainWindow.load()->Refresh();
    g_pMainWindow.load()->Update();
    PumpFor(200);
}

} // namespace

TEST(WindowScalingQuestion, AskedOnceARunAndNoEndsItForGood)
{
    const std::string path = TestDirectory() + "/scaling.cp";
    WriteTextFile(path, ROOK_FILE);
    OpenWindow(NarrowToWide(path));
    TakeScreenshot();
    // At 100 % the header's text keeps its height: nothing to ask.
    EXPECT_FALSE(g_bNonStandardScaling);
    g_vShownBoxes.clear();

    g_nBoxAnswer = MESSAGE_BOX_ANSWER_YES;
    g_bNonStandardScaling = true; // as the painting finds it on an enlarged desktop
    Repaint();
    EXPECT_EQ(ScalingQuestions(), 1u);
    EXPECT_EQ(ReadTextFile(GetProgramOptionsPath()).find("ScalingWarningDismissed=1"), std::string::npos);
    Repaint();
    EXPECT_EQ(ScalingQuestions(), 1u); // once a run

    // The next run asks again; No is written at once and ends the question.
    g_bScalingQuestionAsked = false;
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_NO;
    Repaint();
    EXPECT_EQ(ScalingQuestions(), 2u);
    EXPECT_NE(ReadTextFile(GetProgramOptionsPath()).find("ScalingWarningDismissed=1"), std::string::npos);
    g_bScalingQuestionAsked = false;
    Repaint();
    EXPECT_EQ(ScalingQuestions(), 2u);

    g_nBoxAnswer = 1;
    g_bNonStandardScaling = false;
    g_ProgramOptions.ScalingWarningDismissed = false;
    WriteProgramOption("ScalingWarningDismissed", "0");
    CloseWindow();
}

namespace {

// The pixels of the thread-count button near the colour (0x00BBGGRR).
int PixelsOfColour(const wxImage& image, uint32_t bgr)
{
    const int r = static_cast<int>(bgr & 0xFF), g = static_cast<int>((bgr >> 8) & 0xFF), b = static_cast<int>((bgr >> 16) & 0xFF);
    int count = 0;
    for (int y = THREAD_COUNT_TOP; y <= THREAD_COUNT_BOTTOM; ++y)
        for (int x = THREAD_COUNT_LEFT; x <= THREAD_COUNT_RIGHT; ++x)
            count += std::abs(image.GetRed(x, y) - r) < 40 && std::abs(image.GetGreen(x, y) - g) < 40 &&
                     std::abs(image.GetBlue(x, y) - b) < 40;
    return count;
}

} // namespace

TEST(WindowThreadCountButton, TheLevelsNumberTellsWhetherTheWorkersFitTheProcessors)
{
    const std::string path = TestDirectory() + "/thread_levels.cp";
    WriteTextFile(path, ROOK_FILE);
    OpenWindow(NarrowToWide(path));
    const unsigned savedThreads = g_nThreadsPerLevel;
    const uint8_t savedLevels = g_ProgramOptions.MultithreadingLevels;
    const unsigned physical = std::max(1u, g_nPhysicalCores), logical = g_nLogicalProcessors;
    // Two threads a level: the fewest levels whose 2^levels passes a bound.
    const auto levelsAbove = [](unsigned bound) {
        uint8_t levels = 0;
        for (uint64_t workers = 1; workers <= bound; workers *= 2)
            ++levels;
        return levels;
    };
    struct TCase {
        uint8_t m_cLevels;
        uint32_t m_nColour;
    };
    std::vector<TCase> cases;
    if (physical >= 4)
        cases.push_back({2, THREAD_LEVELS_FIT_COLOUR});
    if (uint64_t(1) << levelsAbove(physical) <= physical + logical)
        cases.push_back({levelsAbove(physical), THREAD_LEVELS_LOGICAL_COLOUR});
    cases.push_back({levelsAbove(physical + logical), THREAD_LEVELS_OVER_COLOUR});
    const uint32_t colours[] = {THREAD_LEVELS_FIT_COLOUR, THREAD_LEVELS_LOGICAL_COLOUR, THREAD_LEVELS_OVER_COLOUR};
    g_nThreadsPerLevel = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.m_cLevels) << " levels");
        g_ProgramOptions.MultithreadingLevels = c.m_cLevels;
        const wxImage image = TakeScreenshot();
        for (const uint32_t colour : colours) {
            if (colour == c.m_nColour)
                EXPECT_GT(PixelsOfColour(image, colour), 3) << std::hex << colour;
            else
                EXPECT_EQ(PixelsOfColour(image, colour), 0) << std::hex << colour;
        }
    }
    // One level: no number of levels.
    g_ProgramOptions.MultithreadingLevels = 1;
    const wxImage image = TakeScreenshot();
    for (const uint32_t colour : colours)
        EXPECT_EQ(PixelsOfColour(image, colour), 0) << std::hex << colour;
    g_nThreadsPerLevel = savedThreads;
    g_ProgramOptions.MultithreadingLevels = savedLevels;
    CloseWindow();
}
