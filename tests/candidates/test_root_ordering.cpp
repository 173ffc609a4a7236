// The promotion tests of the root, the choice of the root ordering and the evaluated ordering.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_setup.h"
#include "candidates/root_answer_counts.h"
#include "platform/program_options.h"

#include <gtest/gtest.h>

namespace {

struct RootOrderingTest : CandidateTest {
    void SetUp() override
    {
        m_nSavedLevels = g_ProgramOptions.LichessLevels;
        g_ProgramOptions.LichessLevels = 0;
    }
    void TearDown() override { g_ProgramOptions.LichessLevels = m_nSavedLevels; }
    int16_t m_nSavedLevels = 0;
};

} // namespace

TEST_F(RootOrderingTest, PromotionFromTheSeventhRank)
{
    const struct {
        const char* m_pFen;
        bool m_bPromotes;
    } cases[] = {
        {"4k3/6P1/8/8/8/8/8/4K3 w - - 0 1", true},   // g8 free and out of reach
        {"8/6Pk/8/8/8/8/8/4K3 w - - 0 1", false},    // the king beside g8 takes
        {"8/6Pk/8/8/8/8/8/4K1R1 w - - 0 1", true},   // the rook guards g8 once the pawn has gone
        {"4k1n1/6P1/8/8/8/8/8/4K3 w - - 0 1", false}, // blocked, nothing to take
        {"k4bn1/6P1/8/8/8/8/8/4K3 w - - 0 1", true}, // takes on f8
        {"k6b/6P1/8/4K3/8/8/8/8 w - - 0 1", true},   // pinned on the diagonal, takes along it
        {"8/2K3Pr/8/k7/8/8/8/8 w - - 0 1", false},   // pinned on the rank
        {"4k3/8/6P1/8/8/8/8/4K3 w - - 0 1", false},  // a sixth-rank pawn only
    };
    for (const auto& c : cases) {
        TChessboard& board = Root(c.m_pFen, 9);
        const auto before = BoardBytes(board);
        EXPECT_EQ(board.CanPromoteFromSeventhRank(), c.m_bPromotes) << c.m_pFen;
        EXPECT_EQ(BoardBytes(board), before) << c.m_pFen;
    }
}

TEST_F(RootOrderingTest, PromotionFromTheSixthRank)
{
    const struct {
        const char* m_pFen;
        uint16_t m_shPlies;
        bool m_bPromotes;
    } cases[] = {
        {"4k3/8/6P1/8/8/8/8/4K3 w - - 0 1", 9, true},
        {"4k3/8/6P1/8/8/8/8/4K3 w - - 0 1", 1, false},  // one ply: no time
        {"5k2/8/6P1/8/8/8/8/4K3 w - - 0 1", 9, false},  // the king holds g7
        {"4k3/6n1/6P1/8/8/8/8/4K3 w - - 0 1", 9, false}, // blocked; the knight's field is no capture
        {"4k3/8/6P1/8/8/8/r7/4K3 w - - 0 1", 9, false}, // the rook checks after the step
    };
    for (const auto& c : cases) {
        TChessboard& board = Root(c.m_pFen, c.m_shPlies);
        const auto before = BoardBytes(board);
        EXPECT_EQ(board.CanPromoteFromSixthRank(), c.m_bPromotes) << c.m_pFen;
        EXPECT_EQ(BoardBytes(board), before) << c.m_pFen;
    }
}

TEST_F(RootOrderingTest, ChoiceOfTheOrdering)
{
    TMove list[MAX_MOVES];
    // Few men want the evaluation, but only with 13 plies or more.
    for (const uint16_t plies : {13, 12}) {
        TChessboard& board = Root("k7/8/1K6/8/8/8/8/6QR w - - 0 1", plies);
        const uint8_t n = board.GenerateAllWhiteMoves(list);
        EXPECT_EQ(IsEvaluatedRootOrderingChosen(board, n, list, false), plies >= 13) << plies;
    }
    // A quiet middle game without node flags keeps the answer counts; the sweeping rook does not.
    const char* quiet = "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w - - 0 1";
    TChessboard& board = Root(quiet, 13);
    const uint8_t n = board.GenerateAllWhiteMoves(list);
    board.m_shNodeFlags = 0;
    EXPECT_FALSE(IsEvaluatedRootOrderingChosen(board, n, list, false));
    board.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_TRUE(IsEvaluatedRootOrderingChosen(board, n, list, false));
}

// Moves that leave Black no unanswered reply stand first, in their order, and are not
// evaluated; nothing counts as settled then, and the reductions for the call are undone.
TEST_F(RootOrderingTest, EvaluatedOrderingPutsTheMovesWithoutAnswersFirst)
{
    TChessboard& board = Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    TMove list[MAX_MOVES];
    const uint8_t n = board.GenerateAllWhiteMoves(list);
    TAnswerGroups groups, quiet;
    TCheckLevels levels;
    CollectRootAnswerCounts(board, n, list, groups, quiet, levels);
    const std::vector<TMove> first = groups[0];
    ASSERT_GE(first.size(), 2u);
    ASSERT_LT(first.size(), n - 2u);
    const uint32_t heuristics = board.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    context.m_Heuristics.m_bDontLetBlackKingMove = 1;
    int settled = -1;
    const int out = OrderRootMovesByEvaluation(board, n, list, settled, groups);
    ASSERT_GT(out, static_cast<int>(first.size()));
    EXPECT_EQ(settled, 0);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(AreMovesEqual(list[i], first[i])) << i;
    EXPECT_EQ(board.m_nSpecialHeuristics, heuristics);
    EXPECT_EQ(board.m_nHeuristicParams, board.ComputeHeuristicParams());
    EXPECT_EQ(context.m_Heuristics.m_bDontLetBlackKingMove, 1);
}

// Only moves that cannot be made are left out. The key Nxd2 leaves Black two unanswered replies
// in the quick first analysis, which then runs again in full on the same move.
TEST_F(RootOrderingTest, OnlyMovesThatCannotBeMadeAreLeftOut)
{
    TChessboard& board = Root("8/8/8/6K1/P7/1N1Q4/3b1Pk1/8 w - - 0 1", 7);
    TMove list[MAX_MOVES];
    const uint8_t n = board.GenerateAllWhiteMoves(list);
    TAnswerGroups groups, quiet;
    TCheckLevels levels;
    CollectRootAnswerCounts(board, n, list, groups, quiet, levels);
    const TMove key{FieldOf(1, 2), FieldOf(3, 1), 0, 0};
    EXPECT_NE(GetAnswerCountFromMap(key, groups), -1);
    for (const TMove& m : groups[-1]) {
        TMove move = m;
        EXPECT_FALSE(board.CopyToNextSlot()->MakeWhiteMove(move)) << int(m.m_cFrom) << "-" << int(m.m_cTo);
    }
}
