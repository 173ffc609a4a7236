// The start button while a regression test has been asked for but nothing runs yet: the release
// only withdraws the request and starts no solve; while a move is being shown on the board, no
// other button reacts.
#include "window_test_support.h"

#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

TEST(StartButton, AReleaseWithARegressionRequestedOnlyWithdrawsIt)
{
    const std::string path = TestDirectory() + "/start_button.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    g_bRegressionRequested = true;
    ClickInWindow(wxPoint(25, 480));
    PumpFor(500);
    EXPECT_FALSE(g_bRegressionRequested.load());
    EXPECT_FALSE(IsCurrentProblemBeingSolved());
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    g_bRegressionRequested = false;
    StopAllSolvingAndWait();
    CloseWindow();
}

TEST(StartButton, WhileAMoveIsShownOnTheBoardOnlyTheStartButtonReacts)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    const unsigned before = g_nThreadsPerLevel;
    g_nThreadsPerLevel = 3;
    const wxPoint threadCountUp((THREAD_COUNT_LEFT + THREAD_COUNT_RIGHT) / 2, THREAD_COUNT_TOP + 3);
    g_bBoardMoveInProgress = true;
    ClickInWindow(threadCountUp);
    PumpFor(200);
    EXPECT_EQ(g_nThreadsPerLevel, 3u);
    g_bBoardMoveInProgress = false;
    ClickInWindow(threadCountUp);
    EXPECT_TRUE(PumpUntil([] { return g_nThreadsPerLevel == 4u; }, 3000));
    g_nThreadsPerLevel = before;
    CloseWindow();
}
