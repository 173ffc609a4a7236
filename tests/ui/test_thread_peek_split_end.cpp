// The thread peek after a split has ended: the launcher's end-of-split call through the progress
// callback frees the ended worker's slot, so the next split's first worker is peeked under the
// same slot again.
#include "window_test_support.h"

#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "search/passes/progress_report.h"
#include "solving/solving_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

namespace {

// A report of a worker of the shown problem's solve, one multithreading level.
TProgressReport WorkerHead(uint32_t problem, const char* key, int32_t thread)
{
    TProgressReport head;
    head.m_bHasProblem = true;
    head.m_nProblemNumber = problem;
    head.m_nMultithreadingLevels = 1;
    head.m_bHasContext = true;
    head.m_nThreadKey = reinterpret_cast<uint64_t>(key);
    head.m_nThreadNumber = thread;
    head.m_nThreadsPerLevel = 4;
    head.m_nFanOutWidth = 4;
    return head;
}

} // namespace

TEST(ThreadPeekSplitEnd, AnEndedWorkersSlotServesTheNextSplitsWorker)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    TChessProblem* shown = GetCurrentProblem();
    ASSERT_NE(shown, nullptr);
    // A number no solve of another test has used: its slot map starts empty.
    const uint32_t numberBefore = shown->m_nNumber;
    const uint32_t number = 987654321;
    shown->m_nNumber = number;
    static const char firstSplitWorker = 0, secondSplitWorker = 0;
    const int16_t peekedBefore = g_nPeekedThread.load();
    g_nPeekedThread = 1;

    AcceptSolvingProgressInWindow(WorkerHead(number, &firstSplitWorker, 4));
    EXPECT_EQ(g_nPeekedThreadNumber.load(), 4);
    // The split ends: its launcher tells the progress callback, as the engine does.
    ReportSolvingProgress(nullptr, &firstSplitWorker);
    AcceptSolvingProgressInWindow(WorkerHead(number, &secondSplitWorker, 5));
    EXPECT_EQ(g_nPeekedThreadNumber.load(), 5);

    ReportSolvingProgress(nullptr, &secondSplitWorker);
    g_nPeekedThread = peekedBefore;
    shown->m_nNumber = numberBefore;
    CloseWindow();
}
