// The bounded quicker-mate probe: its depth bound, its answers, and the context words and the
// node it leaves as it found them.
#include "heuristics/special_heuristics.h"
#include "search/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct QuickerMateBoundedTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(QuickerMateBoundedTest, DepthBound)
{
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 1);
    EXPECT_EQ(QuickerMateBound(root), 0); // P = 1: no deepening at all
    root.m_shPliesLeft = 7;
    EXPECT_EQ(QuickerMateBound(root), 6);
    root.m_shPliesLeft = 21;
    EXPECT_EQ(QuickerMateBound(root), 11); // no special heuristic: clamped to 11
    // One-colour play halves the bound: 9 becomes 7 below the node's plies ...
    root.m_shPliesLeft = root.m_shPliesAtRoot = 10;
    root.m_nSpecialHeuristics = SH_ONECOLORPLAYPOSSIBLE;
    EXPECT_EQ(QuickerMateBound(root), 7);
    // ... 13 becomes 7, and 11 (node flag 0x20 keeps the bound at 11) becomes 6.
    root.m_shPliesLeft = root.m_shPliesAtRoot = 21;
    EXPECT_EQ(QuickerMateBound(root), 7);
    root.m_shNodeFlags = 0x20;
    EXPECT_EQ(QuickerMateBound(root), 6);
}

TEST_F(QuickerMateBoundedTest, FindsAQuickerMateAndRestoresEverything)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    context.m_shQuickerMateSavedMoves = 7;
    context.m_shQuickerMateAdditionalMoves = 3;
    context.m_cQuickerMateNesting = 1;
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
    const uint64_t nodes = problem.m_nNodeCount;
    EXPECT_TRUE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0);
    EXPECT_EQ(context.m_cQuickerMateNesting, 1);
    EXPECT_EQ(context.m_shQuickerMateSavedMoves, 7);
    EXPECT_EQ(context.m_shQuickerMateAdditionalMoves, 3);
    EXPECT_EQ(problem.m_nNodeCount, nodes); // the probe's positions are not counted

    // No mate within the bound.
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 5);
    context.m_cQuickerMateNesting = 0;
    EXPECT_FALSE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(context.m_cQuickerMateNesting, 0);
}

TEST_F(QuickerMateBoundedTest, NothingInsideADeepeningSearch)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    context.m_cDeepeningNesting = 1;
    const uint8_t nesting = context.m_cQuickerMateNesting;
    EXPECT_FALSE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(context.m_cQuickerMateNesting, nesting);
    context.m_cDeepeningNesting = 0;
}
