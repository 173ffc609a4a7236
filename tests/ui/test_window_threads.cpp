// The window's state that solving threads change beside the GUI thread: run under
// ThreadSanitizer (build-tsan) these tests report any access outside the display lock.
#include "window_test_support.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr uint8_t E2 = 12, E4 = 28, E5 = 36, E7 = 52;

size_t RedoListSize(uint32_t number)
{
    CCriticalSectionGuard display(g_csDisplay);
    const auto it = g_mapRedoLists.find(number);
    return it == g_mapRedoLists.end() ? 0 : it->second.size();
}

} // namespace

// A solving thread plays its key into the shown problem's redo list (a move that is not next
// there, so it empties the list) while the user takes moves back and redoes them.
TEST(WindowRedoListThreads, TakeBackAndRedoWhileASolvingThreadPlaysIntoTheRedoList)
{
    const std::string path = TestDirectory() + "/redo_threads.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/4p3/8/8/8/8/4P3/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // play mode
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    const uint32_t number = problem->m_nNumber;
    TChessboard* start = problem->m_pStartChessboard;
    const TMove e4{E2, E4, 0, 0}, e5{E7, E5, 0, 0};
    const TRedoList line = {TMoveWithText{e5, "e7-e5"}, TMoveWithText{e4, "e2-e4"}}; // e4 next

    const size_t boxesBefore = g_vShownBoxes.size();
    std::atomic<bool> bStop{false};
    std::thread solving([&bStop] {
        const TMove key{0, 8, 0, 0}; // a1-a2: never in the list
        while (!bStop.load()) {
            UpdateRedoListAfterMove(key, -1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int round = 0; round < 150; ++round) {
        {
            CCriticalSectionGuard display(g_csDisplay);
            if (g_pDisplayedChessboard == start)
                g_mapRedoLists[number] = line;
        }
        ClickInWindow(REDO_MOVE_BUTTON);
        ClickInWindow(REDO_MOVE_BUTTON);
        ClickInWindow(MOVE_BACK_BUTTON);
        ClickInWindow(MOVE_BACK_BUTTON);
    }
    bStop = true;
    solving.join();
    EXPECT_EQ(g_vShownBoxes.size(), boxesBefore) << "the redo list never held a move the board refuses";

    // Alone again, the commands keep the list in step with the board.
    ClickInWindow(MOVE_BACK_BUTTON);
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(GetShownBoard(), start);
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[number] = line;
    }
    ClickInWindow(REDO_MOVE_BUTTON);
    ClickInWindow(REDO_MOVE_BUTTON);
    EXPECT_EQ(GetShownBoard()->m_cFields[E4], FIGURE_WHITE | FIGURE_PAWN);
    EXPECT_EQ(GetShownBoard()->m_cFields[E5], FIGURE_BLACK | FIGURE_PAWN);
    EXPECT_EQ(RedoListSize(number), 0u);
    ClickInWindow(MOVE_BACK_BUTTON);
    EXPECT_EQ(RedoListSize(number), 1u);
    EXPECT_EQ(GetShownBoard()->m_cFields[E5], 0);
    CloseWindow();
}
