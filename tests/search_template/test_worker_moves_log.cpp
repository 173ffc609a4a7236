// The moves logs of a split node's workers: a worker's cloned context keeps the file of the
// thread that split the node until its first move line opens the worker's own file, which then
// tells that the next level's analysis starts there; the parent's file stays open.
#include "search/moves_logger.h"
#include "search/threads/multithreading_level.h"
#include "search/search_setup.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using TLauncher = int8_t (*)(TChessboard*, uint8_t, const TMove*, uint16_t);

constexpr const char* NO_MATE_IN_THREE = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";
constexpr const char* DASHES = "----------------------------------------------------";
constexpr int WORKERS = 3;

struct WorkerMovesLogThreads : ::testing::Test, TFFMNodeSetup {
    TChessboard* node = nullptr;
    TMove list[255];
    int count = 0;
    const uint32_t m_nNumber = LogProblemNumber(73);

    // A node of the given plies one full move below its line's root, the node's thread
    // writing its own moves log already.
    void SetUpNode(uint16_t plies, uint8_t kind = 3)
    {
        SetUpSearch(NO_MATE_IN_THREE, plies, kind);
        problem.m_nNumber = m_nNumber;
        root.m_shPliesAtRoot = static_cast<uint16_t>(plies + 2);
        node = &context.m_pBoards[plies + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_pOwnerBoard = &root;
        context.m_Control.m_cThreadsPerLevel = WORKERS;
        context.m_Control.m_bMovesLogEnabled = 1;
        count = node->GenerateAllWhiteMoves(list);
        RemoveLogs();
        OpenMovesLog(context);
        ASSERT_NE(context.m_Pass.m_pMovesLog, nullptr);
    }
    std::string Log(int64_t thread) const
    {
        return GetUserDataFolder() + "/MovesLogger_problem" + std::to_string(m_nNumber) + "_thread" + std::to_string(thread) + ".log";
    }
    void RemoveLogs()
    {
        const int64_t first = node->GetFirstThreadOfNextLevel();
        std::remove(Log(0).c_str());
        for (int k = 0; k < WORKERS; ++k)
            std::remove(Log(first + k).c_str());
    }
    void TearDown() override
    {
        if (context.m_Pass.m_pMovesLog)
            std::fclose(context.m_Pass.m_pMovesLog);
        context.m_Pass.m_pMovesLog = nullptr;
        if (node)
            RemoveLogs();
    }

    // Each worker's own file begins with the next level's line; the workers' contexts are gone
    // and did not take the parent's file with them, which holds its first line only.
    void ExpectWorkersOpenedTheirOwnFiles(int64_t first, FILE* parentFile)
    {
        for (int k = 0; k < WORKERS; ++k) {
            const std::vector<std::string> lines = ReadLines(Log(first + k));
            ASSERT_GE(lines.size(), 3u) << Log(first + k);
            EXPECT_EQ(lines[0], DASHES);
            EXPECT_EQ(lines[1], "NextMultithreadingLevel analysis...");
        }
        ASSERT_EQ(context.m_Pass.m_pMovesLog, parentFile);
        EXPECT_NE(std::fputs("parent goes on\n", parentFile), EOF);
        EXPECT_EQ(std::fflush(parentFile), 0);
        const std::vector<std::string> parent = ReadLines(Log(0));
        ASSERT_EQ(parent.size(), 2u);
        EXPECT_EQ(parent[0], DASHES);
        EXPECT_EQ(parent[1], "parent goes on");
    }
};

} // namespace

TEST_F(WorkerMovesLogThreads, AWorkersOwnFileStartsWithTheNextLevelLineAndTheParentsFileStaysOpen)
{
    // A logging member of kinds 3, 7, 8 and 9.
    const std::vector<std::pair<uint8_t, TLauncher>> launchers = {
        {3, &StartMultithreadingLevelFFM<3, true, 0, true, false, 9>},
        {7, &StartMultithreadingLevelFFM<7, true, 1, false, true, 9>},
        {8, &StartMultithreadingLevelFFM<8, true, 0, true, false, 9>},
        {9, &StartMultithreadingLevelFFM<9, true, -1, false, false, 11>},
    };
    for (const auto& [kind, launcher] : launchers) {
        SCOPED_TRACE(kind);
        SetUpNode(5, kind);
        const int64_t first = node->GetFirstThreadOfNextLevel();
        FILE* parentFile = context.m_Pass.m_pMovesLog;
        EXPECT_EQ(launcher(node, static_cast<uint8_t>(count), list, 0x7FFF), RESULT_NO_MATE);
        ExpectWorkersOpenedTheirOwnFiles(first, parentFile);
        TearDown();
    }
}

TEST_F(WorkerMovesLogThreads, AResultLineBeforeAWorkersFirstMoveLineGoesToTheParentsFile)
{
    // Three plies: each worker's top node answers at the short-plies branch, with no move line.
    SetUpNode(3);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    StartMultithreadingLevelFFM<3, true, 0, true, false, 9>(node, static_cast<uint8_t>(count), list, 0x7FFF);
    std::fflush(context.m_Pass.m_pMovesLog);
    const std::vector<std::string> parent = ReadLines(Log(0));
    ASSERT_EQ(parent.size(), 1u + WORKERS);
    EXPECT_EQ(parent[0], DASHES);
    for (int k = 1; k <= WORKERS; ++k)
        EXPECT_NE(parent[k].find("mate"), std::string::npos) << parent[k];
    for (int k = 0; k < WORKERS; ++k)
        EXPECT_TRUE(ReadLines(Log(first + k)).empty()) << Log(first + k);
}

// The workers of the FindMate multithreading level keep the same rule.
TEST_F(WorkerMovesLogThreads, TheFindMateLevelsWorkersOpenTheirFilesTheSameWay)
{
    SetUpNode(5);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    FILE* parentFile = context.m_Pass.m_pMovesLog;
    const int8_t result = StartMultithreadingLevel<0, true>(node, static_cast<uint8_t>(count), list);
    EXPECT_EQ(result, RESULT_NO_MATE);
    ExpectWorkersOpenedTheirOwnFiles(first, parentFile);
}
