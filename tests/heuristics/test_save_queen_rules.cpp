// The save-queen rule of the cut-off test: the undeferred form (cut at the loss unless White
// mates by checks or by taking back), the deferred form (a mark on the reply and a check that
// falls due some plies later), and the capture-back probe it relies on.
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const void* p, size_t n)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(c, c + n);
}

// The context's plain data less the words the rule writes on purpose (the armed check's due
// ply and lost figure) and the logging instance's reason.
std::vector<unsigned char> ContextBytesLessRuleWords(const TAnalysisContextPlainData& data,
                                                     std::vector<unsigned char> bytes = {})
{
    if (bytes.empty())
        bytes = Bytes(&data, sizeof data);
    const auto blank = [&](const void* field, size_t size) {
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(field) - reinterpret_cast<const unsigned char*>(&data));
        std::memset(bytes.data() + at, 0, size);
    };
    blank(&data.m_BlackMoves.m_shSaveQueenDeferPly, sizeof data.m_BlackMoves.m_shSaveQueenDeferPly);
    blank(&data.m_Control.m_bSaveQueenLostRook, sizeof data.m_Control.m_bSaveQueenLostRook);
    blank(&data.m_Control.m_nDoubtfulReason, sizeof data.m_Control.m_nDoubtfulReason);
    return bytes;
}

struct TSaveQueenCase {
    const char* m_sFen;   // Black to move, 10 plies at the root
    const char* m_sReply; // the Black reply under test
    bool m_bDeferred;     // m_bSaveQueenDeferCheck
    std::function<void(TAnalysisContext&, TChessboard&)> m_fnSetUp; // on the node, before the test
    int8_t m_cExpected;   // the rule's verdict: 0 on, 1 cut
    bool m_bMarked;       // the reply gets the deferred-check mark
    const char* m_sWhy;
};

void NoSetUp(TAnalysisContext&, TChessboard&) {}

// The rule's verdict out of the frame's answer: "mate impossible" comes from the closing
// material tests, which run only when the rule let the line go on.
int8_t RuleVerdict(int8_t r) { return r == CUT_OFF_MATE_IMPOSSIBLE ? CUT_OFF_ALLOWED : r; }

struct TRun {
    int8_t m_cVerdict = -3;
    TMove m_Move{};
    TChessboard* m_pNode = nullptr;
};

// The reply from the FEN, then both instances of the test on the node from the same state: the
// same answer, mark, node, previous board and context; the nesting counter as found. The plain
// instance's effects are left in place for the caller.
TRun RunCase(TSearchSetup& s, const TSaveQueenCase& t, uint32_t set = SH_SAVEQUEENROOK)
{
    TRun run;
    s.SetUpFen(t.m_sFen, 10);
    s.root.m_nSpecialHeuristics = set;
    s.context.m_Heuristics.m_bSaveQueenDeferCheck = t.m_bDeferred ? 1 : 0;
    TChessboard* node = s.Black(s.root, t.m_sReply);
    EXPECT_NE(node, nullptr) << t.m_sWhy;
    if (!node)
        return run;
    t.m_fnSetUp(s.context, *node);
    run.m_pNode = node;
    const auto nodeBefore = Bytes(node, sizeof *node);
    const auto rootBefore = Bytes(&s.root, sizeof s.root);
    const auto contextBefore = Bytes(static_cast<const TAnalysisContextPlainData*>(&s.context), sizeof(TAnalysisContextPlainData));
    const uint8_t nesting = s.context.m_Control.m_cHeuristicTestNesting;

    TMove logging = TSearchSetup::ParseMove(t.m_sReply);
    const int8_t loggingResult = RunCutOffTest<true>(node, &logging);
    const auto nodeLogging = Bytes(node, sizeof *node);
    const auto rootLogging = Bytes(&s.root, sizeof s.root);
    const auto contextLogging = Bytes(static_cast<const TAnalysisContextPlainData*>(&s.context), sizeof(TAnalysisContextPlainData));
    const int32_t reason = s.context.m_Control.m_nDoubtfulReason;

    std::memcpy(static_cast<void*>(node), nodeBefore.data(), sizeof *node);
    std::memcpy(static_cast<void*>(&s.root), rootBefore.data(), sizeof s.root);
    std::memcpy(static_cast<void*>(static_cast<TAnalysisContextPlainData*>(&s.context)), contextBefore.data(),
                sizeof(TAnalysisContextPlainData));
    run.m_Move = TSearchSetup::ParseMove(t.m_sReply);
    const int8_t r = IsMateDoubtfulByHeuristics(node, &run.m_Move);
    EXPECT_EQ(r, loggingResult) << t.m_sWhy;
    EXPECT_EQ(run.m_Move.m_cPromotion, logging.m_cPromotion) << t.m_sWhy;
    EXPECT_EQ(Bytes(node, sizeof *node), nodeLogging) << t.m_sWhy;
    EXPECT_EQ(Bytes(&s.root, sizeof s.root), rootLogging) << t.m_sWhy;
    {
        const int32_t plainReason = s.context.m_Control.m_nDoubtfulReason;
        s.context.m_Control.m_nDoubtfulReason = reason;
        EXPECT_EQ(Bytes(static_cast<const TAnalysisContextPlainData*>(&s.context), sizeof(TAnalysisContextPlainData)), contextLogging)
            << t.m_sWhy;
        s.context.m_Control.m_nDoubtfulReason = plainReason;
    }
    EXPECT_EQ(s.context.m_Control.m_cHeuristicTestNesting, nesting) << t.m_sWhy;
    if (r == CUT_OFF_DOUBTFUL) {
        EXPECT_EQ(reason, static_cast<int32_t>(SH_SAVEQUEENROOK)) << t.m_sWhy;
    }
    // Apart from the words the rule writes on purpose, the context is as it was.
    EXPECT_EQ(ContextBytesLessRuleWords(s.context), ContextBytesLessRuleWords(s.context, contextBefore)) << t.m_sWhy;
    run.m_cVerdict = RuleVerdict(r);
    return run;
}

void CheckCases(const std::vector<TSaveQueenCase>& cases)
{
    for (const TSaveQueenCase& t : cases) {
        TSearchSetup s;
        const TRun run = RunCase(s, t);
        EXPECT_EQ(run.m_cVerdict, t.m_cExpected) << t.m_sWhy;
        EXPECT_EQ((run.m_Move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK) != 0, t.m_bMarked) << t.m_sWhy;
    }
}

void BishopToo(TAnalysisContext& c, TChessboard&) { c.m_Heuristics.m_bSaveBishopToo = 1; }

} // namespace

TEST(SaveQueenRule, UndeferredForm)
{
    CheckCases({
        {"k7/8/8/8/8/7K/1r3PP1/1R5Q b - - 0 1", "b2b1", false, NoSetUp, 0, false, "a rook taken while White keeps its queen"},
        {"k7/8/8/8/8/8/r7/R5RK b - - 0 1", "a2a1", false, NoSetUp, 1, false, "no queen: any rook taken, another one left"},
        {"k7/8/1K6/8/8/8/r7/R6R b - - 0 1", "a2a1", false, NoSetUp, 0, false, "the other rook mates by check"},
        {"k7/8/8/8/8/8/r4PPP/B3K3 b - - 0 1", "a2a1", false, NoSetUp, 0, false, "a bishop taken without the bishop option"},
        {"k7/8/8/8/8/8/r4PPP/B3K3 b - - 0 1", "a2a1", false, BishopToo, 1, false, "the bishop counts with the option"},
        {"7k/8/6PP/8/8/8/r7/B3K3 b - - 0 1", "a2a1", false, BishopToo, 0, false,
         "the bishop option spares a lone black figure against a king with one flight"},
        // Taking the rook back mates at once.
        {"r3R1k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", "a8e8", false, NoSetUp, 0, false, "the rook taken back mates"},
        {"6k1/5ppp/8/8/8/8/PP6/r3R1K1 b - - 0 1", "a1e1", false, NoSetUp, 1, false, "the last rook taken, nothing follows"},
        {"6k1/5ppp/8/8/8/8/8/r3R1K1 b - - 0 1", "a1a2", false, NoSetUp, 0, false, "no capture"},
    });
}

TEST(SaveQueenRule, DeferredForm)
{
    const auto due = [](uint16_t plies) {
        return [plies](TAnalysisContext& c, TChessboard& b) {
            b.m_shState |= STATE_DEFERRED_CHECK_DUE;
            c.m_BlackMoves.m_shSaveQueenDeferPly = plies;
        };
    };
    CheckCases({
        {"k7/8/8/8/8/7K/1r3PP1/1R5Q b - - 0 1", "b2b1", true, NoSetUp, 0, false, "a rook taken while White keeps its queen"},
        // A white pawn that runs through: the check is armed, due when the queen should stand.
        {"8/8/8/P3k3/3Q4/8/8/7K b - - 0 1", "e5d4", true, NoSetUp, 0, true, "the pawn queens in time"},
        {"8/8/8/8/P2Qk3/8/8/7K b - - 0 1", "e4d4", true, NoSetUp, 1, false, "the pawn is too slow for the black king"},
        // The black king nearly shut in: a mate in one settles the line.
        {"7k/8/6K1/4b3/8/2Q5/8/R7 b - - 0 1", "e5c3", true, NoSetUp, 0, false, "mate in one after the loss"},
        // A pending check with a due ply: not yet due, due and still no queen, stale.
        {"8/8/8/P3k3/3Q4/8/8/7K b - - 0 1", "e5d4", true, due(9), 0, false, "the check is not due yet"},
        {"8/8/8/P3k3/3Q4/8/8/7K b - - 0 1", "e5d4", true, due(11), 1, false, "due and White still has no queen"},
        {"8/8/8/P3k3/3Q4/8/8/7K b - - 0 1", "e5d4", true, due(12), 0, true, "stale: the loss is judged afresh"},
        {"8/8/8/P3k3/3Q4/8/R7/7K b - - 0 1", "e5d4", true,
         [](TAnalysisContext& c, TChessboard& b) {
             b.m_shState |= STATE_DEFERRED_CHECK_DUE;
             c.m_BlackMoves.m_shSaveQueenDeferPly = 10;
             c.m_Control.m_bSaveQueenLostRook = 1;
         },
         0, false, "due, but a lost rook is made up by the rook White has"},
    });
}

TEST(SaveQueenRule, ArmedCheckTravelsDownTheLine)
{
    // The pawn three moves from queening with 9 plies left: due at 3 plies left; the reply made
    // with its mark carries the check, which finds the new queen when it falls due.
    TSearchSetup s;
    const TSaveQueenCase t{"8/8/8/P3k3/3Q4/8/8/7K b - - 0 1", "e5d4", true, NoSetUp, 0, true, "arming"};
    const TRun run = RunCase(s, t);
    ASSERT_NE(run.m_pNode, nullptr);
    EXPECT_EQ(s.context.m_BlackMoves.m_shSaveQueenDeferPly, 3);
    EXPECT_EQ(s.context.m_Control.m_bSaveQueenLostRook, 0);
    TMove marked = run.m_Move;
    TChessboard* node = s.root.CopyToNextSlot();
    ASSERT_EQ(node->MakeBlackMove(marked, false), 1);
    EXPECT_NE(node->m_shState & STATE_DEFERRED_CHECK_DUE, 0);
    EXPECT_EQ(node->m_nHeuristicParams, node->ComputeHeuristicParams());

    const auto step = [&](TChessboard* from, const char* white, const char* black) {
        TChessboard* after = s.White(*from, white);
        return after ? s.Black(*after, black) : nullptr;
    };
    node = step(node, "a5a6", "d4c5");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(node, nullptr)), 0) << "7 plies left: not due";
    node = step(node, "a6a7", "c5b6");
    ASSERT_NE(node, nullptr);
    TChessboard* queened = step(node, "a7a8q", "b6c5");
    ASSERT_NE(queened, nullptr);
    EXPECT_EQ(queened->m_shPliesLeft, 3);
    EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(queened, nullptr)), 0) << "3 plies left: not due";
    // One ply left, two past the due ply: the queen stands, the line goes on; a king move in
    // place of the promotion leaves White without one and is cut.
    TChessboard* last = step(queened, "h1g1", "c5d4");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(last, nullptr)), 0);
    TChessboard* slow = step(node, "h1g2", "b6b5");
    ASSERT_NE(slow, nullptr);
    slow = step(slow, "g2g3", "b5b6");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->m_shPliesLeft, 1);
    EXPECT_EQ(RuleVerdict(IsMateDoubtfulByHeuristics(slow, nullptr)), 1);
}

TEST(SaveQueenRule, FollowUpCaptureProbe)
{
    // The black rook steps onto White's first rank: taking it mates at once (a back-rank mate
    // would follow Re8 as well); the exhaustive search agrees.
    TSearchSetup s;
    s.SetUpFen("r5k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", 4);
    TChessboard* node = s.Black(s.root, "a8e8");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->HasFollowUpMoveOfLastMovedFigure(7));
    EXPECT_EQ(FindMate(node, false), RESULT_MATE);
    // A Black move elsewhere leaves nothing to take on its field.
    node = s.Black(s.root, "a8a2");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HasFollowUpMoveOfLastMovedFigure(7));
    // More than seven men, or one ply left: no probe.
    s.SetUpFen("r5k1/5ppp/8/8/8/8/P7/4R1K1 b - - 0 1", 4);
    node = s.Black(s.root, "a8e8");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HasFollowUpMoveOfLastMovedFigure(7));
    EXPECT_TRUE(node->HasFollowUpMoveOfLastMovedFigure(8));
    s.SetUpFen("r5k1/5ppp/8/8/8/8/8/4R1K1 b - - 0 1", 2);
    node = s.Black(s.root, "a8e8");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HasFollowUpMoveOfLastMovedFigure(7));
    // In check from another figure only the king may take: the bishop's capture would leave
    // the king in check.
    s.SetUpFen("6k1/8/8/8/8/8/4B3/r1n3K1 b - - 0 1", 4);
    node = s.Black(s.root, "c1d3");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HasFollowUpMoveOfLastMovedFigure(7));
}

TEST(SaveQueenRule, PromotionAtOnce)
{
    struct TCase {
        const char* m_sFen;
        bool m_bExpected;
        const char* m_sWhy;
    } cases[] = {
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", true, "a free push"},
        {"k3r3/4P3/8/8/8/8/8/K7 w - - 0 1", false, "the field ahead is held"},
        {"k2r4/4P3/8/8/8/8/8/K7 w - - 0 1", true, "the capture of the rook that holds the push"},
        {"k7/4P3/8/8/8/8/8/K3r3 w - - 0 1", false, "the rook behind the pawn takes the new queen"},
        {"k2r1r2/4P3/8/8/8/8/8/K7 w - - 0 1", false, "each promotion field is held by the other rook"},
        {"4k3/4P3/8/8/8/8/8/K7 w - - 0 1", false, "blocked by the black king"},
        {"8/4Pk2/8/8/8/8/8/K7 w - - 0 1", false, "next to the black king, uncovered"},
        {"8/4Pk2/8/8/8/8/8/K3R3 w - - 0 1", true, "next to the black king, covered by the rook"},
        {"k7/8/8/8/8/8/4P3/K7 w - - 0 1", false, "no pawn on the seventh rank"},
        {"8/K3P2r/8/8/8/8/8/7k w - - 0 1", false, "pinned along its rank"},
        {"k4b2/4P3/7K/8/8/8/8/8 w - - 0 1", true, "in check: taking the checker"},
        {"k7/4P3/8/8/8/8/8/r6K w - - 0 1", false, "in check: the promotion does not answer it"},
        {"2bn1b1r/2P1P3/2n5/8/8/1K6/8/7k w - - 0 1", true, "a capture the other pawn covers"},
        {"2bn1b1r/2P1P3/2nK4/8/8/8/8/7k w - - 0 1", false, "the covered capture of a pinned pawn"},
        {"3n3r/1KP1P3/8/8/8/8/8/7k w - - 0 1", true, "in check: taking the checker, covered by the other pawn"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 5);
        const auto before = Bytes(&s.root, sizeof s.root);
        EXPECT_EQ(s.root.CanWhitePromoteAtOnce(), t.m_bExpected) << t.m_sWhy;
        EXPECT_EQ(Bytes(&s.root, sizeof s.root), before) << t.m_sWhy;
    }
}

TEST(SafeFigureMoves, WhiteQueenSafeMove)
{
    struct TCase {
        const char* m_sFen;
        uint16_t m_shPlies;
        bool m_bExpected;
        const char* m_sWhy;
    } cases[] = {
        {"k7/8/8/8/3Q4/8/8/K7 w - - 0 1", 5, true, "a queen in the open"},
        {"k7/8/8/8/8/8/PP6/QN5K w - - 0 1", 5, false, "walled in by its own men"},
        {"k7/8/8/8/3p4/2b5/P7/QN5K w - - 0 1", 5, false, "every field it reaches is taken"},
        {"k7/8/8/8/3p4/2b5/P7/QN5K b - - 0 1", 4, false, "Black to move: the same after a pass"},
        {"k7/1p6/8/8/8/8/PP6/QN5K w - - 0 1", 5, false, "no queen move at all"},
        {"8/8/8/8/8/1k6/8/KQ6 w - - 0 1", 5, true, "next to the black king, covered by its own king"},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, t.m_shPlies);
        const auto before = Bytes(&s.root, sizeof s.root);
        EXPECT_EQ(s.root.HasWhiteQueenSafeMove(), t.m_bExpected) << t.m_sWhy;
        EXPECT_EQ(Bytes(&s.root, sizeof s.root), before) << t.m_sWhy;
    }
}

// A pawn that queens at once by taking the checker, its field covered by the other pawn, counts
// as a promotion soon: the block skips the mate search after the loss (which finds White's mate)
// and goes to the deferred check, which finds no pawn distance to wait for.
TEST(SaveQueenRule, PromotionSoonByTheCoveredCaptureOfTheChecker)
{
    TSearchSetup s;
    s.SetUpFen("2Q2k2/bP1Pnpp1/3K4/8/8/8/2r5/7R b - - 0 1", 10);
    s.root.m_nSpecialHeuristics = SH_SAVEQUEENROOK;
    s.context.m_Heuristics.m_bSaveQueenDeferCheck = 1;
    TChessboard* node = s.Black(s.root, "e7c8");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->CanWhitePromoteAtOnce());
    EXPECT_FALSE(node->CanWhitePromoteSafely());
    EXPECT_FALSE(node->HasBlackKingMoreFlightFieldsThan(2));
    EXPECT_FALSE(node->HasWhiteMateInOne());
    TMove reply = node->m_LastMove;
    TCutOffTest<false> test(*node, &reply);
    EXPECT_EQ(test.SaveQueenOrRook(), RULE_DOUBTFUL);
    EXPECT_EQ(reply.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK, 0);
}
