// The thread peek of a new solve: the threads an earlier solve of the problem reported are
// forgotten when the next main solve starts, so the new solve's first reporting thread is
// peeked under slot 1 again; choosing another slot empties the area until that slot reports.
#include "window_test_support.h"

#include "board/text_utils.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "search/passes/progress_report.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

namespace {

class ThreadPeekNewSolve : public testing::Test {
protected:
    void TearDown() override
    {
        StopAllSolvingAndWait();
        g_nPeekedThread = -1;
        CloseWindow();
    }
};

} // namespace

TEST_F(ThreadPeekNewSolve, TheFirstReportingThreadOfTheSolveIsSlotOne)
{
    const std::string path = TestDirectory() + "/peek_new_solve.cp";
    WriteTextFile(path, "UTF-8\n\n\n4711 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    // One multithreading level: its slots are the ordinals of the threads' first reports.
    g_ProgramOptions.MultithreadingLevels = 1;
    ClickInWindow(SET_UP_TOOL);
    TChessProblem* shown = GetCurrentProblem();
    ASSERT_NE(shown, nullptr);

    // A thread of an earlier solve of this problem took slot 1.
    static const char earlierSolvesThread = 0;
    TProgressReport head;
    head.m_bHasProblem = true;
    head.m_nProblemNumber = shown->m_nNumber;
    head.m_nMultithreadingLevels = 1;
    head.m_bHasContext = true;
    head.m_nThreadKey = reinterpret_cast<uint64_t>(&earlierSolvesThread);
    head.m_nThreadNumber = 3;
    head.m_nThreadsPerLevel = 4;
    head.m_nFanOutWidth = 4;
    g_nPeekedThread = 1;
    AcceptSolvingProgressInWindow(head);
    ASSERT_EQ(g_nPeekedThreadNumber.load(), 3);
    g_nPeekedThread = -1;

    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    // The solve starts with no slot peeked; slot 1 is chosen again, as the peek button does.
    g_nPeekedThreadNumber = -77;
    const bool bPeeked = PumpUntil(
        [] {
            if (g_nPeekedThread == -1)
                g_nPeekedThread = 1;
            return g_nPeekedThreadNumber != -77;
        },
        30000);
    EXPECT_TRUE(bPeeked) << "no thread of the solve reported under slot 1";

    // Another slot chosen with the peek button: what the area showed came from the slot before.
    SetStatusText(L"shown before");
    const int16_t before = g_nPeekedThread;
    ClickInWindow(NEXT_PEEKED_THREAD);
    ASSERT_TRUE(PumpUntil([before] { return g_nPeekedThread != before; }, 5000));
    EXPECT_EQ(GetStatusText(), std::wstring());
}
