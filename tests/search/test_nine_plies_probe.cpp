// The nine-ply mate test of the threat tests: a test's search, whose positions do not count.
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {
struct NinePliesProbeTest : ::testing::Test, TSearchSetup {
    uint64_t Counted() const { return problem.Solving().m_nNodeCount.load() + root.m_pAnalysisContext->m_Control.m_nNodeCount; }
};
} // namespace

TEST_F(NinePliesProbeTest, AnswersWithinNinePliesAndLeavesTheNodeCountAsItFoundIt)
{
    struct TCase {
        const char* m_pFen;
        bool m_bMate;
    };
    // A mate in four; a queen's mate that lies further than five moves away.
    for (const TCase& t : {TCase{"8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", true}, TCase{"8/8/8/3k4/8/8/8/K6Q w - - 0 1", false}}) {
        SetUpFen(t.m_pFen, 13);
        const uint64_t before = Counted();
        EXPECT_EQ(root.FindMateWithinNinePlies(), t.m_bMate) << t.m_pFen;
        EXPECT_EQ(root.m_shPliesLeft, 13);
        EXPECT_EQ(Counted(), before) << t.m_pFen;
        // The same search as the problem's own counts its positions.
        ClearRegister();
        root.m_shPliesLeft = 9;
        EXPECT_EQ(FindMate(&root, true) == RESULT_MATE, t.m_bMate) << t.m_pFen;
        EXPECT_GT(Counted(), before) << t.m_pFen;
    }
}
