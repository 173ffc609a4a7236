// The blocked-figure rule of the cut-off test on short lines: the listed black figure moves,
// and the rule tolerates it, marks the reply or calls the line doubtful.
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "board/special_heuristic_bits.h"
#include "context_bytes.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TBlockedCase {
    const char* m_sFen;                 // White to move
    uint16_t m_shPlies;                 // at the root
    const char* m_sListed;              // the listed initial field, or "" for an empty list
    std::vector<const char*> m_vMoves;  // White and Black alternately, Black last
    bool m_bBoardSlots;
    uint32_t m_nExtraBits;
    int8_t m_cExpected; // the block's answer
    bool m_bMarked;
    const char* m_sWhy;
};

void CheckCase(const TBlockedCase& c)
{
    TSearchSetup s;
    s.SetUpFen(c.m_sFen, c.m_shPlies);
    // The root is the start of the solve: no figure lost yet.
    s.CountStartFiguresAtRoot();
    std::memset(s.root.m_cBlockedFigures, 0xFF, sizeof s.root.m_cBlockedFigures);
    s.context.m_Heuristics.m_bUseBoardBlockedFigures = c.m_bBoardSlots;
    s.context.m_Heuristics.m_cBlockedFigureCount = 0;
    if (*c.m_sListed) {
        s.context.m_Heuristics.m_cBlockedFigureCount = 1;
        s.context.m_Heuristics.m_cBlockedFigureFields[0] = Field(c.m_sListed);
        s.root.m_cBlockedFigures[0] = Field(c.m_sListed);
    }
    s.root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK | c.m_nExtraBits;
    TChessboard* b = &s.root;
    for (size_t i = 0; i < c.m_vMoves.size(); ++i) {
        b = i % 2 == 0 ? s.White(*b, c.m_vMoves[i]) : s.Black(*b, c.m_vMoves[i]);
        ASSERT_NE(b, nullptr) << c.m_sWhy << ": " << c.m_vMoves[i];
    }
    int8_t results[2];
    for (int instance = 0; instance < 2; ++instance) {
        TChessboard before;
        std::memcpy(static_cast<void*>(&before), b, sizeof *b);
        const std::vector<unsigned char> dataBefore = ContextBytes(*b);
        TMove reply = b->m_LastMove;
        if (instance == 0) {
            TCutOffTest<false> test(*b, &reply);
            results[instance] = test.BlockedFigures();
            EXPECT_FALSE(test.m_bTolerated) << c.m_sWhy;
        } else {
            TCutOffTest<true> test(*b, &reply);
            results[instance] = test.BlockedFigures();
        }
        EXPECT_EQ(results[instance], c.m_cExpected) << c.m_sWhy << " (instance " << instance << ")";
        EXPECT_EQ((reply.m_cPromotion & 0x80) != 0, c.m_bMarked) << c.m_sWhy;
        EXPECT_EQ(std::memcmp(&before, b, sizeof *b), 0) << c.m_sWhy;
        EXPECT_TRUE(ContextBytes(*b) == dataBefore) << c.m_sWhy;
    }
    // The whole test under the bit agrees with the block where the block decides.
    if (c.m_cExpected == RULE_DOUBTFUL) {
        EXPECT_EQ(RunCutOffTest<false>(b, nullptr), CUT_OFF_DOUBTFUL) << c.m_sWhy;
    }
}

// A black knight on d4 (listed), the black king in the h8 corner with three flights.
const char* const KNIGHT = "7k/8/8/8/3n4/8/8/R3K3 w - - 0 1";
const char* const KNIGHT_PAWN = "7k/8/8/8/3nP3/8/8/R3K3 w - - 0 1";

const TBlockedCase CASES[] = {
    {KNIGHT, 7, "d4", {"a1a2", "d4f5"}, true, 0, RULE_DOUBTFUL, false, "slots: the knight gets loose, no probe excuses it"},
    {KNIGHT, 7, "d4", {"a1a2", "d4f5"}, false, 0, RULE_DOUBTFUL, false, "no slots: first move, not en prise"},
    {KNIGHT_PAWN, 7, "d4", {"a1a2", "d4f5"}, true, 0, RULE_GO_ON, true, "slots: en prise to a pawn, marked"},
    {KNIGHT_PAWN, 7, "d4", {"a1a2", "d4f5"}, false, 0, RULE_GO_ON, false, "no slots: en prise, tolerated"},
    {KNIGHT, 9, "d4", {"a1b1", "d4f5", "b1c1", "f5e3"}, true, 0, RULE_GO_ON, false, "slots: back next to its initial field"},
    {"7k/8/4n3/8/8/8/8/1R2K3 w - - 0 1", 9, "d4", {"b1c1", "e6d4", "c1b1", "d4f5"}, false, 0, RULE_GO_ON, false,
     "no slots: the figure came onto the initial field during the line"},
    {"7k/8/8/8/3b4/8/8/1R2K3 w - - 0 1", 7, "d4", {"b1c1", "d4a7"}, true, 0, RULE_GO_ON, false, "a bishop onto the border"},
    {"7k/8/8/8/3b4/8/8/1R2K3 w - - 0 1", 7, "d4", {"b1c1", "d4a7"}, true, SH_SWEEPINGWHITEROOK, RULE_DOUBTFUL, false,
     "the border does not excuse it with the sweeping rook"},
    {"7k/8/8/r7/8/8/8/4K1N1 w - - 0 1", 7, "a5", {"g1f3", "a5a1"}, true, 0, RULE_GO_ON, false, "a rook into the corner"},
    {"7k/8/8/r7/8/8/8/B3K1N1 w - - 0 1", 7, "a5", {"g1f3", "a5a1"}, true, 0, RULE_DOUBTFUL, false,
     "a rook takes a bishop in the corner: no probe finds a mate, balance below 1"},
    {"7k/8/8/8/P7/8/8/4K3 w - - 0 1", 7, "", {"e1d1", "h8g8"}, true, 0, RULE_DOUBTFUL, false,
     "king and pawns, the leading pawn on the 4th rank"},
    {"7k/8/P7/8/8/8/8/4K3 w - - 0 1", 7, "", {"e1d1", "h8g8"}, true, 0, RULE_GO_ON, false, "the leading pawn on the 6th rank"},
    {KNIGHT, 7, "", {"a1a2", "d4f5"}, true, 0, RULE_GO_ON, false, "an empty list: only the preliminaries decide"},
    {"7k/8/8/8/3n4/8/2Q5/R3K3 w - - 0 1", 7, "d4", {"a1a2", "d4e6"}, true, 0, RULE_DOUBTFUL, false,
     "queen and rook, nothing won: the loose knight is not excused"},
    {"7k/1P6/8/8/3n4/8/2Q5/R3K3 w - - 0 1", 7, "d4", {"a1a2", "d4e6"}, true, 0, RULE_GO_ON, false,
     "the pawn about to queen counts as a figure won"},
    {"7k/5K2/8/8/3n4/8/8/6R1 w - - 0 1", 7, "d4", {"g1g2", "d4b5"}, false, 0, RULE_ACCEPT, false,
     "no slots: the loose knight cannot stop Rh2 mate, which settles the line"},
};

} // namespace

TEST(BlockedFigureRules, Cases)
{
    for (const TBlockedCase& c : CASES)
        CheckCase(c);
}

TEST(BlockedFigureRules, NeverReadsBeyondTheList)
{
    // A count beyond the eight slots and fields off the board read nothing outside them.
    TSearchSetup s;
    s.SetUpFen(KNIGHT, 7);
    std::memset(s.root.m_cBlockedFigures, 0xFF, sizeof s.root.m_cBlockedFigures);
    s.root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    for (const bool bSlots : {true, false}) {
        s.context.m_Heuristics.m_bUseBoardBlockedFigures = bSlots;
        s.context.m_Heuristics.m_cBlockedFigureCount = 200;
        std::memset(s.context.m_Heuristics.m_cBlockedFigureFields, 200, sizeof s.context.m_Heuristics.m_cBlockedFigureFields);
        TChessboard* b = s.Black(*s.White(s.root, "a1a2"), "d4f5");
        ASSERT_NE(b, nullptr);
        b->m_cBlockedFigures[3] = Field("f5"); // a slot on the figure whose initial field is off the board
        TCutOffTest<false> test(*b, nullptr);
        EXPECT_EQ(test.BlockedFigures(), RULE_GO_ON);
    }
}

TEST(BlockedFigureRules, TheSlotUnderTestStaysWritten)
{
    // The knight of slot 1 gets loose; the context keeps the slot of the figure last tested.
    TSearchSetup s;
    s.SetUpFen(KNIGHT, 7);
    s.CountStartFiguresAtRoot();
    std::memset(s.root.m_cBlockedFigures, 0xFF, sizeof s.root.m_cBlockedFigures);
    s.root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    s.context.m_Heuristics.m_bUseBoardBlockedFigures = true;
    s.context.m_Heuristics.m_cBlockedFigureCount = 2;
    s.context.m_Heuristics.m_cBlockedFigureFields[0] = Field("h8");
    s.context.m_Heuristics.m_cBlockedFigureFields[1] = Field("d4");
    s.root.m_cBlockedFigures[1] = Field("d4");
    s.context.m_Heuristics.m_cBlockedFigureSlot = 0;
    TChessboard* b = s.Black(*s.White(s.root, "a1a2"), "d4f5");
    ASSERT_NE(b, nullptr);
    TMove reply = b->m_LastMove;
    TCutOffTest<false> test(*b, &reply);
    EXPECT_EQ(test.BlockedFigures(), RULE_DOUBTFUL);
    EXPECT_EQ(s.context.m_Heuristics.m_cBlockedFigureSlot, 1);
}

TEST(BlockedFigureRules, UnstoppablePawnAfterHangingMove)
{
    struct TCase {
        const char* m_sFen; // White to move, the black knight on e4 hangs to the rook
        bool m_bExpected;
        const char* m_sWhy;
    } cases[] = {
        {"7k/8/8/8/4n3/8/P7/K3R3 w - - 0 1", true, "the a-pawn outruns the king"},
        {"8/1k6/8/8/4n3/8/P7/K3R3 w - - 0 1", false, "the king catches the pawn"},
        {"7k/8/8/3p4/4n3/8/P7/K3R3 w - - 0 1", false, "the knight is covered"},
        {"7k/7b/8/8/4n3/8/P7/K3R3 w - - 0 1", false, "Black has a second figure"},
        {"7k/8/8/8/4n3/p7/P7/K3R3 w - - 0 1", false, "a black pawn stands in the path"},
        {"7k/P7/8/8/4n3/8/8/K3R3 w - - 0 1", true, "a 7th-rank pawn that queens"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 5);
        EXPECT_EQ(s.root.HasUnstoppablePawnAfterHangingMove(Field("e4")), t.m_bExpected) << t.m_sWhy;
    }
}
