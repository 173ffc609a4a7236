#include "problems/king_region.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

struct KingWalk : ::testing::Test, TSearchSetup {
    int8_t map[64];
    uint8_t route[64];

    void SetUp() override
    {
        SetUpFen("7k/8/8/8/8/8/8/4K3 w - - 0 1", 11);
        std::memset(map, 1, sizeof(map));
        std::memset(route, 0xAA, sizeof(route));
    }
    uint8_t Walk(const char* from, const char* to, const TKingStepMap* cache = nullptr)
    {
        const uint8_t a = Field(from), b = Field(to);
        return root.CanKingWalkTo(FileOf(a), RankOf(a), FileOf(b), RankOf(b), map, route, cache);
    }
    void SetEngineState(uint8_t state, int16_t thread)
    {
        WriteEngineState(&problem, state, thread);
    }
};

} // namespace

TEST_F(KingWalk, StartIsTarget)
{
    EXPECT_EQ(Walk("e1", "e1"), 1);
    EXPECT_EQ(route[0], Field("e1"));
    EXPECT_EQ(route[1], 0xAA) << "only the start is written";
}

TEST_F(KingWalk, OneStepOverTheMap)
{
    EXPECT_EQ(Walk("e1", "e2"), 2);
    EXPECT_EQ(route[0], Field("e1"));
    EXPECT_EQ(route[1], Field("e2"));
    map[Field("e2")] = 0;
    EXPECT_EQ(Walk("e1", "e2"), 255) << "a closed field";
}

// A pawn-guarded field (-1) is closed while its guarding black pawn stands off the route; a
// walk that has taken the pawn on the way may enter it.
TEST_F(KingWalk, PawnGuardedFieldsOpenOnlyPastThePawn)
{
    map[Field("e2")] = -1;
    EXPECT_EQ(Walk("e1", "e2"), 2);
    root.PlaceFigure(Field("d3"), BLACK_PAWN); // takes on e2
    EXPECT_EQ(Walk("e1", "e2"), 4) << "only by taking the pawn first";
    EXPECT_EQ(route[1], Field("d2"));
    EXPECT_EQ(route[2], Field("d3"));
    EXPECT_EQ(route[3], Field("e2"));
    map[Field("d3")] = 0;
    EXPECT_EQ(Walk("e1", "e2"), 255) << "the pawn cannot be reached";
    map[Field("d3")] = 1;
    root.m_cFields[Field("d3")] = BLACK_PAWN | FIGURE_BLOCKED;
    // A blocked pawn guards the first step as well; the deeper levels heed only a plain pawn.
    EXPECT_EQ(Walk("e1", "e2"), 3);
    root.m_cFields[Field("d3")] = BLACK_PAWN;
    map[Field("e2")] = -2;
    EXPECT_EQ(Walk("e1", "e2"), 2) << "other negative values are open";
    map[Field("e2")] = 1;
    EXPECT_EQ(Walk("e1", "e2"), 2) << "an ordinary open field ignores the pawn";
}

// The step map restricts the steps from its key fields only; the fields after them are free.
TEST_F(KingWalk, RouteCacheRestrictsTheFirstStep)
{
    TKingStepMap cache;
    TSmallFieldSet steps;
    steps.Add(Field("d2"));
    cache.Set(Field("e1"), steps);
    EXPECT_EQ(Walk("e1", "e2", &cache), 3) << "round by d2";
    // The check-free second field is chosen among all the detours, the step map aside: d1 is
    // the first of them.
    EXPECT_EQ(route[1], Field("d1"));
    TSmallFieldSet fromD2;
    fromD2.Add(Field("d3"));
    cache.Set(Field("d2"), fromD2);
    EXPECT_EQ(Walk("e1", "e2", &cache), 4) << "d2 only to d3, then to e2";
    steps.Add(Field("e2"));
    cache.Set(Field("e1"), steps);
    EXPECT_EQ(Walk("e1", "e2", &cache), 2);
    EXPECT_EQ(Walk("e2", "e3", &cache), 2) << "no entry for e2: no restriction";
}

TEST_F(KingWalk, EngineRequests)
{
    context.m_Pass.m_shThreadNumber = 3;
    SetEngineState(SCHEDULER_STOP, -1);
    EXPECT_EQ(Walk("e1", "e2"), 255);
    EXPECT_EQ(route[1], 0xAA) << "no step tried";
    EXPECT_EQ(Walk("e1", "e1"), 1) << "start = target needs no walk";
    SetEngineState(SCHEDULER_STOP, 5);
    EXPECT_EQ(Walk("e1", "e2"), 2) << "a stop for another thread";
    SetEngineState(SCHEDULER_STOP, 3);
    EXPECT_EQ(Walk("e1", "e2"), 255);
    // A skip request ends walks below its ply.
    problem.Solving().m_shSchedulerPly = 12;
    SetEngineState(SCHEDULER_SWITCH, -1);
    EXPECT_EQ(Walk("e1", "e2"), 255);
    problem.Solving().m_shSchedulerPly = 11;
    EXPECT_EQ(Walk("e1", "e2"), 2);
    SetEngineState(SCHEDULER_RUN, -1);
}

TEST(KingWalkThreads, PauseHoldsUntilLiftedAndStopEndsIt)
{
    TSearchSetup setup;
    setup.SetUpFen("7k/8/8/8/8/8/8/4K3 w - - 0 1", 11);
    int8_t map[64];
    std::memset(map, 1, sizeof(map));
    for (uint8_t lift : {SCHEDULER_RUN, SCHEDULER_STOP}) {
        WriteEngineState(&setup.problem, SCHEDULER_WAIT, -1);
        std::atomic<bool> bLifted{false}, bReturnedAfterLift{false};
        std::atomic<int> result{-2};
        std::thread walker([&] {
            uint8_t route[64];
            result = setup.root.CanKingWalkTo(4, 0, 4, 1, map, route, nullptr);
            bReturnedAfterLift = bLifted.load();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(result.load(), -2) << "the walk waits while paused";
        bLifted = true;
        WriteEngineState(&setup.problem, lift, -1);
        walker.join();
        EXPECT_TRUE(bReturnedAfterLift.load());
        EXPECT_EQ(result.load(), lift == SCHEDULER_RUN ? 2 : 255);
    }
    WriteEngineState(&setup.problem, SCHEDULER_RUN, -1);
}

TEST(RouteDetourFields, NextToTheFirstAndOneStepFromTheThird)
{
    int8_t map[64];
    std::memset(map, 1, sizeof(map));
    const uint8_t route[3] = {Field("e1"), Field("e2"), Field("e3")};
    TSmallFieldSet out;
    out.Add(Field("a8"));
    ListRouteDetourFields(out, route, map);
    TSmallFieldSet expected;
    for (const char* f : {"d2", "e2", "f2"})
        expected.Add(Field(f));
    EXPECT_TRUE(out == expected);
    map[Field("d2")] = 0;
    map[Field("f2")] = -1; // open only past the pawns: no detour
    ListRouteDetourFields(out, route, map);
    EXPECT_EQ(out.m_cCount, 1);
    EXPECT_TRUE(out.Contains(Field("e2")));
}

TEST(BlackPawnsWithFreeWayDown, Cases)
{
    int8_t map[64];
    std::memset(map, 1, sizeof(map));
    struct TCase {
        const char* m_sBoard;
        const char* m_sField;
        bool m_bFree;
    };
    const TCase cases[] = {
        {"Ka1 kh8 pe5", "e5", true},
        {"Ka1 kh8 pe5 pe4", "e5", true},   // past the black pawn to an empty field
        {"Ka1 kh8 pe5 Pe4", "e5", false},  // a White pawn stops it
        {"Ke4 kh8 pe5", "e5", true},       // the White king below
        {"Ka1 kh8 pe5 pe4 Ne3", "e5", false},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t field = Field(c.m_sField);
        TSmallFieldSet out;
        EXPECT_EQ(ListBlackPawnsWithFreeWayDown(*board, 1, &field, map, out), c.m_bFree) << c.m_sBoard;
        EXPECT_EQ(out.Contains(field), c.m_bFree) << c.m_sBoard;
    }
    // The neighbours of a listed field are looked at too.
    auto board = MakeBoard("Ka1 kh8 pd6 pe5 Pe4");
    const uint8_t field = Field("e5");
    TSmallFieldSet out;
    EXPECT_TRUE(ListBlackPawnsWithFreeWayDown(*board, 1, &field, map, out));
    EXPECT_TRUE(out.Contains(Field("d6")));
    EXPECT_FALSE(out.Contains(field));
    map[Field("d6")] = 0;
    out.Clear();
    EXPECT_FALSE(ListBlackPawnsWithFreeWayDown(*board, 1, &field, map, out));
}
