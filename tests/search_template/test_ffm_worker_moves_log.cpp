// The moves logs of a split FindMateFFM node's workers: each worker starts with the file of the
// thread that split, opens its own at its first move line (announcing the next level there),
// and leaves the splitting thread's file open for that thread.
#include "search/moves_logger.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using TLauncher = int8_t (*)(TChessboard*, uint8_t, const TMove*, uint16_t);

constexpr const char* NO_MATE_IN_THREE = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";
constexpr int WORKERS = 3;
constexpr const char* SEPARATOR = "----------------------------------------------------";

struct FFMWorkerMovesLogThreads : ::testing::Test, TFFMNodeSetup {
    TChessboard* node = nullptr;
    TMove list[255];
    int count = 0;
    const uint32_t m_nNumber = LogProblemNumber(72);

    // A node of five plies one full move below its line's root, in the slot a split expects,
    // whose thread has its moves log open.
    void SetUpNode(uint8_t kind)
    {
        SetUpSearch(NO_MATE_IN_THREE, 5, kind);
        problem.m_nNumber = m_nNumber;
        root.m_shPliesAtRoot = 7;
        node = &context.m_pBoards[6];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_pRootBoard = node;
        context.m_pOwnerBoard = &root;
        context.m_cThreadsPerLevel = WORKERS;
        context.m_bMovesLogEnabled = 1;
        count = node->GenerateAllWhiteMoves(list);
        std::remove(Log(0).c_str());
        OpenMovesLog(context);
    }
    std::string Log(int64_t thread) const
    {
        return GetUserDataFolder() + "/MovesLogger_problem" + std::to_string(m_nNumber) + "_thread" + std::to_string(thread) + ".log";
    }
};

} // namespace

TEST_F(FFMWorkerMovesLogThreads, WorkersAnnounceTheNextLevelAndLeaveTheSplittingThreadsFileOpen)
{
    // A logging member of each of kinds 7, 8 and 9.
    const std::vector<std::pair<int, TLauncher>> launchers = {
        {7, &StartMultithreadingLevelFFM<7, true, 1, false, true, 9>},
        {8, &StartMultithreadingLevelFFM<8, true, 0, true, false, 9>},
        {9, &StartMultithreadingLevelFFM<9, true, -1, false, false, 11>},
    };
    for (const auto& [kind, launcher] : launchers) {
        SCOPED_TRACE(kind);
        SetUpNode(static_cast<uint8_t>(kind));
        ASSERT_NE(context.m_pMovesLog, nullptr);
        FILE* own = context.m_pMovesLog;
        const int64_t first = node->GetFirstThreadOfNextLevel();
        for (int k = 0; k < WORKERS; ++k)
            std::remove(Log(first + k).c_str());

        EXPECT_EQ(launcher(node, static_cast<uint8_t>(count), list, 0x7FFF), RESULT_NO_MATE);

        for (int k = 0; k < WORKERS; ++k) {
            const std::vector<std::string> lines = ReadLines(Log(first + k));
            ASSERT_GE(lines.size(), 3u) << Log(first + k);
            EXPECT_EQ(lines[0], SEPARATOR);
            EXPECT_EQ(lines[1], "NextMultithreadingLevel analysis...");
            std::remove(Log(first + k).c_str());
        }
        // The split node's thread writes on in the file it had before.
        EXPECT_EQ(context.m_pMovesLog, own);
        EXPECT_GE(std::fputs("after the split\n", own), 0);
        EXPECT_EQ(std::fflush(own), 0);
        const std::vector<std::string> lines = ReadLines(Log(0));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), SEPARATOR);
        EXPECT_EQ(lines.back(), "after the split");
        std::fclose(own);
        context.m_pMovesLog = nullptr;
        std::remove(Log(0).c_str());
    }
}
