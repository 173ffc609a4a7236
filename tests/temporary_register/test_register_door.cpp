// The look-ups of the temporary register through the node, with and without the look-up guard,
// and the room check before a store.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

TEST(RegisterDoor, GuardedLookUpAsksOnlyWhereTheGuardAllows)
{
    struct TCase {
        const char* m_sFen;
        uint16_t m_shRootPlies;
        const char* m_sBlackMove; // played before the look-up; null for the root itself
        bool m_bAllowed;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 11, nullptr, true},
        {"4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 9, nullptr, false},    // too short a problem
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", 12, "e7e5", false}, // d5xe6 e.p. pending
        {"4k3/4p3/8/1P6/8/8/8/4K3 b - - 0 1", 12, "e7e5", true},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, t.m_shRootPlies);
        TChessboard* node = t.m_sBlackMove ? s.Black(s.root, t.m_sBlackMove) : &s.root;
        ASSERT_NE(node, nullptr) << t.m_sFen;
        const uint16_t plies = node->m_shPliesLeft;
        s.Register().Insert(plies, *node, true);
        ASSERT_EQ(node->LookUpTemporaryRegisterUnguarded(plies), TEMPREG_MATE) << t.m_sFen;
        EXPECT_EQ(node->LookUpTemporaryRegister(plies), t.m_bAllowed ? TEMPREG_MATE : TEMPREG_NO_ENTRY) << t.m_sFen;
    }
}

TEST(RegisterDoor, NodeHeuristicsChooseTheSubregister)
{
    TSearchSetup s;
    s.SetUpFen("4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 11);
    s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    s.root.m_nHeuristicParams = s.root.ComputeHeuristicParams();
    s.Register().InsertIntoSubregister(11, s.root, s.root.m_nSpecialHeuristics, s.root.m_nHeuristicParams);
    EXPECT_EQ(s.root.LookUpTemporaryRegister(11), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(s.root.LookUpTemporaryRegisterUnguarded(11), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    // Without the node's heuristics only what holds without them answers.
    EXPECT_EQ(s.root.LookUpTemporaryRegisterUnguarded(11, false), TEMPREG_NO_ENTRY);
    s.Register().Insert(11, s.root, false);
    EXPECT_EQ(s.root.LookUpTemporaryRegisterUnguarded(11, false), TEMPREG_NO_MATE);
}

TEST(RegisterDoor, RoomForInsert)
{
    TSearchSetup s;
    s.SetUpFen("4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1", 11);
    s.Register().Insert(11, s.root, true);
    ASSERT_EQ(s.Register().GetElementsCount(), 1u);
    s.Register().m_nCapacity = 2;
    EXPECT_TRUE(s.Register().MakeRoomForInsert(false));
    // An unsized register never has room, cleaned up or not.
    s.Register().m_nCapacity = 0;
    EXPECT_FALSE(s.Register().MakeRoomForInsert(false));
    EXPECT_FALSE(s.Register().MakeRoomForInsert(true));
    EXPECT_EQ(s.Register().GetElementsCount(), 1u);
}
