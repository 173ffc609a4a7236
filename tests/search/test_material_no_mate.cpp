// Material that can never mate: the pass answers "no mate" at once instead of searching its
// plies out. Material that can mate, however little, is still searched.
#include "search/engine_control.h"
#include "search/passes/root_pass.h"
#include "search/search_setup.h"
#include "search/passes/solving_pass.h"

#include <gtest/gtest.h>

namespace {

struct MaterialNoMateTest : ::testing::Test, TSearchSetup {};

TEST_F(MaterialNoMateTest, AKnightABishopOrTheKingAloneNeverMate)
{
    const struct {
        const char* m_sFen;
        bool m_bOutOfReach;
    } cases[] = {
        {"8/8/8/3k4/8/8/8/KN6 w - - 0 1", true},   // knight against the bare king
        {"8/8/8/3k4/8/8/8/KB6 w - - 0 1", true},   // bishop against the bare king
        {"8/8/8/3k4/8/8/8/K7 w - - 0 1", true},    // the kings alone
        {"8/p7/8/3k4/8/8/8/K7 w - - 0 1", true},   // the White king alone against a pawn
        {"8/p7/8/3k4/8/8/8/KN6 w - - 0 1", false}, // a black pawn may block its own king
        {"8/8/8/3k4/8/8/8/KR6 w - - 0 1", false},  // a rook mates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sFen);
        SetUpFen(c.m_sFen, 19);
        EXPECT_EQ(IsMateOutOfReachByMaterial(root), c.m_bOutOfReach);
        if (!c.m_bOutOfReach)
            continue;
        // Ten moves would take the search some hundred thousand positions.
        problem.Solving().m_nNodeCount.store(0);
        problem.m_cSolutionMode = SOLVE_FIRST_SOLUTION;
        ResetEngineStateForSolve(&problem);
        TUniqueMoveVector<TMove> keys;
        keys.m_bUnique = true;
        EXPECT_EQ((RunSolvingPass<false>(root, 19, &keys, {.m_bClearRegister = true, .m_bFinalReport = true}).m_Verdict),
                  TPassVerdict::NoSolution);
        EXPECT_TRUE(keys.empty());
        EXPECT_LT(problem.Solving().m_nNodeCount.load(), 100u);
    }
}

} // namespace
