// The extended sea-snake scoring when a king-walk estimate has no answer.
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SeaSnakeScoringEstimates, NoTurnBackEstimateDoesNotPutTheTwinFieldFirst)
{
    // The black pawn d2 next to the king is the nearest capturable pawn; its advance would
    // promote, so neither the detour nor the turn-back field has an estimate (255). The king
    // step onto C = e2 must then not be rated first (-127): it is rated by the pawn it meets.
    TChessProblem problem;
    auto board = MakeRootBoard("Ke3 kh8 pd2", 11);
    ASSERT_TRUE(board);
    board->m_pProblem = &problem;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = c.m_cSeaSnakePendulumField1 = NO_FIELD;
    c.m_cSeaSnakeApproachField = Field("a1");
    int8_t map[64];
    std::memset(map, KING_MAP_OPEN, sizeof map);
    problem.Solving().m_KingRegionCache.Add(*board, map, NO_FIELD, NO_FIELD, Field("a1"), TKingStepMap());
    ASSERT_EQ(board->EstimateKingStepsToTurnBackField(Field("e1")), 255);

    TMove list[1] = {TMove{Field("e3"), Field("e2"), 0, 0}};
    board->ScoreSeaSnakeWhiteMovesExtended(1, list, Field("e1"), Field("a1"), Field("e2"), map);
    EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), -125) << "the safe step next to the d2 pawn";
    board->m_pProblem = nullptr;
}
