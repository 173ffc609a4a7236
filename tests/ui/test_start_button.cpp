// The start button while a regression test has been asked for but nothing runs yet: the release
// only withdraws the request and starts no solve; while a move is being shown on the board, no
// other button reacts.
#include "window_test_support.h"

#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

wxImage StartButtonPicture()
{
    PumpFor(300);
    // The face above the register counts, which are drawn over its lower part.
    return TakeScreenshot().GetSubImage(wxRect(START_BUTTON_LEFT, START_BUTTON_TOP, START_BUTTON_WIDTH, REGISTER_COUNTS_TOP - START_BUTTON_TOP));
}

bool SamePicture(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

} // namespace

// The face tells what runs, and, while nothing does, what the solved-problem register knows.
TEST(StartButton, TheFaceShowsAStoredResultAndAPresentationAsRunning)
{
    const std::string path = TestDirectory() + "/start_face.cp";
    // Results are stored from seven moves on; the quick mate answers for them.
    WriteTextFile(path, "UTF-8\n\n\n1 #7\n{\n\tFEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    const wxImage plain = StartButtonPicture();
    // A presentation on the shown board runs as a solve does: the button offers to stop it.
    g_cVariantAnimationState = 1;
    InvalidateMainWindow();
    const wxImage running = StartButtonPicture();
    g_cVariantAnimationState = 0;
    EXPECT_FALSE(SamePicture(plain, running));

    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }));
    // The key is played on the board; back at the start the stored result shows.
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(GetShownBoard(), GetCurrentProblem()->m_pStartChessboard);
    ASSERT_TRUE(GetCurrentProblem()->Solving().m_SolvedProblemsRegister.HasStoredResult(13));
    InvalidateMainWindow();
    EXPECT_FALSE(SamePicture(plain, StartButtonPicture())) << "the stored result shows on the button";
    CloseWindow();
}
