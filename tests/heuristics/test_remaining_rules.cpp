// The closing rule blocks of the cut-off test: knight capture, key white figure, reductions, main
// diagonal, sea snake and the black bishop of the sweeping rook. Each case plays a short line from
// a FEN and asks the whole test with the block's bit on the node after Black's reply.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "probe_setup.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A line from the FEN (White's and Black's moves alternating) with the set on the final node.
struct TLineCase {
    const char* m_pFen;
    std::vector<const char*> m_vMoves;
    int8_t m_cExpected;
    const char* m_pWhy;
};

// The offset of the first byte that differs from the saved copy, or -1.
int FirstDifference(const std::vector<unsigned char>& saved, const void* now)
{
    const unsigned char* p = static_cast<const unsigned char*>(now);
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i] != p[i])
            return static_cast<int>(i);
    return -1;
}

struct RemainingRules : ProbeTest {
    // Called after the FEN is set up and before the moves: the block's parameters.
    std::function<void(TAnalysisContext&)> m_fnParams = [](TAnalysisContext&) {};
    // Called on the final node before the test.
    std::function<void(TChessboard&)> m_fnNode = [](TChessboard&) {};
    // The reason the logging instance records on a cut (0: the set).
    uint32_t m_nReason = 0;

    TChessboard* Play(const TLineCase& c, uint16_t plies, uint32_t rootSet)
    {
        Root(c.m_pFen, plies);
        m_fnParams(context);
        root.m_nSpecialHeuristics = rootSet;
        TChessboard* b = &root;
        for (size_t i = 0; i < c.m_vMoves.size() && b; ++i)
            b = i % 2 == 0 ? White(*b, c.m_vMoves[i]) : Black(*b, c.m_vMoves[i]);
        return b;
    }

    // The capture-record slots above the node's own captures are scratch for the probes' moves:
    // put back what they held so the comparison sees only what the line owns.
    static void KeepScratchCaptureRecords(TChessboard& node, const THeuristicParameters& before)
    {
        THeuristicParameters& now = node.m_pAnalysisContext->m_Heuristics;
        const int used[2] = {(node.m_cCaptures & CAPTURES_BY_BLACK) >> CAPTURES_BY_BLACK_SHIFT,
                             (node.m_cCaptures & CAPTURES_BY_WHITE) >> CAPTURES_BY_WHITE_SHIFT};
        for (const int side : {CAPTURED_WHITE, CAPTURED_BLACK})
            for (int slot = used[side]; slot < 3; ++slot) {
                now.m_cCapturedFigures[side][slot] = before.m_cCapturedFigures[side][slot];
                now.m_cCaptureFields[side][slot] = before.m_cCaptureFields[side][slot];
            }
    }

    // Both instances of the test with the set; each leaves node, counter and context data as
    // they were, and they agree.
    int8_t RunBoth(TChessboard& node, uint32_t set)
    {
        node.m_nSpecialHeuristics = set;
        m_fnNode(node);
        std::vector<unsigned char> nodeBefore(sizeof node);
        std::memcpy(nodeBefore.data(), static_cast<const void*>(&node), sizeof node);
        const TAnalysisContextPlainData& data = *node.m_pAnalysisContext;
        std::vector<unsigned char> dataBefore(sizeof data);
        std::memcpy(dataBefore.data(), static_cast<const void*>(&data), sizeof data);
        const THeuristicParameters heuristicsBefore = node.m_pAnalysisContext->m_Heuristics;
        const uint8_t nesting = node.m_pAnalysisContext->m_Control.m_cHeuristicTestNesting;
        int8_t results[2];
        int32_t& reason = node.m_pAnalysisContext->m_Control.m_nDoubtfulReason;
        const int32_t reasonBefore = reason;
        for (int i = 0; i < 2; ++i) {
            reason = -100;
            results[i] = i == 0 ? RunCutOffTest<false>(&node, nullptr) : RunCutOffTest<true>(&node, nullptr);
            // Only the logging instance names the block that cut the line.
            EXPECT_EQ(reason, i == 1 && results[i] > 0 ? static_cast<int32_t>(m_nReason ? m_nReason : set) : -100);
            reason = reasonBefore;
            KeepScratchCaptureRecords(node, heuristicsBefore);
            EXPECT_EQ(FirstDifference(nodeBefore, &node), -1) << "node byte";
            EXPECT_EQ(FirstDifference(dataBefore, &data), -1) << "context byte";
            EXPECT_EQ(node.m_pAnalysisContext->m_Control.m_cHeuristicTestNesting, nesting);
        }
        EXPECT_EQ(results[0], results[1]);
        return results[0];
    }

    void Check(const std::vector<TLineCase>& cases, uint32_t set, uint16_t plies = 11)
    {
        for (const TLineCase& c : cases) {
            TChessboard* node = Play(c, plies, set);
            ASSERT_NE(node, nullptr) << c.m_pWhy;
            ASSERT_TRUE(node->IsWhiteToMove()) << c.m_pWhy;
            EXPECT_EQ(RunBoth(*node, set), c.m_cExpected) << c.m_pWhy;
            // Without the bit the block never cuts.
            EXPECT_EQ(RunBoth(*node, 0), 0) << c.m_pWhy;
        }
    }
};

} // namespace

TEST_F(RemainingRules, KnightCaptureModeZero)
{
    m_fnParams = [](TAnalysisContext& c) { c.m_Heuristics.m_bCaptureKnightProbe = 0; };
    Check({
              {"1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a2", "c4e5"}, 1, "a knight far from both kings, off the rim"},
              {"1k6/7p/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a2", "c4e5"}, 0, "a single black pawn: passes"},
              {"1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a2", "c4d6"}, 0, "the knight two files from the king"},
              {"1k6/8/8/8/2n5/8/7R/7K w - - 0 1", {"h2h5", "c4e5"}, 0, "the rook shares the knight's rank"},
              {"1k6/8/8/8/2n5/8/7R/7K w - - 0 1", {"h2h3", "c4e5"}, 1, "the rook on another line"},
              {"k7/8/8/8/2n5/8/7R/7K w - - 0 1", {"h2h3", "c4e5"}, 0, "the black king in the corner"},
              {"1k1K4/8/8/8/2n5/8/8/Q7 w - - 0 1", {"a1a2", "c4e5"}, 0, "the kings in opposition on the edge"},
              {"1k6/8/K7/8/2n5/8/8/Q7 w - - 0 1", {"a1a2", "c4e5"}, 1, "two apart but on no common line"},
              {"1k6/8/8/8/2n5/8/8/Q5QK w - - 0 1", {"a1a2", "c4e5"}, 0, "White has two figures"},
          },
          SH_CAPTUREKNIGHT);
}

TEST_F(RemainingRules, KnightCaptureCrossingKnight)
{
    m_fnParams = [](TAnalysisContext& c) { c.m_Heuristics.m_bCaptureKnightProbe = 1; };
    const std::vector<TLineCase> cases = {
        {"1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a2", "c4e5"}, 1, "crossed to the other half, White cannot take it"},
        {"1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a5", "c4e5"}, 0, "the queen takes it"},
        {"1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", {"a1a2", "c4b6"}, 0, "still on its own half"},
        {"1k6/8/8/8/2n2K2/8/8/Q7 w - - 0 1", {"a1a2", "c4e5"}, 0, "the white king takes it"},
    };
    Check(cases, SH_CAPTUREKNIGHT);
    // A knight on a blocked-figure slot is not looked at.
    m_fnNode = [](TChessboard& b) { b.m_cBlockedFigures[3] = E5; };
    Check({{cases[0].m_pFen, cases[0].m_vMoves, 0, "the listed knight is skipped"}}, SH_CAPTUREKNIGHT);
}

TEST_F(RemainingRules, KeyWhiteFigureRecorded)
{
    m_fnParams = [](TAnalysisContext& c) {
        c.m_Heuristics.m_cKeyWhiteFigureField = E1;
        c.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
        c.m_Evaluation.m_cKeyWhiteFigurePinField = E1;
        c.m_Control.m_cKeyPinnedFigureField = NO_FIELD;
    };
    Check(
        {
            {"4k3/8/8/8/8/7Q/8/r3R2K w - - 0 1", {"h1h2", "a1e1"}, 1, "the key figure taken, no mate in one"},
            {"4k3/8/3p1p2/8/2n5/8/8/4R2K w - - 0 1", {"h1h2", "c4e5"}, 1, "a knight held twice on the key line"},
            {"4k3/8/8/8/2n5/8/8/4R2K w - - 0 1", {"h1h2", "c4e5"}, 0, "a loose knight on the key line"},
            {"4k3/8/3p1p2/8/2n5/8/8/4R2K w - - 0 1", {"h1h2", "c4d2"}, 0, "off the key line"},
        },
        SH_KEYWHITEFIGURE);
    // The pinned figure itself moving along the line is left alone.
    m_fnParams = [](TAnalysisContext& c) {
        c.m_Heuristics.m_cKeyWhiteFigureField = E1;
        c.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
        c.m_Evaluation.m_cKeyWhiteFigurePinField = E1;
        c.m_Control.m_cKeyPinnedFigureField = E7;
    };
    Check({{"4k3/4r3/3p1p2/8/8/8/8/4R2K w - - 0 1", {"h1h2", "e7e5"}, 0, "the pinned rook slides along the pin"}},
          SH_KEYWHITEFIGURE);
}

TEST_F(RemainingRules, KeyWhiteFigureTakenAfterItsMove)
{
    m_fnParams = [](TAnalysisContext& c) {
        c.m_Heuristics.m_cKeyWhiteFigureField = E1;
        c.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
        c.m_Evaluation.m_cKeyWhiteFigurePinField = NO_FIELD; // the search records no field
    };
    Check(
        {
            {"4k3/8/8/3pn3/r7/7Q/8/4R2K w - - 0 1", {"e1e4", "d5e4"}, 1, "a pawn takes the key figure"},
            {"4k3/8/8/3pn3/r7/7Q/8/4R2K w - - 0 1", {"e1e4", "a4e4"}, 1, "the rook takes it on a field White does not cover"},
            {"4k3/8/8/3pn3/r7/5P1Q/8/4R2K w - - 0 1", {"e1e4", "a4e4"}, 0, "the rook takes it on a covered field"},
            {"4k3/8/8/3pn3/r7/5P1Q/8/4R2K w - - 0 1", {"e1e4", "d5e4"}, 1, "a pawn taking is no exchange"},
            {"4k3/8/8/3pn3/r7/7Q/8/4R2K w - - 0 1", {"h1h2", "a4a1"}, 0, "nothing taken"},
        },
        SH_KEYWHITEFIGURE);
}

TEST_F(RemainingRules, ReductionsOnlyDeepInTheLine)
{
    const TLineCase line = {"8/8/8/3k4/8/2p5/8/3K1Q2 w - - 0 1", {"d1e1", "d5e4"}, 0, ""};
    m_nReason = SH_REDUCTIONTOGLOBREGPOS; // for either bit
    for (const uint32_t set : {SH_ZUGZWANGTRIANGLES, SH_REDUCTIONTOGLOBREGPOS}) {
        // 17 plies left: passes without the test.
        TChessboard* node = Play(line, 19, set);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->m_shPliesLeft, 17);
        EXPECT_EQ(RunBoth(*node, set), 0);
        // 19 plies left: the test's own answer, on a copy.
        node = Play(line, 21, set);
        ASSERT_NE(node, nullptr);
        TChessboard copy;
        std::memcpy(static_cast<void*>(&copy), node, sizeof copy);
        const bool bHeld = copy.TestBlackPawnWithoutWhitePawns();
        EXPECT_EQ(RunBoth(*node, set), bHeld ? 1 : 0);
    }
}

TEST_F(RemainingRules, MainDiagonal)
{
    m_fnParams = [](TAnalysisContext& c) {
        c.m_Heuristics.m_cMainDiagonalBlackFigureField = B7;
        c.m_Heuristics.m_bDontLetBlackKingMove = 1;
    };
    const uint32_t set = SH_DONTLEAVEMAINDIAGONAL | SH_KEEPKINGONTHEEDGE;
    m_nReason = SH_DONTLEAVEMAINDIAGONAL;
    Check(
        {
            {"k7/1b6/8/8/8/8/8/4K3 w - - 0 1", {"e1e2", "b7c8"}, 1, "the kept bishop leaves the king's diagonal"},
            {"k7/1b6/8/8/8/8/8/2R1K3 w - - 0 1", {"e1e2", "b7c8"}, 0, "it steps onto a field White takes safely"},
            {"k7/1b6/8/8/8/8/8/4K3 w - - 0 1", {"e1e2", "b7c6"}, 0, "it stays on the diagonal"},
            {"k2r4/1b6/8/8/4B3/8/8/4K2R w - - 0 1", {"e4d5", "d8d5"}, 1, "the white bishop taken on the diagonal, uncovered"},
            {"k2r4/1b6/8/8/2P1B3/8/8/4K2R w - - 0 1", {"e4d5", "d8d5"}, 1, "covered, but no mate in two"},
        },
        set);
    // Without the strict edge form the block says nothing.
    m_fnParams = [](TAnalysisContext& c) {
        c.m_Heuristics.m_cMainDiagonalBlackFigureField = B7;
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
    };
    Check({{"k7/1b6/8/8/8/8/8/4K3 w - - 0 1", {"e1e2", "b7c8"}, 0, "not strict"}}, set);
}

TEST_F(RemainingRules, SeaSnakeLooseQueen)
{
    m_fnParams = [](TAnalysisContext& c) { c.m_SeaSnake.m_cSeaSnakeAfterMoves = 0; };
    const std::vector<TLineCase> cases = {
        {"k7/8/8/7R/8/8/q7/4K3 w - - 0 1", {"e1f1", "a2a6"}, 1, "the queen on a field White does not attack"},
        {"k7/8/8/7R/8/8/q7/4K3 w - - 0 1", {"e1f1", "a2a5"}, 0, "the rook attacks it"},
        {"k7/8/8/7R/8/8/q7/4K3 w - - 0 1", {"e1f1", "a8b7"}, 0, "the king moved"},
    };
    Check(cases, SH_SEASNAKE);
    // With moves to go before the pattern, a mate in two saves the line too.
    m_fnParams = [](TAnalysisContext& c) { c.m_SeaSnake.m_cSeaSnakeAfterMoves = 2; };
    Check({cases[0], cases[1]}, SH_SEASNAKE);
    // Inside a quicker-mate or deepening search everything is allowed.
    for (int which = 0; which < 2; ++which) {
        m_fnParams = [which](TAnalysisContext& c) {
            c.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
            (which == 0 ? c.m_Heuristics.m_cQuickerMateNesting : c.m_Evaluation.m_cDeepeningNesting) = 1;
        };
        Check({{cases[0].m_pFen, cases[0].m_vMoves, 0, "nested search"}}, SH_SEASNAKE);
        TChessboard* node = Play(cases[0], 11, SH_SEASNAKE);
        ASSERT_NE(node, nullptr);
        TCutOffTest<false> test(*node, nullptr);
        EXPECT_EQ(test.SeaSnake(), RULE_ACCEPT);
    }
}

TEST_F(RemainingRules, BlackBishopOfTheSweepingRook)
{
    Check(
        {
            {"2b4k/8/8/8/8/8/8/K5R1 w - - 0 1", {"a1a2", "c8e6", "a2a3", "e6d5"}, 1, "the bishop leaves its root diagonals"},
            {"2b4k/8/8/8/8/8/8/K5R1 w - - 0 1", {"a1a2", "c8e6", "a2a3", "e6c8"}, 0, "it returns to its root field"},
            {"2b4k/8/8/8/8/8/8/K5R1 w - - 0 1", {"a1a2", "c8e6"}, 0, "still on a diagonal through its root field"},
            {"2b4k/8/8/8/8/8/8/K2R4 w - - 0 1", {"a1a2", "c8e6", "a2a3", "e6d5"}, 0, "the rook takes it safely on d5"},
            {"2b3k1/8/8/8/8/8/8/K4R2 w - - 0 1", {"a1a2", "c8e6", "a2a3", "e6d5"}, 0, "the king on the bishop's colour"},
            {"2b4k/8/8/8/8/8/8/K5R1 w - - 0 1", {"a1a2", "h8h7"}, 0, "no bishop move"},
        },
        SH_SWEEPINGWHITEROOK);
}
