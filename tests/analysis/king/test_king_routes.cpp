// King routes over a field map, and the king-region cache (its thread suite runs under TSan).
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"
#include "search/engine_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct TOpenMap {
    int8_t m_cMap[64];
    TOpenMap() { std::memset(m_cMap, KING_MAP_OPEN, 64); }
};

} // namespace

TEST(KingRoutes, LengthsAndLimits)
{
    auto board = MakeRootBoard("Ka1 kh8", 21);
    TOpenMap open;
    uint8_t route[64];
    // From = to: one field; a neighbour: two.
    EXPECT_EQ(board->FindKingRoute(0, 0, 0, 0, open.m_cMap, route, 0, nullptr, 255), 1);
    EXPECT_EQ(route[0], Field("a1"));
    EXPECT_EQ(board->FindKingRoute(0, 0, 1, 1, open.m_cMap, route, 0, nullptr, 255), 2);
    EXPECT_EQ(route[1], Field("b2"));
    // Diagonal across the board: eight fields.
    EXPECT_EQ(board->FindKingRoute(0, 0, 7, 6, open.m_cMap, route, 0, nullptr, 255), 8);
    // A wall with one gate: a long way round (enough plies for it).
    board->m_shPliesLeft = 41;
    TOpenMap walled;
    for (int rank = 0; rank < 8; ++rank)
        walled.m_cMap[FieldOf(3, rank)] = rank == 7 ? KING_MAP_OPEN : KING_MAP_CLOSED;
    EXPECT_EQ(board->FindKingRoute(0, 0, 6, 0, walled.m_cMap, route, 0, nullptr, 255), 15);
    EXPECT_EQ(route[7], Field("d8"));
    walled.m_cMap[FieldOf(3, 7)] = KING_MAP_CLOSED;
    EXPECT_EQ(board->FindKingRoute(0, 0, 6, 0, walled.m_cMap, route, 0, nullptr, 255), 255);
    board->m_shPliesLeft = 21;

    // With 4 plies left two king steps (three fields) are the limit, unless a quicker-mate
    // search has cut a move.
    board->m_shPliesLeft = 4;
    EXPECT_EQ(board->FindKingRoute(0, 0, 2, 2, open.m_cMap, route, 0, nullptr, 255), 3);
    EXPECT_EQ(board->FindKingRoute(0, 0, 3, 3, open.m_cMap, route, 0, nullptr, 255), 255);
    board->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 1;
    board->m_pAnalysisContext->m_Heuristics.m_shQuickerMateMovesCut = 1;
    EXPECT_EQ(board->FindKingRoute(0, 0, 3, 3, open.m_cMap, route, 0, nullptr, 255), 4);
    board->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 0;
    board->m_shPliesLeft = 21;
}

TEST(KingRoutes, PawnGuardsAndStepMaps)
{
    // c3 may be entered only past the black pawn on b4 above it.
    auto board = MakeRootBoard("Kc1 kh8 pb4", 21);
    TOpenMap map;
    for (int field = 0; field < 64; ++field)
        map.m_cMap[field] = RankOf(field) >= 3 ? KING_MAP_CLOSED : KING_MAP_OPEN;
    map.m_cMap[Field("c3")] = KING_MAP_BEHIND_PAWNS;
    map.m_cMap[Field("b3")] = KING_MAP_CLOSED;
    map.m_cMap[Field("d3")] = KING_MAP_CLOSED;
    uint8_t route[64];
    EXPECT_EQ(board->FindKingRoute(2, 0, 2, 2, map.m_cMap, route, 0, nullptr, 255), 255);
    map.m_cMap[Field("b4")] = KING_MAP_OPEN;
    map.m_cMap[Field("b3")] = KING_MAP_OPEN;
    // Over the pawn's field (taking it), then down to c3.
    EXPECT_EQ(board->FindKingRoute(2, 0, 2, 2, map.m_cMap, route, 0, nullptr, 255), 5);

    // A step map keeps the king on a1 to b1 only.
    TOpenMap open;
    TKingStepMap steps;
    TSmallFieldSet onlyB1;
    onlyB1.Add(Field("b1"));
    steps.Set(Field("a1"), onlyB1);
    EXPECT_EQ(board->FindKingRoute(0, 0, 1, 1, open.m_cMap, route, 0, &steps, 255), 3);
    EXPECT_EQ(route[1], Field("b1"));
}

TEST(KingRoutes, EngineControl)
{
    TChessProblem problem;
    auto board = MakeRootBoard("Ka1 kh8", 21);
    board->m_pProblem = &problem;
    board->m_pAnalysisContext->m_Pass.m_shThreadNumber = 3;
    TOpenMap open;
    uint8_t route[64];
    // A stop for another thread is not ours; one for all threads ends the search with 255.
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    EXPECT_EQ(board->FindKingRoute(0, 0, 7, 7, open.m_cMap, route, 0, nullptr, 255), 8);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(board->FindKingRoute(0, 0, 7, 7, open.m_cMap, route, 0, nullptr, 255), 255);
    EXPECT_EQ(board->FindKingRoute(0, 0, 0, 0, open.m_cMap, route, 0, nullptr, 255), 1);
    // A pause holds the search until the engine runs again.
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    });
    EXPECT_EQ(board->FindKingRoute(0, 0, 2, 2, open.m_cMap, route, 0, nullptr, 255), 3);
    release.join();
    board->m_pProblem = nullptr;
}

TEST(KingRegionCache, SharedRecordsAndTriangles)
{
    TChessProblem problem;
    auto board = MakeRootBoard("Kc2 kh8 Pa4 pa5 rf5", 21);
    board->m_pProblem = &problem;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = NO_FIELD;
    c.m_cSeaSnakeApproachField = Field("a1");
    // The region: files a-c, ranks 1-3.
    int8_t map[64] = {};
    for (int field = 0; field < 64; ++field)
        if (FileOf(field) <= 2 && RankOf(field) <= 2)
            map[field] = KING_MAP_OPEN;
    TKingRegionCache& cache = problem.Solving().m_KingRegionCache;
    cache.Add(*board, map, Field("f5"), Field("f6"), Field("a1"), TKingStepMap());
    const TKingRegion* first = cache.Find(*board, Field("f5"), Field("f6"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_cRegionFieldCount, 9);
    EXPECT_EQ(first->m_cRouteLength[Field("c3")], 3);
    EXPECT_EQ(first->m_cFirstStep[Field("b2")], Field("a1"));

    // The king elsewhere in the region and the rook on the other pendulum field: the same record.
    auto moved = MakeRootBoard("Kb3 kh8 Pa4 pa5 rf6", 21);
    moved->m_pAnalysisContext->m_cSeaSnakePendulumField2 = NO_FIELD;
    EXPECT_EQ(cache.Find(*moved, Field("f5"), Field("f6")), first);
    EXPECT_EQ(cache.Size(), 1u);

    // Triangles: route lengths 2,2,2 near a1 (b1, a2, b2 are all two fields away) are marked
    // together; in a1, b1, b2 (1, 2, 2) the two farther fields are marked.
    EXPECT_EQ(first->m_cFieldMap[Field("a1")], KING_MAP_OPEN);
    EXPECT_EQ(first->m_cFieldMap[Field("b2")], KING_MAP_TRIANGLE);
    EXPECT_EQ(first->m_cFieldMap[Field("b1")], KING_MAP_TRIANGLE);

    // A second Add of a present, final record changes nothing.
    int8_t other[64] = {};
    cache.Add(*board, other, Field("f5"), Field("f6"), Field("a1"), TKingStepMap());
    EXPECT_EQ(cache.Find(*board, Field("f5"), Field("f6")), first);
    board->m_pProblem = nullptr;
    moved->m_pProblem = nullptr;
}

TEST(KingRegionProbe, FieldMapCacheAndTurnBackField)
{
    TChessProblem problem;
    auto board = MakeRootBoard("Kc2 kh8 rf5", 21);
    board->m_pProblem = &problem;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = Field("f5");
    c.m_cSeaSnakePendulumField1 = Field("f6");
    c.m_cSeaSnakeApproachField = Field("a1");
    c.m_cSeaSnakeTurnBackField = Field("b2");
    c.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
    c.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
    TKingRegionProbe probe;
    probe.m_cRouteLength = 9;
    TKingStepMap steps;
    board->GetKingRegionProbe<3>(probe, c.SeaSnakeRecord(), steps);
    EXPECT_EQ(probe.m_cFieldMap[Field("a1")], KING_MAP_OPEN) << "the approach field";
    EXPECT_EQ(probe.m_cFieldMap[Field("f5")], KING_MAP_CLOSED);
    EXPECT_EQ(probe.m_cFieldMap[Field("f6")], KING_MAP_CLOSED);
    EXPECT_EQ(probe.m_cRouteLength, 0);
    EXPECT_EQ(c.m_cSeaSnakeTurnBackField, NO_FIELD) << "no turn-back field found";
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u) << "the region is stored all the same";
    EXPECT_EQ(problem.Solving().m_KingRegionCache.FindOrBuild(*board, Field("f5"), Field("f6")), problem.Solving().m_KingRegionCache.Find(*board, Field("f5"), Field("f6")));

    // A pendulum field that is also the approach field ends closed.
    c.m_cSeaSnakeApproachField = Field("f6");
    board->GetKingRegionProbeByKind(probe, c.SeaSnakeRecord(), steps);
    EXPECT_EQ(probe.m_cFieldMap[Field("f6")], KING_MAP_CLOSED);

    // Without a record in the cache FindOrBuild runs the probe and, with no turn-back field,
    // answers none.
    TChessProblem fresh;
    board->m_pProblem = &fresh;
    c.m_cSeaSnakeApproachField = Field("a1");
    EXPECT_EQ(fresh.Solving().m_KingRegionCache.FindOrBuild(*board, Field("f5"), Field("f6")), nullptr);
    board->m_pProblem = nullptr;
}

TEST(KingRegionCacheThreads, ConcurrentFindAddAndFindOrBuild)
{
    TChessProblem problem;
    TKingRegionCache& cache = problem.Solving().m_KingRegionCache;
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            auto board = MakeRootBoard(t % 2 ? "Kc2 kh8 rf5" : "Kb1 kh8 rf6", t % 3 ? 21 : 7);
            TAnalysisContext& c = *board->m_pAnalysisContext;
            c.m_cSeaSnakePendulumField2 = NO_FIELD;
            c.m_cSeaSnakeApproachField = Field("a1");
            c.m_cSeaSnakeTurnBackField = NO_FIELD;
            int8_t map[64] = {};
            for (int field = 0; field < 64; ++field)
                if (FileOf(field) <= 2 && RankOf(field) <= 2)
                    map[field] = KING_MAP_OPEN;
            for (int i = 0; i < 60; ++i) {
                if (i % 3 == 0)
                    cache.Add(*board, map, Field("f5"), Field("f6"), Field("a1"), TKingStepMap());
                else if (i % 7 == 0)
                    cache.Replace(*board, map, Field("f5"), Field("f6"), Field("a1"), TKingStepMap());
                else if (i % 5 == 0)
                    (void)cache.FindOrBuild(*board, Field("f5"), Field("f6"));
                if (const TKingRegion* record = cache.Find(*board, Field("f5"), Field("f6"))) {
                    // A whole record: every region field has its route to a1.
                    for (int k = 0; k < record->m_cRegionFieldCount; ++k)
                        if (record->m_cRouteLength[record->m_cRegionFields[k]] < 1)
                            ++torn;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(cache.Size(), 1u);
}

namespace {

struct TBoardBytes {
    unsigned char m_Bytes[sizeof(TChessboard)];
    explicit TBoardBytes(const TChessboard& board) { std::memcpy(m_Bytes, &board, sizeof m_Bytes); }
    bool Same(const TChessboard& board) const { return std::memcmp(m_Bytes, &board, sizeof m_Bytes) == 0; }
};

} // namespace

TEST(KingTrap, CasesLeaveTheBoardAsItWas)
{
    TChessProblem problem;
    auto board = MakeRootBoard("Kb1 Nd1 kh8 pc7 pe5 rh6", 9);
    board->m_pProblem = &problem;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = NO_FIELD;
    c.m_cSeaSnakePendulumField1 = NO_FIELD;
    c.m_cSeaSnakeApproachField = Field("a1");
    const TBoardBytes before(*board);

    // A field holding a white figure is the caller's error.
    try {
        CanWhiteKingBeCaughtOnAnIsland(*board, 3, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Error in CanWhiteKingBeCaughtOnAnIsland");
    }
    EXPECT_TRUE(before.Same(*board));
    // Attacked by the rook: caught at once.
    EXPECT_TRUE(CanWhiteKingBeCaughtOnAnIsland(*board, 7, 0));
    EXPECT_TRUE(before.Same(*board));
    // No black pawn above b2, and no region known: not caught.
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(*board, 1, 1));
    EXPECT_TRUE(before.Same(*board));
    // The king takes the pawn on e5 for the test; the count is back afterwards.
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(*board, 4, 4));
    EXPECT_TRUE(before.Same(*board));

    // A region known for the position after c7-c6 in which c2 has no way to a1.
    auto after = MakeRootBoard("Kc2 Nd1 kh8 pc6 pe5 rh6", 8);
    after->m_pProblem = &problem;
    after->m_pAnalysisContext->m_cSeaSnakePendulumField2 = NO_FIELD;
    int8_t map[64] = {};
    map[Field("c2")] = KING_MAP_OPEN;
    problem.Solving().m_KingRegionCache.Add(*after, map, NO_FIELD, NO_FIELD, Field("a1"), TKingStepMap());
    EXPECT_TRUE(CanWhiteKingBeCaughtOnAnIsland(*board, 2, 1));
    EXPECT_TRUE(before.Same(*board));
    board->m_pProblem = nullptr;
    after->m_pProblem = nullptr;
}
