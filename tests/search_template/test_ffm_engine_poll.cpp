// The engine poll of the FindForcedMate nodes and root-move loops: a skip request served at the
// node lets its move be made at once (a pause put back by it holds the line at the next poll),
// and a thread its scheduler level stops while a pause holds it leaves the poll without waiting
// for the pause to end.
#include "platform/relaxed.h"
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search/search_setup.h"
#include "search_template/find_mate_ffm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct FFMEnginePoll : ::testing::Test, TSearchSetup {
    TMove list[2] = {};

    void SetUp() override
    {
        SetUpFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", 5);
        context.m_Pass.m_shThreadNumber = 0;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
    // Polls before move i; should the poll still wait after a long grace, the pause is lifted
    // so that the test ends. Returns the poll's answer and the state the poll left behind.
    std::pair<int, TEngineStateView> PollWithRescue(int& i, void (*during)(TAnalysisContext&) = nullptr)
    {
        std::atomic<bool> bReturned{false};
        std::thread rescuer([&] {
            if (during) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                during(context);
            }
            for (int k = 0; k < 500 && !bReturned.load(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!bReturned.load())
                WriteEngineState(&problem, SCHEDULER_RUN, -1);
        });
        const int poll = PollEngineStateFFM(&root, list, 2, i);
        const TEngineStateView after = TEngineStateView::Read(problem);
        bReturned.store(true);
        rescuer.join();
        return {poll, after};
    }
};

TEST_F(FFMEnginePoll, AServedSkipRequestPutsThePauseBackAndTheMoveIsMadeAtOnce)
{
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    WriteSkipRequest(&problem, -1, root.m_shPliesLeft, 0);
    int i = 1;
    const auto [poll, after] = PollWithRescue(i);
    EXPECT_EQ(poll, POLL_GO_ON);
    EXPECT_EQ(i, 1);
    // Still the pause the skip command saved: the poll did not sit it out.
    EXPECT_EQ(after.m_cState, SCHEDULER_WAIT);
    EXPECT_EQ(after.m_nThread, -1);
}

TEST_F(FFMEnginePoll, AThreadStoppedByItsSchedulerLevelDuringAPauseLeavesAtOnce)
{
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    int i = 0;
    const auto [poll, after] = PollWithRescue(i, [](TAnalysisContext& c) { RelaxedStore(c.m_Control.m_cThreadControl, uint8_t{2}); });
    EXPECT_EQ(poll, POLL_NO_MATE);
    EXPECT_EQ(after.m_cState, SCHEDULER_WAIT);
}

TEST_F(FFMEnginePoll, AThreadHeldByItsSchedulerLevelLeavesAnotherThreadsSkipRequestAlone)
{
    // Thread 3 is asked to skip the move above this node; this thread is held meanwhile. Were
    // the request served here, this thread would give up its own line (the defence above it
    // counted as mated) and thread 3 would never see its request.
    WriteSkipRequest(&problem, 3, static_cast<uint16_t>(root.m_shPliesLeft + 1), 0);
    RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{1});
    int i = 1;
    const auto [poll, after] = PollWithRescue(i, [](TAnalysisContext& c) { RelaxedStore(c.m_Control.m_cThreadControl, uint8_t{0}); });
    EXPECT_EQ(poll, POLL_GO_ON);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(after.m_cState, SCHEDULER_SWITCH);
    EXPECT_EQ(after.m_nThread, 3);
}

} // namespace
