// The defence step of the level searches and the temporary register's answers after a reply.
#include "search/node/level_searches.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {
struct LevelSearchRegisterTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(LevelSearchRegisterTest, NoMateUnderTheHeuristicsIsDoubtfulInTheFirstPassOnly)
{
    // Black has a6 and a5; after either Rb8 mates.
    const char* fen = "7k/p6P/6K1/8/8/8/8/1R6 b - - 0 1";
    for (const TMove reply : {TMove{FieldOf(0, 6), FieldOf(0, 5), 0, 0}, TMove{FieldOf(0, 6), FieldOf(0, 4), 0, 0}}) {
        SetUpFen(fen, 6);
        root.m_shPliesAtRoot = 12;
        // The sub-register of the node's heuristics knows one reply's position as no mate.
        TChessboard* after = root.CopyToNextSlot();
        TMove made = reply;
        ASSERT_GT(after->MakeBlackMove<false>(made), 0);
        ClearRegister();
        Register().InsertIntoSubregister(after->m_shPliesLeft, *after, 0, 0);
        ASSERT_EQ(Register().IsMate(after->m_shPliesLeft, *after, 0, 0), 0xFF);

        EXPECT_EQ((FindMateDefenceVariant<2, false>(&root)), RESULT_DOUBTFUL);
        SetUpFen(fen, 6);
        root.m_shPliesAtRoot = 12;
        EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_DOUBTFUL);
        // A later pass ignores it and searches.
        SetUpFen(fen, 6);
        root.m_shPliesAtRoot = 12;
        root.m_cPass = 2;
        EXPECT_EQ((FindMateDefenceVariant<2, false>(&root)), RESULT_MATE);
    }
}
