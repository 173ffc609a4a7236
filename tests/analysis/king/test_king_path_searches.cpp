// The black king's walk to a target, its stop, and the bishop-move distances.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KingPathSearches, BlackKingWalk)
{
    // Every neighbour of a8 is held by Black or attacked by the rook: no walk.
    EXPECT_EQ(MakeRootBoard("Kh1 Rc8 ka8 pa7 pb7", 6)->FindKingPathBetweenFields(Field("a8"), Field("h1"), nullptr), 255);
    // c6 is next to b7: one step.
    auto board = MakeRootBoard("Kh1 ka8", 6);
    uint8_t path[64] = {};
    EXPECT_EQ(board->FindKingPathBetweenFields(Field("a8"), Field("c6"), path), 1);
    EXPECT_EQ(path[0], Field("a8"));
    EXPECT_EQ(path[1], Field("b7"));
    // Next to h1 the White king covers every field; elsewhere a longer walk never steps next to
    // a field it left two steps before.
    EXPECT_EQ(board->FindKingPathBetweenFields(Field("a8"), Field("h1"), path), 255);
    const uint8_t n = board->FindKingPathBetweenFields(Field("a8"), Field("h3"), path);
    ASSERT_NE(n, 255);
    for (int i = 2; i <= n; ++i)
        for (int j = 0; j + 2 <= i; ++j)
            EXPECT_GE(KingDistance(path[i], path[j]), 2) << i << " " << j;
    // A stop for the searching thread ends the walk.
    TChessProblem problem;
    board->m_pProblem = &problem;
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(board->FindKingPathBetweenFields(Field("a8"), Field("c6"), path), 255);
    board->m_pProblem = nullptr;
}

TEST(KingPathSearches, BishopDistances)
{
    auto board = MakeRootBoard("Kd4 Nf6 kh8 ba1", 6);
    int8_t distances[64];
    std::memset(distances, -1, sizeof distances);
    TFieldSet frontier;
    frontier.m_cCount = 0;
    // An empty frontier leaves the map as it was.
    board->ComputeBishopMoveDistances(distances, frontier, Field("a1"));
    for (int8_t d : distances)
        EXPECT_EQ(d, -1);
    distances[Field("a1")] = 0;
    frontier.Add(Field("a1"));
    board->ComputeBishopMoveDistances(distances, frontier, Field("a1"));
    EXPECT_EQ(distances[Field("c3")], 1);
    EXPECT_EQ(distances[Field("d4")], 1) << "the White king's field is reached";
    EXPECT_EQ(distances[Field("e5")], 1) << "and does not stop the walk";
    EXPECT_EQ(distances[Field("f6")], 1) << "a White figure is reached";
    EXPECT_NE(distances[Field("g7")], 1) << "and ends the walk";
    EXPECT_EQ(frontier.m_cCount, 0);
}
