// The window's progress callback at the end of a split: every worker of the fan-out is
// forgotten under its own key, once, on the launcher's thread; the searches' own reports never
// make the window forget anything.
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search_template/multithreading_level_ffm.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

std::mutex g_ForgottenLock;
std::vector<const char*> g_vForgotten;
std::set<std::thread::id> g_ForgettingThreads;

void RecordForgotten(const char* key)
{
    std::lock_guard<std::mutex> lock(g_ForgottenLock);
    g_vForgotten.push_back(key);
    g_ForgettingThreads.insert(std::this_thread::get_id());
}

struct FanOutProgressThreads : ::testing::Test, TSearchSetup {
    TSearchProgressCallback m_pPrevious = g_pProgressCallback.load();

    FanOutProgressThreads()
    {
        g_vForgotten.clear();
        g_ForgettingThreads.clear();
        TSolvingWindowHandlers handlers;
        handlers.m_pfnForgetProgressThread = RecordForgotten;
        SetSolvingWindowHandlers(handlers);
        SetSearchProgressCallback(ReportSolvingProgress);
    }
    ~FanOutProgressThreads() override
    {
        SetSearchProgressCallback(m_pPrevious);
        SetSolvingWindowHandlers(TSolvingWindowHandlers{});
    }
};

} // namespace

TEST_F(FanOutProgressThreads, EveryWorkerIsForgottenOnceUnderItsOwnKey)
{
    // Mate in two, split over four workers: a copy of the root in the root context's stack.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 3);
    root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
    TChessboard* node = &context.m_pBoards[root.m_shPliesLeft + 1];
    *node = root;
    node->m_pPrevious = nullptr;
    context.m_Pass.m_pRootBoard = node;
    context.m_Control.m_cThreadsPerLevel = 4;
    context.m_Pass.m_shThreadNumber = 0;
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    TMove list[255];
    const int count = node->GenerateAllWhiteMoves(list);
    ASSERT_GE(count, 4);

    EXPECT_EQ((StartMultithreadingLevelFFM<3, false, 0, true, false, 9>(node, static_cast<uint8_t>(count), list, 0x7FFF)),
              RESULT_MATE);
    EXPECT_EQ(g_vForgotten.size(), 4u);
    EXPECT_EQ(std::set<const char*>(g_vForgotten.begin(), g_vForgotten.end()).size(), 4u);
    EXPECT_EQ(std::count(g_vForgotten.begin(), g_vForgotten.end(), nullptr), 0);
    EXPECT_EQ(g_ForgettingThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    // None of them is the launching thread's own key.
    EXPECT_EQ(std::count(g_vForgotten.begin(), g_vForgotten.end(), reinterpret_cast<const char*>(context.m_pBoards)), 0);

    // A search's own report forgets nothing.
    g_vForgotten.clear();
    ReportSolvingProgress(node, nullptr);
    EXPECT_TRUE(g_vForgotten.empty());
}
