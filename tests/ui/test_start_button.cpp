// The start button while a regression test has been asked for but nothing runs yet: the release
// only withdraws the request and starts no solve.
#include "window_test_support.h"

#include "board/text_utils.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/main_window.h"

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
