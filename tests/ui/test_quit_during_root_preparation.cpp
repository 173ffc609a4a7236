// Quitting while the solving thread is still preparing the root: the heuristics selection runs
// a queen-check sub-search of a crowded mate in ten, and the window must not wait for it.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "solving/solving_bookkeeping.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// 24 men, Black with a queen and a king without flights next to a white knight: the selection
// runs its sub-search of 13 plies.
std::string CrowdedQueenFile()
{
    const std::string path = TestDirectory() + "/crowded_queen.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #10\n{\n\tFEN: 7k/pppp2pp/q4N2/8/8/8/PPPPPPPP/RNBQKB1R\n}\n");
    return path;
}

// The quit waits inside the window's own loop for the solving thread; should it never come back,
// the run ends here with a failure instead of hanging.
class TQuitWatchdog {
public:
    explicit TQuitWatchdog(std::chrono::seconds bound)
        : m_Thread([this, bound] {
              std::unique_lock lock(m_Mutex);
              if (!m_Done.wait_for(lock, bound, [this] { return m_bDone; })) {
                  std::fprintf(stderr, "FAILED: the window was still there %lld s after the quit\n",
                               static_cast<long long>(bound.count()));
                  std::_Exit(1);
              }
          })
    {
    }
    ~TQuitWatchdog()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_bDone = true;
        }
        m_Done.notify_one();
        m_Thread.join();
    }
    TQuitWatchdog(const TQuitWatchdog&) = delete;
    TQuitWatchdog& operator=(const TQuitWatchdog&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_bDone = false;
    std::thread m_Thread;
};

} // namespace

TEST(WindowQuit, QuitDuringTheQueenCheckSubsearchEndsTheProgram)
{
    OpenWindow(NarrowToWide(CrowdedQueenFile()));
    ClickInWindow(SET_UP_TOOL); // play mode
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    // The sub-search works in a small register of its own, exchanged for the solve's large one.
    // It may be over by the time the quit lands (it takes a fraction of a second now); the quit
    // must end the program either way. A thread of its own watches for the exchange, from before the
    // solve starts: the window's loop, busy with events, could miss so short a time on a loaded
    // machine, and so could a watcher started after the key (the exchange comes within 0.1 s).
    std::atomic<bool> bExchanged{false}, bWatchEnd{false};
    std::thread watcher([&] {
        while (!bWatchEnd.load() && !bExchanged.load()) {
            if (problem->Solving().m_TemporaryRegister.m_nSubregisterBucketCount.load() == REGISTER_BUCKETS_SMALL)
                bExchanged.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    PressKey(WXK_F5);
    if (!IsCurrentProblemBeingSolved()) {
        bWatchEnd.store(true);
        watcher.join();
        FAIL() << "the solve did not start";
    }
    const bool bSeen = PumpUntil([&] { return bExchanged.load(); }, 30000);
    bWatchEnd.store(true);
    watcher.join();
    ASSERT_TRUE(bSeen);

    g_vShownBoxes.clear();
    g_nBoxAnswer = 6; // Yes
    {
        const TQuitWatchdog watchdog(std::chrono::seconds(60));
        ChooseMenuCommand(CMD_EXIT);
        EXPECT_TRUE(PumpUntil([] { return g_pMainWindow.load() == nullptr; }, 30000));
    }
    g_nBoxAnswer = 1;
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Search for solution is pending for 1 problem(s).\nAre you sure you want to quit?");
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    CloseWindow();
}
