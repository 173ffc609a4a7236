// The rule block that keeps the black king hemmed in: its variants and exceptions, on nodes
// reached by real moves so that the captures of the line are known.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "common/real_boards.h"
#include "probe_setup.h"

#include <cstring>
#include <vector>

namespace {

// The block on the node under the set, both instances, node and context bytes kept.
int8_t Surrounded(TChessboard& node, uint32_t set = SH_ASSERTBLACKKINGSURROUNDED)
{
    node.m_nSpecialHeuristics = set;
    TChessboard before;
    std::memcpy(static_cast<void*>(&before), &node, sizeof node);
    const TAnalysisContextPlainData& data = *node.m_pAnalysisContext;
    std::vector<unsigned char> dataBefore(sizeof data);
    std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
    TCutOffTest<false> plain(node, nullptr);
    const int8_t r = plain.BlackKingSurrounded();
    TCutOffTest<true> logging(node, nullptr);
    EXPECT_EQ(logging.BlackKingSurrounded(), r);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    EXPECT_EQ(std::memcmp(dataBefore.data(), static_cast<const void*>(&data), sizeof data), 0);
    return r;
}

} // namespace

using SurroundedRules = ProbeTest;

TEST_F(SurroundedRules, OpenKingIsDoubtfulUnlessACaptureIsUnderWay)
{
    struct TCase {
        const char* m_sFen;
        const char* m_sWhite; // White's move, then Black's reply, from the FEN
        const char* m_sBlack;
        int8_t m_cExpected;
    };
    const TCase cases[] = {
        // The king walks in the open against a lone rook.
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", "h1g1", "d5e5", RULE_DOUBTFUL},
        // White has just taken a rook: the line goes on.
        {"8/8/8/3k4/8/8/r7/R6K w - - 0 1", "a1a2", "d5e5", RULE_GO_ON},
        // The queens have just come off, White keeps its queen: no cut.
        {"8/8/8/3k4/8/8/q7/Q6K w - - 0 1", "a1a2", "d5e5", RULE_GO_ON},
        // The same queen moves without an exchange: doubtful.
        {"8/8/8/3k4/8/8/8/Q6K w - - 0 1", "a1a3", "d5e5", RULE_DOUBTFUL},
        // A king boxed in by its own pawns keeps no room to speak of.
        {"8/8/8/2ppp3/2pkp3/2ppp3/8/R6K w - - 0 1", nullptr, nullptr, RULE_GO_ON},
    };
    for (const TCase& t : cases) {
        TChessboard& root = Root(t.m_sFen, 7);
        TChessboard* node = &root;
        if (t.m_sWhite) {
            TChessboard* afterWhite = White(root, t.m_sWhite);
            ASSERT_NE(afterWhite, nullptr) << t.m_sFen;
            node = Black(*afterWhite, t.m_sBlack);
            ASSERT_NE(node, nullptr) << t.m_sFen;
        }
        EXPECT_EQ(Surrounded(*node), t.m_cExpected) << t.m_sFen;
        // The bit off, or a custom forced-mate search: the block never runs.
        EXPECT_EQ(Surrounded(*node, 0), RULE_GO_ON);
        context.m_Heuristics.m_bFFMCustom = 1;
        EXPECT_EQ(Surrounded(*node, SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE), RULE_GO_ON) << t.m_sFen;
        context.m_Heuristics.m_bFFMCustom = 0;
    }
}

// The promotion exception wants a pawn of the seventh rank that promotes now: a queen White
// promoted earlier in the line does not let an open king go. A lone queen keeps the capture
// exceptions out of the way.
TEST_F(SurroundedRules, PromotionExceptionNeedsASeventhRankPawn)
{
    struct TCase {
        const char* m_sFen;
        bool m_bQueenPromoted;
        int8_t m_cExpected;
    };
    const TCase cases[] = {
        {"8/8/8/3k4/8/8/8/Q6K w - - 0 1", true, RULE_DOUBTFUL},
        {"n7/P7/8/3k4/8/8/8/Q6K w - - 0 1", true, RULE_DOUBTFUL}, // the pawn is stopped
        {"8/P7/8/3k4/8/8/8/Q6K w - - 0 1", false, RULE_GO_ON},
    };
    for (const TCase& t : cases) {
        TChessboard* afterWhite = White(Root(t.m_sFen, 7), "a1a3");
        ASSERT_NE(afterWhite, nullptr) << t.m_sFen;
        TChessboard* node = Black(*afterWhite, "d5e5");
        ASSERT_NE(node, nullptr) << t.m_sFen;
        if (t.m_bQueenPromoted)
            node->m_shState |= STATE_QUEEN_PROMOTED;
        EXPECT_EQ(Surrounded(*node), t.m_cExpected) << t.m_sFen;
    }
}

TEST_F(SurroundedRules, StrictVariantCountsTheFlights)
{
    struct TCase {
        const char* m_sFen;
        int8_t m_cExpected;
    };
    const TCase cases[] = {
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", RULE_DOUBTFUL},  // eight flights, no mate
        {"6k1/R7/6K1/8/8/8/8/8 w - - 0 1", RULE_GO_ON},     // two flights at most
        {"5k2/8/4K3/8/8/8/8/R7 w - - 0 1", RULE_DOUBTFUL},  // three flights, Ra8+ is no mate
    };
    for (const TCase& t : cases) {
        TChessboard& b = Root(t.m_sFen, 5);
        context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
        EXPECT_EQ(Surrounded(b), t.m_cExpected) << t.m_sFen;
    }
}

// A king with at most three fields not held by its own men (two for the strict variant) is let
// through before any count: every count the block compares would have let it through too.
TEST(SurroundedRulesShortcut, FewOpenNeighboursNeverCut)
{
    int boxed = 0, boxedStrict = 0;
    for (const auto& board : MakeRandomAndRealBoards(3000, 7321)) {
        TSearchSetup s;
        if (!s.SetUpRandom(*board, 7))
            continue;
        TChessboard& b = s.root;
        int open = 0;
        for (const uint8_t field : KING_NEIGHBOURS[b.BlackKingField()])
            open += !(b.m_cFields[field] & FIGURE_BLACK);
        if (open > 3)
            continue;
        ++boxed;
        for (uint8_t limit = 3; limit <= 7; ++limit) {
            for (const int8_t mode : {-1, 0, 1})
                EXPECT_LE(b.EvaluateBlackKingFreeFields(limit, mode), 3) << BoardText(b);
            EXPECT_LE(b.EvaluateBlackKingFreeFieldsEdgeHalf(limit), 3) << BoardText(b);
        }
        b.m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
        EXPECT_EQ(TCutOffTest<false>(b, nullptr).BlackKingSurrounded(), RULE_GO_ON) << BoardText(b);
        if (open <= 2) {
            ++boxedStrict;
            EXPECT_LE(b.CountBlackKingFlightFieldsFrom(b.m_cBlackKingFile, b.m_cBlackKingRank), 2) << BoardText(b);
            s.context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
            EXPECT_EQ(TCutOffTest<false>(b, nullptr).BlackKingSurrounded(), RULE_GO_ON) << BoardText(b);
        }
    }
    EXPECT_GT(boxed, 250);
    EXPECT_GT(boxedStrict, 90);
}
