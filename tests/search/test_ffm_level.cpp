// The FindForcedMate multithreading level: the worker's block, its thread procedure and the
// choice of the instance it runs.
#include "search/engine_control.h"
#include "search/ffm_level.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

struct FFMLevelThreads : ::testing::Test, TSearchSetup {
    TMove list[MAX_MOVES];

    // A block whose worker searches the whole node (mate in 2: Qg8/Rh8 lines) with all moves.
    void Fill(TMultithreadingLevelParams& block)
    {
        SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 3);
        TChessboard* node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        block.m_pOwnBoard = new TChessboard(*node);
        block.m_pStartBoard = &block.m_pOwnBoard->m_pAnalysisContext->m_pBoards[root.m_shPliesLeft + 1];
        block.m_cMoveCount = static_cast<uint8_t>(node->GenerateAllWhiteMoves(list));
        block.m_pMoves = list;
        block.m_shLookForQuickerMateDepth = 9;
    }
    void Run(TMultithreadingLevelParams& block)
    {
        block.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProcFFM, &block, SearchThreadStackSize(3), 0,
                                             &block.m_nThreadId);
        ASSERT_NE(block.m_hThread, nullptr);
        block.m_cStatus.exchange(THREAD_STATUS_RUN);
        CloseSearchThread(block.m_hThread);
        block.m_hThread = nullptr;
    }
};

} // namespace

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
        block.m_pStartBoard->m_pAnalysisContext->m_shRepetitionPlies[block.m_pStartBoard->m_shPliesLeft] = 7;
        Run(block);
        // A failure, never a "no mate" the launcher could take for a searched slice.
        EXPECT_EQ(block.m_cResult, WORKER_RESULT_FAILED);
        EXPECT_EQ(block.m_sError, std::string("Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ") + c.m_sText);
        EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_DONE);
        EXPECT_EQ(block.m_shRepetitionPly, 7); // copied whatever the result
    }
}

TEST_F(FFMLevelThreads, CancelledBlocksAreLeftAsTheyWere)
{
    TMultithreadingLevelParams block;
    Fill(block);
    block.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProcFFM, &block, SearchThreadStackSize(3), 0, nullptr);
    ASSERT_NE(block.m_hThread, nullptr);
    block.m_cStatus.exchange(THREAD_STATUS_CANCEL);
    CloseSearchThread(block.m_hThread);
    block.m_hThread = nullptr;
    EXPECT_EQ(block.m_cResult, WORKER_RESULT_NONE);
    EXPECT_EQ(block.m_cStatus.load(), THREAD_STATUS_CANCEL);
}

TEST_F(FFMLevelThreads, ASelfStopIsClearedUnlessAllThreadsAreStopped)
{
    for (bool bStopOfAll : {false, true}) {
        TMultithreadingLevelParams block;
        Fill(block);
        block.m_pStartBoard->m_pAnalysisContext->m_bStoppedForFinishedRootMove = 1;
        if (bStopOfAll)
            WriteEngineState(&problem, SCHEDULER_STOP, -1);
        else
            WriteEngineState(&problem, SCHEDULER_WAIT, 5);
        Run(block);
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, bStopOfAll ? SCHEDULER_STOP : SCHEDULER_RUN);
        EXPECT_EQ(v.m_nThread, bStopOfAll ? -1 : 5); // the target is not changed
        EXPECT_EQ(block.m_pStartBoard->m_pAnalysisContext->m_bStoppedForFinishedRootMove, 0);
    }
}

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
    EXPECT_EQ(blocks[4].m_cResult, WORKER_RESULT_NONE);
    EXPECT_EQ(blocks[4].m_cStatus.load(), THREAD_STATUS_WAIT);
    EXPECT_EQ(blocks[4].m_shLookForQuickerMateDepth, -9);
    EXPECT_EQ(blocks[4].m_cVerifyHeuristics, -1);
    EXPECT_TRUE(blocks[4].m_bUseTemporaryRegister);
    blocks.clear();
    EXPECT_TRUE(blocks.empty());
}
