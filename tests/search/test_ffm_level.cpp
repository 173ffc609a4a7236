// The FindForcedMate multithreading level: the worker's block, its thread procedure and the
// choice of the instance it runs.
#include "search/engine_control.h"
#include "search_setup.h"
#include "search_template/ffm_level.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

namespace {

// Each test fills a block, changes the fields it is about and then runs it. Fill has to come
// first: it sets the boards, the moves and the depth, so a depth set earlier would be overwritten.
struct FFMLevelThreads : ::testing::Test, TSearchSetup {
    // The block keeps only a pointer to this array, so it is a member and outlives the worker. A
    // second Fill overwrites it, which is harmless once the previous worker has ended.
    TMove list[MAX_MOVES];

    // A block whose worker searches the whole node (mate in 2: Qg8/Rh8 lines) with all moves.
    void Fill(TMultithreadingLevelParams& block, const char* fen = "k7/8/1K6/8/8/8/8/6QR w - - 0 1")
    {
        // Three plies are White, Black, White: just enough for a mate in 2.
        SetUpFen(fen, 3);
        // With 3 plies left the node lies in slot 4 of the root's board stack. The start board
        // below is taken from the same slot, through the context of the block's own board.
        TChessboard* node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        block.m_pOwnBoard = new TChessboard(*node);
        block.m_pStartBoard = &block.m_pOwnBoard->m_pAnalysisContext->m_pBoards[root.m_shPliesLeft + 1];
        block.m_cMoveCount = static_cast<uint8_t>(node->GenerateAllWhiteMoves(list));
        block.m_pMoves = list;
        // A fresh block holds -9, which no instance serves; 9 makes the block runnable unless a
        // test sets another depth afterwards.
        block.m_shLookForQuickerMateDepth = 9;
    }
    // The worker is created first and released by the status signal. Callers read the result as
    // soon as this returns, so it relies on CloseSearchThread coming back only after the worker
    // has ended.
    void Run(TMultithreadingLevelParams& block)
    {
        block.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProcFFM, &block, SearchThreadStackSize(3), 0,
                                             nullptr);
        // A failed ASSERT leaves only this helper: the calling test goes on and checks a block
        // that was never searched.
        ASSERT_NE(block.m_hThread, nullptr);
        SignalWorkerStatus(block.m_cStatus, THREAD_STATUS_RUN);
        CloseSearchThread(block.m_hThread);
        block.m_hThread = nullptr;
        // The worker tells its id itself; the launcher does not wait for it.
        EXPECT_NE(block.m_nThreadId, 0u);
    }
};

} // namespace

// The first part runs a valid tuple to its mate; the second spoils the kind, VerifyHeuristics or
// the depth and expects the failure to be reported in the block, since an exception cannot reach
// the launcher from the worker's thread.
TEST_F(FFMLevelThreads, ValidBlocksRunTheirInstanceInvalidOnesFailWithTheirText)
{
    {
        TMultithreadingLevelParams block;
        Fill(block);
        block.m_cFindForcedMateKind = 7;
        block.m_cVerifyHeuristics = 1;
        block.m_bLogMoves = false;
        block.m_shLookForQuickerMateDepth = 11;
        Run(block);
        EXPECT_EQ(block.m_cResult, RESULT_MATE);
        EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_DONE);
    }
    struct {
        uint8_t m_cKind;
        int8_t m_cVerify;
        int16_t m_shDepth;
        const char* m_sText;
    } cases[] = {
        {10, -1, 9, "bAllowExceptions"},
        {0, 2, 9, "VerifyHeuristics"},
        {10, 2, 9, "bAllowExceptions"}, // the kind is tested first
        {0, 0, 0, "m_shLookForQuickerMateDepth"},
        {0, 0, -11, "m_shLookForQuickerMateDepth"},
        {0, 0, -9, "m_shLookForQuickerMateDepth"}, // the fresh value
    };
    for (const auto& c : cases) {
        TMultithreadingLevelParams block;
        Fill(block);
        block.m_cFindForcedMateKind = c.m_cKind;
        block.m_cVerifyHeuristics = c.m_cVerify;
        block.m_shLookForQuickerMateDepth = c.m_shDepth;
        // Planted in the slot for the start board's plies left (3), in the context the worker
        // uses, so that the check below can tell a copied value.
        block.m_pStartBoard->m_pAnalysisContext->m_Pass.m_shRepetitionPlies[block.m_pStartBoard->m_shPliesLeft] = 7;
        Run(block);
        // A failure, never a "no mate" the launcher could take for a searched slice.
        EXPECT_EQ(block.m_cResult, WORKER_RESULT_FAILED);
        EXPECT_EQ(block.m_sError, std::string("Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ") + c.m_sText);
        EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_DONE);
        EXPECT_EQ(block.m_shRepetitionPly, 7); // copied whatever the result
    }
}

// Run is not used here because it would signal RUN. A cancelled worker must neither write a result
// nor replace CANCEL with DONE.
TEST_F(FFMLevelThreads, CancelledBlocksAreLeftAsTheyWere)
{
    TMultithreadingLevelParams block;
    Fill(block);
    block.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProcFFM, &block, SearchThreadStackSize(3), 0, nullptr);
    ASSERT_NE(block.m_hThread, nullptr);
    SignalWorkerStatus(block.m_cStatus, THREAD_STATUS_CANCEL);
    CloseSearchThread(block.m_hThread);
    block.m_hThread = nullptr;
    EXPECT_EQ(block.m_cResult, WORKER_RESULT_NONE);
    EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_CANCEL);
}

// The worker starts with its self-stop flag already raised. From WAIT with target 5 the state must
// end as RUN, still with target 5; a stop of all threads must stay a stop. The flag itself is
// lowered in both cases.
TEST_F(FFMLevelThreads, ASelfStopIsClearedUnlessAllThreadsAreStopped)
{
    for (bool bStopOfAll : {false, true}) {
        TMultithreadingLevelParams block;
        Fill(block);
        block.m_pStartBoard->m_pAnalysisContext->m_Control.m_bSelfStopRaised = 1;
        if (bStopOfAll)
            WriteEngineState(&problem, SCHEDULER_STOP, -1);
        else
            WriteEngineState(&problem, SCHEDULER_WAIT, 5);
        Run(block);
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, bStopOfAll ? SCHEDULER_STOP : SCHEDULER_RUN);
        EXPECT_EQ(v.m_nThread, bStopOfAll ? -1 : 5); // the target is not changed
        EXPECT_EQ(block.m_pStartBoard->m_pAnalysisContext->m_Control.m_bSelfStopRaised, 0);
    }
}

// A worker receives the address of its block as thread argument, so adding blocks for further
// workers must not move those already handed out.
TEST(FFMLevelBlocks, GrowingTheContainerMovesNoBlock)
{
    TMultithreadingLevelParamsDeque blocks;
    for (int i = 0; i < 3; ++i)
        blocks.emplace_back();
    const TMultithreadingLevelParams* first[3] = {&blocks[0], &blocks[1], &blocks[2]};
    blocks.emplace_back();
    blocks.emplace_back();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&blocks[i], first[i]);
    // The fifth block also shows the fresh values. Its depth of -9 makes a block whose depth was
    // never set fail in the dispatch instead of being searched.
    EXPECT_EQ(blocks[4].m_cResult, WORKER_RESULT_NONE);
    EXPECT_EQ(blocks[4].m_cStatus.load(), THREAD_STATUS_WAIT);
    EXPECT_EQ(blocks[4].m_shLookForQuickerMateDepth, -9);
    EXPECT_EQ(blocks[4].m_cVerifyHeuristics, -1);
    EXPECT_TRUE(blocks[4].m_bUseTemporaryRegister);
    blocks.clear();
    EXPECT_TRUE(blocks.empty());
}

namespace {

using TKey = std::tuple<int, bool, int, bool, bool, int>; // kind, log, VerifyHeuristics, register, clamp, depth

// The key holds plain ints so that out-of-range cases can be written too; the values used here,
// from -11 to 255, fit the narrower fields.
void SetTuple(TMultithreadingLevelParams& block, const TKey& key)
{
    block.m_cFindForcedMateKind = static_cast<uint8_t>(std::get<0>(key));
    block.m_bLogMoves = std::get<1>(key);
    block.m_cVerifyHeuristics = static_cast<int8_t>(std::get<2>(key));
    block.m_bUseTemporaryRegister = std::get<3>(key);
    block.m_bLimitDepthAfterQueenMove = std::get<4>(key);
    block.m_shLookForQuickerMateDepth = static_cast<int16_t>(std::get<5>(key));
}

// Runs the selection alone, with no thread and no position; a tuple without an instance ends in an
// exception.
TFindMateFFMTuple InstanceFor(const TKey& key)
{
    TMultithreadingLevelParams block;
    SetTuple(block, key);
    return SelectFindMateFFMInstance(block);
}

std::string ErrorOf(const TKey& key)
{
    try {
        InstanceFor(key);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(FFMLevelDispatch, EveryBlockALauncherWritesReachesTheInstanceOfItsOwnTuple)
{
    // The 480 tuples the dispatchers serve.
    std::vector<TKey> keys;
    // 10 kinds x 2 x 3 x 2 x 2 x 2 depths = 480.
    for (int kind = 0; kind <= 9; ++kind)
        for (bool bLog : {false, true})
            for (int verify : {-1, 0, 1})
                for (bool bRegister : {false, true})
                    for (bool bClamp : {false, true})
                        for (int depth : {9, 11})
                            keys.emplace_back(kind, bLog, verify, bRegister, bClamp, depth);
    for (const TKey& key : keys) {
        // Built straight from the key, not through the block, so a dispatcher that swaps two flags
        // or falls back to a neighbouring instance is noticed.
        const TFindMateFFMTuple expected{static_cast<uint8_t>(std::get<0>(key)), std::get<1>(key),
                                         static_cast<int8_t>(std::get<2>(key)), std::get<3>(key), std::get<4>(key),
                                         static_cast<int16_t>(std::get<5>(key))};
        EXPECT_TRUE(InstanceFor(key) == expected)
            << std::get<0>(key) << std::get<1>(key) << std::get<2>(key) << std::get<3>(key) << std::get<4>(key) << std::get<5>(key);
    }
}

// Where several fields are invalid, the text names the first one tested: kind, then
// VerifyHeuristics, then depth. The last six rows take kind 2 at depth -11 and vary log, register,
// clamp and VerifyHeuristics one at a time, so none of them opens a way to an instance.
TEST(FFMLevelDispatch, BlocksNoInstanceServesFailWithTheirText)
{
    const std::string prefix = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";
    const struct {
        TKey m_Key;
        const char* m_sText;
    } cases[] = {
        {{10, false, 0, true, false, 9}, "bAllowExceptions"},
        {{255, false, 0, true, false, 9}, "bAllowExceptions"},
        {{10, false, 2, true, false, 0}, "bAllowExceptions"}, // the kind is tested first
        {{3, false, 2, true, false, 9}, "VerifyHeuristics"},
        {{3, true, -2, true, false, 0}, "VerifyHeuristics"}, // then VerifyHeuristics
        {{5, false, 0, true, true, 10}, "m_shLookForQuickerMateDepth"},
        {{0, false, 0, true, false, 0}, "m_shLookForQuickerMateDepth"},
        {{3, false, 0, true, false, 3}, "m_shLookForQuickerMateDepth"},   // the probes never split
        {{9, false, 1, true, false, -9}, "m_shLookForQuickerMateDepth"},  // a fresh block's depth
        {{7, false, 0, true, false, -11}, "m_shLookForQuickerMateDepth"}, // -11: the kind-2 root
        {{2, true, 0, true, false, -11}, "m_shLookForQuickerMateDepth"},  // node's depth, served
        {{2, false, 0, false, false, -11}, "m_shLookForQuickerMateDepth"}, // by no dispatcher
        {{2, false, 0, true, true, -11}, "m_shLookForQuickerMateDepth"},
        {{2, false, -1, true, false, -11}, "m_shLookForQuickerMateDepth"},
        {{2, false, 0, true, false, -11}, "m_shLookForQuickerMateDepth"},
        {{2, false, 1, true, false, -11}, "m_shLookForQuickerMateDepth"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.m_Key), prefix + c.m_sText) << std::get<0>(c.m_Key) << " " << std::get<5>(c.m_Key);
}

TEST_F(FFMLevelThreads, WorkersOfTheKindTwoRootNodeFail)
{
    // No dispatcher serves depth -11: a worker of the kind-2 root node fails, mate or not, and
    // never answers "no mate" for a slice it did not search.
    for (const char* fen : {"k7/8/1K6/8/8/8/8/6QR w - - 0 1", "k7/8/8/8/8/8/8/K6R w - - 0 1"})
        for (int8_t verify : {-1, 0, 1}) {
            // These settings follow Fill, which would put the depth back to 9.
            TMultithreadingLevelParams block;
            Fill(block, fen);
            block.m_cFindForcedMateKind = 2;
            block.m_cVerifyHeuristics = verify;
            block.m_bLogMoves = false;
            block.m_bUseTemporaryRegister = true;
            block.m_bLimitDepthAfterQueenMove = false;
            block.m_shLookForQuickerMateDepth = -11;
            // The problem record, and with it the register, is shared by all six rounds; clearing
            // it keeps entries of one round out of the next.
            problem.Solving().m_TemporaryRegister.Clear(0, true);
            Run(block);
            EXPECT_EQ(block.m_cResult, WORKER_RESULT_FAILED) << fen << " " << int(verify);
            EXPECT_EQ(block.m_sError, "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth");
            EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_DONE);
        }
}
