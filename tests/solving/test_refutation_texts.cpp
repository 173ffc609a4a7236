// The heading of the line of keys found so far while Black's defence is analysed.
#include "board/geometry.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <gtest/gtest.h>

// The user may go on to another problem while the analysis runs: its refutations stay
// refutations, and another problem's keys stay solutions.
TEST(RefutationTexts, TheHeadingFollowsTheProblemNotTheShownBoard)
{
    g_ProgramOptions.LanguageId = 1;
    TChessProblem analysed;
    analysed.m_nNumber = 31;
    g_pDisplayedChessboard = nullptr;
    ReportSolutionFound(0, nullptr, 31, nullptr);
    ReportSolutionFound(0, nullptr, 32, nullptr);
    SetProgressFrozen(analysed, true);
    const TMove refutation{FieldOf(7, 7), FieldOf(6, 7), 0, 0};
    ReportSolutionFound(MoveKey(refutation), "Kh8-g8", 31, nullptr);
    ReportSolutionFound(MoveKey(refutation), "Kh8-g8", 32, nullptr);
    SetProgressFrozen(analysed, false);
    EXPECT_EQ(GetSolutionsFoundText(31), L"Refutations found so far: Kh8-g8");
    EXPECT_EQ(GetSolutionsFoundText(32), L"Solutions found so far: Kh8-g8");
    EXPECT_EQ(analysed.m_bFreezeProgress, 0);
}
