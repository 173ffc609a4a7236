// The single-threaded solving pass asks once per solve for as many threads as its root
// preparation marked strong candidates, when the problem leaves the thread count open and the
// budget exceeds 13 plies; the pass that runs next searches.
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search/passes/solving_pass.h"

#include <gtest/gtest.h>

namespace {

struct SolvingPassProposalTest : ::testing::Test, TSearchSetup {
    TUniqueMoveVector<TMove> keys;

    TPassResult Run(uint16_t plies, bool bMayProposeThreads)
    {
        ResetEngineStateForSolve(&problem);
        problem.m_cSolutionMode = 2;
        keys.clear();
        keys.m_bUnique = true;
        return RunSolvingPass<false>(root, plies, &keys,
                                     {.m_bMayProposeThreads = bMayProposeThreads, .m_bClearRegister = true});
    }
};

// Qg8 and Rh8 mate at once: the preparation marks them among its candidates.
constexpr const char* TWO_KEYS = "k7/8/1K6/8/8/8/8/6QR w - - 0 1";

} // namespace

TEST_F(SolvingPassProposalTest, MarkedCandidatesAskOnceForThreads)
{
    SetUpFen(TWO_KEYS, 15);
    // As many threads as marked candidates, nothing searched.
    const TPassResult proposal = Run(15, true);
    EXPECT_EQ(proposal.m_Verdict, TPassVerdict::ThreadsProposed);
    EXPECT_GE(proposal.m_nProposedThreads, 2);
    EXPECT_TRUE(problem.m_bThreadCountProposed);
    EXPECT_TRUE(keys.empty());
    // Asked once: the pass run again for the same solve searches.
    SetUpFen(TWO_KEYS, 15);
    EXPECT_EQ(Run(15, true).m_Verdict, TPassVerdict::Solution);
    EXPECT_FALSE(keys.empty());
}

TEST_F(SolvingPassProposalTest, NoProposalWhereTheThreadCountIsFixedDeclinedOrTheBudgetShort)
{
    const struct {
        uint16_t plies;
        bool bMayPropose;
        bool bDeclined;
    } cases[] = {{15, false, false}, {15, true, true}, {13, true, false}};
    for (const auto& c : cases) {
        SetUpFen(TWO_KEYS, c.plies);
        problem.m_bThreadCountProposed = 0;
        context.m_Pass.m_bNoThreadProposal = c.bDeclined;
        EXPECT_EQ(Run(c.plies, c.bMayPropose).m_Verdict, TPassVerdict::Solution) << c.plies << " " << c.bMayPropose << " " << c.bDeclined;
        EXPECT_FALSE(problem.m_bThreadCountProposed);
        EXPECT_FALSE(keys.empty());
    }
}
