// The problem record's bookkeeping of a solve: the heuristics snapshot of the first solution
// (what it keeps, when a later solution replaces it) and the found solutions of a pass.
#include "board/position_setup.h"
#include "board/special_heuristic_bits.h"
#include "problems/engine_state.h"
#include "search/engine_control.h"
#include "search/problem_bookkeeping.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* START = "k7/8/1K6/8/8/8/8/6QR w - - 0 1";
constexpr const char* OTHER = "k7/8/1K6/8/8/8/8/5Q1R w - - 0 1";

class ProblemBookkeepingTest : public ::testing::Test, public TSearchSetup {
protected:
    void SetUp() override
    {
        SetUpFen(START, 3);
        // The snapshot applies only to the problem's start position.
        std::memcpy(problem.m_pStartChessboard->m_cFields, root.m_cFields, 64);
    }
};

} // namespace

// A snapshot brings back every setting the relaxation and the search of a later solve read,
// among them the FindForcedMate kind the selection installed and the bits saved for the fallback.
TEST_F(ProblemBookkeepingTest, TheSnapshotRestoresTheRelaxationFallback)
{
    root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    root.m_nHeuristicParams = 77;
    context.m_Control.m_cFindForcedMateKind = 4;
    context.m_Control.m_cFindForcedMateKindSet = 3;
    context.m_Control.m_nSavedSpecialHeuristics = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
    context.m_Control.m_cFindForcedMateRelaxations = 2;
    context.m_Heuristics.m_cUnblockableBlackFigures = 2;
    context.m_BlackMoves.m_shSaveQueenDeferPly = 7;
    context.m_Control.m_bSaveQueenLostRook = 1;
    problem.RecordSolutionHeuristics(root);

    root.m_nSpecialHeuristics = 0;
    root.m_nHeuristicParams = 0;
    context.m_Control.m_cFindForcedMateKind = 0;
    context.m_Control.m_cFindForcedMateKindSet = 0;
    context.m_Control.m_nSavedSpecialHeuristics = 0;
    context.m_Control.m_cFindForcedMateRelaxations = 0;
    context.m_Heuristics.m_cUnblockableBlackFigures = 0;
    context.m_BlackMoves.m_shSaveQueenDeferPly = 0;
    context.m_Control.m_bSaveQueenLostRook = 0;
    ASSERT_TRUE(problem.RestoreSolutionHeuristics(root));
    EXPECT_EQ(root.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(root.m_nHeuristicParams, 77u);
    EXPECT_EQ(context.m_Control.m_cFindForcedMateKind, 4);
    EXPECT_EQ(context.m_Control.m_cFindForcedMateRelaxations, 2);
    EXPECT_EQ(context.m_Control.m_cFindForcedMateKindSet, 3);
    EXPECT_EQ(context.m_Control.m_nSavedSpecialHeuristics, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE);
    // The count of black figures no block reaches, which the search's queen-and-rook cut reads.
    EXPECT_EQ(context.m_Heuristics.m_cUnblockableBlackFigures, 2);
    // The save-queen rule's deferred check, as the edge rule's is.
    EXPECT_EQ(context.m_BlackMoves.m_shSaveQueenDeferPly, 7);
    EXPECT_EQ(context.m_Control.m_bSaveQueenLostRook, 1);
}

// The flags of the selection that enter the heuristics key come back too: the key recomputed
// after a restore is the key the solution was found under.
TEST_F(ProblemBookkeepingTest, TheSnapshotKeepsWhatTheKeyIsMadeOf)
{
    root.m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK | SH_CAPTUREKNIGHT;
    context.m_Heuristics.m_bExtEdgeStrict = 1;
    context.m_Heuristics.m_bSaveQueenDeferCheck = 0;
    context.m_Heuristics.m_bCaptureKnightProbe = 1;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    const uint32_t key = root.m_nHeuristicParams;
    problem.RecordSolutionHeuristics(root);

    context.m_Heuristics.m_bExtEdgeStrict = 0;
    context.m_Heuristics.m_bSaveQueenDeferCheck = 1;
    context.m_Heuristics.m_bCaptureKnightProbe = 0;
    ASSERT_NE(root.ComputeHeuristicParams(), key);
    ASSERT_TRUE(problem.RestoreSolutionHeuristics(root));
    EXPECT_EQ(root.m_nHeuristicParams, key);
    EXPECT_EQ(root.ComputeHeuristicParams(), key);
}

// The first solution of a root keeps its snapshot; a normal solve's is not replaced by a solve
// from the shown position; a solution for another root board replaces it.
TEST_F(ProblemBookkeepingTest, WhichSolutionKeepsTheSnapshot)
{
    EXPECT_FALSE(problem.RestoreSolutionHeuristics(root)); // nothing stored yet
    const auto storedBits = [&] { return problem.Solving().m_SolutionHeuristics.m_nSpecialHeuristics; };
    root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    problem.RecordSolutionHeuristics(root);
    root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    problem.RecordSolutionHeuristics(root);
    EXPECT_EQ(storedBits(), SH_KEEPKINGONTHEEDGE);

    problem.m_bSolvingFromPosition = 1;
    problem.RecordSolutionHeuristics(root);
    EXPECT_EQ(storedBits(), SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(problem.Solving().m_SolutionHeuristics.m_cKind, 1);
    problem.m_bSolvingFromPosition = 0;

    TSearchSetup other;
    other.SetUpFen(OTHER, 3);
    other.root.m_pProblem = &problem;
    other.root.m_nSpecialHeuristics = SH_DONTLEAVEMAINDIAGONAL;
    problem.RecordSolutionHeuristics(other.root);
    EXPECT_EQ(storedBits(), SH_DONTLEAVEMAINDIAGONAL);
    // It belongs to another start board: not applied to this one.
    EXPECT_FALSE(problem.RestoreSolutionHeuristics(root));
}

// The heuristics dialog keeps a snapshot of its own and applies it to the board it is shown
// for: only on the problem's start position, otherwise the board keeps its settings.
TEST_F(ProblemBookkeepingTest, TheBoardAppliesASnapshotOfItsStartPosition)
{
    root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
    root.m_nHeuristicParams = 41;
    THeuristicsSnapshot snapshot{};
    TChessProblem::SaveHeuristicsSnapshot(snapshot, root, false);
    root.m_nSpecialHeuristics = 0;
    root.m_nHeuristicParams = 0;
    ASSERT_TRUE(root.ApplyHeuristicsSnapshot(snapshot));
    EXPECT_EQ(root.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(root.m_nHeuristicParams, 41u);

    root.m_nSpecialHeuristics = 0;
    snapshot.m_cFields[6] = 0; // taken on another position
    EXPECT_FALSE(root.ApplyHeuristicsSnapshot(snapshot));
    EXPECT_EQ(root.m_nSpecialHeuristics, 0u);
    EXPECT_FALSE(root.ApplyHeuristicsSnapshot(THeuristicsSnapshot{})); // nothing taken
}

// The blocked figures of the snapshot are looked up where they stand now: along the line that
// leads to the board, and on a board that starts a line of its own, on their root fields.
TEST_F(ProblemBookkeepingTest, BlockedFiguresAreTakenWhereTheyStandNow)
{
    context.m_Heuristics.m_cBlockedFigureCount = 2;
    for (int i = 0; i < 2; ++i)
        context.m_Heuristics.m_cBlockedFigureFields[i] = context.m_Heuristics.m_cBlockedFigureKeyFields[i] =
            static_cast<uint8_t>(6 + i); // g1, h1
    problem.RecordSolutionHeuristics(root);
    const THeuristicsSnapshot& snapshot = problem.Solving().m_SolutionHeuristics;

    TSearchSetup other;
    other.SetUpFen(OTHER, 3); // the queen on f1 instead of g1
    other.root.m_pProblem = &problem;
    const auto expect = [&other](uint8_t first, uint8_t second) {
        EXPECT_EQ(other.root.m_cBlockedFigures[0], first);
        EXPECT_EQ(other.root.m_cBlockedFigures[1], second);
        for (int i = 2; i < 8; ++i)
            EXPECT_EQ(other.root.m_cBlockedFigures[i], NO_FIELD) << i;
    };
    ASSERT_TRUE(other.root.ApplyHeuristicsSnapshot(snapshot));
    expect(6, 7);
    // After Qg1-f1 from the start board the queen is followed to f1.
    other.root.m_pPrevious = &root;
    other.root.m_LastMove = TMove{6, 5, 0, 0};
    ASSERT_TRUE(other.root.ApplyHeuristicsSnapshot(snapshot));
    expect(5, 7);
    other.root.m_pPrevious = nullptr;
}

// One entry per move, and the stop of a dual once the second distinct solution is in.
TEST_F(ProblemBookkeepingTest, FoundSolutionsAreKeptOnceAndADualStops)
{
    ResetEngineStateForSolve(&problem);
    problem.m_shOptions = OPTION_STOPONDUAL;
    const TMove first{F("g1"), F("g8"), 0, 0}, second{F("h1"), F("h8"), 0, 0};
    problem.AddFoundSolution(first);
    problem.AddFoundSolution(first);
    EXPECT_EQ(problem.Solving().m_vPassMoves.size(), 1u);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    problem.AddFoundSolution(second);
    EXPECT_EQ(problem.Solving().m_vPassMoves.size(), 2u);
    EXPECT_TRUE(TEngineStateView::Read(problem).IsStopOfAll());
}
