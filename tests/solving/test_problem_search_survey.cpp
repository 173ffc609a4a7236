// The heuristics survey of the problem search prepares each root as a pass would, but it only
// asks which heuristics the engine chooses: it runs no mate search of its own at the root.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/problem_search.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr uint32_t SH_CAPTUREKNIGHT_BIT = 0x800000;

// K+R v K+N, the black king with flight fields: the engine chooses SH_CAPTUREKNIGHT, whose root
// quick-mate probe (logged as P<number>.log when it finds a mate) belongs to a solve.
const char* const COLLECTION = "UTF-8\n\n"
                               "1 #5\n{\n\tFEN: 8/8/8/4k3/8/2n5/8/4K2R\n}\n\n";

} // namespace

TEST(ProblemSearchSurvey, RunsNoRootQuickMateProbe)
{
    TTempDir dir;
    TCurrentDirScope inDir{dir.Path()};
    TChessProblemCollection collection;
    ReadProblemFileText(COLLECTION, collection);
    g_ProblemCollection.Clear();
    g_ProblemCollection = std::move(collection);
    g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
    const std::string probeLog = GetUserDataFolder() + "/P1.log";
    std::filesystem::remove(probeLog);

    // The survey chooses on the board and context as they are: no pass start of its own.
    TChessProblem& first = *g_ProblemCollection.m_mapProblems.begin()->second;
    first.m_pStartChessboard->EnsureAnalysisContext().m_Control.m_cThreadsPerLevel = 3;

    g_bProblemSearchRunning = true;
    TProblemSearchCriteria criteria;
    criteria.m_nSpecialHeuristic = SH_CAPTUREKNIGHT_BIT;
    SearchProblems(criteria);
    g_bProblemSearchRunning = false;

    EXPECT_EQ(g_ProblemSearchResults.m_setFoundNumbers, (std::set<uint32_t>{1}));
    EXPECT_FALSE(std::filesystem::exists(probeLog));
    const TChessProblem& problem = *g_ProblemCollection.m_mapProblems.begin()->second;
    // The survey leaves the probe's gate open for a later solve of the problem.
    EXPECT_EQ(problem.m_pStartChessboard->m_pAnalysisContext->m_Control.m_bSkipRootGlobalRegisterProbe, 0);
    EXPECT_EQ(problem.m_pStartChessboard->m_pAnalysisContext->m_Control.m_cThreadsPerLevel, 3);
    // Its shown board and solve board are the start board.
    EXPECT_EQ(problem.m_pCurrentChessboard, problem.m_pStartChessboard);
    EXPECT_EQ(problem.m_pSolveRootChessboard, problem.m_pStartChessboard);

    g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
    g_ProblemCollection.Clear();
}
