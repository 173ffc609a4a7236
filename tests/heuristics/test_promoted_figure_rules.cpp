// The promoted-figure rules of the cut-off test on short lines: Black promotes, White moves,
// the new figure moves; the verdict and the mark on the reply.
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "board/special_heuristic_bits.h"
#include "context_bytes.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TPromotedCase {
    const char* m_sFen;      // White to move, 9 plies
    const char* m_sMoves[4]; // White, Black promotes, White, the promoted figure
    bool m_bStrict;
    int8_t m_cExpected;      // the whole test's answer
    bool m_bMarked;          // the reply carries the exception mark
    const char* m_sWhy;
};

// The block of one bit on the line's last node, both instances, checked to leave the node and
// the context's plain data as they were.
void CheckCase(const TPromotedCase& c, uint32_t bit)
{
    TSearchSetup s;
    s.SetUpFen(c.m_sFen, 9);
    s.context.m_Control.m_bDontLetPromotedMoveStrict = c.m_bStrict;
    TChessboard* b = &s.root;
    for (int i = 0; i < 4; ++i) {
        b = i % 2 == 0 ? s.White(*b, c.m_sMoves[i]) : s.Black(*b, c.m_sMoves[i]);
        ASSERT_NE(b, nullptr) << c.m_sWhy << ": " << c.m_sMoves[i];
    }
    ASSERT_NE(b->m_shState & STATE_BLACK_PROMOTIONS, 0) << c.m_sWhy;
    b->m_nSpecialHeuristics = bit;
    for (int instance = 0; instance < 2; ++instance) {
        TChessboard before;
        std::memcpy(static_cast<void*>(&before), b, sizeof *b);
        const std::vector<unsigned char> dataBefore = ContextBytes(*b);
        TMove reply = b->m_LastMove;
        // The reason the logging instance records is its own output, not a word it must keep.
        const int32_t reason = b->m_pAnalysisContext->m_Control.m_nDoubtfulReason;
        const int8_t r = instance == 0 ? RunCutOffTest<false>(b, &reply) : RunCutOffTest<true>(b, &reply);
        b->m_pAnalysisContext->m_Control.m_nDoubtfulReason = reason;
        EXPECT_EQ(r, c.m_cExpected) << c.m_sWhy << " (instance " << instance << ")";
        EXPECT_EQ((reply.m_cPromotion & 0x80) != 0, c.m_bMarked) << c.m_sWhy;
        EXPECT_EQ(std::memcmp(&before, b, sizeof *b), 0) << c.m_sWhy;
        EXPECT_TRUE(ContextBytes(*b) == dataBefore) << c.m_sWhy;
    }
    // Without its bit the block never runs; without a promotion in the line it hands on.
    TMove reply = b->m_LastMove;
    b->m_nSpecialHeuristics = 0;
    EXPECT_EQ(RunCutOffTest<false>(b, &reply), CUT_OFF_ALLOWED) << c.m_sWhy;
    b->m_nSpecialHeuristics = bit;
    b->m_shState &= static_cast<uint16_t>(~STATE_BLACK_PROMOTIONS);
    TCutOffTest<false> test(*b, &reply);
    EXPECT_EQ(bit == SH_DONTLETPROMOTEDQUEENMOVE ? test.PromotedQueenMoves() : test.PromotedFigureMoves(), RULE_GO_ON);
    EXPECT_EQ(reply.m_cPromotion & 0x80, 0);
}

// K+R against a promoted queen, the black king in the a8 corner.
const char* const QUEEN_FEN = "k7/8/1K6/8/8/8/p7/7R w - - 0 1";
const char* const QUEEN_BISHOP_FEN = "k7/8/1K6/8/8/8/p7/6BR w - - 0 1";
const char* const UNMASK_FEN = "8/PR6/N3Kp1Q/8/2k5/8/3p4/8 w - - 0 1";

const TPromotedCase QUEEN_CASES[] = {
    {QUEEN_FEN, {"h1h3", "a2a1q", "h3h5", "a1e5"}, false, 0, false, "non-strict: en prise on the rook's rank is allowed"},
    {QUEEN_FEN, {"h1h3", "a2a1q", "h3h5", "a1e5"}, true, 0, true, "strict: en prise is allowed and marked"},
    {QUEEN_FEN, {"h1h3", "a2a1q", "h3h2", "a1e5"}, false, 1, false, "non-strict: loose queen, no short mate"},
    {QUEEN_FEN, {"h1h3", "a2a1q", "h3h2", "a1e5"}, true, 1, false, "strict: loose queen, no short mate"},
    {QUEEN_FEN, {"h1h3", "a2a1q", "h3h4", "a1a7"}, true, 0, true, "strict: next to its king, one white figure: en prise, marked"},
    {QUEEN_BISHOP_FEN, {"h1h3", "a2a1q", "h3h4", "a1a7"}, true, 0, false, "next to its king with two white figures"},
    // Kc4 keeps one flight that no white figure can unmask; White has just promoted to a queen,
    // so the short probe runs and finds the mate.
    {UNMASK_FEN, {"h6f6", "d2d1q", "a7a8q", "d1d2"}, false, 0, false, "non-strict: one flight, White's queen promotion: probed"},
    {UNMASK_FEN, {"h6f6", "d2d1q", "a7a8q", "d1d2"}, true, 0, false, "strict: one flight, White's queen promotion: probed"},
};

// K+R against a promoted knight.
const char* const KNIGHT_FEN = "k7/8/1K6/8/8/8/1p6/7R w - - 0 1";

const TPromotedCase KNIGHT_CASES[] = {
    {KNIGHT_FEN, {"h1h3", "b2b1n", "h3h4", "b1d2"}, false, 0, false, "loose knight, but Rh8 mates at once"},
    {KNIGHT_FEN, {"h1h3", "b2b1n", "b6c6", "b1d2"}, false, 1, false, "loose knight and no mate in one"},
    {KNIGHT_FEN, {"h1h3", "b2b1n", "h3h2", "b1d2"}, false, 0, false, "en prise to the rook"},
    {KNIGHT_FEN, {"h1h3", "b2b1n", "h3h2", "b1d2"}, true, 0, true, "strict: en prise, marked"},
};

} // namespace

TEST(PromotedFigureRules, PromotedQueenMoves)
{
    for (const TPromotedCase& c : QUEEN_CASES)
        CheckCase(c, SH_DONTLETPROMOTEDQUEENMOVE);
}

TEST(PromotedFigureRules, AnyPromotedFigureMoves)
{
    // The queen cases hold for the rule of any figure too.
    for (const TPromotedCase& c : QUEEN_CASES)
        CheckCase(c, SH_DONTLETPROMOTEDFIGUREMOVE);
    for (const TPromotedCase& c : KNIGHT_CASES)
        CheckCase(c, SH_DONTLETPROMOTEDFIGUREMOVE);
}

TEST(PromotedFigureRules, QueenRuleIgnoresOtherFiguresAndOldQueens)
{
    // A promoted knight is no matter for the queen rule.
    CheckCase({KNIGHT_FEN, {"h1h3", "b2b1n", "b6c6", "b1d2"}, false, 0, false, "queen rule, knight moves"},
              SH_DONTLETPROMOTEDQUEENMOVE);
    // A queen Black had from the start is no promoted one, once the problem counts it.
    for (const uint8_t startQueens : {0, 1}) {
        TSearchSetup s;
        s.SetUpFen("k7/8/1K6/8/8/8/1p6/q6R w - - 0 1", 9);
        s.problem.m_cStartBlackQueens = startQueens;
        TChessboard* b = s.White(s.root, "h1h3");
        ASSERT_NE(b = s.Black(*b, "b2b1q"), nullptr);
        ASSERT_NE(b = s.White(*b, "b6c6"), nullptr);
        ASSERT_NE(b = s.Black(*b, "a1e5"), nullptr);
        b->m_nSpecialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
        EXPECT_EQ(RunCutOffTest<false>(b, nullptr), startQueens ? CUT_OFF_ALLOWED : CUT_OFF_DOUBTFUL);
    }
}

TEST(PromotedFigureRules, TakingABlockedPawnIsTakingAPawn)
{
    // The knight takes the pawn on d2 that the rook guards: a blocked pawn is still a pawn, so
    // the knight goes en prise for no more than a pawn and the line goes on.
    for (const bool bStrict : {false, true}) {
        TSearchSetup s;
        s.SetUpFen("k7/8/1K6/8/8/8/1p1P4/7R w - - 0 1", 9);
        s.root.m_cFields[Field("d2")] = WHITE_BLOCKED_PAWN;
        s.context.m_Control.m_bDontLetPromotedMoveStrict = bStrict;
        TChessboard* b = s.Line({"h1h2", "b2b1n", "b6c6", "b1d2"});
        ASSERT_NE(b, nullptr);
        b->m_nSpecialHeuristics = SH_DONTLETPROMOTEDFIGUREMOVE;
        TMove reply = b->m_LastMove;
        EXPECT_EQ(RunCutOffTest<false>(b, &reply), CUT_OFF_ALLOWED) << bStrict;
        EXPECT_EQ((reply.m_cPromotion & 0x80) != 0, bStrict);
    }
}
