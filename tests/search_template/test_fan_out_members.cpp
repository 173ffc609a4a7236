// The launcher members of kind 1 and of kinds 3 to 9: each kind has one member for every tuple the
// dispatchers serve, and every member's workers run a search of its own tuple: they answer the
// node as it is (never "not split"), and only the members with the moves log write the logs of
// their workers' threads.
#include "search/moves_logger.h"
#include "search/search_setup.h"
#include "search_template/ffm_level.h"
#include "search_template/ffm_node_setup.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TTuple = std::tuple<int, bool, int, bool, bool, int>; // kind, log, VerifyHeuristics, register, clamp, depth
using TLauncher = int8_t (*)(TChessboard*, uint8_t, const TMove*, uint16_t);

const std::vector<std::pair<TTuple, TLauncher>>& Members()
{
    static const std::vector<std::pair<TTuple, TLauncher>> members = {
#define VELMORA_TEST_MEMBER(K, LOG, VH, REG, CLAMP, DEPTH) \
    {TTuple{K, LOG, VH, REG, CLAMP, DEPTH}, &StartMultithreadingLevelFFM<K, LOG, VH, REG, CLAMP, DEPTH>},
        VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 1)
        VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 3) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 4)
            VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 5) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 6)
                VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 7) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 8)
                VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_TEST_MEMBER, 9)
#undef VELMORA_TEST_MEMBER
    };
    return members;
}

std::string Text(const TTuple& t)
{
    return "kind " + std::to_string(std::get<0>(t)) + " log " + std::to_string(std::get<1>(t)) + " VH " +
           std::to_string(std::get<2>(t)) + " register " + std::to_string(std::get<3>(t)) + " clamp " +
           std::to_string(std::get<4>(t)) + " depth " + std::to_string(std::get<5>(t));
}

// Mate in three (Kb3-c4) and no mate in three.
constexpr const char* MATE_IN_THREE = "8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1";
constexpr const char* NO_MATE_IN_THREE = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";
constexpr int WORKERS = 3;

// A node of five plies one full move below its line's root, in the stack slot a split expects.
struct FanOutMemberThreads : ::testing::Test, TFFMNodeSetup {
    TChessboard* node = nullptr;
    TMove list[255];
    int count = 0;
    const uint32_t m_nNumber = LogProblemNumber(71);

    void SetUpNode(const char* fen, uint8_t kind)
    {
        SetUpSearch(fen, 5, kind);
        problem.m_nNumber = m_nNumber;
        root.m_shPliesAtRoot = 7;
        node = &context.m_pBoards[6];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_pOwnerBoard = &root;
        context.m_Control.m_cThreadsPerLevel = WORKERS;
        context.m_Control.m_bMovesLogEnabled = 1;
        count = node->GenerateAllWhiteMoves(list);
    }
    std::string WorkerLog(int64_t thread) const
    {
        return GetUserDataFolder() + "/MovesLogger_problem" + std::to_string(m_nNumber) + "_thread" + std::to_string(thread) + ".log";
    }
};

} // namespace

TEST(FanOutMembers, EachKindHasOneMemberForEveryTupleItsDispatchersServe)
{
    std::map<int, std::set<TTuple>> byKind;
    for (const auto& [tuple, launcher] : Members()) {
        EXPECT_NE(launcher, nullptr);
        byKind[std::get<0>(tuple)].insert(tuple);
    }
    for (int kind : {1, 3, 4, 5, 6, 7, 8, 9}) {
        std::set<TTuple> expected;
        for (bool bLog : {false, true})
            for (int verify : {-1, 0, 1})
                for (bool bRegister : {false, true})
                    for (bool bClamp : {false, true})
                        for (int depth : {9, 11})
                            expected.emplace(kind, bLog, verify, bRegister, bClamp, depth);
        EXPECT_EQ(byKind[kind], expected) << kind;
    }
    EXPECT_EQ(Members().size(), 8u * 48u);

    // A worker of kind 1's entry member without log, VerifyHeuristics 1, runs the entry instance again.
    TMultithreadingLevelParams block;
    block.m_bLogMoves = false;
    block.m_shLookForQuickerMateDepth = 9;
    block.m_bUseTemporaryRegister = true;
    block.m_cFindForcedMateKind = 1;
    block.m_cVerifyHeuristics = 1;
    block.m_bLimitDepthAfterQueenMove = false;
    EXPECT_TRUE(SelectFindMateFFMInstance(block) == (TFindMateFFMTuple{1, false, 1, true, false, 9}));
}

TEST_F(FanOutMemberThreads, EveryMembersWorkersSearchTheNodeAndLogOnlyWhenItsTupleLogs)
{
    for (const auto& [tuple, launcher] : Members()) {
        SCOPED_TRACE(Text(tuple));
        const uint8_t kind = static_cast<uint8_t>(std::get<0>(tuple));
        const bool bLog = std::get<1>(tuple);

        SetUpNode(MATE_IN_THREE, kind);
        EXPECT_EQ(launcher(node, static_cast<uint8_t>(count), list, 0x7FFF), RESULT_MATE);

        SetUpNode(NO_MATE_IN_THREE, kind);
        const int64_t first = node->GetFirstThreadOfNextLevel();
        for (int k = 0; k < WORKERS; ++k)
            std::remove(WorkerLog(first + k).c_str());
        EXPECT_EQ(launcher(node, static_cast<uint8_t>(count), list, 0x7FFF), RESULT_NO_MATE);
        for (int k = 0; k < WORKERS; ++k) {
            const std::string name = WorkerLog(first + k);
            EXPECT_EQ(!ReadLines(name).empty(), bLog) << name;
            std::remove(name.c_str());
        }
        // Nothing goes into the log of the node's own thread.
        EXPECT_TRUE(ReadLines(WorkerLog(0)).empty());
    }
}
