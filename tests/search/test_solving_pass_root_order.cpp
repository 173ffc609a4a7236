// The order in which the solving pass takes its root moves after the preparation: a queen
// triangle that an earlier probe proved for the root puts its queen move first.
#include "board/position_setup.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search/passes/solving_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<TMove> g_vFirstPublishedList;

// After the first root move: the published root list, then a stop.
void TakeListAndStop(TChessboard* board, const char*)
{
    if (!g_vFirstPublishedList.empty() || !board)
        return;
    const TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint16_t p = board->m_shPliesLeft;
    g_vFirstPublishedList.assign(c.m_Pass.m_pPlyMoveList[p], c.m_Pass.m_pPlyMoveList[p] + c.m_Pass.m_cPlyMoveCount[p]);
    SetEngineState(board->m_pProblem, SCHEDULER_STOP, -1);
}

class SolvingPassRootOrderTest : public ::testing::Test, public TSearchSetup {
protected:
    void TearDown() override { SetSearchProgressCallback(nullptr); }

    std::vector<TMove> FirstList(bool bTriangleHeld)
    {
        SetUpFen("k7/8/8/8/8/8/6r1/K2Q4 w - - 0 1", 5);
        TQueenRookTriangle& triangle = context.m_Analysis.m_QueenRookTriangle;
        std::memset(&triangle, 0xFF, sizeof triangle);
        std::memcpy(triangle.m_cFields, root.m_cFields, 64);
        // Off its triangle the queen goes to T1 first.
        const uint8_t fields[4] = {F("h5"), F("b3"), F("c2"), F("d8")}; // T1, T2, T3, T0
        std::memcpy(context.m_Heuristics.m_cZugzwangTriangleFields, fields, 4);
        context.m_Control.m_bQueenTriangleMoveOrdering = bTriangleHeld ? 1 : 0;
        g_vFirstPublishedList.clear();
        SetSearchProgressCallback(TakeListAndStop);
        ResetEngineStateForSolve(&problem);
        TUniqueMoveVector<TMove> keys;
        RunSolvingPass<false>(root, 5, &keys, {.m_bClearRegister = true});
        SetSearchProgressCallback(nullptr);
        return g_vFirstPublishedList;
    }
};

bool IsQueenToH5(const TMove& move) { return move.m_cFrom == F("d1") && move.m_cTo == F("h5"); }

} // namespace

TEST_F(SolvingPassRootOrderTest, AProvedQueenTriangleLeadsTheRootList)
{
    const std::vector<TMove> plain = FirstList(false);
    ASSERT_GT(plain.size(), 2u);
    ASSERT_FALSE(IsQueenToH5(plain[0])); // the preparation alone does not put it first
    ASSERT_TRUE(std::any_of(plain.begin(), plain.end(), IsQueenToH5));

    const std::vector<TMove> ordered = FirstList(true);
    ASSERT_EQ(ordered.size(), plain.size());
    EXPECT_TRUE(IsQueenToH5(ordered[0]));
}
