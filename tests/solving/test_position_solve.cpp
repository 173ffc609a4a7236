// The solve from the shown position, Black's defences and the play-a-move evaluator: depth sets,
// texts, and chess positions with known answers.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "common/kqk_register.h"
#include "platform/program_options.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "solving/black_analysis.h"
#include "solving/black_defences.h"
#include "solving/defence_classification.h"
#include "solving/play_move.h"
#include "solving/position_solve.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

namespace {

struct PositionSolveTest : ::testing::Test, TSearchSetup {
    PositionSolveTest() { g_ProgramOptions.LanguageId = 1; }
    ~PositionSolveTest() override
    {
        g_pDisplayedChessboard = nullptr;
        SetSolvingWindowHandlers(TSolvingWindowHandlers());
    }
    static TMove M(const char* text)
    {
        TMove m{FieldOf(text[0] - 'a', text[1] - '1'), FieldOf(text[2] - 'a', text[3] - '1'), 0, 0};
        if (text[4] == 'q')
            m.m_cPromotion = FIGURE_QUEEN;
        if (text[4] == 'n')
            m.m_cPromotion = FIGURE_KNIGHT;
        return m;
    }
};

} // namespace

TEST_F(PositionSolveTest, DepthSetsFollowThePliesLeft)
{
    SetUpFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1);
    struct {
        uint16_t x;
        int16_t reg;
        std::set<uint16_t> depths;
    } cases[] = {
        {1, 0, {1}},
        {3, 0, {1, 3}},
        {5, 0, {1, 3, 5}},
        {9, 0, {1, 3, 5, 9}},
        {9, 7, {1, 3, 5, 7, 9}},
        {9, -1, {1, 3, 5, 9}},
        {15, 0, {1, 3, 5, 7, 9, 11, 15}},
        {17, 0, {1, 3, 5, 7, 9, 11, 13, 17}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPositionSolveDepths(root, c.x, c.reg), c.depths) << c.x;
    // A board on which White has not moved yet keeps 13 out.
    root.m_shState |= STATE_NO_WHITE_MOVE_YET;
    EXPECT_EQ(GetPositionSolveDepths(root, 17, 0).count(13), 0u);
    EXPECT_EQ(CountLongDepths({1, 3, 5, 7, 9, 11, 15}), 3);
    EXPECT_EQ(CountLongDepths({1, 3, 5}), 0);
}

TEST_F(PositionSolveTest, SolutionTextsByDepth)
{
    TSolutionGroups groups{{1, {L"Qg8x"}}, {3, {L"Ra1+", L"Kb6"}}, {11, {L"Nf3"}}};
    EXPECT_EQ(FormatSolutionGroups(groups, false), L"Qg8x (#1)  | Ra1+, Kb6 (#2)  | Nf3");
    EXPECT_EQ(FormatSolutionGroups(groups, true), L"Qg8x | Ra1+, Kb6 | Nf3");
    EXPECT_EQ(StripMoveMarks(L"Ra1+"), L"Ra1");
    EXPECT_EQ(StripMoveMarks(L"Qg8x model mate"), L"Qg8");
    EXPECT_EQ(StripMoveMarks(L"b8=Q"), L"b8");
    // A key found again at a smaller depth leaves its old group, compared without marks.
    RemoveSolutionText(groups, L"Nf3x", 11);
    ASSERT_EQ(groups.count(11), 1u);
    EXPECT_TRUE(groups[11].empty());
    EXPECT_EQ(FormatSolutionGroups(groups, false), L"Qg8x (#1)  | Ra1+, Kb6");
    RemoveSolutionText(groups, L"Ra1x", 3);
    ASSERT_EQ(groups[3].size(), 1u);
    EXPECT_EQ(groups[3][0], L"Kb6");
    std::map<TMove, uint16_t, MoveIdentityLess> found{{M("a1a8"), 5}, {M("b2b3"), 1}, {M("c1c2"), 5}};
    TUniqueMoveVector<TMove> solutions;
    CollectSolutionMovesByDepth(found, solutions);
    ASSERT_EQ(solutions.size(), 3u);
    EXPECT_TRUE(AreMovesEqual(solutions[0], M("b2b3")));
    EXPECT_TRUE(AreMovesEqual(solutions[1], M("a1a8")));
}

TEST_F(PositionSolveTest, SolvingTimes)
{
    struct {
        uint64_t ms;
        const wchar_t* text;
    } cases[] = {{123, L" (0.123 sec.)"}, {12340, L" (12.34 sec.)"}, {123456, L" (123.4 sec.)"},
                 {700500, L" (700 sec.)"}, {5000, L" (5 sec.)"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatPositionSolveTime(c.ms), c.text);
}

TEST_F(PositionSolveTest, RootMovesSettledByMaterial)
{
    // Two knights against a bare king on the edge: Ng6 mates, every other move is refuted.
    SetUpFen("7k/5K2/5N2/4N3/8/8/8/8 w - - 0 1", 3);
    std::map<uint16_t, std::vector<TMove>> classes;
    ASSERT_TRUE(ClassifyRootMoves(root, classes));
    ASSERT_EQ(classes[1].size(), 1u);
    EXPECT_TRUE(AreMovesEqual(classes[1][0], M("e5g6")));
    EXPECT_GT(classes[0].size(), 5u);
    // A rook for White: the material rules give up.
    SetUpFen("7k/5K2/8/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_FALSE(ClassifyRootMoves(root, classes));
}

TEST_F(PositionSolveTest, PlayMoveScoresTheOpening)
{
    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 255);
    const auto score = [&](const char* text) {
        TChessboard* after = White(root, text);
        EXPECT_NE(after, nullptr) << text;
        return after ? ScorePlayedMove(*after, M(text)) : 0;
    };
    EXPECT_GT(score("e2e4"), score("a2a3"));
    TUniqueMoveVector<TMove> list;
    PickPlayMove(root, list);
    ASSERT_EQ(list.size(), 1u);
    // An undefended queen is taken.
    SetUpFen("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 255);
    list.clear();
    PickPlayMove(root, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(AreMovesEqual(list[0], M("d1d5")));
    EXPECT_EQ(IsSideSafe(root, FIGURE_BLACK), 0);
    EXPECT_EQ(WhiteCaptureGain(root), 9);
}

TEST_F(PositionSolveTest, DefencesByEliminationAndPromotion)
{
    // Black's only legal move is returned without a search.
    SetUpFen("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2);
    TMove out;
    FindDefenceByElimination(root, out);
    EXPECT_TRUE(AreMovesEqual(out, M("h8g8")));
    // Black mated: no move.
    SetUpFen("R6k/8/6K1/8/8/8/8/8 b - - 0 1", 2);
    FindDefenceByElimination(root, out);
    EXPECT_TRUE(IsEmptyMove(out));
    // b7-b8=N listed before b7-b8=Q as an equal defence: the queen is shown.
    TDefenceCandidates candidates{TDefenceCandidate(TMoveWithText{M("b2b1n"), "b2-b1=N"}, false),
                                  TDefenceCandidate(TMoveWithText{M("a2a1"), "Ka2-a1"}, false),
                                  TDefenceCandidate(TMoveWithText{M("b2b1q"), "b2-b1=Q"}, false)};
    TMoveWithText shown;
    PreferQueenPromotion(shown, candidates);
    EXPECT_EQ(shown.m_Move.m_cPromotion & FIGURE_TYPE_MASK, FIGURE_QUEEN);
    EXPECT_EQ(shown.m_sText, "b2-b1=Q");
    EXPECT_EQ(candidates[2].m_Move.m_cPromotion & FIGURE_TYPE_MASK, FIGURE_KNIGHT);
    EXPECT_EQ(CountUnflaggedCandidates(candidates.begin(), candidates.end()), 3u);
}

TEST_F(PositionSolveTest, OnlyReplyAgainstFastMate)
{
    // Two black moves make mate impossible (the capture of White's last man or a bare-king
    // draw): no single escape.
    SetUpFen("8/8/8/8/8/1k6/2R5/K7 b - - 0 1", 4);
    TMove out;
    EXPECT_FALSE(root.FindOnlyReplyAgainstFastMate(out));
}

TEST_F(PositionSolveTest, BestLosingDefence)
{
    // The black king cannot move; both pawn moves allow Rg1-g8 mate.
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
    TMove out;
    TDefenceCandidates equivalents;
    FindBestLosingDefence(root, out, 1, nullptr, &equivalents);
    ASSERT_EQ(equivalents.size(), 2u);
    EXPECT_TRUE(AreMovesEqual(out, equivalents[0].m_Move));
    EXPECT_EQ(out.m_cFrom, M("h7h6").m_cFrom);
    EXPECT_NE(equivalents[0].m_Move.m_cTo, equivalents[1].m_Move.m_cTo);
    // Ka8-b8 escapes the mate: the levels run out, the losing moves found before stay listed.
    SetUpFen("k7/7p/K7/8/8/8/8/6R1 b - - 0 1", 2);
    FindBestLosingDefence(root, out, 1, nullptr, &equivalents);
    EXPECT_TRUE(IsEmptyMove(out));
    EXPECT_EQ(equivalents.size(), 2u);
    // With more plies left the mate-in-one filter takes every move: no best move.
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 4);
    FindBestLosingDefence(root, out, 1, nullptr, &equivalents);
    EXPECT_TRUE(IsEmptyMove(out));
    EXPECT_TRUE(equivalents.empty());
    // Too few plies for the temporary register's classification.
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
    TUniqueMoveVector<TMoveWithText> list;
    EXPECT_EQ(ClassifyDefencesByTemporaryRegister(root, list, false), CLASSIFY_UNDECIDED);
    EXPECT_TRUE(list.empty());
}

TEST_F(PositionSolveTest, RepetitionOfThePlayedLineAndGlobalRegisterLimits)
{
    SetUpFen("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1", 9);
    TChessboard* a = White(root, "g1f3");
    ASSERT_NE(a, nullptr);
    TChessboard* b = Black(*a, "g8f6");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(IsLineRepetition(*b));
    TChessboard* c = White(*b, "f3g1");
    ASSERT_NE(c, nullptr);
    TChessboard* d = Black(*c, "f6g8");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsLineRepetition(*d));
    // Eight men and no single-queen-mate data, or no legal Black move: the precalculated data
    // do not classify.
    SetUpFen("4k3/pppp4/8/8/8/8/PPPP4/4K3 b - - 0 1", 4);
    TUniqueMoveVector<TMoveWithText> list;
    EXPECT_EQ(ClassifyDefencesByGlobalRegister(root, list, false), -1);
    SetUpFen("R6k/8/6K1/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_EQ(ClassifyDefencesByGlobalRegister(root, list, true), -1);
    EXPECT_TRUE(list.empty());
}

// More than seven men are classified while the context holds single-queen-mate data, whatever the
// heuristic bit says: relaxation drops the bit and keeps the data.
TEST_F(PositionSolveTest, GlobalRegisterClassificationFollowsTheSingleQueenMateData)
{
    kqk::TLoadedRegister data;
    data.Load();
    ASSERT_FALSE(HasFatalFailure());
    // Nine men; exd4 leaves the White king bare, so no mate is possible after it.
    SetUpFen("4k3/pppp1p2/8/4p3/3P4/8/8/4K3 b - - 0 1", 4);
    TAnalysisContext& context = root.EnsureAnalysisContext();
    // A context made without a heuristic selection, as the Black-to-move analysis makes it,
    // holds no data.
    {
        TUniqueMoveVector<TMoveWithText> list;
        EXPECT_EQ(ClassifyDefencesByGlobalRegister(root, list, false), -1);
        EXPECT_TRUE(list.empty());
    }
    const struct {
        uint8_t oneRound;
        bool bBit;
        int16_t expected;
    } cases[] = {
        {0xFF, false, -1},
        {0xFF, true, -1}, // the bit alone holds no data
        {1, false, 0},    // the bit dropped, the data kept
        {0, true, 0},
    };
    for (const auto& c : cases) {
        context.m_Heuristics.m_bSingleQueenMateOneRound = c.oneRound;
        root.m_nSpecialHeuristics = c.bBit ? SH_SINGLEQUEENMATE : 0;
        TUniqueMoveVector<TMoveWithText> list;
        EXPECT_EQ(ClassifyDefencesByGlobalRegister(root, list, false), c.expected) << int(c.oneRound) << " " << c.bBit;
        EXPECT_EQ(list.empty(), c.expected < 0);
    }
    root.m_nSpecialHeuristics = 0;
}

// Without the precalculated-data flag the replies' positions are asked of the data only while a
// reply filter works on a node with 16 or more plies left.
TEST_F(PositionSolveTest, RegisterMatesAskTheDataForFewMenWhileADeepReplyFilterWorks)
{
    kqk::TLoadedRegister data;
    data.Load();
    ASSERT_FALSE(HasFatalFailure());
    // Every king move leaves a queen ending, a mate within 19 plies by the data; none is a mate
    // in one.
    SetUpFen("8/8/8/4k3/8/8/8/3QK3 b - - 0 1", 20);
    root.m_shNodeFlags &= static_cast<uint16_t>(~NODE_FLAG_GLOBAL_REGISTER);
    TChessboard filterNode(false);
    struct TCase {
        const char* m_sName;
        uint8_t m_bInFilter;
        uint16_t m_shFilterNodePlies;
        uint8_t m_cExpected;
    };
    const TCase cases[] = {
        {"no reply filter", 0, 16, 255},
        {"a filter on a node of 15 plies", 1, 15, 255},
        {"a filter on a node of 16 plies", 1, 16, 1},
    };
    for (const TCase& c : cases) {
        context.m_Evaluation.m_bInFilterDefences = c.m_bInFilter;
        filterNode.m_shPliesLeft = c.m_shFilterNodePlies;
        context.m_Evaluation.m_pFilterDefencesBoard = &filterNode;
        EXPECT_EQ(root.AreAllBlackRepliesRegisterMates(19), c.m_cExpected) << c.m_sName;
        EXPECT_EQ(data.UseCount(), 0) << c.m_sName;
    }
    // A reply into a position the data call no mate within the plies asked is refuted.
    EXPECT_EQ(root.AreAllBlackRepliesRegisterMates(3), 0);
    context.m_Evaluation.m_bInFilterDefences = 0;
    context.m_Evaluation.m_pFilterDefencesBoard = nullptr;
}
