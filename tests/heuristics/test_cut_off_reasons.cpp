// The reason-recording instance of the cut-off test: the same verdicts, marks and boards as the
// plain one over a corpus of positions, and the reason it leaves for the moves log.
#include "heuristics/cut_off_rules.h"
#include "heuristics/cut_off_test.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t UNTOUCHED = 12345;

std::vector<unsigned char> Bytes(const void* p, size_t n)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(c, c + n);
}

// The context's plain data with the reason field blanked.
std::vector<unsigned char> ContextBytes(const TAnalysisContextPlainData& data)
{
    std::vector<unsigned char> bytes = Bytes(&data, sizeof data);
    const size_t at = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&data.m_Control.m_nDoubtfulReason) -
                                          reinterpret_cast<const unsigned char*>(&data));
    std::memset(bytes.data() + at, 0, sizeof data.m_Control.m_nDoubtfulReason);
    return bytes;
}

// Every single bit, a few mixtures and the full set.
std::vector<uint32_t> Sets()
{
    std::vector<uint32_t> sets{0, 0xFFFFFFFFu, SH_DONTLEAVEMAINDIAGONAL | SH_KEEPKINGONTHEEDGE,
                               SH_CAPTUREKNIGHT | SH_SEASNAKE | SH_SWEEPINGWHITEROOK};
    for (int i = 0; i < 32; ++i)
        sets.push_back(uint32_t{1} << i);
    return sets;
}

// Runs both instances on the node with the set: same result, same node, same mark on the
// move, same context but for the reason; the reason changes only on a cut or an impossibility.
void CompareInstances(TChessboard& node, const TMove& reply, uint32_t set, const std::string& where)
{
    node.m_nSpecialHeuristics = set;
    TAnalysisContext& c = *node.m_pAnalysisContext;
    const auto nodeBefore = Bytes(&node, sizeof node);
    const auto contextBefore = ContextBytes(c);
    TMove plainMove = reply, loggingMove = reply;
    c.m_Control.m_nDoubtfulReason = UNTOUCHED;
    const int8_t plain = RunCutOffTest<false>(&node, &plainMove);
    EXPECT_EQ(c.m_Control.m_nDoubtfulReason, UNTOUCHED) << where; // the plain instance records nothing
    const auto nodeAfterPlain = Bytes(&node, sizeof node);
    const auto contextAfterPlain = ContextBytes(c);
    // The logging instance starts from the same state.
    std::memcpy(static_cast<void*>(&node), nodeBefore.data(), sizeof node);
    const int8_t logging = RunCutOffTest<true>(&node, &loggingMove);
    EXPECT_EQ(plain, logging) << where;
    EXPECT_EQ(Bytes(&node, sizeof node), nodeAfterPlain) << where;
    EXPECT_EQ(ContextBytes(c), contextAfterPlain) << where;
    EXPECT_EQ(std::memcmp(&plainMove, &loggingMove, sizeof plainMove), 0) << where;
    if (logging <= 0) {
        EXPECT_EQ(c.m_Control.m_nDoubtfulReason, UNTOUCHED) << where;
    }
    EXPECT_EQ(nodeAfterPlain, nodeBefore) << where;
    (void)contextBefore;
}

// The reasons a cut may record: one special-heuristic bit, or a closing material test's code.
bool IsRecordedReason(int32_t reason)
{
    if (reason >= -13 && reason <= -2)
        return reason != -7 && reason != -8;
    const uint32_t bits = static_cast<uint32_t>(reason);
    return reason > 0 && (bits & (bits - 1)) == 0;
}

// Both instances from the same state (node, the board before the reply, context): the same
// answer, marks, boards and context but for the reason; the logging one records a reason
// exactly on a cut other than White being mated.
void CompareFromSameState(TChessboard& node, const TMove& reply, const std::string& where)
{
    TAnalysisContext& c = *node.m_pAnalysisContext;
    TChessboard& previous = *node.m_pPrevious;
    c.m_Control.m_nDoubtfulReason = UNTOUCHED;
    const auto nodeBefore = Bytes(&node, sizeof node);
    const auto previousBefore = Bytes(&previous, sizeof previous);
    const auto contextBefore = Bytes(static_cast<TAnalysisContextPlainData*>(&c), sizeof(TAnalysisContextPlainData));
    const uint8_t nesting = c.m_Control.m_cHeuristicTestNesting;
    TMove plainMove = reply, loggingMove = reply;
    const int8_t plain = RunCutOffTest<false>(&node, &plainMove);
    EXPECT_EQ(c.m_Control.m_nDoubtfulReason, UNTOUCHED) << where;
    EXPECT_EQ(c.m_Control.m_cHeuristicTestNesting, nesting) << where;
    const auto nodeAfter = Bytes(&node, sizeof node);
    const auto previousAfter = Bytes(&previous, sizeof previous);
    const auto contextAfter = ContextBytes(c);
    std::memcpy(static_cast<void*>(&node), nodeBefore.data(), sizeof node);
    std::memcpy(static_cast<void*>(&previous), previousBefore.data(), sizeof previous);
    std::memcpy(static_cast<void*>(static_cast<TAnalysisContextPlainData*>(&c)), contextBefore.data(), sizeof(TAnalysisContextPlainData));
    const int8_t logging = RunCutOffTest<true>(&node, &loggingMove);
    EXPECT_EQ(plain, logging) << where;
    EXPECT_EQ(Bytes(&node, sizeof node), nodeAfter) << where;
    EXPECT_EQ(Bytes(&previous, sizeof previous), previousAfter) << where;
    EXPECT_EQ(ContextBytes(c), contextAfter) << where;
    EXPECT_EQ(std::memcmp(&plainMove, &loggingMove, sizeof plainMove), 0) << where;
    const bool bWhiteMated = node.m_cWhiteKingCheck >= 0 && !node.HasWhiteKingFlightFieldByDirections() &&
                             !node.CanWhiteParryCheckWithoutKingMove();
    if (logging <= 0 || bWhiteMated) {
        EXPECT_TRUE(c.m_Control.m_nDoubtfulReason == UNTOUCHED || (logging > 0 && IsRecordedReason(c.m_Control.m_nDoubtfulReason))) << where;
        if (logging <= 0) {
            EXPECT_EQ(c.m_Control.m_nDoubtfulReason, UNTOUCHED) << where;
        }
    } else {
        EXPECT_TRUE(IsRecordedReason(c.m_Control.m_nDoubtfulReason)) << where << " reason " << c.m_Control.m_nDoubtfulReason;
    }
    if (logging == CUT_OFF_MATE_IMPOSSIBLE) {
        EXPECT_LT(c.m_Control.m_nDoubtfulReason, 0) << where;
    }
}

} // namespace

TEST(CutOffReasons, BothInstancesAgreeOverTheCorpus)
{
    int nodes = 0;
    for (const TTableLine& line : ReadMateTable()) {
        TSearchSetup s;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves + 1);
        s.SetUpFen(line.m_sFen, plies);
        TMove whiteMoves[MAX_MOVES + 32];
        const int nWhite = s.root.GenerateAllWhiteMoves(whiteMoves);
        for (int w = 0, made = 0; w < nWhite && made < 4; ++w) {
            TChessboard* afterWhite = s.root.CopyToNextSlot();
            TMove wm = whiteMoves[w];
            if (!afterWhite->MakeWhiteMove(wm))
                continue;
            ++made;
            TMove replies[MAX_MOVES + 32];
            const int nBlack = afterWhite->GenerateAllBlackMoves(replies);
            for (int r = 0, answered = 0; r < nBlack && answered < 4; ++r) {
                TChessboard* node = afterWhite->CopyToNextSlot();
                TMove bm = replies[r];
                if (node->MakeBlackMove(bm, false) != 1)
                    continue;
                ++answered;
                ++nodes;
                // The blocks' parameters in both of their modes.
                for (int mode = 0; mode < 2; ++mode) {
                    s.context.m_Heuristics.m_bCaptureKnightProbe = static_cast<uint8_t>(mode);
                    s.context.m_SeaSnake.m_cSeaSnakeAfterMoves = static_cast<int8_t>(mode);
                    s.context.m_Heuristics.m_bDontLetBlackKingMove = 1;
                    s.context.m_Heuristics.m_cMainDiagonalBlackFigureField = mode ? static_cast<uint8_t>(node->BlackKingField() ^ 9) : 0xFF;
                    s.context.m_Evaluation.m_cKeyWhiteFigurePinField = mode ? static_cast<uint8_t>(node->WhiteKingField()) : 0xFF;
                    for (const uint32_t set : Sets())
                        CompareInstances(*node, bm, set, line.m_sFen + " set " + std::to_string(set));
                }
            }
        }
    }
    EXPECT_GT(nodes, 200);
}

TEST(CutOffReasons, RecordedReasons)
{
    TSearchSetup s;
    // A knight far from both kings under SH_CAPTUREKNIGHT.
    s.SetUpFen("1k6/8/8/8/2n5/8/8/Q6K w - - 0 1", 11);
    s.context.m_Heuristics.m_bCaptureKnightProbe = 0;
    TChessboard* node = s.White(s.root, "a1a2");
    ASSERT_NE(node, nullptr);
    node = s.Black(*node, "c4e5");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), 1);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, static_cast<int32_t>(SH_CAPTUREKNIGHT));
    EXPECT_EQ(RunCutOffTest<false>(node, nullptr), 1);

    // A loose black queen under the sea snake.
    s.SetUpFen("k7/8/8/7R/8/8/q7/4K3 w - - 0 1", 11);
    s.context.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
    node = s.Black(*s.White(s.root, "e1f1"), "a2a6");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_SEASNAKE;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), 1);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, static_cast<int32_t>(SH_SEASNAKE));

    // White checkmated by the reply: doubtful, and the reason stays as it was.
    s.SetUpFen("8/8/8/8/8/6k1/6q1/7K w - - 0 1", 11);
    s.root.m_nSpecialHeuristics = SH_SEASNAKE;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(&s.root, nullptr), 1);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, UNTOUCHED);
}

TEST(CutOffReasons, BothInstancesAgreeOnRandomPositions)
{
    // Random positions after one White move and a few Black replies, with random sets of bits,
    // random rule options and a pending deferred check now and then.
    std::mt19937 random(20261219);
    const auto coin = [&](int n) { return random() % static_cast<unsigned>(n) == 0; };
    int nodes = 0, cuts = 0;
    for (const auto& board : MakeRandomRootBoards(160, 4035, 5)) {
        TSearchSetup s;
        const uint16_t plies = coin(2) ? 5 : 7;
        if (!s.SetUpRandom(*board, plies))
            continue;
        TMove whiteMoves[MAX_MOVES + 32];
        const int nWhite = s.root.GenerateAllWhiteMoves(whiteMoves);
        TChessboard* afterWhite = nullptr;
        for (int w = 0; w < nWhite && !afterWhite; ++w) {
            TChessboard* copy = s.root.CopyToNextSlot();
            TMove wm = whiteMoves[static_cast<int>(random() % static_cast<unsigned>(nWhite))];
            if (copy->MakeWhiteMove(wm))
                afterWhite = copy;
        }
        if (!afterWhite)
            continue;
        TMove replies[MAX_MOVES + 32];
        const int nBlack = afterWhite->GenerateAllBlackMoves(replies);
        for (int r = 0, answered = 0; r < nBlack && answered < 3; ++r) {
            TChessboard* node = afterWhite->CopyToNextSlot();
            TMove bm = replies[r];
            if (node->MakeBlackMove(bm, false) != 1)
                continue;
            ++answered;
            ++nodes;
            for (int k = 0; k < 5; ++k) {
                uint32_t set = static_cast<uint32_t>(random()) & static_cast<uint32_t>(random());
                if (k == 0)
                    set = uint32_t{1} << (random() % 32);
                TAnalysisContext& c = s.context;
                c.m_Heuristics.m_bSaveQueenDeferCheck = coin(2);
                c.m_Heuristics.m_bSaveBishopToo = coin(3);
                c.m_Heuristics.m_bDontLetBlackKingMove = coin(2);
                c.m_Heuristics.m_bAssertBlackKingSurroundedStrict = coin(3);
                c.m_Heuristics.m_bExtEdgeStrict = coin(3);
                c.m_Heuristics.m_bCaptureKnightProbe = coin(2);
                c.m_BlackMoves.m_shSaveQueenDeferPly = static_cast<uint16_t>(random() % 10);
                const uint16_t state = node->m_shState;
                if (coin(4))
                    node->m_shState |= coin(2) ? STATE_DEFERRED_CHECK_DUE : STATE_DEFERRED_CHECK;
                node->m_nSpecialHeuristics = set;
                node->m_nHeuristicParams = node->ComputeHeuristicParams();
                CompareFromSameState(*node, bm, "random " + std::to_string(nodes) + " set " + std::to_string(set));
                cuts += c.m_Control.m_nDoubtfulReason != UNTOUCHED;
                node->m_shState = state;
            }
        }
    }
    EXPECT_GT(nodes, 150);
    EXPECT_GT(cuts, 20);
}

TEST(CutOffReasons, ClosingMaterialTestCodes)
{
    // A bit without a rule block of its own leaves the node to the closing tests.
    TSearchSetup s;
    // A lone rook far from the black king in the middle: no mate within the moves left.
    s.SetUpFen("8/8/8/4k3/8/8/8/R6K w - - 0 1", 11);
    TChessboard* node = s.White(s.root, "a1a2");
    ASSERT_NE(node, nullptr);
    node = s.Black(*node, "e5e4");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_SKIPWORSTWHITEMOVES;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), CUT_OFF_MATE_IMPOSSIBLE);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, -2);
    // The same with no heuristic: the pass that must prove "no mate" is not cut by a judgement.
    node->m_nSpecialHeuristics = 0;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), CUT_OFF_ALLOWED);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, UNTOUCHED);

    // One bishop against a king with a pawn beside it and five flights off the edge.
    s.SetUpFen("8/8/4p3/4k3/8/8/8/B6K w - - 0 1", 11);
    node = s.White(s.root, "h1g1");
    ASSERT_NE(node, nullptr);
    node = s.Black(*node, "e5d5");
    ASSERT_NE(node, nullptr);
    node->m_nSpecialHeuristics = SH_SKIPWORSTWHITEMOVES;
    s.context.m_Control.m_nDoubtfulReason = UNTOUCHED;
    EXPECT_EQ(RunCutOffTest<true>(node, nullptr), CUT_OFF_DOUBTFUL);
    EXPECT_EQ(s.context.m_Control.m_nDoubtfulReason, -4);
    EXPECT_EQ(RunCutOffTest<false>(node, nullptr), CUT_OFF_DOUBTFUL);
}
