// The tablebase clause of a regression problem: what makes it hold or fail.
#include "board/analysis_context.h"
#include "platform/program_options.h"
#include "solving/regression_requirements.h"
#include "solving/solving_setup.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

// With the online tablebase switched off (by the setting, the problem not asking for it) the
// clause asks for nothing the test could miss; switched on, a position the cache does not know
// fails it.
TEST(RegressionRequirements, TablebaseClauseHoldsWhenTheTablebaseIsOff)
{
    TTempDir dir;
    TUserDataScope userData(dir.Path());
    TCurrentDirScope cwd(dir.Path());
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 8);
    problem->m_pStartChessboard->RecountAndValidate(true);
    problem->m_pStartChessboard->EnsureAnalysisContext();
    const int16_t saved = g_ProgramOptions.LichessLevels;
    struct {
        int16_t setting;
        int16_t problemLevels;
        bool bHolds;
    } cases[] = {{0, -1, true}, {-1, 0, true}, {1, -1, false}, {0, 2, false}};
    for (const auto& c : cases) {
        g_ProgramOptions.LichessLevels = c.setting;
        problem->m_shLichessLevelsOption = c.problemLevels;
        EXPECT_EQ(IsTablebaseRequirementMet(*problem), c.bHolds) << c.setting << " " << c.problemLevels;
    }
    g_ProgramOptions.LichessLevels = saved;
}
