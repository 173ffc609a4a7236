// FindMate under SH_SEASNAKE: the sea-snake list never makes a mate out of a position without
// one, and settled nodes are real mates.
#include "board/special_heuristic_bits.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Both tests run FindMate with SH_SEASNAKE over the mate table and check one direction only: a
// position listed without a mate must not return RESULT_MATE. A listed mate that the search misses
// is tolerated.
struct SeaSnakeFindMateTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(SeaSnakeFindMateTest, NeverClaimsAFalseMate)
{
    const std::vector<TTableLine> table = ReadMateTable();
    ASSERT_GE(table.size(), 60u);
    int searched = 0, mates = 0;
    for (const TTableLine& line : table) {
        // Longer mates are left out, which bounds the search depth at five plies.
        if (line.m_nMoves > 3)
            continue;
        // White makes the first and the last move, so a mate in 3 takes 2 * 3 - 1 = 5 plies.
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        // Some positions get a pendulum record, others none at all.
        context.m_SeaSnake.m_cSeaSnakeAfterMoves = -3;
        root.m_nSpecialHeuristics = SH_SEASNAKE;
        // Computed after the heuristic bits are set, since the parameters belong to the node's
        // final state.
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        const int8_t result = FindMate(&root, true);
        if (!line.m_bMate) {
            EXPECT_NE(result, RESULT_MATE) << line.m_sFen << " in " << line.m_nMoves;
        } else if (result == RESULT_MATE) {
            ++mates;
        }
        ++searched;
    }
    // Without these floors the test would also pass if every position were skipped or no mate were
    // ever found.
    EXPECT_GE(searched, 20);
    EXPECT_GT(mates, 0);
}

TEST_F(SeaSnakeFindMateTest, WithAPendulumFigureNeverClaimsAFalseMate)
{
    // The first black piece is made the pendulum figure, swinging to a free neighbour field.
    const std::vector<TTableLine> table = ReadMateTable();
    int searched = 0;
    for (const TTableLine& line : table) {
        if (line.m_nMoves > 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        uint8_t piece = NO_FIELD, swing = NO_FIELD;
        for (int f = 0; f < 64 && piece == NO_FIELD; ++f) {
            const uint8_t code = root.m_cFields[f];
            // Pawns are passed over; the lowest-numbered field with a matching black figure wins.
            if ((code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) > FIGURE_PAWN)
                piece = static_cast<uint8_t>(f);
        }
        if (piece == NO_FIELD)
            continue;
        for (int d : {8, -8, 1, -1, 9, -9, 7, -7}) {
            const int g = piece + d;
            // The file test rejects steps that wrap round the board edge: from field 7, +1 gives
            // field 8, which is seven files away.
            if (g >= 0 && g < 64 && std::abs(FileOf(g) - FileOf(piece)) <= 1 && root.m_cFields[g] == 0) {
                swing = static_cast<uint8_t>(g);
                break;
            }
        }
        // A figure with no free neighbour cannot swing, so the position is not counted as
        // searched.
        if (swing == NO_FIELD)
            continue;
        context.m_cSeaSnakePendulumField2 = piece;
        context.m_cSeaSnakePendulumField1 = swing;
        context.m_cSeaSnakeApproachField = root.WhiteKingField();
        context.m_SeaSnake.m_cSeaSnakePendulumFigure = root.m_cFields[piece];
        context.m_cFigure = root.m_cFields[piece];
        context.m_SeaSnake.m_cSeaSnakeAfterMoves = -3;
        root.m_nSpecialHeuristics = SH_SEASNAKE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        const int8_t result = FindMate(&root, true);
        if (!line.m_bMate) {
            EXPECT_NE(result, RESULT_MATE) << line.m_sFen << " in " << line.m_nMoves;
        }
        // Cleared so that this position's pendulum does not carry over into the next search.
        context.SeaSnakeRecord().Clear();
        ++searched;
    }
    EXPECT_GE(searched, 5);
}
