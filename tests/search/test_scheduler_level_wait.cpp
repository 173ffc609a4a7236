// The wait before a scheduler level: a node whose thread is paused, by the engine or by the
// level above it, makes no level (and clones no worker context) until the pause ends, and gives
// up when a stop arrives meanwhile.
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/threads/scheduler_level.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const char* const KQK = "k7/8/1K6/8/8/8/8/7Q w - - 0 1";

struct SchedulerLevelWaitThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;

    // A White node with 17 plies left, 4 plies below the root: within the band of one
    // multithreading level and six scheduler levels.
    void SetUp() override
    {
        SetUpFen(KQK, 17);
        root.m_shPliesAtRoot = 21;
        node = &context.m_pBoards[18];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_shThreadNumber = 0;
        problem.m_cMultithreadingLevels = 1;
        problem.m_cSchedulerLevels = 6;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }

    // Opens the node's level on a thread of its own while the test holds the pause; `release`
    // ends the pause once the opening thread has been seen waiting (it has not returned).
    void OpenWhilePaused(void (*release)(SchedulerLevelWaitThreads&), TSchedulerLevel*& level, int8_t& stop)
    {
        std::atomic<bool> bReturned{false};
        std::thread opener([&] {
            level = OpenSchedulerLevel(node, 0, false, &stop);
            bReturned.store(true);
        });
        SleepMilliseconds(50);
        EXPECT_FALSE(bReturned.load()) << "a paused node made its level";
        release(*this);
        opener.join();
    }
};

} // namespace

TEST_F(SchedulerLevelWaitThreads, AnEnginePauseHoldsTheLevelUntilItEnds)
{
    // Paused for all threads, then resumed: the level is made after the pause.
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    TSchedulerLevel* level = nullptr;
    int8_t stop = -1;
    OpenWhilePaused([](SchedulerLevelWaitThreads& t) { WriteEngineState(&t.problem, SCHEDULER_RUN, -1); }, level, stop);
    std::unique_ptr<TSchedulerLevel> owned(level);
    EXPECT_NE(owned, nullptr);
    EXPECT_EQ(stop, -1);

    // Paused for this thread, then stopped: no level, the node gives up.
    owned.reset();
    WriteEngineState(&problem, SCHEDULER_WAIT, 0);
    level = nullptr;
    OpenWhilePaused([](SchedulerLevelWaitThreads& t) { WriteEngineState(&t.problem, SCHEDULER_STOP, -1); }, level, stop);
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(stop, RESULT_NO_MATE);
}

TEST_F(SchedulerLevelWaitThreads, APauseOfAnotherThreadDoesNotHoldTheNode)
{
    WriteEngineState(&problem, SCHEDULER_WAIT, 5);
    int8_t stop = -1;
    std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(node, 0, false, &stop));
    EXPECT_NE(level, nullptr);
    EXPECT_EQ(stop, -1);
}

TEST_F(SchedulerLevelWaitThreads, APauseByTheLevelAboveHoldsTheNodeUntilItsCancel)
{
    RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{1});
    TSchedulerLevel* level = nullptr;
    int8_t stop = -1;
    OpenWhilePaused([](SchedulerLevelWaitThreads& t) { RelaxedStore(t.context.m_Control.m_cThreadControl, uint8_t{2}); }, level, stop);
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(stop, RESULT_NO_MATE);
    RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{0});
}

TEST_F(SchedulerLevelWaitThreads, ASkipForThisThreadAboveTheNodeEndsItsWait)
{
    // A skip above the node (19 plies) gives the node up; one at its own ply is the node's own to
    // serve in its move loop, so the wait ends and the level is made: no other thread would ever
    // end that request.
    for (const uint16_t ply : {uint16_t{19}, uint16_t{17}}) {
        problem.Solving().m_shSchedulerPly.store(ply);
        WriteEngineState(&problem, SCHEDULER_SWITCH, 0);
        std::atomic<bool> bReturned{false};
        TSchedulerLevel* level = nullptr;
        int8_t stop = -1;
        std::thread opener([&] {
            level = OpenSchedulerLevel(node, 0, false, &stop);
            bReturned.store(true);
        });
        for (int k = 0; k < 1000 && !bReturned.load(); ++k)
            SleepMilliseconds(10);
        EXPECT_TRUE(bReturned.load()) << "the node waits for a skip only it can serve, at " << ply;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        opener.join();
        std::unique_ptr<TSchedulerLevel> owned(level);
        EXPECT_EQ(owned == nullptr, ply == 19) << ply;
        EXPECT_EQ(stop, ply == 19 ? RESULT_NO_MATE : -1) << ply;
    }
}

TEST_F(SchedulerLevelWaitThreads, ASkipArrivingAfterTheWaitIsLeftToTheMoveLoop)
{
    // Once the node has left its wait, only a cancel or a stop keeps it from making its level; a
    // skip above it that comes while it takes the level map is answered by the move loop's poll.
    // The skip has to come after the node's wait: one of a few tries gives it that order.
    bool bMade = false;
    for (int attempt = 0; attempt < 5 && !bMade; ++attempt) {
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        TSchedulerLevel* level = nullptr;
        int8_t stop = -1;
        context.m_csThreadLevels.Enter();
        std::thread opener([&] { level = OpenSchedulerLevel(node, 0, false, &stop); });
        SleepMilliseconds(100);
        problem.Solving().m_shSchedulerPly.store(18);
        WriteEngineState(&problem, SCHEDULER_SWITCH, 0);
        context.m_csThreadLevels.Leave();
        opener.join();
        std::unique_ptr<TSchedulerLevel> owned(level);
        bMade = owned != nullptr && stop == -1;
    }
    EXPECT_TRUE(bMade);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}
