// The selection of the special heuristics at the start of a pass: which rules run for few and
// many men, the node flags, the main-diagonal and corner rules, and that the board's position
// is the same afterwards.
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection_rules.h"
#include "heuristics/special_heuristics.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct HeuristicSelection : ::testing::Test, TSearchSetup {
    // Root move groups by score; each group holds one placeholder move.
    static TRootMoveGroups Groups(std::initializer_list<int32_t> scores)
    {
        TRootMoveGroups groups;
        for (const int32_t score : scores)
            groups[score].push_back(TMove{0, 1, 0, 0});
        return groups;
    }
    uint16_t Select(const std::string& fen, uint16_t plies, const TRootMoveGroups& groups, uint16_t nodeFlags = 0)
    {
        SetUpFen(fen, plies);
        root.m_shNodeFlags = nodeFlags;
        uint8_t fields[64];
        std::memcpy(fields, root.m_cFields, 64);
        uint8_t counts[sizeof(root.m_cFigureCounts)];
        std::memcpy(counts, root.m_cFigureCounts, sizeof counts);
        const uint16_t flags = root.SelectSpecialHeuristics(groups);
        // The selection changes the heuristic state only, never the position.
        EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0) << fen;
        EXPECT_EQ(std::memcmp(counts, root.m_cFigureCounts, sizeof counts), 0) << fen;
        EXPECT_EQ(root.m_nHeuristicParams, root.ComputeHeuristicParams()) << fen << ": the key is recomputed";
        return flags;
    }
    bool Has(uint32_t bit) const { return (root.m_nSpecialHeuristics & bit) != 0; }
};

// Kings and figures only: seven men and the same with an eighth.
struct TMenCase {
    const char* m_pFen;
    bool m_bManyMen;
};

const std::vector<TMenCase> BARE_KING_CASES = {
    {"k7/8/1K6/8/8/8/8/4QRBN w - -", false},  // 6 men
    {"k7/8/1K6/8/8/8/8/3NQRBN w - -", false}, // 7 men
    {"k7/8/1K6/8/8/8/8/2BNQRBN w - -", true},  // 8 men
    {"k7/8/1K6/8/8/8/7P/2BNQRBN w - -", true}, // 9 men
};

TEST_F(HeuristicSelection, ManyMenRulesRunFromEightMen)
{
    for (const TMenCase& c : BARE_KING_CASES) {
        // Scores 0 and 10: a weak group (0 lies between 0 and 10 / 5).
        const uint16_t flags = Select(c.m_pFen, 7, Groups({0, 10}));
        // Both branches tell a bare black king.
        EXPECT_TRUE(flags & NODE_FLAG_BARE_BLACK_KING) << c.m_pFen;
        // Few men end in the final selection by material, which marks its judgement in the
        // result and on the board; the contributing call of many men marks neither.
        EXPECT_EQ((flags & NODE_FLAG_MATERIAL_JUDGED) != 0, !c.m_bManyMen) << c.m_pFen;
        EXPECT_EQ((root.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) != 0, !c.m_bManyMen) << c.m_pFen;
        // Only the late rules of many men read the root move groups.
        EXPECT_EQ((flags & NODE_FLAG_WEAK_ROOT_MOVES) != 0, c.m_bManyMen) << c.m_pFen;
    }
}

TEST_F(HeuristicSelection, ThreeMovesToMateIsOnAfterEverySelection)
{
    const std::vector<std::string> positions = {
        "k7/8/1K6/8/8/8/8/4QRBN w - -",
        "k7/8/1K6/8/8/8/7P/2BNQRBN w - -",
        "2r2k2/2n2B2/5Q2/P1R2p1P/2P3P1/1p6/3b1Kb1/1N5B w - -",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
        "7k/6pp/8/8/8/8/8/K5Q1 w - -",
    };
    for (const std::string& fen : positions)
        for (const TRootMoveGroups& groups : {Groups({}), Groups({3}), Groups({0, 20})}) {
            Select(fen, 9, groups);
            EXPECT_TRUE(Has(SH_3MOVESTOMATE)) << fen << " with " << groups.size() << " groups";
        }
}

TEST_F(HeuristicSelection, RootMoveGroupScoresGiveTheWeakFlag)
{
    // Eight men, Black's material far from dominating: only the scores decide node flag 0x1.
    const char* fen = "k7/8/1K6/8/8/8/8/2BNQRBN w - -";
    struct {
        std::initializer_list<int32_t> m_Scores;
        bool m_bWeak;
    } cases[] = {
        {{20, 5}, false}, // 5 lies above 20 / 5
        {{20, 5, 4}, true},
        {{20, 5, 0}, true},
        {{20, 5, -3}, false}, // below 0
        {{1}, false},         // 1 is above 1 / 5 = 0
        {{0}, true},
    };
    for (const auto& c : cases) {
        const uint16_t flags = Select(fen, 7, Groups(c.m_Scores));
        EXPECT_EQ((flags & NODE_FLAG_WEAK_ROOT_MOVES) != 0, c.m_bWeak) << "groups " << c.m_Scores.size();
    }
    // Black's material dominating sets it whatever the scores.
    EXPECT_TRUE(Select("qqk5/8/7K/8/8/8/7P/1R1N1B2 w - -", 7, Groups({20, 5})) & NODE_FLAG_WEAK_ROOT_MOVES);
}

TEST_F(HeuristicSelection, EmptyRootGroupsDoNotPassTheGlobalRegisterFlagOn)
{
    const char* many = "k7/8/1K6/8/8/8/7P/2BNQRBN w - -";
    EXPECT_FALSE(Select(many, 7, Groups({}), NODE_FLAG_GLOBAL_REGISTER) & NODE_FLAG_GLOBAL_REGISTER);
    EXPECT_TRUE(Select(many, 7, Groups({2}), NODE_FLAG_GLOBAL_REGISTER) & NODE_FLAG_GLOBAL_REGISTER);
    EXPECT_FALSE(Select(many, 7, Groups({2}), 0) & NODE_FLAG_GLOBAL_REGISTER);
    // Few men: the final selection by material passes it on, groups or none.
    EXPECT_TRUE(Select("k7/8/1K6/8/8/8/8/4QR2 w - -", 7, Groups({}), NODE_FLAG_GLOBAL_REGISTER) & NODE_FLAG_GLOBAL_REGISTER);
}

TEST_F(HeuristicSelection, MainDiagonalBishopWhoseCaptureStalemates)
{
    // The black king in the corner a8, its bishop c6 the only man that can move, between it and
    // the white bishop e4 on the long diagonal; Bxc6 (the only capture) stalemates Black.
    Select("k1N5/1N6/N1b5/8/4B3/8/8/1R5K w - -", 9, Groups({1}));
    EXPECT_TRUE(Has(SH_DONTLEAVEMAINDIAGONAL));
    EXPECT_EQ(context.m_Heuristics.m_cMainDiagonalBlackFigureField, FieldOf(2, 5));
    EXPECT_TRUE(problem.m_bSafeMode);

    // Without the rook the knight b7 hangs and the capture no longer stalemates: the king takes it.
    problem.m_bSafeMode = 0;
    Select("k1N5/1N6/N1b5/8/4B3/8/8/7K w - -", 9, Groups({1}));
    EXPECT_FALSE(Has(SH_DONTLEAVEMAINDIAGONAL));
    EXPECT_EQ(context.m_Heuristics.m_cMainDiagonalBlackFigureField, NO_FIELD);
    EXPECT_FALSE(problem.m_bSafeMode);
}

TEST_F(HeuristicSelection, BishopsAgainstRookPawnsKeepTheKingNearTheCorner)
{
    // White: bishops of one colour only; Black: pawns on the h-file only.
    Select("7k/7p/7p/6Bp/8/4B3/8/2B2K2 w - -", 11, Groups({1}));
    EXPECT_TRUE(Has(SH_KEEPKINGNEARCORNER));
    EXPECT_EQ(context.m_Heuristics.m_cKeepKingNearCornerMax, 1); // the king in the corner: 0 + 0, plus 1
    EXPECT_FALSE(Has(SH_KEEPKINGONTHEEDGE) || Has(SH_KEEPKINGWITHINEXTEDGE));
    EXPECT_TRUE(Has(SH_DONTLETPROMOTEDQUEENMOVE));
    EXPECT_FALSE(Has(SH_DONTLETPROMOTEDFIGUREMOVE));
    EXPECT_FALSE(Has(SH_ASSERTBLACKKINGSURROUNDED)); // fewer than four bishops
    // Without root move groups the late rules do not run.
    Select("7k/7p/7p/6Bp/8/4B3/8/2B2K2 w - -", 11, Groups({}));
    EXPECT_FALSE(Has(SH_KEEPKINGNEARCORNER));
}

TEST_F(HeuristicSelection, ZugzwangMapSwitchesTheZugzwangHeuristicOn)
{
    // The map the heuristics dialog and the root analysis fill is the one the selection reads.
    const char* fen = "k7/8/1K6/8/8/8/7P/2BNQRBN w - -";
    Select(fen, 7, Groups({1}));
    EXPECT_FALSE(Has(SH_ZUGZWANG));
    (*problem.Solving().m_pMoveMap)[TMove{FieldOf(0, 1), FieldOf(0, 2), 0, 0}];
    Select(fen, 7, Groups({1}));
    EXPECT_TRUE(Has(SH_ZUGZWANG));
    EXPECT_TRUE(problem.HasRootEntryForMove(TMove{FieldOf(0, 1), FieldOf(0, 2), 0, 0}));
    EXPECT_FALSE(problem.HasPassRootEntry());
    problem.Solving().m_pMoveMap->clear();
    // A root pass recorded by the root analysis: the pass's position is the root itself.
    SetUpFen(fen, 7);
    problem.AddRootMoveEntry(root, TMove{0, 0, 0, 0}, TSmallFieldSet{});
    EXPECT_TRUE(problem.HasPassRootEntry());
    ASSERT_EQ(problem.Solving().m_pMoveMap->size(), 1u);
    EXPECT_EQ(std::memcmp(problem.Solving().m_pMoveMap->begin()->second.m_Position.m_cFields, root.m_cFields, 64), 0);
    Select(fen, 7, Groups({1}));
    EXPECT_TRUE(Has(SH_ZUGZWANG));
    problem.Solving().m_pMoveMap->clear();
}

TEST_F(HeuristicSelection, QueenAgainstRookAndKnightRelaxesTheEdgeOnCaptures)
{
    struct {
        const char* m_pFen;
        uint8_t m_cRelax;
    } cases[] = {
        {"4k3/1ppp4/2n5/8/8/2r5/8/Q3K3 w - -", 2},  // one rook, one knight
        {"4k3/1ppp4/2nb4/8/8/2r5/8/Q3K3 w - -", 3}, // one rook, two minor figures
        // A lone rook: not the material rule; the contributing selection by material (queen
        // against a lone rook) relaxes the edge on the first capture.
        {"4k3/1pppp3/8/8/8/2r5/8/Q3K3 w - -", 1},
        {"4k3/1ppp4/2n5/8/8/2r5/8/QR2K3 w - -", 0}, // White has a rook too
    };
    for (const auto& c : cases) {
        Select(c.m_pFen, 9, Groups({}));
        EXPECT_EQ(context.m_Heuristics.m_cRelaxEdgeOnCapturedFigures, c.m_cRelax) << c.m_pFen;
        EXPECT_EQ(context.m_BlackMoves.m_shRelaxEdgeDeferCheck, 0) << c.m_pFen;
    }
}

TEST_F(HeuristicSelection, TwoWhiteQueensHoldTheKingWithFewFlights)
{
    // The black king off the edge with at most one flight, two white queens, many men: the edge
    // heuristic, the king not to move. Without groups no late rule softens it.
    Select("8/Q5pp/2k3pp/4Q3/8/8/8/7K w - -", 9, Groups({}));
    EXPECT_TRUE(Has(SH_KEEPKINGONTHEEDGE));
    EXPECT_TRUE(context.m_Heuristics.m_bDontLetBlackKingMove);
    EXPECT_FALSE(Has(SH_ASSERTBLACKKINGSURROUNDED));
}

// A pawn marked blocked is still a pawn for the edge rules: the mark stops its step, not its
// captures. Each case marks the pawns on the fields given; the choice must not change.
struct TBlockedPawnCase {
    std::vector<uint8_t> m_vBlocked;
    const char* m_pWhy;
};

std::vector<TBlockedPawnCase> BlockedPawnCases(std::initializer_list<uint8_t> pawns)
{
    std::vector<TBlockedPawnCase> cases = {{{}, "plain pawns"}};
    for (const uint8_t p : pawns)
        cases.push_back({{p}, "one pawn marked"});
    cases.push_back({std::vector<uint8_t>(pawns), "all marked"});
    return cases;
}

void MarkBlocked(TChessboard& board, const std::vector<uint8_t>& fields)
{
    for (const uint8_t s : fields) {
        ASSERT_EQ(board.m_cFields[s], WHITE_PAWN);
        board.m_cFields[s] = WHITE_BLOCKED_PAWN;
    }
}

TEST_F(HeuristicSelection, PawnPairBelowAnImmobileKingHoldsItOnTheEdge)
{
    // The black king e5 without a flight, two plies short of the strict trial, guarded by the
    // rooks and the knights; the pawns e3 and d3 below it, out of its reach, and no guard Black
    // can take: the king is held where it stands. (A marked pawn guards no field, so the rook
    // a4 holds the 4th rank.)
    const uint8_t e3 = FieldOf(4, 2), d3 = FieldOf(3, 2);
    for (const TBlockedPawnCase& c : BlockedPawnCases({e3, d3})) {
        SetUpFen("8/2N3N1/R7/4k3/R7/3PP3/P7/7K w - -", 7);
        MarkBlocked(root, c.m_vBlocked);
        selection::TSelection s(root, Groups({}));
        s.wR = 2, s.wN = 2, s.wP = 3, s.QRs = 2, s.Ws = 4;
        s.Mw = 19, s.Fw = 5, s.Fb = 1, s.menB = 1;
        s.e = 3, s.f = 0, s.Dkk = 4;
        ASSERT_EQ(s.Flights(), 0) << c.m_pWhy;
        s.EdgeRules();
        EXPECT_TRUE(Has(SH_KEEPKINGONTHEEDGE)) << c.m_pWhy;
        EXPECT_TRUE(context.m_Heuristics.m_bDontLetBlackKingMove) << c.m_pWhy;
        EXPECT_FALSE(Has(SH_ASSERTBLACKKINGSURROUNDED)) << c.m_pWhy;
        EXPECT_EQ(s.E, 0) << c.m_pWhy;
    }
}

TEST_F(HeuristicSelection, LoneQueenWithPawnOnTheSeventhGuardsItsFiguresAndPawns)
{
    // White's only figure a queen, a pawn on h7, the kings two fields apart and Black ahead in
    // material: no figure may be lost, pawns before promotion included, in safe mode.
    const uint8_t h7 = FieldOf(7, 6);
    for (const TBlockedPawnCase& c : BlockedPawnCases({h7})) {
        SetUpFen("1qr5/7P/pp2k3/8/3K4/8/8/Q7 w - -", 9);
        MarkBlocked(root, c.m_vBlocked);
        problem.m_bSafeMode = 0;
        context.m_Heuristics.m_cDontLoseAnyFiguresPawns = 0;
        root.SelectSpecialHeuristics(Groups({}));
        EXPECT_TRUE(Has(SH_DONTLOSEANYFIGURES)) << c.m_pWhy;
        EXPECT_EQ(context.m_Heuristics.m_cDontLoseAnyFiguresPawns, 2) << c.m_pWhy;
        EXPECT_TRUE(problem.m_bSafeMode) << c.m_pWhy;
        EXPECT_FALSE(Has(SH_KEEPKINGONTHEEDGE)) << c.m_pWhy;
    }
}

TEST_F(HeuristicSelection, KeyWhiteFigureIsLookedForOnlyWithNinePliesLeft)
{
    // The rook e1 pins the knight e6 against the black king.
    const char* fen = "4k3/pp6/4n3/8/8/1B6/3N4/2K1R3 w - -";
    Select(fen, 9, Groups({}));
    EXPECT_TRUE(Has(SH_KEYWHITEFIGURE));
    EXPECT_EQ(context.m_Heuristics.m_cKeyWhiteFigureField, FieldOf(4, 0));
    Select(fen, 7, Groups({}));
    EXPECT_FALSE(Has(SH_KEYWHITEFIGURE));
}

TEST_F(HeuristicSelection, SelectionStartsFromItsOwnParameters)
{
    const char* fen = "k7/8/1K6/8/8/8/7P/2BNQRBN w - -";
    SetUpFen(fen, 7);
    root.m_nSpecialHeuristics = SH_SEASNAKE | SH_KEYWHITEFIGURE;
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    context.m_Heuristics.m_bEdgeInclCorner = 1;
    context.m_Heuristics.m_cMainDiagonalBlackFigureField = 3;
    context.m_Heuristics.m_cFFMWithOtherHeuristics = 1;
    root.SelectSpecialHeuristics(Groups({}));
    EXPECT_FALSE(Has(SH_SEASNAKE) || Has(SH_KEYWHITEFIGURE));
    EXPECT_EQ(context.m_Heuristics.m_cMainDiagonalBlackFigureField, NO_FIELD);
    EXPECT_EQ(context.m_Heuristics.m_cFFMWithOtherHeuristics, -1);
    EXPECT_EQ(context.m_Pass.m_pRootBoard, &root);
}

TEST_F(HeuristicSelection, SelectionStartsTheRelaxationAndTheSeaSnakeAfresh)
{
    // A solve from the shown position skips the pass reset; the selection alone must start
    // the relaxation and the sea snake's state anew, and the set's text shows it.
    const char* fen = "k7/8/1K6/8/8/8/7P/2BNQRBN w - -";
    SetUpFen(fen, 7);
    context.m_SeaSnake.m_cSeaSnakeAfterMoves = 3;
    context.m_Control.m_SeaSnakeFields.Add(FieldOf(3, 4));
    context.m_Control.m_cRelaxationNumber = 5;
    context.m_Control.m_bSwapDLFUAndKeyWhiteFigure = 1;
    context.m_Control.m_bRestoreDLFU = 1;
    context.m_Control.m_bDLFUDroppedWithFallback = 1;
    context.m_Control.m_bDLFUAppliedDynamically = 1;
    root.SelectSpecialHeuristics(Groups({}));
    EXPECT_EQ(context.m_SeaSnake.m_cSeaSnakeAfterMoves, 0);
    EXPECT_EQ(context.m_Control.m_SeaSnakeFields.m_cCount, 0);
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, 0);
    EXPECT_EQ(context.m_Control.m_bSwapDLFUAndKeyWhiteFigure, 0);
    EXPECT_EQ(context.m_Control.m_bRestoreDLFU, 0);
    EXPECT_EQ(context.m_Control.m_bDLFUDroppedWithFallback, 0);
    EXPECT_EQ(context.m_Control.m_bDLFUAppliedDynamically, 0);
    context.m_cSeaSnakeApproachField = FieldOf(3, 4);
    context.m_cSeaSnakeTurnBackField = FieldOf(4, 5);
    EXPECT_EQ(GetSpecialHeuristicParamsText(SH_SEASNAKE, &root), "D5,E6");
}

TEST_F(HeuristicSelection, SelectionEmptiesTheProblemsMoveSets)
{
    // What an earlier pass left in the problem: a sea-snake start move and a solution.
    SetUpFen("k7/8/1K6/8/8/8/7P/2BNQRBN w - -", 7);
    const TMove move = ParseMove("h2h4");
    problem.Solving().m_setMoves.insert(move);
    problem.Solving().m_vPassMoves.PushUnique(move);
    root.SelectSpecialHeuristics(Groups({}));
    EXPECT_TRUE(problem.Solving().m_setMoves.empty());
    EXPECT_TRUE(problem.Solving().m_vPassMoves.empty());
}

TEST_F(HeuristicSelection, ExchangeProbeWithNoBlockableFigureLeftStillSetsTheBlockedList)
{
    // The queen e6 checks; the white king takes it and the black king the bishop h8: no black
    // figure is left to block there, and the (empty) set-up still switches the heuristic on.
    const std::string fen = "6kB/p3p3/p3qK2/1p6/8/8/8/8 w - -";
    SetUpFen(fen, 9);
    TChessboard* exchanged = root.PlayExchangeProbe();
    ASSERT_NE(exchanged, nullptr);
    uint8_t fields[8];
    ASSERT_EQ(exchanged->FindBlockableBlackFigures(fields, 0), 0);
    Select(fen, 9, Groups({0, 10}));
    EXPECT_TRUE(Has(SH_DONTLETFIGUREUNBLOCK));
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 0);
}

TEST_F(HeuristicSelection, PendulumFiguresLeaveTheBlockedListAfterAZugzwangProbe)
{
    // A zugzwang found by the probes (z set) with the sea snake's bit off: the record's two
    // pendulum fields still take their blocked figures out of the list.
    const TRootMoveGroups groups = Groups({1});
    for (const bool bSeaSnake : {false, true}) {
        SetUpFen("k7/8/1K6/3b4/8/8/5n2/2BNQRBN w - -", 21);
        root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK | (bSeaSnake ? SH_SEASNAKE : 0);
        context.m_Heuristics.m_cBlockedFigureCount = 0;
        ASSERT_NE(root.AddBlockedFigure(FieldOf(3, 4)), NO_FIELD); // the bishop d5
        ASSERT_NE(root.AddBlockedFigure(FieldOf(5, 1)), NO_FIELD); // the knight f2
        TSeaSnakeRecord& snake = context.SeaSnakeRecord();
        snake.Clear();
        snake.m_cSeaSnakePendulumField2 = FieldOf(3, 4);
        snake.m_cSeaSnakePendulumField1 = FieldOf(4, 5);
        snake.m_bQuickMateWithoutFigure = 1;
        selection::TSelection s(root, groups);
        s.z = bSeaSnake ? 0 : 1;
        s.DropSeaSnakePendulumFromBlockedList();
        ASSERT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 1) << bSeaSnake;
        EXPECT_EQ(root.m_cBlockedFigures[0], FieldOf(5, 1)) << bSeaSnake;
        EXPECT_TRUE(Has(SH_DONTLETFIGUREUNBLOCK)) << bSeaSnake;
    }
}

} // namespace
