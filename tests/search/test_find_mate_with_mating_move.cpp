// The mate search that reports its move: the answers of FindMate, the first move of the mate in
// the context, no look-ups on entry.
#include "board/special_heuristic_bits.h"
#include "common/repeated_board.h"
#include "problems/repetition.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

#ifdef NDEBUG
constexpr int MAX_TABLE_MOVES = 4;
#else
constexpr int MAX_TABLE_MOVES = 3;
#endif

struct MatingMoveSearchTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(MatingMoveSearchTest, OnePlyIsTheLastPlySearch)
{
    int mates = 0;
    for (const auto& board : MakeRandomBoards(300, 17)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        for (uint8_t& code : root.m_cFields)
            code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
        if (!root.TryRecountAndValidate(true) || root.m_cBlackKingCheck != -1)
            continue;
        root.m_shPliesLeft = root.m_shPliesAtRoot = 1;
        root.m_LastMove = TMove{0, 0, 0, 0};
        context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
        const bool bLastPly = FindMatingMove(&root);
        const TMove expected = context.m_Analysis.m_MatingMove;
        context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
        const uint64_t before = problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount;
        ASSERT_EQ(FindMateWithMatingMove(&root, 1), bLastPly ? RESULT_MATE : RESULT_NO_MATE);
        EXPECT_EQ(problem.Solving().m_nNodeCount + context.m_Control.m_nNodeCount - before, 1u);
        EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cFrom, bLastPly ? expected.m_cFrom : 1);
        EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cTo, bLastPly ? expected.m_cTo : 2);
        mates += bLastPly;
    }
    EXPECT_GT(mates, 3);
}

TEST_F(MatingMoveSearchTest, MateTableGivesAnswerAndKey)
{
    // Every answer is FindMate's, and after a mate the move kept mates in the plies that are
    // left (the defence step proves it, and the brute force for the short ones).
    int mates = 0, noMates = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > MAX_TABLE_MOVES)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
        const int8_t result = FindMateWithMatingMove(&root, 1);
        ASSERT_EQ(result, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE) << line.m_sFen << " in " << line.m_nMoves;
        if (!line.m_bMate) {
            ++noMates;
            continue;
        }
        ++mates;
        TChessboard* child = root.CopyToNextSlot();
        TMove move = context.m_Analysis.m_MatingMove;
        ASSERT_TRUE(child->MakeWhiteMove(move)) << line.m_sFen;
        EXPECT_EQ(FindMateDefence(child), RESULT_MATE) << line.m_sFen;
    }
    EXPECT_GT(mates, 10);
    EXPECT_GT(noMates, 10);
}

TEST_F(MatingMoveSearchTest, NoLookUpOnEntry)
{
    // A planted "no mate" would stop FindMate; this search does not ask.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 13);
    root.m_shPliesLeft = 3;
    problem.Solving().m_TemporaryRegister.Insert(3, root, false); // a wrong answer the search must not use
    EXPECT_EQ(FindMate(&root, true), RESULT_NO_MATE);
    context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
    EXPECT_EQ(FindMateWithMatingMove(&root, 1), RESULT_MATE);
    TChessboard* child = root.CopyToNextSlot();
    TMove move = context.m_Analysis.m_MatingMove;
    ASSERT_TRUE(child->MakeWhiteMove(move));
    EXPECT_EQ(FindMateDefence(child), RESULT_MATE);
}

TEST_F(MatingMoveSearchTest, LongLineFormsGiveAnswerAndKey)
{
    // The variant forms answer as FindMate of their variant, keep a mating first move, ask no
    // register on entry, and variant 1 leaves the second counter's snapshots alone.
    int mates = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > MAX_TABLE_MOVES - 1)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        for (const int variant : {1, 2}) {
            SetUpFen(line.m_sFen, plies);
            problem.Solving().m_TemporaryRegister.Clear(1, true);
            problem.m_bBlackDefenceRunning = variant == 2;
            problem.NodeCount2AtNodeEntry()[plies / 2] = 77;
            context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
            const int8_t result =
                variant == 1 ? FindMateWithMatingMoveVariant<1>(&root, 1) : FindMateWithMatingMoveVariant<2>(&root, 1);
            problem.m_bBlackDefenceRunning = 0;
            ASSERT_EQ(result, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE) << line.m_sFen << " variant " << variant;
            EXPECT_TRUE(variant != 1 || problem.NodeCount2AtNodeEntry()[plies / 2] == 77u);
            if (!line.m_bMate)
                continue;
            ++mates;
            TChessboard* child = root.CopyToNextSlot();
            TMove move = context.m_Analysis.m_MatingMove;
            ASSERT_TRUE(child->MakeWhiteMove(move)) << line.m_sFen;
            problem.Solving().m_TemporaryRegister.Clear(1, true);
            EXPECT_EQ(FindMateDefence(child), RESULT_MATE) << line.m_sFen;
        }
    }
    EXPECT_GT(mates, 10);
    // No look-up on entry: a planted "no mate" is not believed.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 13);
    root.m_shPliesLeft = 3;
    problem.Solving().m_TemporaryRegister.Insert(3, root, false);
    EXPECT_EQ(FindMateWithMatingMoveVariant<1>(&root, 1), RESULT_MATE);
}

TEST_F(MatingMoveSearchTest, APresetNodeStoresNoMate)
{
    // A node given its list by a split (pending value 2) keeps its mate out of the register;
    // a list the node was merely handed (1), or none, lets it in.
    for (const uint8_t pending : {0, 1, 2}) {
        SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 13);
        root.m_shPliesLeft = 3;
        ClearRegister();
        TMove preset[1] = {TMove{Field("h1"), Field("h8"), 0, 0}};
        context.m_Control.m_pPresetMoves = preset;
        context.m_Control.m_cPresetMoveCount = 1;
        context.m_Control.m_cPresetMovesPending = pending;
        ASSERT_EQ(FindMateWithMatingMove(&root, 1), RESULT_MATE) << int(pending);
        if (pending != 0) {
            EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cTo, Field("h8")) << "the preset move";
        }
        EXPECT_EQ(Register().IsMate(3, root, 0, 0), pending < 2 ? TEMPREG_MATE : TEMPREG_NO_ENTRY) << int(pending);
        context.m_Control.m_pPresetMoves = nullptr;
        context.m_Control.m_cPresetMoveCount = 0;
    }
}

TEST_F(MatingMoveSearchTest, BlockedPawnsArePawnsToTheSeaSnakeRule)
{
    // A pawn that may not step ahead is taken and stands in the way as a pawn. The sea-snake
    // list gives way to the node's own list when White's last move took a black pawn, no black
    // pawn stands on that file from there up and a tracked white pawn beside it runs free.
    struct TCase {
        const char* m_sWhat;
        const char* m_sFen;
        uint16_t m_shPlies;
        std::vector<const char*> m_vMoves;
        std::vector<const char*> m_vBlocked;
        bool m_bExpected;
    };
    const char* const SNAKE = "7k/8/8/2P5/3p4/8/8/K2R4 w - - 0 1";
    const char* const SNAKE_ABOVE = "7k/8/3p4/2P5/3p4/8/8/K2R4 w - - 0 1";
    const TCase cases[] = {
        {"a pawn taken", SNAKE, 5, {"d1d4", "h8g8"}, {}, true},
        {"a blocked pawn taken", SNAKE, 5, {"d1d4", "h8g8"}, {"d4"}, true},
        {"a pawn above", SNAKE_ABOVE, 5, {"d1d4", "h8g8"}, {}, false},
        {"a blocked pawn above", SNAKE_ABOVE, 5, {"d1d4", "h8g8"}, {"d6"}, false},
    };
    for (const TCase& t : cases) {
        SetUpFen(t.m_sFen, t.m_shPlies);
        for (const char* field : t.m_vBlocked)
            root.m_cFields[Field(field)] |= FIGURE_BLOCKED;
        TChessboard* node = &root;
        for (const char* move : t.m_vMoves)
            node = node->IsWhiteToMove() ? White(*node, move) : Black(*node, move);
        ASSERT_NE(node, nullptr) << t.m_sWhat;
        context.m_Analysis.m_cTrackedPawnCount = 1;
        context.m_Analysis.m_cTrackedPawnRootFields[0] = Field("c5");
        context.m_SeaSnake.m_cSeaSnakeAfterMoves = -3;
        node->m_nSpecialHeuristics = SH_SEASNAKE;
        node->m_nHeuristicParams = node->ComputeHeuristicParams();
        // No mate in two: the node's own list answers plainly, the sea-snake list as doubtful.
        EXPECT_EQ(FindMateWithMatingMove(node, 1), t.m_bExpected ? RESULT_NO_MATE : RESULT_DOUBTFUL) << t.m_sWhat;
        context.SeaSnakeRecord().Clear();
    }
}

TEST_F(MatingMoveSearchTest, SafeModeRepetitionAtFifteenPlies)
{
    // In safe mode, with 15 plies left, a White move back to the position of four plies before
    // counts when no quicker-mate check runs, or when that earlier position is itself the one of
    // four plies before it. An earlier occurrence six plies before it is not enough.
    struct TCase {
        const char* m_sWhat;
        std::initializer_list<const char*> m_Moves;
        uint8_t m_cQuickerMateNesting;
        bool m_bAccepted;
    };
    // Rook and king in two-move cycles: every fourth ply the same position.
    const auto CYCLE = {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1"};
    // The king in a triangle: the position the last move repeats was seen six plies before it,
    // not four.
    const auto TRIANGLE = {"a1a2", "h8g8", "a2a3", "g8h7", "a3a1", "h7h8", "a1a2", "h8g8", "a2a3", "g8h8", "a3a2"};
    const TCase cases[] = {
        {"four plies back, no quicker-mate check", TRIANGLE, 0, true},
        {"a third occurrence four plies before", CYCLE, 1, true},
        {"an earlier occurrence six plies before", TRIANGLE, 1, false},
    };
    for (const TCase& t : cases) {
        SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 25);
        problem.m_bSafeMode = 1;
        TChessboard* child = Line(t.m_Moves);
        ASSERT_NE(child, nullptr) << t.m_sWhat;
        const TChessboard& node = *child->m_pPrevious;
        ASSERT_EQ(node.m_shPliesLeft, 15);
        const TChessboard* earlier = RepeatedBoardOf(*child);
        ASSERT_EQ(earlier, child->m_pPrevious->m_pPrevious->m_pPrevious->m_pPrevious) << t.m_sWhat;
        context.m_Heuristics.m_cQuickerMateNesting = t.m_cQuickerMateNesting;
        EXPECT_EQ(IsRepetitionAccepted(node, *child, *earlier, true), t.m_bAccepted) << t.m_sWhat;
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        problem.m_bSafeMode = 0;
    }

    // The third occurrence is judged on the line's own earlier board, also when the line lies
    // off the stack and the slot of that board's plies holds another position, in both searches.
    SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 25);
    problem.m_bSafeMode = 1;
    context.m_Heuristics.m_cQuickerMateNesting = 1;
    std::vector<const TChessboard*> onStack;
    for (const TChessboard* b = Line(CYCLE); b && b != &root; b = b->m_pPrevious)
        onStack.insert(onStack.begin(), b);
    ASSERT_EQ(onStack.size(), CYCLE.size());
    std::vector<TChessboard> line; // copies in the same context, as in a spare slot
    line.reserve(onStack.size());
    for (const TChessboard* b : onStack) {
        line.emplace_back(false) = *b;
        line.back().m_pPrevious = line.size() > 1 ? &line[line.size() - 2] : &root;
    }
    const TChessboard& child = line.back();
    const TChessboard* earlier = RepeatedBoardOf(child);
    ASSERT_EQ(earlier, &line[line.size() - 5]);
    TChessboard& slot = context.m_pBoards[earlier->m_shPliesLeft + 1];
    ASSERT_EQ(slot.m_shPliesLeft, earlier->m_shPliesLeft);
    std::swap(slot.m_cFields[Field("h1")], slot.m_cFields[Field("g1")]);
    EXPECT_TRUE(IsRepetitionAccepted(*child.m_pPrevious, child, *earlier, true));
    EXPECT_TRUE(IsRepetitionAccepted(*child.m_pPrevious, child, *earlier, false));
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    problem.m_bSafeMode = 0;
}
