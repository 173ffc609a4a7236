// The edge rule of the cut-off test: the strict form (the king may not move), the relaxed form
// (the king stays on its edge), the corner fields, and the deferred check that lets a line off
// the edge go on for a few plies.
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "common/real_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TEdgeCase {
    const char* m_sFen;   // Black to move
    const char* m_sReply; // the reply under test
    std::function<void(TAnalysisContext&, TChessboard&)> m_fnSetUp;
    int8_t m_cExpected;
    const char* m_sWhy;
};

// The edge rules' own verdict out of the frame's answer: a block that decides returns before the
// closing material tests, so "mate impossible" (their judgement of these small positions under a
// heuristic) means the rule let the line go on.
int8_t RuleVerdict(int8_t r) { return r == CUT_OFF_MATE_IMPOSSIBLE ? CUT_OFF_ALLOWED : r; }

// The pass start makes the strict form the default.
// The problem's start position as the root: no figure captured yet.
void StartAtRoot(TSearchSetup& s)
{
    s.CountStartFiguresAtRoot();
}

void Relaxed(TAnalysisContext& c, TChessboard&) { c.m_Heuristics.m_bDontLetBlackKingMove = 0; }

// The line from the FEN (10 plies at the root with Black to move, 11 with White) and the test on
// its last node, a Black reply, with the set; the node and the nesting counter come back as they
// were, and the context too unless the reply was marked for the deferred check.
int8_t RunEdgeCase(TSearchSetup& s, const TEdgeCase& t, TMove* move, TChessboard** out = nullptr,
                   uint32_t set = SH_KEEPKINGONTHEEDGE)
{
    const bool bWhiteFirst = std::strstr(t.m_sFen, " w ") != nullptr;
    s.SetUpFen(t.m_sFen, bWhiteFirst ? 11 : 10);
    s.root.m_nSpecialHeuristics = set;
    StartAtRoot(s);
    t.m_fnSetUp(s.context, s.root);
    std::istringstream line(t.m_sReply);
    std::string step;
    TChessboard* node = &s.root;
    bool bWhite = bWhiteFirst;
    while (node && line >> step) {
        node = bWhite ? s.White(*node, step.c_str()) : s.Black(*node, step.c_str());
        bWhite = !bWhite;
    }
    EXPECT_NE(node, nullptr) << t.m_sFen << " " << t.m_sReply;
    if (!node)
        return -2;
    t.m_fnSetUp(s.context, *node);
    if (out)
        *out = node;
    std::vector<unsigned char> before(sizeof(TChessboard));
    std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
    const TAnalysisContextPlainData& data = s.context;
    std::vector<unsigned char> dataBefore(sizeof data);
    std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
    const uint8_t nesting = s.context.m_Control.m_cHeuristicTestNesting;
    const uint8_t flags = move ? move->m_cPromotion : 0;
    const int8_t r = IsMateDoubtfulByHeuristics(node, move);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0) << t.m_sWhy;
    EXPECT_EQ(s.context.m_Control.m_cHeuristicTestNesting, nesting);
    // The move-logging instance answers alike; the reason it records is its own output.
    const int32_t reason = s.context.m_Control.m_nDoubtfulReason;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), RunCutOffTest<false>(node, nullptr)) << t.m_sWhy;
    s.context.m_Control.m_nDoubtfulReason = reason;
    if (!move || move->m_cPromotion == flags) {
        EXPECT_EQ(std::memcmp(dataBefore.data(), static_cast<const void*>(&data), sizeof data), 0) << t.m_sWhy;
    }
    return RuleVerdict(r);
}

// The last move of a line.
TMove LastMove(const char* line)
{
    const std::string text(line);
    return TSearchSetup::ParseMove(text.substr(text.rfind(' ') == std::string::npos ? 0 : text.rfind(' ') + 1));
}

void Strict(TAnalysisContext& c, TChessboard&) { c.m_Heuristics.m_bDontLetBlackKingMove = 1; }

} // namespace

TEST(EdgeRule, StrictAndRelaxedVariants)
{
    const TEdgeCase cases[] = {
        // Relaxed: along the edge goes on, off the edge without a quick mate is cut.
        {"8/8/8/7k/8/8/8/KR6 b - - 0 1", "h5h4", Relaxed, 0, "relaxed: along the edge"},
        {"8/8/8/7k/8/8/8/KR6 b - - 0 1", "h5g5", Relaxed, 1, "relaxed: off the edge"},
        // Strict: any king move is cut unless White mates at once.
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8h7", Strict, 1, "strict: the king moved"},
        {"7k/8/5K2/8/8/8/8/6Q1 b - - 0 1", "h8h7", Strict, 0, "strict: Qg7 mates"},
        // Strict: a pawn move is no king move; without the exceptions flag it goes on.
        {"7k/7p/8/8/8/8/8/KR6 b - - 0 1", "h7h6", Strict, 0, "strict: a pawn move"},
        // Strict suspended by the sea-snake pendulum: the relaxed form lets the edge move go.
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8h7",
         [](TAnalysisContext& c, TChessboard& b) {
             c.m_Heuristics.m_bDontLetBlackKingMove = 1;
             b.m_shState |= STATE_SEASNAKE_PENDULUM;
         },
         0, "pendulum: relaxed"},
        // Strict, but under a custom forced-mate search: relaxed.
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8h7",
         [](TAnalysisContext& c, TChessboard& b) {
             c.m_Heuristics.m_bDontLetBlackKingMove = 1;
             c.m_Heuristics.m_bFFMCustom = 1;
             b.m_nSpecialHeuristics |= SH_FINDFORCEDMATE;
         },
         0, "custom forced mate: relaxed"},
        // Strict with Black's heavy figures gone since the pass started: the edge suffices.
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8h7",
         [](TAnalysisContext& c, TChessboard&) {
             c.m_Heuristics.m_bDontLetBlackKingMove = 1;
             c.m_Heuristics.m_cRootBlackMajorCount = 1;
             c.m_Control.m_cRootWhiteMajorCount = 1;
         },
         0, "strict: kept material, king on the edge"},
        {"8/7k/8/8/8/8/8/KR6 b - - 0 1", "h7g6",
         [](TAnalysisContext& c, TChessboard&) {
             c.m_Heuristics.m_bDontLetBlackKingMove = 1;
             c.m_Heuristics.m_cRootBlackMajorCount = 1;
             c.m_Control.m_cRootWhiteMajorCount = 1;
         },
         1, "strict: kept material, king off the edge, no mate in one"},
    };
    for (const TEdgeCase& t : cases) {
        TSearchSetup s;
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, t, &move), t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0) << t.m_sWhy;
    }
}

TEST(EdgeRule, CornerAdjacentFields)
{
    const auto inclCorner = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        c.m_Heuristics.m_bEdgeInclCorner = 1;
    };
    const auto judged = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        b.m_shNodeFlags |= NODE_FLAG_MATERIAL_JUDGED;
    };
    const TEdgeCase cases[] = {
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8g7", inclCorner, 0, "g7 counts as edge"},
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8g7", judged, 1, "g7 is out once the material was judged"},
        // Flag and bit clear: g7 counts only when the king stood on the edge two plies back.
        {"7k/8/8/8/8/8/8/KR6 b - - 0 1", "h8g7", Relaxed, 1, "no board two plies back"},
        {"8/8/8/8/8/8/1k6/4K2R b - - 0 1", "b2c3", inclCorner, 1, "c3 is no corner field"},
    };
    for (const TEdgeCase& t : cases) {
        TSearchSetup s;
        EXPECT_EQ(RunEdgeCase(s, t, nullptr), t.m_cExpected) << t.m_sWhy;
    }
}

TEST(EdgeRule, DeferredCheck)
{
    const auto armed = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 2;
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
        c.m_Control.m_bRelaxOnlyExtEdge = 0;
        c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = 0;
    };
    const TEdgeCase off{"8/8/8/7k/8/8/8/KR6 b - - 0 1", "h5g5", armed, 0, "armed: goes on, marked"};
    {
        TSearchSetup s;
        TMove move = LastMove(off.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, off, &move), 0);
        EXPECT_NE(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0);
        EXPECT_EQ(s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves, 9 - 2 * 2);
    }
    {
        // Without a move nothing is marked and the context keeps its deadline.
        TSearchSetup s;
        EXPECT_EQ(RunEdgeCase(s, off, nullptr), 0);
    }
    {
        // Few plies left: the deadline is at least 1.
        TSearchSetup s;
        s.SetUpFen(off.m_sFen, 4);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        StartAtRoot(s);
        armed(s.context, s.root);
        TChessboard* node = s.Black(s.root, off.m_sReply);
        ASSERT_NE(node, nullptr);
        TMove move = LastMove(off.m_sReply);
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, &move)), 0);
        EXPECT_EQ(s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves, 1);
    }
    {
        // A flagged move leaves the pending bit: the line goes on until the deadline passes.
        TSearchSetup s;
        s.SetUpFen(off.m_sFen, 10);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        StartAtRoot(s);
        armed(s.context, s.root);
        TChessboard* node = s.root.CopyToNextSlot();
        TMove flagged = TSearchSetup::ParseMove(off.m_sReply);
        flagged.m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
        ASSERT_GT(node->MakeBlackMove(flagged, false), 0);
        ASSERT_NE(node->m_shState & STATE_KING_LEFT_EDGE, 0);
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, nullptr)), 0);
        s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves = node->m_shPliesLeft;
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, nullptr)), 0);
        s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves = node->m_shPliesLeft + 1;
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, nullptr)), 1);
    }
    {
        // A black knight taken since the start reaches the relaxation's count: the line goes on
        // unmarked.
        const TEdgeCase captured{off.m_sFen, off.m_sReply,
                                 [&](TAnalysisContext& c, TChessboard& b) {
                                     armed(c, b);
                                     b.m_pProblem->m_cStartBlackFigures = 2; // king and a knight
                                 },
                                 0, "relaxed on a captured figure"};
        TSearchSetup s;
        TMove move = LastMove(off.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, captured, &move), 0);
        EXPECT_EQ(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0);
    }
    {
        // No black figure to win and no white pawn to promote: deferring cannot help.
        const TEdgeCase hopeless{off.m_sFen, off.m_sReply,
                                 [&](TAnalysisContext& c, TChessboard& b) {
                                     armed(c, b);
                                     c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = 1;
                                 },
                                 1, "hopeless deferral"};
        TSearchSetup s;
        TMove move = LastMove(off.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, hopeless, &move), 1);
        EXPECT_EQ(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0);
    }
}

TEST(ExtendedEdgeRule, StrictAndRelaxedVariants)
{
    const auto strict = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        c.m_Heuristics.m_bExtEdgeStrict = 1;
    };
    const TEdgeCase cases[] = {
        // Relaxed: the second line is within the extended edge; further in is cut.
        {"8/8/7k/8/8/8/8/KR6 b - - 0 1", "h6g6", Relaxed, 0, "second line"},
        {"8/8/6k1/8/8/8/8/KR6 b - - 0 1", "g6f5", Relaxed, 1, "third line"},
        // White's last move promoted to a queen: the king may go where it likes.
        {"8/P7/6k1/8/8/8/8/K7 w - - 0 1", "a7a8q g6f5", Relaxed, 0, "after a queen promotion"},
        {"8/P7/6k1/8/8/8/8/K7 w - - 0 1", "a1b1 g6f5", Relaxed, 1, "after a king move"},
        // Strict: the king's steps must lead onto the edge (b2 does not; a king move from the
        // root's field is always let go).
        {"8/8/8/8/2k5/8/8/4R2K b - - 0 1", "c4c3 h1g1 c3b2", strict, 1, "strict: onto b2"},
        {"8/8/8/8/2k5/8/8/4R2K b - - 0 1", "c4b4 e1e2 b4a3", strict, 0, "strict: onto the edge"},
        {"8/8/8/8/2k5/8/8/4R2K b - - 0 1", "c4b4", strict, 0, "strict: from the root's field"},
    };
    for (const TEdgeCase& t : cases) {
        TSearchSetup s;
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, t, &move, nullptr, SH_KEEPKINGWITHINEXTEDGE), t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0) << t.m_sWhy;
    }
}

TEST(ExtendedEdgeRule, BalanceCornerAndDeferredCheck)
{
    const auto armed = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 2;
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
        c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = 0;
    };
    const auto twoShort = [&](TAnalysisContext& c, TChessboard& b) {
        armed(c, b);
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 2;
        b.m_pProblem->m_cStartBlackFigures = 3; // king and two knights
    };
    const TEdgeCase cases[] = {
        // One capture short, Black's only knight hangs on b5 (the rook takes, nothing retakes).
        {"8/8/6k1/1n6/8/8/8/KR6 b - - 0 1", "g6f5", twoShort, 0, "the hanging knight counts"},
        // The same knight guarded by a pawn stays one short: the deferral goes on with a mark.
        {"8/8/2p3k1/1n6/8/8/8/KR6 b - - 0 1", "g6f5", twoShort, 0, "guarded knight: deferred"},
        // Bare king on f6 against a rook: an extended corner.
        {"8/8/6k1/8/8/8/8/KR6 b - - 0 1", "g6f6", Relaxed, 0, "extended corner, bare king"},
        {"8/8/6k1/8/8/8/8/KR6 b - - 0 1", "g6f5", armed, 0, "deferred"},
        {"8/8/6k1/8/8/8/8/KR6 b - - 0 1", "g6f5",
         [&](TAnalysisContext& c, TChessboard& b) {
             armed(c, b);
             c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
         },
         1, "no deferral"},
    };
    for (const TEdgeCase& t : cases) {
        TSearchSetup s;
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, t, &move, nullptr, SH_KEEPKINGWITHINEXTEDGE), t.m_cExpected) << t.m_sWhy;
        const bool bDeferred = std::strstr(t.m_sWhy, "deferred") != nullptr;
        EXPECT_EQ((move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK) != 0, bDeferred) << t.m_sWhy;
    }
    {
        TSearchSetup s;
        TMove move = LastMove(cases[3].m_sReply);
        RunEdgeCase(s, cases[3], &move, nullptr, SH_KEEPKINGWITHINEXTEDGE);
        EXPECT_NE(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0);
        EXPECT_EQ(s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves, 9 - 2 * 2);
    }
    {
        // Without a move nothing is marked, but the deadline is set all the same.
        TSearchSetup s;
        s.SetUpFen(cases[3].m_sFen, 10);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
        StartAtRoot(s);
        armed(s.context, s.root);
        TChessboard* node = s.Black(s.root, cases[3].m_sReply);
        ASSERT_NE(node, nullptr);
        s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves = 77;
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, nullptr)), 0);
        EXPECT_EQ(s.context.m_BlackMoves.m_shRelaxEdgeDeferMoves, 9 - 2 * 2);
    }
}

// The balance one short: a promotion about to happen makes it up. A queen promoted earlier in the
// line does not, and a blocked sixth-rank pawn still runs through by a capture.
TEST(ExtendedEdgeRule, PromotionAboutToHappen)
{
    const auto oneShort = [](TAnalysisContext& c, TChessboard& b) {
        Relaxed(c, b);
        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
    };
    const auto promoted = [&](TAnalysisContext& c, TChessboard& b) {
        oneShort(c, b);
        b.m_shState |= STATE_QUEEN_PROMOTED;
    };
    const auto blocked = [&](TAnalysisContext& c, TChessboard& b) {
        oneShort(c, b);
        b.m_cFields[FieldOf(2, 5)] = WHITE_BLOCKED_PAWN;
    };
    const TEdgeCase cases[] = {
        {"8/8/6k1/8/8/8/8/QK6 b - - 0 1", "g6f5", oneShort, 1, "a queen, no pawn"},
        {"8/8/6k1/8/8/8/8/QK6 b - - 0 1", "g6f5", promoted, 1, "the queen came from a promotion"},
        {"8/2pp4/2P3k1/8/8/8/8/KR6 b - - 0 1", "g6f5", oneShort, 0, "c6xd7 runs through"},
        {"8/2pp4/2P3k1/8/8/8/8/KR6 b - - 0 1", "g6f5", blocked, 0, "a blocked pawn takes on d7"},
    };
    for (const TEdgeCase& t : cases) {
        // Played by hand: the trial pawn moves leave their per-ply marks in the context.
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 10);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
        StartAtRoot(s);
        t.m_fnSetUp(s.context, s.root);
        TChessboard* node = s.Black(s.root, t.m_sReply);
        ASSERT_NE(node, nullptr) << t.m_sWhy;
        t.m_fnSetUp(s.context, *node);
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, &move)), t.m_cExpected) << t.m_sWhy;
    }
}

// The strict edge rule: the king left an eighth-rank field over a white pawn that White covers.
TEST(EdgeRule, StrictKingLeavesFieldOverPawn)
{
    for (const uint8_t pawn : {WHITE_PAWN, WHITE_BLOCKED_PAWN}) {
        const TEdgeCase t{"4k3/4P3/5N2/8/8/8/8/K7 b - - 0 1", "e8f7",
                          [pawn](TAnalysisContext& c, TChessboard& b) {
                              Strict(c, b);
                              b.m_cFields[FieldOf(4, 6)] = pawn;
                          },
                          0, "e8 over the pawn, the knight covers it"};
        TSearchSetup s;
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RunEdgeCase(s, t, &move), t.m_cExpected) << int(pawn);
    }
}

// The strict edge rule: the king stepped onto h8 over a white pawn and has no flight; its
// knight on g8 is covered by White and guarded only by a knight White attacks. The mate in two
// (1.Rxe7, the pinned knight cannot go) starts with a quiet move: only the five-move probe
// finds it, so the line goes on.
TEST(EdgeRule, StrictKingOverPawnWithoutFlightsProbesMateInFive)
{
    for (const uint8_t pawn : {WHITE_PAWN, WHITE_BLOCKED_PAWN}) {
        // The probe keeps its own bookkeeping in the context, so only the node is compared.
        TSearchSetup s;
        s.SetUpFen("1R4n1/p3n1kP/7B/8/8/8/2B5/3KR3 b - - 0 1", 10);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        StartAtRoot(s);
        Strict(s.context, s.root);
        s.root.m_cFields[FieldOf(7, 6)] = pawn;
        TChessboard* node = s.Black(s.root, "g7h8");
        ASSERT_NE(node, nullptr);
        std::vector<unsigned char> before(sizeof(TChessboard));
        std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
        TMove move = LastMove("g7h8");
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, &move)), 0) << int(pawn);
        EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0) << int(pawn);
    }
}

// A solve from a shown position: the problem's start board still has a black knight that the
// line to the shown position took. The figures lost are counted from the board the solve
// started on, so that knight is no gain of this solve, and the relaxations on captured figures
// do not apply: the king's step off the edge is deferred.
TEST(EdgeRules, FiguresLostCountFromTheBoardTheSolveStartedOn)
{
    struct TCase {
        const char* m_sFen;
        const char* m_sReply;
        uint32_t m_nSet;
        uint8_t m_cNeed; // the relaxation's count of captured figures
        const char* m_sWhy;
    };
    const TCase cases[] = {
        {"8/8/8/7k/8/8/8/KR6 b - - 0 1", "h5g5", SH_KEEPKINGONTHEEDGE, 1, "edge: captured figures relax"},
        {"8/8/6k1/1n6/8/8/8/KR6 b - - 0 1", "g6f5", SH_KEEPKINGWITHINEXTEDGE, 2, "extended edge: one short, a knight hangs"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 10);
        TChessboard& lineStart = *s.problem.GetStartChessboard();
        std::memcpy(lineStart.m_cFields, s.root.m_cFields, 64);
        lineStart.m_cFields[FieldOf(0, 7)] = BLACK_KNIGHT;
        ASSERT_TRUE(lineStart.TryRecountAndValidate(true));
        s.root.PrepareTask(10, false, &lineStart);
        s.root.m_nSpecialHeuristics = t.m_nSet;
        Relaxed(s.context, s.root);
        s.context.m_BlackMoves.m_shRelaxEdgeDeferCheck = 2;
        s.context.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = t.m_cNeed;
        s.context.m_Control.m_bRelaxOnlyExtEdge = 0;
        s.context.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = 0;
        TChessboard* node = s.Black(s.root, t.m_sReply);
        ASSERT_NE(node, nullptr) << t.m_sWhy;
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, &move)), 0) << t.m_sWhy;
        EXPECT_NE(move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0) << t.m_sWhy;
    }
}

// The strict edge rule on a Black figure's move, the king away from its root field: what the
// quick searches of White say decides it.
TEST(EdgeRule, StrictFigureMoveSettledByQuickSearches)
{
    const auto exceptions = [](TAnalysisContext& c, TChessboard&) {
        c.m_Heuristics.m_bDontLetBlackKingMove = 1;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
    };
    const TEdgeCase cases[] = {
        // White took Black's last piece; the quicker-mate search under the strict rule cannot
        // tell (every king move of Black is cut): the line goes on.
        {"3k4/8/8/1n6/2p5/3P4/8/1R2K3 b - - 0 1", "d8e8 b1b5 c4d3", exceptions, 0, "the quicker-mate search could not tell"},
        // A promotion: 1.Kg6 and 2.Ra8 mate, but White wins nothing and holds no grip, so the
        // simple search finds nothing: cut.
        {"6k1/R7/4K3/8/8/8/1p6/8 b - - 0 1", "g8h8 e6f6 b2b1n", exceptions, 1, "promotion, no material won"},
    };
    for (const TEdgeCase& t : cases) {
        // The searches keep their own bookkeeping in the context, so only the node is compared.
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 10);
        s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        StartAtRoot(s);
        t.m_fnSetUp(s.context, s.root);
        std::istringstream line(t.m_sReply);
        std::string step;
        TChessboard* node = &s.root;
        for (bool bWhite = false; node && line >> step; bWhite = !bWhite)
            node = bWhite ? s.White(*node, step.c_str()) : s.Black(*node, step.c_str());
        ASSERT_NE(node, nullptr) << t.m_sWhy;
        std::vector<unsigned char> before(sizeof(TChessboard));
        std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
        TMove move = LastMove(t.m_sReply);
        EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, &move)), t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0) << t.m_sWhy;
    }
}

// The answer the edge rule gives first (relaxed, the king on the edge) is the full rule's: the
// real positions with the black king on every edge and inner field, under the strict and the
// relaxed form, with and without the sweeping rook and the key rook.
TEST(EdgeRuleShortcut, AnswersAsTheFullRule)
{
    TSearchSetup s;
    int shortcuts = 0, full = 0;
    for (const auto& fields : RealFieldSets()) {
        for (int king = 0; king < 64; king += 3) {
            if (fields[king] && fields[king] != BLACK_KING)
                continue;
            std::vector<uint8_t> placed = fields;
            std::replace(placed.begin(), placed.end(), BLACK_KING, uint8_t(0));
            placed[king] = BLACK_KING;
            TChessboard source(true);
            std::copy(placed.begin(), placed.end(), source.m_cFields);
            if (!source.TryRecountAndValidate(true) || source.m_cBlackKingCheck != -1)
                continue;
            for (int variant = 0; variant < 8; ++variant) {
                ResetAnalysisContextForPass(s.context, true);
                s.root.m_shState = 0;
                if (!s.SetUpRandom(source, 9))
                    break;
                s.context.m_Heuristics.m_bDontLetBlackKingMove = variant & 1;
                s.context.m_BlackMoves.m_bKeyWhiteFigureIsRook = (variant >> 1) & 1;
                s.root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE | ((variant & 4) ? SH_SWEEPINGWHITEROOK : 0);
                TCutOffTest<false> test(s.root, nullptr);
                const TAnalysisContext& c = s.context;
                const bool bStrict = c.m_Heuristics.m_bDontLetBlackKingMove && !(s.root.m_shState & STATE_SEASNAKE_PENDULUM);
                const bool bShortcut = !bStrict && FileOf(king) % 7 * (RankOf(king) % 7) == 0 && !(variant & 4) &&
                                       !c.m_BlackMoves.m_bKeyWhiteFigureIsRook;
                if (!bShortcut) {
                    ++full;
                    continue;
                }
                ++shortcuts;
                ASSERT_EQ(test.KingOnTheEdge(), RULE_GO_ON);
                TChessboard before;
                std::memcpy(static_cast<void*>(&before), &s.root, sizeof before);
                ASSERT_EQ(test.KingOnTheEdgeInFull(), RULE_GO_ON) << "king " << king << " variant " << variant;
                ASSERT_EQ(std::memcmp(&before, &s.root, sizeof before), 0);
            }
        }
    }
    EXPECT_GT(shortcuts, 100);
    EXPECT_GT(full, 100);
}
