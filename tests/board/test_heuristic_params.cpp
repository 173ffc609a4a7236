#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

struct KeyFixture : ::testing::Test {
    TChessboard board{true};
    TAnalysisContext& context = *board.m_pAnalysisContext;

    uint32_t Key(uint32_t heuristics)
    {
        board.m_nSpecialHeuristics = heuristics;
        return board.ComputeHeuristicParams();
    }
};

} // namespace

TEST_F(KeyFixture, WithoutHeuristicsTheKeyIsZero)
{
    context.m_Heuristics.m_bApplyDLFUDynamically = 1;
    context.m_Heuristics.m_cKeyWhiteFigureField = 12;
    board.m_shState = 0xFFFF;
    EXPECT_EQ(Key(0), 0u);
}

TEST_F(KeyFixture, ValuesOfSingleComponents)
{
    context.m_Heuristics.m_bApplyDLFUDynamically = 1;
    context.m_Heuristics.m_cZugzwangTriangleFields[3] = context.m_Heuristics.m_cZugzwangTriangleFields[4] = 0xFF;
    EXPECT_EQ(Key(SH_ZUGZWANGTRIANGLES), 4031u);
    context.m_Heuristics.m_bApplyDLFUDynamically = 0;
    EXPECT_EQ(Key(SH_ZUGZWANGTRIANGLES), static_cast<uint32_t>((0 * 64 - 1) * 64 - 1));

    context.m_Heuristics.m_cKeyWhiteFigureField = 0xFF;
    EXPECT_EQ(Key(SH_KEYWHITEFIGURE), 0xFFFFFFFFu);
    context.m_Heuristics.m_bApplyDLFUDynamically = 1;
    EXPECT_EQ(Key(SH_KEYWHITEFIGURE), 63u);
    context.m_Heuristics.m_cKeyWhiteFigureField = 28;
    EXPECT_EQ(Key(SH_KEYWHITEFIGURE), 64u + 28u);

    context.m_Heuristics.m_bApplyDLFUDynamically = 0;
    context.m_Control.m_cFindForcedMateKind = 2;
    context.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
    EXPECT_EQ(Key(SH_FINDFORCEDMATE), 2u);
    context.m_Heuristics.m_bFFMCustom = 1;
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 1;
    EXPECT_EQ(Key(SH_FINDFORCEDMATE), 2u * 16 - 18 + 1);

    const int8_t limits[] = {2, 0, -1, -2, -3};
    const int32_t values[] = {3, 1, 1, 0, -1};
    for (int i = 0; i < 5; ++i) {
        context.m_Heuristics.m_cKeepKingNearCornerMax = limits[i];
        EXPECT_EQ(Key(SH_KEEPKINGNEARCORNER), static_cast<uint32_t>(values[i])) << int(limits[i]);
    }

    // Components follow each other in bit order, SH_SINGLEQUEENMATE last.
    context.m_Heuristics.m_cSingleQueenMateFieldIndex = 3;
    board.m_cCaptures = 2;
    context.m_Heuristics.m_cDontLoseAnyFiguresPawns = 2;
    EXPECT_EQ(Key(SH_ONECOLORPLAYPOSSIBLE | SH_DONTLOSEANYFIGURES | SH_SINGLEQUEENMATE), ((2u * 4) + 2) * 4 + 3);
}

TEST_F(KeyFixture, EdgeMoveBitCountsOnlyForEdgeHeuristics)
{
    for (uint32_t h : {SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE, SH_AREKINGSNEAR | SH_SEASNAKE}) {
        board.m_shState = 0;
        const uint32_t without = Key(h);
        board.m_shState = 0x100;
        const uint32_t with = Key(h);
        EXPECT_EQ(with != without, (h & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) != 0) << h;
    }
    // The king-move flag is cancelled by bit 15 of the state.
    board.m_shState = 0;
    context.m_Heuristics.m_bDontLetBlackKingMove = 1;
    EXPECT_EQ(Key(SH_KEEPKINGONTHEEDGE), 1u * 16 + 8);
    board.m_shState = 0x8000;
    EXPECT_EQ(Key(SH_KEEPKINGONTHEEDGE), 1u * 16);
}

TEST_F(KeyFixture, BlockedFigures)
{
    // Reference board: black rook b1, knight c3, pawn d5, king h8; the pawn is not counted.
    board.m_cFields[1] = BLACK_ROOK;
    board.m_cFields[18] = BLACK_KNIGHT;
    board.m_cFields[35] = BLACK_PAWN;
    board.m_cFields[63] = BLACK_KING;
    board.m_cFigureCounts[COUNT_BLACK_ROOKS] = 1;
    board.m_cFigureCounts[COUNT_BLACK_KNIGHTS] = 1;
    board.m_cFigureCounts[COUNT_BLACK_PAWNS] = 1;
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    context.m_Heuristics.m_cBlockedFigureFields[0] = 18;
    context.m_Heuristics.m_cBlockedFigureKeyFields[0] = 18;
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = 1;
    // a = (1 << 3) | (1 << 1) = 10, + 1 for the board's list; k = 2a + 1.
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), 23u);

    // Not set at root: the key list is used, the moved figure's field enters the key.
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = 0;
    context.m_Heuristics.m_cBlockedFigureFields[0] = 26;
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), ((3u << 7) + 26) * 2 + 1);
    context.m_Heuristics.m_cBlockedFigureFields[0] = 18;
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), (3u * 2 + 1) * 2 + 1);

    // A field without a counted figure numbers it after all counted ones (three with the king).
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = 1;
    context.m_Heuristics.m_cBlockedFigureFields[0] = 35;
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), (((1u << 3) | (1u << 3)) + 1) * 2 + 1);
    // Counting pawns numbers the pawn as the third figure.
    context.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), (((1u << 4) | (1u << 2)) + 1) * 2 + 1);

    // A count beyond the eight slots reads only the eight slots.
    context.m_Heuristics.m_cBlockedFigureCount = 200;
    EXPECT_NO_FATAL_FAILURE(Key(SH_DONTLETFIGUREUNBLOCK));

    // Shifts wrap: with 40 counted figures the root bit lands on bit 9 (41 mod 32).
    context.m_Heuristics.m_cBlockedFigureCount = 0;
    context.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
    board.m_cFigureCounts[COUNT_BLACK_PAWNS] = 38;
    EXPECT_EQ(Key(SH_DONTLETFIGUREUNBLOCK), ((1u << 9) + 1) * 2 + 1);
}

TEST_F(KeyFixture, SolvingFromPositionUsesTheFirstBoardOfTheLine)
{
    TChessProblem problem;
    board.m_pProblem = &problem;
    context.m_Heuristics.m_bBlockedFiguresSetAtRoot = 1;
    context.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    // The context's root has one black knight; the line's first board has none.
    board.m_cFigureCounts[COUNT_BLACK_KNIGHTS] = 1;
    TChessboard first(false);
    TChessboard* slot = board.CopyToNextSlot();
    slot->m_pPrevious = &first;
    slot->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(slot->ComputeHeuristicParams(), (1u << 2) * 2 + 1);
    problem.m_bSolvingFromPosition = 1;
    EXPECT_EQ(slot->ComputeHeuristicParams(), (1u << 1) * 2 + 1);
}
