// The answer-count ordering of the root moves: values and marks from the groups, the order kept
// within a count, the moves sent to the front or the back, and the guard against uniform counts.
#include "candidates/root_answer_counts.h"
#include "common/board_setup.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct RootAnswerCountTest : ::testing::Test, TSearchSetup {
    static TMove M(const char* text, uint8_t marks = 0)
    {
        TMove m = ParseMove(text);
        m.m_cPromotion |= marks;
        m.m_cValue = 0x33;
        return m;
    }
    static std::string Text(const TMove& m)
    {
        return std::string{char('a' + FileOf(m.m_cFrom)), char('1' + RankOf(m.m_cFrom)), char('a' + FileOf(m.m_cTo)),
                           char('1' + RankOf(m.m_cTo))};
    }
    std::vector<std::string> Order(const TMove* list, int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Text(list[i]));
        return out;
    }
    TMove list[64];
};

} // namespace

TEST_F(RootAnswerCountTest, GroupsGiveValuesMarksAndKeepTheirOrder)
{
    SetUpFen("k7/8/1K6/8/8/8/8/2Q2R2 w - - 0 1", 5);
    const TAnswerGroups groups{{-1, {M("b6a7")}},
                               {0, {M("c1c7")}},
                               {1, {M("c1c2"), M("c1c3")}},
                               {3, {M("f1f2"), M("f1f3"), M("f1f4")}}};
    const int n = OrderRootMovesByAnswerCount(root, groups, {}, nullptr, false, {}, {}, list);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(Order(list, n), (std::vector<std::string>{"c1c7", "c1c2", "c1c3", "f1f2", "f1f3", "f1f4"}));
    const uint8_t values[] = {0, 1, 1, 3, 3, 3};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(list[i].m_cValue, values[i]) << i;
        EXPECT_EQ((list[i].m_cPromotion & ROOT_MARK_FEW_ANSWERS) != 0, values[i] <= 1) << i;
    }
    EXPECT_EQ(GetAnswerCountFromMap(M("f1f3"), groups), 3);
    EXPECT_EQ(GetAnswerCountFromMap(M("b6a7"), groups), -1);
    EXPECT_THROW(GetAnswerCountFromMap(M("f1f8"), groups), std::runtime_error);
}

TEST_F(RootAnswerCountTest, MovesSentToTheFrontOrTheBack)
{
    SetUpFen("k7/8/1K6/8/8/8/8/2Q2R2 w - - 0 1", 5);
    // A line-crossing move and a preferred move go to the front as stored in their group.
    const TAnswerGroups groups{{2, {M("c1c2"), M("c1c3")}}, {4, {M("f1f2"), M("f1f3", ROOT_MARK_LINE_CROSSING)}}};
    int n = OrderRootMovesByAnswerCount(root, groups, {}, nullptr, false, {}, {M("c1c3")}, list);
    EXPECT_EQ(Order(list, n), (std::vector<std::string>{"f1f3", "c1c3", "c1c2", "f1f2"}));
    EXPECT_EQ(list[0].m_cValue, 0x33) << "a move brought to the front keeps its value byte as handed in";
    // Probe moves go to the front only under zugzwang.
    const std::set<TMove, MoveIdentityLess> probes{M("f1f2")};
    n = OrderRootMovesByAnswerCount(root, {{2, {M("c1c2"), M("f1f2")}}}, {}, nullptr, false, probes, {}, list);
    EXPECT_EQ(Order(list, n), (std::vector<std::string>{"c1c2", "f1f2"}));
    n = OrderRootMovesByAnswerCount(root, {{2, {M("c1c2"), M("f1f2")}}}, {}, nullptr, true, probes, {}, list);
    EXPECT_EQ(Order(list, n), (std::vector<std::string>{"f1f2", "c1c2"}));
    // A "~" indication sends its move behind the others, a plain one before them.
    TSortIndicationMap indications;
    ParseSortIndications(indications, "~Qc2, Rf3");
    n = OrderRootMovesByAnswerCount(root, {{1, {M("c1c2"), M("c1c3")}}, {2, {M("f1f2"), M("f1f3")}}}, {}, &indications,
                                    false, {}, {}, list);
    EXPECT_EQ(Order(list, n).back(), "c1c2");
    EXPECT_EQ(Order(list, n).front(), "f1f3");
    // An item of the first move that follows the line: at the root there is no earlier move
    // to follow, so it matches.
    ParseSortIndications(indications, "1.Rf3");
    ASSERT_TRUE(indications[1].at(0).m_bFollowsLine);
    n = OrderRootMovesByAnswerCount(root, {{1, {M("c1c2"), M("c1c3")}}, {2, {M("f1f2"), M("f1f3")}}}, {}, &indications,
                                    false, {}, {}, list);
    EXPECT_EQ(Order(list, n).front(), "f1f3");
}

TEST_F(RootAnswerCountTest, UniformCountsHandOverUnlessTheFirstMoveChecks)
{
    SetUpFen("k7/8/1K6/8/8/8/8/2Q2R2 w - - 0 1", 13);
    TMove moves[MAX_MOVES];
    const uint8_t n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    ASSERT_GT(n, 15);
    TMove quiet = ParseMove("f1f2"), check = ParseMove("c1c8");
    EXPECT_FALSE(root.IsCheckingMove(quiet));
    EXPECT_TRUE(root.IsCheckingMove(check));
    EXPECT_FALSE(root.IsCheckingMove(ParseMove("b6a7"))); // not a legal move
    for (uint8_t i = 0; i < n; ++i)
        moves[i].m_cValue = 3;
    moves[0] = quiet;
    moves[0].m_cValue = 3;
    EXPECT_TRUE(AreAnswerCountsTooUniform(root, moves, n));
    moves[0] = check;
    moves[0].m_cValue = 3;
    EXPECT_FALSE(AreAnswerCountsTooUniform(root, moves, n));
    // Varied counts keep the answer-count ordering.
    moves[0] = quiet;
    for (uint8_t i = 0; i < n; ++i)
        moves[i].m_cValue = static_cast<uint8_t>(i % 3);
    EXPECT_FALSE(AreAnswerCountsTooUniform(root, moves, n));
    // Too few plies left.
    SetUpFen("k7/8/1K6/8/8/8/8/2Q2R2 w - - 0 1", 11);
    for (uint8_t i = 0; i < n; ++i)
        moves[i].m_cValue = 3;
    EXPECT_FALSE(AreAnswerCountsTooUniform(root, moves, n));
}

TEST_F(RootAnswerCountTest, RootMovesGroupedByAnswerCount)
{
    SetUpFen("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    TMove moves[MAX_MOVES];
    const uint8_t n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, &root, sizeof(TChessboard));
    TAnswerGroups groups, quiet;
    TCheckLevels levels;
    CollectRootAnswerCounts(root, n, moves, groups, quiet, levels);
    EXPECT_EQ(std::memcmp(before, &root, sizeof(TChessboard)), 0) << "the root changed";
    // Every move in exactly one group, each group in the order of the list.
    int total = 0;
    for (const auto& [key, group] : groups) {
        int last = -1;
        for (const TMove& m : group) {
            int at = 0;
            while (at < n && !AreMovesEqual(moves[at], m))
                ++at;
            ASSERT_LT(at, n);
            EXPECT_GT(at, last) << "equal counts keep the list's order";
            last = at;
            ++total;
        }
    }
    EXPECT_EQ(total, n);
    // The mate and the stalemate leave Black no reply: count 0 and the few-answers mark.
    for (const char* text : {"c1c8", "c1c7"}) {
        const TMove m = ParseMove(text);
        EXPECT_EQ(GetAnswerCountFromMap(m, groups), 0) << text;
        const int out = OrderRootMovesByAnswerCount(root, groups, levels, nullptr, false, {}, {}, list);
        EXPECT_EQ(out, n);
        int at = 0;
        while (at < out && !AreMovesEqual(list[at], m))
            ++at;
        ASSERT_LT(at, out) << text;
        EXPECT_EQ(list[at].m_cValue, 0) << text;
        EXPECT_NE(list[at].m_cPromotion & ROOT_MARK_FEW_ANSWERS, 0) << text;
    }
    EXPECT_EQ(levels[ParseMove("c1c8")], 1);
    EXPECT_EQ(levels[ParseMove("c1c7")], 0);
    // Quiet groups hold only the moves without check.
    for (const auto& [key, group] : quiet)
        for (const TMove& m : group)
            EXPECT_EQ(levels[m], 0);
}

TEST_F(RootAnswerCountTest, CrossingBlackLines)
{
    struct Case {
        const char* fen;
        const char* move;
        bool expected;
    } cases[] = {
        {"7k/2b5/8/r7/8/8/8/K3R3 w - - 0 1", "e1e5", true},   // rook a5 and bishop c7 cross on e5
        {"7k/8/8/r6r/8/8/8/K3R3 w - - 0 1", "e1e5", false},   // both along the 5th rank
        {"4q2k/2b5/8/r6r/8/8/8/K3R3 w - - 0 1", "e1e5", true}, // three lines
        {"7k/2b5/8/r3p3/8/8/8/K3R3 w - - 0 1", "e1e5", false}, // a black figure stands there
        {"7k/8/8/r7/8/8/8/K3R3 w - - 0 1", "e1e5", false},    // one line only
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 5);
        EXPECT_EQ(root.IsFieldOnTwoBlackLines(ParseMove(c.move)), c.expected) << c.fen;
    }
}
