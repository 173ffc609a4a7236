// The single-threaded solving pass: solutions, their reports, the solution-count stops and a
// stop that arrives before the pass.
#include "board/position_setup.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search/passes/solving_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vReports;

void RecordReport(uint32_t, const char* text, uint32_t, const std::wstring* description)
{
    g_vReports.push_back(text ? std::string(text) + (description ? " +d" : "") : "<end>");
}

class SolvingPassTest : public ::testing::Test, public TSearchSetup {
protected:
    TPassVerdict Solve(const char* fen, uint16_t plies, uint8_t mode, TUniqueMoveVector<TMove>& keys)
    {
        SetUpFen(fen, plies);
        problem.m_cSolutionMode = mode;
        problem.m_pfnSolutionsText = RecordReport;
        g_vReports.clear();
        keys.m_bUnique = true;
        return RunSolvingPass<false>(root, plies, &keys, {.m_bClearRegister = true, .m_bFinalReport = true}).m_Verdict;
    }
};

// Mate in one by Qg8 and Rh8, nothing else.
constexpr const char* TWO_KEYS = "k7/8/1K6/8/8/8/8/6QR w - - 0 1";
// At least three mates in one against the king walled in on h8.
constexpr const char* THREE_KEYS = "7k/5K2/8/8/8/8/3Q4/4R3 w - - 0 1";

} // namespace

TEST_F(SolvingPassTest, EverySolutionReportedOnceThenTheEndOfThePass)
{
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    EXPECT_EQ(Solve(TWO_KEYS, 1, 2, keys), TPassVerdict::Solution);
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(g_vReports.size(), 3u);
    EXPECT_EQ(g_vReports[0], "Qg1-g8 +d");
    EXPECT_EQ(g_vReports[1], "Rh1-h8 +d");
    EXPECT_EQ(g_vReports[2], "<end>");
    EXPECT_EQ(root.m_cPass, 2);
}

TEST_F(SolvingPassTest, FirstSolutionModeAndSolutionCountStops)
{
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    EXPECT_EQ(Solve(THREE_KEYS, 1, 1, keys), TPassVerdict::Solution);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(g_vReports.empty()); // returned at the first solution

    TUniqueMoveVector<TMove> all;
    ResetEngineStateForSolve(&problem);
    Solve(THREE_KEYS, 1, 2, all);
    ASSERT_GE(all.size(), 3u);

    TUniqueMoveVector<TMove> dual;
    problem.m_shOptions = OPTION_STOPONDUAL;
    ResetEngineStateForSolve(&problem);
    EXPECT_EQ(Solve(THREE_KEYS, 1, 2, dual), TPassVerdict::Solution);
    EXPECT_EQ(dual.size(), 2u);
    problem.m_shOptions = OPTION_STOPON3SOL;
    TUniqueMoveVector<TMove> three;
    ResetEngineStateForSolve(&problem);
    Solve(THREE_KEYS, 1, 2, three);
    EXPECT_EQ(three.size(), 3u);
}

TEST_F(SolvingPassTest, AStopForAllThreadsEndsThePassWithoutSearching)
{
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    SetEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(Solve(TWO_KEYS, 1, 2, keys), TPassVerdict::NoSolution);
    EXPECT_TRUE(keys.empty());
    ASSERT_EQ(g_vReports.size(), 1u);
    EXPECT_EQ(g_vReports[0], "<end>");
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
}

TEST_F(SolvingPassTest, MateInTwoAndNoMate)
{
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    EXPECT_EQ(Solve("3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", 3, 2, keys), TPassVerdict::Solution);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].m_cFrom, F("d2"));
    EXPECT_EQ(keys[0].m_cTo, F("d4"));
    TUniqueMoveVector<TMove> none;
    ResetEngineStateForSolve(&problem);
    EXPECT_EQ(Solve("8/2P5/8/k3K3/8/2P5/8/3Q4 w - - 0 1", 3, 2, none), TPassVerdict::NoSolution);
    EXPECT_TRUE(none.empty());
}

// The preparation of a long pass ends with the safe-mode decision: a lone black bishop without
// pawns switches the problem to safe mode; a short task is left as it was.
TEST_F(SolvingPassTest, PreparationDecidesSafeMode)
{
    // Black has one figure and no pawn: with 13 plies the safe-mode decision switches it on. It
    // is part of the selection's late rules, which need eight men and some root moves.
    struct {
        const char* m_pFen;
        bool m_bWithMoves;
        bool m_bDecides;
    } cases[] = {
        {"4k3/8/8/3b4/8/8/3PP3/1N2K1NB w - - 0 1", true, true},
        {"4k3/8/8/3b4/8/8/3PP3/1N2K1NB w - - 0 1", false, false}, // no root move groups
        {"4k3/8/8/3b4/8/8/4P3/1N2K1N1 w - - 0 1", true, false},   // six men
    };
    for (const auto& c : cases)
        for (uint16_t plies : {13, 11}) {
            SetUpFen(c.m_pFen, plies);
            problem.m_bSafeMode = 0;
            TMove list[MAX_MOVES];
            const uint8_t count = c.m_bWithMoves ? root.GenerateAllWhiteMoves(list) : 0;
            int settled = 0;
            EXPECT_EQ(PrepareRootMoveList(root, count, list, settled), count);
            EXPECT_EQ(problem.m_bSafeMode, c.m_bDecides && plies >= 13 ? 1 : 0) << c.m_pFen << " " << plies;
            EXPECT_EQ(settled, 0);
        }
}

// A solve from the shown position that got the remembered heuristics back keeps them: the
// preparation selects nothing anew. Either mark alone does not keep them.
TEST_F(SolvingPassTest, RestoredHeuristicsOfAShownPositionAreKept)
{
    const char* fen = "k7/8/1K6/8/8/8/8/4QR2 w - - 0 1"; // few men: the selection marks its judgement
    constexpr uint32_t REMEMBERED = SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK;
    for (const uint8_t fromPosition : {0, 1})
        for (const uint8_t restored : {0, 1}) {
            SetUpFen(fen, 9);
            problem.m_bSolvingFromPosition = fromPosition;
            problem.m_bStartHeuristicsRestored = restored;
            root.m_nSpecialHeuristics = REMEMBERED;
            root.m_nHeuristicParams = 12345;
            root.m_shNodeFlags = NODE_FLAG_OPPOSITE_BISHOPS;
            TMove list[MAX_MOVES];
            const uint8_t count = root.GenerateAllWhiteMoves(list);
            int settled = 0;
            // Kb7 and Ka7 cannot be made: they leave the list.
            EXPECT_EQ(PrepareRootMoveList(root, count, list, settled), count - 2);
            const bool bKept = fromPosition && restored;
            SCOPED_TRACE(std::to_string(fromPosition) + " " + std::to_string(restored));
            EXPECT_EQ(root.m_nSpecialHeuristics == REMEMBERED, bKept);
            // Kept bits carry their own key: the evaluation that orders the shown position's list
            // computes it anew.
            if (bKept)
                EXPECT_EQ(root.m_nHeuristicParams, root.ComputeHeuristicParams());
            else
                EXPECT_NE(root.m_nHeuristicParams, 12345u);
            // The selection's node flags replace the old ones.
            EXPECT_EQ((root.m_shNodeFlags & NODE_FLAG_OPPOSITE_BISHOPS) != 0, bKept);
            EXPECT_EQ((root.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) != 0, !bKept);
            EXPECT_EQ((root.m_nSpecialHeuristics & SH_3MOVESTOMATE) != 0, !bKept);
        }
}

// Each depth of a solve from the shown position starts its progress from 0 with the passes its
// preparation counts; a solve from the start position, or a shown position that kept the
// remembered heuristics, leaves the progress alone.
TEST_F(SolvingPassTest, ThePreparationRestartsTheProgressOfAShownPosition)
{
    const char* fen = "k7/8/1K6/8/8/8/8/4QR2 w - - 0 1";
    for (const uint8_t fromPosition : {0, 1})
        for (const uint8_t restored : {0, 1})
            for (const uint8_t withoutHeuristics : {0, 1}) {
                SetUpFen(fen, 9);
                problem.m_bSolvingFromPosition = fromPosition;
                problem.m_bStartHeuristicsRestored = restored;
                context.m_Control.m_bRunPassWithoutHeuristics = withoutHeuristics;
                problem.m_nProgressDone = 7;
                problem.m_fProgressPercent = 50.0f;
                problem.m_nProgressPasses = 99;
                problem.m_nPassCount = 5;
                TMove list[MAX_MOVES];
                const uint8_t count = root.GenerateAllWhiteMoves(list);
                int settled = 0;
                PrepareRootMoveList(root, count, list, settled);
                SCOPED_TRACE(std::to_string(fromPosition) + " " + std::to_string(restored) + " " + std::to_string(withoutHeuristics));
                const bool bRestarted = fromPosition && !restored;
                TRelaxationPassCount passes;
                root.CountRelaxationPasses(passes, false);
                EXPECT_EQ(problem.m_nProgressDone.load(), bRestarted ? 0 : 7);
                EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), bRestarted ? 0.0f : 50.0f);
                EXPECT_EQ(problem.m_nProgressPasses.load(), bRestarted ? passes.m_nSteps + 1 + withoutHeuristics : 99u);
                EXPECT_EQ(problem.m_nPassCount.load(), 5u); // the start position's count
            }
}

// The progress display follows the root moves the defence step searched and the solutions; the
// percentage counts every root move of passes 1 and 2, a move decided earlier or refused by the
// make-move routine too. Here the quick test proves the key d4 in pass 0 and pass 1 searches the
// rest.
TEST_F(SolvingPassTest, ProgressFollowsTheSearchedMovesAndCountsEveryRootMove)
{
    static std::vector<int> s_vPasses;
    s_vPasses.clear();
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    SetUpFen("3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", 3);
    SetSearchProgressCallback([](TChessboard* node, const char*) { s_vPasses.push_back(node->m_cPass); });
    problem.m_nProgressDone = 0;
    problem.m_cSolutionMode = SOLVE_ALL_SOLUTIONS;
    problem.m_pfnSolutionsText = RecordReport;
    keys.m_bUnique = true;
    EXPECT_EQ(RunSolvingPass<false>(root, 3, &keys, {}).m_Verdict, TPassVerdict::Solution);
    SetSearchProgressCallback(nullptr);
    ASSERT_EQ(keys.size(), 1u);
    const int64_t rootMoves = static_cast<int64_t>(RelaxedLoad(problem.m_nProgressTotal)); // the root list
    ASSERT_GT(rootMoves, 1);
    EXPECT_EQ(std::count(s_vPasses.begin(), s_vPasses.end(), 0), 1); // the key, not every quick test
    EXPECT_GT(std::count(s_vPasses.begin(), s_vPasses.end(), 1), 0);
    EXPECT_EQ(problem.m_nProgressDone.load(), rootMoves);
}

// The quick pass proves 1.a8=Q+ Kh7 by the mate in two that the searches share through the
// register. A pass below the root (as Black's defence analysis runs one) has no preparation that
// could have stored it.
TEST_F(SolvingPassTest, TheQuickPassLeavesItsMateInTwoInTheRegister)
{
    TUniqueMoveVector<TMove> keys;
    ResetEngineStateForSolve(&problem);
    SetUpFen("6k1/Pp6/2p2K2/4P3/8/8/2P5/8 w - - 0 1", 5);
    root.m_shPliesAtRoot = 11;
    ClearRegister();
    problem.m_cSolutionMode = SOLVE_FIRST_SOLUTION;
    keys.m_bUnique = true;
    EXPECT_EQ(RunSolvingPass<false>(root, 5, &keys, {}).m_Verdict, TPassVerdict::Solution);
    EXPECT_EQ(root.m_cPass, 0); // proved by the quick test
    TChessboard* key = root.CopyToNextSlot();
    TMove queen{F("a7"), F("a8"), FIGURE_QUEEN, 0};
    ASSERT_TRUE(key->MakeWhiteMove(queen));
    TChessboard* after = key->CopyToNextSlot();
    TMove flight{F("g8"), F("h7"), 0, 0};
    ASSERT_GT(after->MakeBlackMove<false>(flight), 0);
    ASSERT_FALSE(after->HasWhiteMateInOne());
    EXPECT_EQ(Register().IsMate(3, *after, after->m_nSpecialHeuristics, after->m_nHeuristicParams), TEMPREG_MATE);
}

// Under FindForcedMate the root loop decides every root move of the pass: a key it proved keeps
// being searched when the pass repeats after a relaxation step (a further kind here), and each
// proof goes through the solution steps and is reported again.
TEST_F(SolvingPassTest, AForcedMateKeyIsSearchedAgainWhenThePassRepeats)
{
    // 1.Rd8+ Rxd8 2.Rxd8#, found by the forced-mate search of every kind.
    const char* fen = "2r4k/6pp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1";
    SetUpFen(fen, 5);
    // Below its own root, so that the preparation keeps the heuristics given here.
    root.m_shPliesAtRoot = 7;
    root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    context.m_Control.m_bLetRelaxHeuristics = 1;
    context.m_Control.m_cFindForcedMateKind = 0;
    context.m_Control.m_cFindForcedMateKindSet = 0;
    context.m_Control.m_cFindForcedMateRelaxations = 1;
    context.m_Heuristics.m_bFFMCustom = 0;
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 0;
    problem.m_cSolutionMode = 2;
    problem.m_pfnSolutionsText = RecordReport;
    g_vReports.clear();
    ResetEngineStateForSolve(&problem);
    TUniqueMoveVector<TMove> keys;
    keys.m_bUnique = true;
    EXPECT_EQ(RunSolvingPass<false>(root, 5, &keys, {.m_bClearRegister = true, .m_bFinalReport = true}).m_Verdict,
              TPassVerdict::Solution);
    // Kind 0, then kind 1 after the relaxation step: the key proved and reported in both.
    EXPECT_GE(context.m_Control.m_cFindForcedMateKind, 1);
    ASSERT_EQ(keys.size(), 1u);
    const std::vector<std::string> expected = {"Rd2-d8 +d", "Rd2-d8 +d", "<end>"};
    EXPECT_EQ(g_vReports, expected);
}

// The root move handed to the forced-mate root loop and the root move the context analyses are
// two: the pass start clears the second only, and a root move of the defence step moves it on
// while the first still names the move the loop was given.
TEST_F(SolvingPassTest, TheForcedMateRootMoveOutlivesThePassStartAndTheDefenceSteps)
{
    // 1.Rd8+ Rxd8 2.Rxd8#, which the kind-0 root loop proves; Rd2-e2 mates in no way.
    SetUpFen("2r4k/6pp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", 5);
    root.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    context.m_Control.m_cFindForcedMateKind = 0;
    context.m_Heuristics.m_bFFMCustom = 0;
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 0;
    ResetEngineStateForSolve(&problem);
    const TMove key = ParseMove("d2d8"), other = ParseMove("d2e2");

    EXPECT_TRUE(SearchRootMoveFFM<false>(root, key, 0));
    EXPECT_TRUE(AreMovesEqual(context.m_Control.m_RootMove, key));
    EXPECT_TRUE(AreMovesEqual(context.m_Control.m_FFMRootMove, key));

    ResetAnalysisContextForPass(context, true);
    EXPECT_EQ(context.m_Control.m_RootMove.m_cFrom, 0);
    EXPECT_EQ(context.m_Control.m_RootMove.m_cTo, 0);
    EXPECT_TRUE(AreMovesEqual(context.m_Control.m_FFMRootMove, key));

    // A defence-step root move names another move for the stop-move check; the loop still
    // decides the one it was handed.
    context.m_Control.m_RootMove = other;
    EXPECT_EQ(SelectFindMateRootFFM<false>(&root), 1);
    EXPECT_FALSE(SearchRootMoveFFM<false>(root, other, 1));
    context.m_Control.m_RootMove = key;
    EXPECT_EQ(SelectFindMateRootFFM<false>(&root), 0);
}

TEST_F(SolvingPassTest, ThePassStartEndsTheSeaSnakePatternButLeavesItsFieldList)
{
    TSeaSnakeRecord& record = context.SeaSnakeRecord();
    record.m_cSeaSnakePendulumField2 = 62;
    record.m_cSeaSnakePendulumField1 = 53;
    record.m_cSeaSnakeApproachField = 45;
    record.m_cSeaSnakeTurnBackField = 44;
    record.m_cFigure = 0x84;
    record.m_bQuickMateWithoutFigure = 1;
    record.m_bUseFigureList = 1;
    record.m_FigureFields.Clear();
    for (uint8_t f : {62, 53, 44, 35})
        record.m_FigureFields.Add(f);
    record.m_cPinnedRookField = 9;
    record.m_cWalkingBishopField = 10;
    record.m_bKingHemmedByPawns = 1;

    ResetAnalysisContextForPass(context, true);
    EXPECT_FALSE(record.HasPattern());
    EXPECT_EQ(record.m_cSeaSnakePendulumField1, NO_FIELD);
    EXPECT_EQ(record.m_cSeaSnakeApproachField, NO_FIELD);
    EXPECT_EQ(record.m_cSeaSnakeTurnBackField, NO_FIELD);
    EXPECT_EQ(record.m_cFigure, NO_FIELD);
    EXPECT_EQ(record.m_bQuickMateWithoutFigure, 0);
    EXPECT_EQ(record.m_bUseFigureList, 0);
    EXPECT_EQ(record.m_cPinnedRookField, -1);
    EXPECT_EQ(record.m_cWalkingBishopField, -1);
    EXPECT_EQ(record.m_bKingHemmedByPawns, 0);
    // Unread while m_bUseFigureList is 0: the list stays for whoever writes it next.
    ASSERT_EQ(record.m_FigureFields.m_cCount, 4);
    EXPECT_EQ(record.m_FigureFields.m_cFields[3], 35);
}
