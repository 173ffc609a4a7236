// Where a release of the left button ends up: the progress area, the halves of the thread-count
// button, redo and take back while a replay owns the line, a paused presentation resumed by the
// start button, a set-up drag dropped over the start button, set-up edits that change only the
// fields, and the cursor after a drag.
#include "window_test_support.h"

#include "board/special_heuristic_bits.h"
#include "board/startup_tables.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const PROBLEM = "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n";

void OpenProblem(const char* name)
{
    const std::string path = TestDirectory() + "/" + name;
    WriteTextFile(path, PROBLEM);
    OpenWindow(NarrowToWide(path));
}

} // namespace

TEST(ButtonRelease, AClickInTheProgressAreaTogglesItsSize)
{
    OpenProblem("progress_click.cp");
    const bool before = g_bProgressAreaEnlarged;
    ClickInWindow(wxPoint(300, 480));
    EXPECT_TRUE(PumpUntil([before] { return g_bProgressAreaEnlarged != before; }, 3000));
    ClickInWindow(wxPoint(300, 480));
    EXPECT_TRUE(PumpUntil([before] { return g_bProgressAreaEnlarged == before; }, 3000));
    CloseWindow();
}

TEST(ButtonRelease, TheThreadCountButtonsMiddleLineLowersTheCount)
{
    OpenProblem("thread_count.cp");
    const unsigned before = g_nThreadsPerLevel;
    const int middle = THREAD_COUNT_TOP + (THREAD_COUNT_BOTTOM - THREAD_COUNT_TOP) / 2;
    const struct {
        int y;
        unsigned expected;
    } cases[] = {{middle - 1, 4}, {middle, 2}, {middle + 1, 2}};
    for (const auto& c : cases) {
        g_nThreadsPerLevel = 3;
        ClickInWindow(wxPoint((THREAD_COUNT_LEFT + THREAD_COUNT_RIGHT) / 2, c.y));
        EXPECT_TRUE(PumpUntil([&c] { return g_nThreadsPerLevel == c.expected; }, 3000)) << "y " << c.y << ": " << g_nThreadsPerLevel;
    }
    g_nThreadsPerLevel = before;
    CloseWindow();
}

TEST(ButtonRelease, RedoAndTakeBackWaitWhileAReplayOrPresentationIsPaused)
{
    OpenProblem("paused_line.cp");
    ClickInWindow(SET_UP_TOOL); // accepts the start position
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* start = problem->m_pStartChessboard;
    DragInWindow(FieldCentre(7), FieldCentre(55)); // Qh1-h7
    ASSERT_TRUE(PumpUntil([start] { return GetShownBoard() != start; }, 3000));
    TChessboard* moved = GetShownBoard();
    for (std::atomic<uint8_t>* state : {&g_cMainLineReplayState, &g_cVariantAnimationState}) {
        *state = 2;
        ClickInWindow(MOVE_BACK_BUTTON);
        PumpFor(200);
        EXPECT_EQ(GetShownBoard(), moved) << "taken back while paused";
        *state = 0;
    }
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_TRUE(PumpUntil([start] { return GetShownBoard() == start; }, 3000));
    for (std::atomic<uint8_t>* state : {&g_cMainLineReplayState, &g_cVariantAnimationState}) {
        *state = 2;
        ClickInWindow(REDO_MOVE_BUTTON);
        PumpFor(200);
        EXPECT_EQ(GetShownBoard(), start) << "redone while paused";
        *state = 0;
    }
    ClickInWindow(REDO_MOVE_BUTTON);
    EXPECT_TRUE(PumpUntil([start] { return GetShownBoard() != start; }, 3000));
    CloseWindow();
}

TEST(ButtonRelease, APausedPresentationGoesOnAsAStartWould)
{
    // The start button resumes a paused presentation the way a start does: not while a stop of
    // the problem is still being served.
    OpenProblem("paused_presentation.cp");
    const int32_t number = static_cast<int32_t>(GetCurrentProblem()->m_nNumber);
    g_cVariantAnimationState = 2;
    g_setStopRequests.Insert(number);
    ClickInWindow(wxPoint(30, 480));
    PumpFor(200);
    EXPECT_EQ(g_cVariantAnimationState.load(), 2);
    g_setStopRequests.Erase(number);
    ClickInWindow(wxPoint(30, 480));
    EXPECT_TRUE(PumpUntil([] { return g_cVariantAnimationState.load() == 1; }, 3000));
    g_cVariantAnimationState = 0;
    CloseWindow();
}

TEST(ButtonRelease, ASetUpDragDroppedOnTheStartButtonOnlyRemovesTheFigure)
{
    OpenProblem("setup_drop.cp");
    ASSERT_FALSE(g_bPositionAccepted); // a file opens in set-up mode
    TChessboard* start = GetCurrentProblem()->m_pStartChessboard;
    DragInWindow(FieldCentre(7), wxPoint(30, 480)); // the queen onto the start button
    EXPECT_EQ(start->m_cFields[7], 0);
    PumpFor(300);
    EXPECT_FALSE(IsCurrentProblemBeingSolved());
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    EXPECT_FALSE(g_bPositionAccepted);
    StopAllSolvingAndWait();
    CloseWindow();
}

TEST(ButtonRelease, SetUpEditsLeaveTheStartPositionsHeuristicsAlone)
{
    OpenProblem("setup_heuristics.cp");
    ASSERT_FALSE(g_bPositionAccepted);
    TChessboard* start = GetCurrentProblem()->m_pStartChessboard;
    const wxPoint WHITE_ROOK_IN_PALETTE(430 + 2 * 32 + 16, 44);
    const wxPoint OFF_THE_BOARD(415, 200);
    struct Case {
        const char* name;
        std::function<void()> edit;
        int field;     // the field the edit changes
        uint8_t after; // what stands there afterwards
    };
    const Case cases[] = {
        {"the queen dragged from h1 onto a1", [] { DragInWindow(FieldCentre(7), FieldCentre(0)); }, 0, FIGURE_WHITE | FIGURE_QUEEN},
        {"a rook from the hand put on a2",
         [&] {
             ClickInWindow(WHITE_ROOK_IN_PALETTE);
             ClickInWindow(FieldCentre(8));
         },
         8, FIGURE_WHITE | FIGURE_ROOK},
        {"the queen dragged off the board", [&] { DragInWindow(FieldCentre(0), OFF_THE_BOARD); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start->m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        c.edit();
        ASSERT_TRUE(PumpUntil([&] { return start->m_cFields[c.field] == c.after; }, 90000));
        EXPECT_EQ(start->m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    }
    CloseWindow();
}

TEST(ButtonRelease, TheEndOfASetUpDragGivesTheArrowBack)
{
    OpenProblem("setup_cursor.cp");
    ASSERT_FALSE(g_bPositionAccepted);
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    struct Case {
        int from, to;
    };
    // The queen onto another field, then dropped on its own; the mouse does not move after the
    // release.
    const Case cases[] = {{7, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        DragInWindow(FieldCentre(c.from), FieldCentre(c.to));
        EXPECT_EQ(g_cDragSourceField, -1);
        EXPECT_EQ(window->GetShownCursor(), wxCURSOR_ARROW);
    }
    CloseWindow();
}
