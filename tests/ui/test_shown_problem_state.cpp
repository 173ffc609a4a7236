// The saved state of the shown problem and the board-change callback of its solve: only what
// the user edits counts as a change, a snapshot with no problem shown keeps the state taken
// before, and a start board replaced by the solve reports its progress to the window again.
#include "window_test_support.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "solving/solving_window.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const TWO_PROBLEMS = "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n4 #3\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/R7\n}\n";

void OpenTwoProblems(const char* name)
{
    const std::string path = TestDirectory() + "/" + name;
    WriteTextFile(path, TWO_PROBLEMS);
    OpenWindow(NarrowToWide(path));
}

} // namespace

TEST(ShownProblemState, ASnapshotWithNoProblemShownKeepsTheSavedState)
{
    OpenTwoProblems("snapshot_none.cp");
    ASSERT_FALSE(IsCurrentProblemModified());
    const auto shown = g_itCurrentProblem;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
    }
    SnapshotCurrentProblem(false);
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = shown;
    }
    EXPECT_FALSE(IsCurrentProblemModified());
    CloseWindow();
}

TEST(ShownProblemState, AReplacedStartBoardOfTheShownProblemReportsToTheWindowAgain)
{
    OpenTwoProblems("board_replaced.cp");
    TChessProblem* shown = GetCurrentProblem();
    TChessProblem* other = g_ProblemCollection.m_mapProblems.at(4);
    ASSERT_EQ(shown, g_ProblemCollection.m_mapProblems.at(1));
    struct Case {
        TChessProblem* problem;
        TSearchProgressCallback after; // the engine's progress callback afterwards
    };
    const Case cases[] = {
        {shown, ReportSolvingProgress},
        {other, nullptr}, // not shown: the window has nothing to do with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem->m_nNumber);
        SetSearchProgressCallback(nullptr); // as a preparation without the window leaves it
        OnCurrentProblemBoardReplaced(c.problem, 2);
        EXPECT_EQ(g_pProgressCallback.load(), c.after);
    }
    EXPECT_EQ(GetShownBoard(), shown->m_pStartChessboard);
    CloseWindow();
}

TEST(ShownProblemState, OnlyWhatTheUserEditsCountsAsAChange)
{
    OpenTwoProblems("what_counts.cp");
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_FALSE(IsCurrentProblemModified());
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool bModified;
    };
    const Case cases[] = {
        // The regression test drops an option it cannot serve for its own run only.
        {"the all-solutions option", [&] { problem->m_shOptions ^= OPTION_ALLSOLUTIONS; },
         [&] { problem->m_shOptions ^= OPTION_ALLSOLUTIONS; }, false},
        {"the description", [&] { problem->m_sDescription += L"x"; }, [&] { problem->m_sDescription.pop_back(); }, true},
        {"a tag", [&] { problem->m_setTags.insert(L"miniature"); }, [&] { problem->m_setTags.erase(L"miniature"); }, true},
        {"the stipulation", [&] { problem->m_shPlies += 2; }, [&] { problem->m_shPlies -= 2; }, true},
        {"a start field", [&] { problem->m_pStartChessboard->m_cFields[0] = FIGURE_WHITE | FIGURE_ROOK; },
         [&] { problem->m_pStartChessboard->m_cFields[0] = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(IsCurrentProblemModified(), c.bModified);
        c.undo();
        EXPECT_FALSE(IsCurrentProblemModified());
    }
    CloseWindow();
}
