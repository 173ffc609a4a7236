// Sea-snake king-walk estimates over a king region of the problem's cache.
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A board of a problem whose cache holds an all-open region for it; no pendulum record, so the
// region key is the board without the white king.
struct TRegionBoard {
    TChessProblem problem;
    std::unique_ptr<TChessboard> board;

    TRegionBoard(const char* text, uint16_t plies, bool bRegion = true)
    {
        board = MakeRootBoard(text, plies);
        board->m_pProblem = &problem;
        TAnalysisContext& c = *board->m_pAnalysisContext;
        c.m_cSeaSnakePendulumField2 = c.m_cSeaSnakePendulumField1 = NO_FIELD;
        c.m_cSeaSnakeApproachField = Field("a1");
        if (bRegion) {
            int8_t map[64];
            std::memset(map, KING_MAP_OPEN, sizeof map);
            problem.Solving().m_KingRegionCache.Add(*board, map, NO_FIELD, NO_FIELD, Field("a1"), TKingStepMap());
        }
    }
    ~TRegionBoard() { board->m_pProblem = nullptr; }
};

} // namespace

TEST(KingWalkEstimates, NearestCapturablePawn)
{
    uint8_t out[2];
    {
        TRegionBoard r("Kc2 kh8 pd3 pb3", 21);
        r.board->FindNearestCapturableBlackPawnInRegion(out, 2, 1);
        EXPECT_EQ(out[0], Field("b3")) << "ring 1, files ascending";
        EXPECT_EQ(out[1], 1);
    }
    {
        TRegionBoard r("Kc2 kh8 pb3 Pb2", 21);
        r.board->FindNearestCapturableBlackPawnInRegion(out, 2, 1);
        EXPECT_EQ(out[0], NO_FIELD) << "no free way down the file";
        EXPECT_EQ(out[1], 127);
    }
    {
        // A blocked pawn below is still a pawn of the file's chain; d3 below it is empty.
        TRegionBoard r("Kc2 kh8 pd5 xd4", 21);
        r.board->FindNearestCapturableBlackPawnInRegion(out, 2, 1);
        EXPECT_EQ(out[0], Field("d5")) << "the walk down passes a blocked pawn";
        EXPECT_EQ(out[1], 3);
    }
    {
        // The blocked pawn d5 above d3 calls the island test, which e4's guard of d3 answers.
        TRegionBoard r("Kc2 kh8 pd3 xd5 pe4", 21);
        r.board->FindNearestCapturableBlackPawnInRegion(out, 2, 1);
        EXPECT_EQ(out[0], Field("e4")) << "d3 would trap the king";
        EXPECT_EQ(out[1], 3);
    }
    {
        TRegionBoard r("Kc2 kh8 pb3", 21, false);
        r.board->FindNearestCapturableBlackPawnInRegion(out, 2, 1);
        EXPECT_EQ(out[0], NO_FIELD) << "no region";
        EXPECT_EQ(out[1], 127);
    }
}

TEST(KingWalkEstimates, NoEstimateCases)
{
    TRegionBoard r("Kc2 kh8 pb2", 21);
    uint8_t before[64];
    std::memcpy(before, r.board->m_cFields, 64);
    EXPECT_EQ(r.board->EstimateKingMovesWithTempoDetour(Field("c2"), Field("b2"), Field("a1")), 255)
        << "the pawn's advance would promote";
    EXPECT_EQ(std::memcmp(before, r.board->m_cFields, 64), 0);
    TRegionBoard none("Kc2 kh8", 21, false);
    EXPECT_EQ(none.board->EstimateKingMovesWithTempoDetour(Field("c2"), Field("b2"), Field("a1")), 255) << "no region";
    EXPECT_EQ(none.board->EstimateKingStepsToTurnBackField(Field("c2")), 255) << "no pawn advance";
}

TEST(KingWalkEstimates, StepSafeFromPendulumFigure)
{
    // Black to move after the king's step; the rook swings a4 -> a6.
    auto board = MakeRootBoard("Ke5 kh8 ra4", 20);
    ASSERT_TRUE(board);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = Field("a4");
    c.m_cSeaSnakePendulumField1 = Field("a6");
    c.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
    EXPECT_FALSE(board->IsKingStepSafeFromPendulumFigure(3, 5)) << "d6 is attacked after the swing";
    EXPECT_FALSE(board->IsKingStepSafeFromPendulumFigure(4, 5)) << "so is e6";
    c.m_cSeaSnakePendulumField2 = Field("b4");
    EXPECT_TRUE(board->IsKingStepSafeFromPendulumFigure(3, 5)) << "the pendulum figure is on neither field";
    auto blocked = MakeRootBoard("Ke5 kh8 ra4 Pa5", 20);
    ASSERT_TRUE(blocked);
    TAnalysisContext& b = *blocked->m_pAnalysisContext;
    b.m_cSeaSnakePendulumField2 = Field("a4");
    b.m_cSeaSnakePendulumField1 = Field("a6");
    b.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
    EXPECT_TRUE(blocked->IsKingStepSafeFromPendulumFigure(3, 5)) << "the swing is blocked";
}
