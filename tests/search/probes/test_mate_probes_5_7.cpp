#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct MateProbe57 : ::testing::Test, TSearchSetup {
    // The root with its plies; atRoot plies at the pass root (the register is used above 9).
    void SetUp(const char* fen, uint16_t plies, uint16_t atRoot)
    {
        SetUpFen(fen, atRoot);
        root.m_shPliesLeft = plies;
    }
};

} // namespace

TEST_F(MateProbe57, OnePlyIsExactlyTheMateInOneWithoutTheRegister)
{
    int mates = 0;
    for (const auto& board : MakeRandomBoards(300, 717u)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        root.TryRecountAndValidate(true);
        root.m_shPliesAtRoot = 11;
        root.m_shPliesLeft = 1;
        root.m_LastMove = TMove{0, 0, 0, 0};
        // A planted lie under both keys must not be read.
        const bool bMateInOne = root.HasWhiteMateInOne();
        Register().Insert(5, root, !bMateInOne);
        Register().Insert(7, root, !bMateInOne);
        const uint32_t items = Register().GetElementsCount();
        ASSERT_EQ(root.ProbeMateFrom5Plies(), bMateInOne);
        ASSERT_EQ(root.ProbeMateFrom7Plies(), bMateInOne);
        ASSERT_EQ(Register().GetElementsCount(), items);
        mates += bMateInOne;
    }
    EXPECT_GT(mates, 3);
}

TEST_F(MateProbe57, ShallowRootNeitherAsksNorStores)
{
    // King and bishop cannot mate; a planted mate under key 5 must not be believed.
    SetUp("k7/8/1K6/8/8/8/7B/8 w - - 0 1", 5, 9);
    Register().Insert(5, root, true);
    const uint32_t items = Register().GetElementsCount();
    EXPECT_FALSE(root.ProbeMateFrom5Plies());
    EXPECT_EQ(Register().GetElementsCount(), items);
}

TEST_F(MateProbe57, DeepRootAnswersFromTheRegisterAndStores)
{
    SetUp("k7/8/1K6/8/8/8/7B/8 w - - 0 1", 5, 11);
    Register().Insert(5, root, true); // a planted answer is used without a search
    EXPECT_TRUE(root.ProbeMateFrom5Plies());

    // A queen far from a mate in four (king and bishop would not do: the reply filter refutes
    // every White move there, and a no-mate resting on the filter is not stored).
    SetUp("8/8/8/3k4/8/8/8/K6Q w - - 0 1", 7, 13);
    EXPECT_EQ(Register().IsMate(7, root, 0, 0), 0xFE);
    EXPECT_FALSE(root.ProbeMateFrom7Plies());
    EXPECT_EQ(Register().IsMate(7, root, 0, 0), 0) << "the no-mate is stored under key 7";

    // A no-mate known only under the heuristics counts in the first pass and not later.
    SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, 11);
    Register().InsertIntoSubregister(5, root, 0, 0);
    EXPECT_FALSE(root.ProbeMateFrom5Plies());
    root.m_cPass = 2;
    EXPECT_TRUE(root.ProbeMateFrom5Plies()) << "Rh8 mates at once";
}

TEST_F(MateProbe57, StalemateIsNoSuccess)
{
    // Bg3 (and Bf4, Be5 ...) leave Black without a move and not in check.
    SetUp("k7/8/1K6/8/8/8/7B/8 w - - 0 1", 5, 5);
    EXPECT_FALSE(root.ProbeMateFrom5Plies());
    EXPECT_FALSE(root.ProbeMateFrom7Plies());
}

// Bounds on random positions that hold whatever the mate-in-two test answers: a mate in one is
// always found, and nothing is claimed that a brute-force search does not confirm.
TEST_F(MateProbe57, BetweenMateInOneAndBruteForce)
{
    int mates = 0;
    for (const auto& board : MakeRandomBoards(400, 1301u)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        root.TryRecountAndValidate(true);
        root.m_shPliesAtRoot = root.m_shPliesLeft = 5;
        root.m_LastMove = TMove{0, 0, 0, 0};
        const bool bMateInOne = root.HasWhiteMateInOne();
        const bool bProbe = root.ProbeMateFrom5Plies();
        if (bMateInOne) {
            ASSERT_TRUE(bProbe);
        }
        if (bProbe && !bMateInOne) {
            ASSERT_TRUE(BruteWhiteMates(BruteFrom(root), 5));
        }
        mates += bMateInOne;
    }
    EXPECT_GT(mates, 3);
}

TEST_F(MateProbe57, EveryBlackReplyAllowsShortMate)
{
    // The only reply Kb8 is met by Rh8 mate.
    SetUp("k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, 4);
    EXPECT_TRUE(root.DoAllBlackRepliesAllowShortMate());
    // A king in the middle escapes.
    SetUp("8/8/8/4k3/8/8/8/K6R b - - 0 1", 4, 4);
    EXPECT_FALSE(root.DoAllBlackRepliesAllowShortMate());
}

TEST_F(MateProbe57, BlackKingEscapes)
{
    // The rook checks on the b-file; c7 and c6 are covered, every escape goes to the edge.
    SetUp("3B4/1k6/8/4N3/8/8/8/1R5K b - - 0 1", 2, 2);
    EXPECT_TRUE(root.AreBlackKingEscapesMated());
    // Without the knight the king steps to c6, away from the edge, and is not mated.
    SetUp("3B4/1k6/8/8/8/8/8/1R5K b - - 0 1", 2, 2);
    EXPECT_FALSE(root.AreBlackKingEscapesMated());
    // A black figure takes the checker.
    SetUp("3B4/1k6/8/4N3/8/8/8/rR5K b - - 0 1", 2, 2);
    EXPECT_FALSE(root.AreBlackKingEscapesMated());
    // Not in check.
    SetUp("3B4/1k6/8/4N3/8/8/8/2R4K b - - 0 1", 2, 2);
    EXPECT_FALSE(root.AreBlackKingEscapesMated());
}
