// The moves log of the level searches only writes: switched on it changes no answer and no
// node count of the same search.
#include "board/special_heuristic_bits.h"
#include "search/node/find_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct LevelSearchLogTest : ::testing::Test, TSearchSetup {
    const uint32_t m_nNumber = LogProblemNumber(7);
    const std::string m_sLog = MovesLogName(m_nNumber);

    LevelSearchLogTest()
    {
        problem.m_nNumber = m_nNumber;
        std::remove(m_sLog.c_str());
    }
    ~LevelSearchLogTest() override { std::remove(m_sLog.c_str()); }

    struct TRun {
        int8_t m_cResult;
        uint64_t m_nNodes, m_nNodes2;
    };
    // The best-defence analysis' level search from a fresh register, with the root's heuristics.
    template <bool bLogMoves>
    TRun Run(const TTableLine& line, uint32_t heuristics)
    {
        SetUpFen(line.m_sFen, static_cast<uint16_t>(2 * line.m_nMoves - 1));
        root.m_nSpecialHeuristics = heuristics;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        problem.Solving().m_TemporaryRegister.Clear(1, true);
        problem.m_bBlackDefenceRunning = 1;
        if constexpr (bLogMoves)
            EnableLog();
        const uint64_t nodes = problem.Solving().m_nNodeCount, nodes2 = problem.Solving().m_nNodeCount2.load();
        const int8_t result = FindMate<bLogMoves, 2>(&root, true);
        const TRun run{result, problem.Solving().m_nNodeCount - nodes, problem.Solving().m_nNodeCount2.load() - nodes2};
        context.m_Control.m_bMovesLogEnabled = 0;
        problem.m_bBlackDefenceRunning = 0;
        return run;
    }
};

} // namespace

TEST_F(LevelSearchLogTest, LogOnAndOffGiveTheSameAnswerAndNodes)
{
    // With a heuristic on, the reply filter's heuristic test and probes take part in the search.
    int searched = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves < 3 || line.m_nMoves > 4)
            continue;
        for (const uint32_t heuristics : {0u, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)}) {
            const TRun plain = Run<false>(line, heuristics);
            const TRun logged = Run<true>(line, heuristics);
            EXPECT_EQ(logged.m_cResult, plain.m_cResult) << line.m_sFen << " heuristics " << heuristics;
            EXPECT_EQ(logged.m_nNodes, plain.m_nNodes) << line.m_sFen << " heuristics " << heuristics;
            EXPECT_EQ(logged.m_nNodes2, plain.m_nNodes2) << line.m_sFen << " heuristics " << heuristics;
            ++searched;
        }
    }
    EXPECT_GE(searched, 10);
    CloseLog();
    EXPECT_FALSE(ReadLines(m_sLog).empty());
}
