// The per-figure rules of the second scoring loop: rook, queen, bishop, pawn and knight moves,
// king moves with the closing rules, and the locked-king and black-pawn rules, each driven with a
// prepared node state on a position; none of them changes the boards it reads.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_setup.h"
#include "candidates/second_rules_common.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_scoring.h"

#include <cstring>
#include <memory>

namespace {

enum class EStep { Figure, KingAndClosing, BlackPawns };

struct SecondRules : CandidateTest {
    TCandidateNodeFeatures nf{};
    std::unique_ptr<TSecondLoopFeatures> lf = std::make_unique<TSecondLoopFeatures>();
    TSecondScoringNode frame;
    TSecondScoringMove move;

    // The node from the FEN with neutral features (no locked position, no race, nothing known).
    void Node(const char* fen, uint16_t plies = 9)
    {
        Root(fen, plies);
        nf = TCandidateNodeFeatures{};
        nf.m_cLockedPosition = 0;
        lf = std::make_unique<TSecondLoopFeatures>();
        std::memset(lf->m_cFirstKingRoute, 255, sizeof(lf->m_cFirstKingRoute));
        std::memset(lf->m_cSecondKingRoute, 255, sizeof(lf->m_cSecondKingRoute));
        std::memset(lf->m_cWhiteFigureMobility, 255, sizeof(lf->m_cWhiteFigureMobility));
        frame = TSecondScoringNode{};
        frame.m_pBoard = &root;
        frame.m_pFeatures = &nf;
        frame.m_pLoop = lf.get();
    }

    // The move made on the position stack with the move state the loop head and the first stage
    // leave (scores 0, no risk).
    void Make(const char* text)
    {
        TMove m = ParseMove(text);
        move = TSecondScoringMove{};
        move.m_Move = m;
        move.m_cFrom = m.m_cFrom;
        move.m_cTo = m.m_cTo;
        move.m_cFromFile = static_cast<uint8_t>(FileOf(m.m_cFrom));
        move.m_cFromRank = static_cast<uint8_t>(RankOf(m.m_cFrom));
        move.m_cToFile = static_cast<uint8_t>(FileOf(m.m_cTo));
        move.m_cToRank = static_cast<uint8_t>(RankOf(m.m_cTo));
        move.m_cMovedFigure = root.m_cFields[m.m_cFrom];
        const uint8_t captured = root.m_cFields[m.m_cTo];
        move.m_cCapturedFigure = (captured & FIGURE_BLACK) ? captured : 0;
        move.m_cCapturedValue = move.m_cCapturedFigure ? FigureValue(captured) : 0;
        TChessboard* after = root.CopyToNextSlot();
        ASSERT_TRUE(after->MakeWhiteMove(m)) << text;
        move.m_pAfter = after;
    }

    // Runs the step; both boards must be as they were.
    bool Run(EStep step)
    {
        if (!move.m_pAfter) {
            ADD_FAILURE() << "no board after the move";
            return false;
        }
        const auto nodeBytes = BoardBytes(root);
        const auto afterBytes = BoardBytes(*move.m_pAfter);
        bool bRestart = false;
        switch (step) {
        case EStep::Figure: ScoreFigureMoveRules(frame, move); break;
        case EStep::KingAndClosing: ScoreKingMoveAndClosingRules(frame, move); break;
        case EStep::BlackPawns: bRestart = ScoreKingRuleAndBlackPawnRules(frame, move); break;
        }
        EXPECT_EQ(BoardBytes(root), nodeBytes);
        EXPECT_EQ(BoardBytes(*move.m_pAfter), afterBytes);
        return bRestart;
    }
    int Main() const { return move.m_cMainScore; }
    int Fine() const { return static_cast<int8_t>(move.m_cFineScore); }
};

struct TScoreCase {
    const char* m_sName;
    const char* m_sFen;
    const char* m_sMove;
    int m_nMain, m_nFine;
};

} // namespace

TEST_F(SecondRules, RookAndQueenMoves)
{
    // Approach: the file-plus-rank distance gained (3), doubled for a rook without a dangerous pawn.
    Node("4k3/8/8/8/3n4/8/8/K2R4 w - - 0 1");
    Make("d1d4");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(Fine(), -6);
    // SH_CAPTUREKNIGHT: taking the target knight gets main -3 and no approach term.
    Node("4k3/8/8/8/3n4/8/8/K2R4 w - - 0 1");
    root.m_nSpecialHeuristics |= SH_CAPTUREKNIGHT;
    context.m_Heuristics.m_bCaptureKnightProbe = 0;
    lf->m_cTargetKnightField = D4;
    Make("d1d4");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), -3);
    EXPECT_EQ(Fine(), 0);
    // The same capture by a bishop (the king two fields from the edge): main -2.
    Node("8/8/4k3/8/3n4/8/7R/K5B1 w - - 0 1");
    root.m_nSpecialHeuristics |= SH_CAPTUREKNIGHT;
    context.m_Heuristics.m_bCaptureKnightProbe = 0;
    lf->m_cTargetKnightField = D4;
    lf->m_cEdgeDistance = 2;
    Make("g1d4");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), -2);
    EXPECT_EQ(Fine(), 0);
}

TEST_F(SecondRules, BishopOnTheCorneredKingsDiagonal)
{
    const TScoreCase cases[] = {
        {"stays on the diagonal", "7k/7p/8/8/8/8/1B6/K7 w - - 0 1", "b2c3", 1, 0},
        {"leaves it", "7k/7p/8/8/8/8/1B6/K7 w - - 0 1", "b2a3", 5, 0},
    };
    for (const TScoreCase& c : cases) {
        Node(c.m_sFen);
        lf->m_bCorner = true;
        Make(c.m_sMove);
        Run(EStep::Figure);
        EXPECT_EQ(Main(), c.m_nMain) << c.m_sName;
        EXPECT_EQ(Fine(), c.m_nFine) << c.m_sName;
    }
}

TEST_F(SecondRules, PawnAndKnightMoves)
{
    // A queen promotion with more than five plies left: at least main -8.
    Node("k7/4P3/8/8/8/8/7R/K7 w - - 0 1", 9);
    Make("e7e8q");
    Run(EStep::Figure);
    EXPECT_LE(Main(), -8);
    // A pawn the first stage found at risk gets no pawn rule.
    Node("k7/4P3/8/8/8/8/7R/K7 w - - 0 1", 9);
    Make("e7e8q");
    move.m_cMovedFigureRisk = 1;
    Run(EStep::Figure);
    EXPECT_EQ(Main(), 0);

    const TScoreCase knights[] = {
        // The king distance stays 7: rule 13 changes nothing.
        {"same distance", "7k/8/8/8/8/8/6R1/KN6 w - - 0 1", "b1a3", 0, 0},
        // Two steps nearer, eight times (White keeps a rook).
        {"nearer", "7k/8/8/8/8/8/6R1/KN6 w - - 0 1", "b1c3", 0, -16},
        // Black has a rook: only the sign counts.
        {"black rook", "1r5k/8/8/8/8/8/6R1/KN6 w - - 0 1", "b1c3", 0, -1},
    };
    for (const TScoreCase& c : knights) {
        Node(c.m_sFen);
        Make(c.m_sMove);
        Run(EStep::Figure);
        EXPECT_EQ(Main(), c.m_nMain) << c.m_sName;
        EXPECT_EQ(Fine(), c.m_nFine) << c.m_sName;
    }
}

TEST_F(SecondRules, KingInTheRookEnding)
{
    const TScoreCase cases[] = {
        // Takes on a rook-ending file and stays between the files: -4 - 2.
        {"far from the king's file", "7k/8/8/8/2p5/3K4/8/R7 w - - 0 1", "d3c4", -6, 0},
        // ... and ends next to the black king's file: -2 more.
        {"next to the king's file", "3k4/8/8/8/2p5/3K4/8/R7 w - - 0 1", "d3c4", -8, 0},
    };
    for (const TScoreCase& c : cases) {
        Node(c.m_sFen);
        lf->m_bRookEnding = true;
        lf->m_cRookEndingFiles[0] = 2;
        lf->m_cRookEndingFiles[1] = 5;
        Make(c.m_sMove);
        Run(EStep::KingAndClosing);
        EXPECT_EQ(Main(), c.m_nMain) << c.m_sName;
        EXPECT_EQ(Fine(), c.m_nFine) << c.m_sName;
    }
}

TEST_F(SecondRules, KingAnswersARookCheckWithACheck)
{
    // Kd6 uncovers the bishop's check: main -1, no corner is examined.
    Node("6k1/8/8/r2K4/8/8/B7/8 w - - 0 1");
    nf.m_cLockedPosition = 1; // keeps the approach group out of the comparison
    Make("d5d6");
    ASSERT_NE(move.m_pAfter->m_cBlackKingCheck, -1);
    Run(EStep::KingAndClosing);
    EXPECT_EQ(Main(), -1);
    EXPECT_EQ(Fine(), 0);
}

TEST_F(SecondRules, KingApproachAndWalk)
{
    // A dangerous pawn no line figure reaches and no figure catches: no approach term.
    Node("k7/8/8/8/8/7R/p7/4K3 w - - 0 1");
    lf->m_cDangerousPawn = A2;
    lf->m_bLineFigureFlag = true;
    lf->m_cKingDistance = 7;
    lf->m_cKingFileRankDistance = 11;
    Make("e1d2");
    Run(EStep::KingAndClosing);
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(Fine(), 0);
    // A figure catches it: the approach group scores the step (b = s + 2D - S0 = 9 - 2 - 11).
    Node("k7/8/8/8/8/7R/p7/4K3 w - - 0 1");
    lf->m_cDangerousPawn = A2;
    lf->m_bLineFigureFlag = true;
    lf->m_cCatchMap[A2] = 1;
    lf->m_cKingDistance = 7;
    lf->m_cKingFileRankDistance = 11;
    Make("e1d2");
    Run(EStep::KingAndClosing);
    EXPECT_EQ(Main(), -4);

    // The walk flag: w counts only with 17 plies or more.
    for (uint16_t plies : {15, 17}) {
        Node("k7/8/8/8/8/7R/8/4K3 w - - 0 1", plies);
        lf->m_bWalkFlag = true;
        lf->m_cKingWalkDistance = 5;
        Make("e1d2");
        move.m_cKingWalkDistanceAfter = 3;
        Run(EStep::KingAndClosing);
        EXPECT_EQ(Main(), plies >= 17 ? -2 : 0) << plies;
        EXPECT_EQ(Fine(), plies >= 17 ? -4 : 0) << plies;
    }
}

TEST_F(SecondRules, QueenAgainstTheRunner)
{
    const TScoreCase cases[] = {
        // From the stop field straight onto the runner: no +1.
        {"takes the runner", "k7/8/8/8/8/p7/Q7/7K w - - 0 1", "a2a3", 0, 0},
        // Leaving the stop field elsewhere: +1.
        {"leaves the stop field", "k7/8/8/8/8/p7/Q7/7K w - - 0 1", "a2b2", 1, 0},
    };
    for (const TScoreCase& c : cases) {
        Node(c.m_sFen);
        nf.m_cLoneQueenMode = 1;
        lf->m_cRunnerStopField = A2;
        Make(c.m_sMove);
        Run(EStep::KingAndClosing);
        EXPECT_EQ(Main(), c.m_nMain) << c.m_sName;
        EXPECT_EQ(Fine(), c.m_nFine) << c.m_sName;
    }
}

TEST_F(SecondRules, LockedPositionKingRule)
{
    // Both lists hold a pawn; the king steps onto the first route's step to the guarded-column
    // pawn: main -2 (-4 without the guarded column).
    for (bool bGuarded : {true, false}) {
        Node("k7/8/7p/p7/P7/8/3K4/8 w - - 0 1");
        nf.m_cLockedPosition = 1;
        lf->m_RunningBlackPawns.Add(A5);
        lf->m_StoppedBlackPawns.Add(H6);
        if (bGuarded)
            lf->m_GuardedColumnPawns.Add(A5);
        lf->m_cFirstKingRoute[A5] = C3;
        Make("d2c3");
        EXPECT_FALSE(Run(EStep::BlackPawns));
        EXPECT_EQ(Main(), bGuarded ? -2 : -4);
        EXPECT_EQ(Fine(), 0);
    }
}

TEST_F(SecondRules, DangerousPawnWithAnOpenCapture)
{
    // b2 takes the undefended knight on a1 and runs: w = 4, main += 4 (rank below 3), and the
    // 2nd-rank bonus fine += 2.
    Node("7k/8/8/8/7K/8/1p6/N7 w - - 0 1");
    lf->m_cDangerousPawn = B2;
    lf->m_cPawnFile = 1;
    lf->m_cPawnRank = 1;
    Make("h4h5");
    lf->m_bRating = move.m_pAfter->RateBlackKingDistanceToPawns(lf->m_ClassifiedBlackPawns) != 0;
    EXPECT_FALSE(Run(EStep::BlackPawns));
    EXPECT_EQ(Main(), 4);
    EXPECT_EQ(Fine(), 2);
}

TEST_F(SecondRules, RaceRatingWithoutPawns)
{
    // No dangerous pawn and no classified pawn: the rating changes but finds no pawn u.
    for (bool bRating : {true, false}) {
        Node("k7/8/8/8/8/7R/8/4K3 w - - 0 1");
        lf->m_bRating = bRating;
        Make("e1d2");
        EXPECT_FALSE(Run(EStep::BlackPawns));
        EXPECT_EQ(Main(), 0);
        EXPECT_EQ(Fine(), 0);
    }
}

TEST_F(SecondRules, StalemateBlockadeAsksForTheRestartOnce)
{
    // The only White guard of h1 is the king; on h1 it would stalemate the black king (Qc7
    // holds a7, b7, b8): the blockade asks for the restart, but only on the loop's first pass.
    for (bool bRestarted : {false, true}) {
        Node("k7/2Q5/8/8/8/6K1/7p/8 w - - 0 1");
        lf->m_cDangerousPawn = H2;
        lf->m_cPawnFile = 7;
        lf->m_cPawnRank = 1;
        lf->m_bLoopRestarted = bRestarted;
        Make("g3g2");
        ASSERT_TRUE(move.m_pAfter->WouldBlockadeStalemateBlackWith(7, 1, G2));
        EXPECT_EQ(Run(EStep::BlackPawns), !bRestarted) << bRestarted;
    }
}

TEST_F(SecondRules, ScoresSaturateInsteadOfWrapping)
{
    // A long run of penalties stays the worst score: -125 and a promotion's -8 is -128, not +123.
    Node("k7/4P3/8/8/8/8/7R/K7 w - - 0 1", 9);
    Make("e7e8q");
    move.m_cMainScore = -125;
    move.m_cFineScore = static_cast<uint8_t>(-125);
    Run(EStep::Figure);
    EXPECT_EQ(Main(), -128);
    // Rook approach of -6 on a fine score near its floor.
    Node("4k3/8/8/8/3n4/8/8/K2R4 w - - 0 1");
    Make("d1d4");
    move.m_cFineScore = static_cast<uint8_t>(-125);
    Run(EStep::Figure);
    EXPECT_EQ(Fine(), -128);
}

TEST_F(SecondRules, CheckerCaptureCoverageIsAskedOnTheNode)
{
    // Rxg5 takes the rook that checks from beside the black king. On the node the test field
    // (a-file, rank of the g-file: a7) is held by the rook itself, so the edge comparison
    // applies to the fine score and the rook's value is not taken off the main score, although
    // nothing covers g5 once the rook has left a5.
    Node("8/8/7k/R5r1/8/8/8/6K1 w - - 0 1");
    Make("a5g5");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), 0);
}

TEST_F(SecondRules, PawnRulesOnlyForAPawnFreeToStep)
{
    // The same capturing promotion by a free and by a blocked pawn: only the free one gets the
    // pawn rules (the promotion's main -8 and more).
    Node("k2n4/4P3/8/8/8/8/7R/K7 w - - 0 1", 9);
    Make("e7d8q");
    Run(EStep::Figure);
    EXPECT_LE(Main(), -8);
    Node("k2n4/4P3/8/8/8/8/7R/K7 w - - 0 1", 9);
    root.m_cFields[E7] = WHITE_BLOCKED_PAWN;
    Make("e7d8q");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(Fine(), 0);
}

TEST_F(SecondRules, CheckerOnThePromotionFieldCoversIt)
{
    // Be1+ stands on the promotion field of the 2nd-rank pawn: it covers it whatever its kind
    // (fine -1 for the check nobody takes, main -2 and -2 more without a black officer); from
    // b4 the bishop did not check. The race rating adds its main -8 either way.
    Node("8/8/8/8/1B5k/8/4p3/K7 w - - 0 1");
    nf.m_cPawnRaceClass = 0;
    lf->m_cDangerousPawn = E2;
    lf->m_cPawnFile = 4;
    lf->m_cPawnRank = 1;
    lf->m_bLineFigureFlag = true;
    Make("b4e1");
    EXPECT_FALSE(Run(EStep::BlackPawns));
    EXPECT_EQ(Main(), -12);
    EXPECT_EQ(Fine(), -1);
}

TEST_F(SecondRules, SafePromotionOnTheNodeRaisesTheOpenWays)
{
    // a8=Q while the blocked e2 pawn can still take the knight on d1 (w 4, main += w): the a7
    // pawn promotes safely on the node (Black attacks neither a7 nor a8) although the d5 knight
    // reaches a8 in two moves, and the edge test holds, so w is 7.
    Node("8/P7/8/3n4/8/8/4p2k/K2N4 w - - 0 1");
    root.m_cFields[E2] = BLACK_BLOCKED_PAWN;
    lf->m_cDangerousPawn = E2;
    lf->m_cPawnFile = 4;
    lf->m_cPawnRank = 1;
    Make("a7a8q");
    const auto nodeBytes = BoardBytes(root);
    // The step makes the move again on a fresh board after its edge test.
    EXPECT_FALSE(ScoreKingRuleAndBlackPawnRules(frame, move));
    EXPECT_EQ(BoardBytes(root), nodeBytes);
    EXPECT_EQ(Main(), 7);
    EXPECT_EQ(Fine(), 2);
}

TEST_F(SecondRules, QueenAimedThroughTwoBlackFigures)
{
    // Qa1 bears on the black king through both knights; Black cannot take the queen, and the
    // h8 bishop (unguarded, walled in by g7, under the h3 rook) cannot be saved: main -5.
    Node("k6b/6p1/8/n7/8/n6R/8/2Q3K1 w - - 0 1");
    nf.m_cLoneQueenMode = 1;
    lf->m_cBlackMinorField = H8;
    lf->m_bBlackMinorUnguarded = true;
    Make("c1a1");
    Run(EStep::KingAndClosing);
    EXPECT_EQ(Main(), -5);
    EXPECT_EQ(Fine(), 0);
}

TEST_F(SecondRules, SafeWhitePromotionAndLineFigureAimedAtTheKing)
{
    struct Case {
        const char* fen;
        bool bSafe;
    };
    const Case promotions[] = {
        {"8/P7/8/3n4/8/8/8/K6k w - - 0 1", true},   // the knight reaches a8 in two moves: still safe
        {"8/P7/2n5/8/8/8/8/K6k w - - 0 1", false},  // the knight attacks a7
        {"1r6/P7/8/8/8/8/8/K6k w - - 0 1", false},  // the rook attacks a8
        {"n7/P7/8/8/8/8/8/K6k w - - 0 1", false},   // the promotion field is taken
        {"8/8/P7/8/8/8/8/K6k w - - 0 1", false},    // no pawn on the 7th rank
    };
    for (const Case& c : promotions) {
        Root(c.fen, 9);
        EXPECT_EQ(root.HasSafeWhitePromotion(), c.bSafe) << c.fen;
    }
    Root("8/P7/8/3n4/8/8/8/K6k w - - 0 1", 9);
    root.m_cFields[A7] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(root.HasSafeWhitePromotion()); // a blocked pawn is a pawn of its colour

    struct Aim {
        const char* fen;
        uint8_t field;
        bool bAimed;
    };
    const Aim aims[] = {
        {"k7/8/8/8/n7/8/8/Q6K w - - 0 1", A1, true},    // one black knight between
        {"k7/8/8/n7/8/n7/8/Q6K w - - 0 1", A1, true},   // two of them
        {"k7/8/8/8/r7/8/8/Q6K w - - 0 1", A1, false},   // a rook moves along the file
        {"k7/8/8/8/N7/8/8/Q6K w - - 0 1", A1, false},   // a White figure between
        {"k7/8/8/8/8/8/8/Q6K w - - 0 1", A1, false},    // a direct check
        {"k7/8/p7/8/8/8/8/Q6K w - - 0 1", A1, false},   // the pawn steps along the file
        {"k7/8/p7/n7/8/8/8/Q6K w - - 0 1", A1, true},   // ... unless the field below is taken
        {"7k/8/8/8/3n4/8/8/Q6K w - - 0 1", A1, true},   // a diagonal through a knight
        {"7k/8/8/8/3b4/8/8/Q6K w - - 0 1", A1, false},  // a bishop moves along it
        {"7k/8/8/8/8/8/1p6/Q6K w - - 0 1", A1, false},  // the pawn can take the queen
        {"k7/8/8/8/n7/8/8/N6K w - - 0 1", A1, false},   // no line figure
    };
    for (const Aim& c : aims) {
        Root(c.fen, 9);
        EXPECT_EQ(root.IsLineFigureAimedAtBlackKing(c.field), c.bAimed) << c.fen;
    }
}

TEST_F(SecondRules, PawnRacePredicates)
{
    // The pawn just moved to a6: no black officer, the king too far, the way up free.
    Root("7k/8/P7/8/8/8/8/K7 b - - 0 1", 8);
    EXPECT_TRUE(root.IsUnstoppableWhitePawnRun(0, 4, 0, 5)); // Kh8 is out of the square (h = 3 < 7)
    Root("k7/8/8/8/8/8/P7/7K b - - 0 1", 8);
    EXPECT_FALSE(root.IsUnstoppableWhitePawnRun(0, 0, 0, 1));
    Root("8/8/8/8/P6k/8/8/K7 b - - 0 1", 8);
    EXPECT_TRUE(root.IsUnstoppableWhitePawnRun(0, 2, 0, 3)); // h = 5 < 7: out of the square
    Root("8/8/8/8/P6k/8/8/K5r1 b - - 0 1", 8);
    EXPECT_FALSE(root.IsUnstoppableWhitePawnRun(0, 2, 0, 3)); // a black rook
    Root("8/P7/8/8/8/8/7k/K7 b - - 0 1", 8);
    EXPECT_TRUE(root.IsUnstoppableWhitePawnRun(0, 5, 0, 6));
    Root("n7/P7/8/8/8/8/7k/K7 b - - 0 1", 8);
    EXPECT_FALSE(root.IsUnstoppableWhitePawnRun(0, 5, 0, 6)); // the knight stands on a8
    // Distance codes: 16 x king distance + file-plus-rank distance; 127 / 255 on an empty set.
    TSmallFieldSet set;
    EXPECT_EQ(MinDistanceCodeToFields(0, 0, set), 127);
    EXPECT_EQ(MaxDistanceCodeToFields(0, 0, set), 255);
    set.Add(C2);
    set.Add(H8);
    EXPECT_EQ(MinDistanceCodeToFields(0, 0, set), 16 * 2 + 3);
    EXPECT_EQ(MaxDistanceCodeToFields(0, 0, set), 16 * 7 + 14);
    // Officers next to a field, and the black king's two-step reach.
    Root("8/8/8/3n4/8/3K4/8/k7 w - - 0 1", 9);
    EXPECT_EQ(root.IsBlackOfficerNextTo(4, 4), 1);
    EXPECT_EQ(root.IsBlackOfficerNextTo(0, 7), -1);
    EXPECT_TRUE(root.CanBlackKingReachFieldInTwo(C1));
    EXPECT_FALSE(root.CanBlackKingReachFieldInTwo(D1));
}

TEST_F(SecondRules, FigureAndCheckPredicates)
{
    // Black to move. The knight next to the uncovered king hangs at once; the one on d4 falls to
    // the queen (at once, and in three plies since the queen takes it); far from any black
    // figure it stays.
    Root("8/8/4k3/3N4/8/8/8/KR6 b - - 0 1", 8);
    EXPECT_TRUE(root.CanBlackWinWhiteFigure(D5, 1));
    Root("8/8/8/3q4/3N4/7k/8/K2R4 b - - 0 1", 8);
    EXPECT_TRUE(root.CanBlackWinWhiteFigure(D4, 1));
    EXPECT_TRUE(root.CanBlackWinWhiteFigure(D4, 3));
    Root("7k/8/8/8/3N4/8/8/KR6 b - - 0 1", 8);
    EXPECT_FALSE(root.CanBlackWinWhiteFigure(D4, 1));
    EXPECT_FALSE(root.CanBlackWinWhiteFigure(D4, 3));

    // The checker: the check state, and for a double check the last move's to field.
    Root("4k3/8/8/8/8/8/8/K3R3 b - - 0 1", 8);
    EXPECT_EQ(root.FindCheckingWhiteFigure(), E1);
    Root("4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", 9);
    TChessboard* after = White(root, "e4d6");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->FindCheckingWhiteFigure(), D6);
    after = White(root, "e4c5");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->FindCheckingWhiteFigure(), E1);

    // A check that drives the king: in the corner only Kh7 is left, no nearer the centre; on
    // e8 the king may step to d7 or f7.
    Root("R6k/8/4N3/8/8/8/8/K7 b - - 0 1", 8);
    EXPECT_TRUE(root.DoesCheckDriveBlackKingToEdge());
    Root("4k3/8/8/8/8/8/1R6/K3R3 b - - 0 1", 8);
    EXPECT_FALSE(root.DoesCheckDriveBlackKingToEdge());

    // A free runner below the field: the first figure met down the file.
    Root("7k/8/8/8/8/P7/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(root.HasFreeWhitePawnBelowField(0, 6));
    Root("7k/8/8/8/1p6/P7/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(root.HasFreeWhitePawnBelowField(0, 6)); // b4 stands beside the pawn's way

    // A blocked black pawn still takes diagonally: d5 takes on e4 whether or not it may step;
    // pinned on the d-file by the rook against its king, it may not.
    Root("3k4/8/8/3p4/4B3/8/8/K7 w - - 0 1", 9);
    for (const uint8_t pawn : {BLACK_PAWN, BLACK_BLOCKED_PAWN}) {
        root.m_cFields[D5] = pawn;
        EXPECT_TRUE(CanBlackPawnTakeDiagonallyDown(root, E4, -1)) << int(pawn);
        EXPECT_FALSE(CanBlackPawnTakeDiagonallyDown(root, E4, 1)) << int(pawn);
    }
    Root("3k4/8/8/3p4/4B3/8/8/K2R4 w - - 0 1", 9);
    root.m_cFields[D5] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(CanBlackPawnTakeDiagonallyDown(root, E4, -1));

    // A blocked White pawn cannot run, so it is no free runner.
    Root("7k/8/8/8/8/P7/8/K7 w - - 0 1", 9);
    root.m_cFields[A3] = WHITE_BLOCKED_PAWN;
    EXPECT_FALSE(root.HasFreeWhitePawnBelowField(0, 6));

    // No blockade while Black keeps an officer.
    Root("k6n/2Q5/8/8/8/8/6Kp/8 b - - 0 1", 8);
    EXPECT_FALSE(root.WouldBlockadeStalemateBlackWith(7, 1, G2));

    // Every reply met by a mate within the plies: Kb8 is the only move and Rh8 mates; with the
    // White king on c6, Ka7 escapes the mate in one. One ply leaves White no move to mate with;
    // a Black side already mated has no reply to meet.
    Root("k7/8/1K6/8/8/8/8/7R b - - 0 1", 8);
    EXPECT_TRUE(root.WinsAgainstEveryBlackReply(3));
    EXPECT_FALSE(root.WinsAgainstEveryBlackReply(1));
    Root("k7/8/2K5/8/8/8/8/7R b - - 0 1", 8);
    EXPECT_FALSE(root.WinsAgainstEveryBlackReply(3));
    Root("k6R/8/1K6/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_TRUE(root.WinsAgainstEveryBlackReply(1));
}

TEST_F(SecondRules, KnightHuntHoldsBishopMovesBeforeTheKnightIsFound)
{
    // The knight hunt is on and the king stands two fields from the edge: the hunt's group holds
    // every bishop move, so without a known knight field it adds nothing and the centre rules of
    // the other groups do not run.
    Node("8/8/4k3/8/3n4/8/7R/K5B1 w - - 0 1");
    root.m_nSpecialHeuristics |= SH_CAPTUREKNIGHT;
    context.m_Heuristics.m_bCaptureKnightProbe = 0;
    lf->m_cEdgeDistance = 2;
    Make("g1e3");
    Run(EStep::Figure);
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(Fine(), 0);
    // Without the hunt the centre rule scores the same move.
    Node("8/8/4k3/8/3n4/8/7R/K5B1 w - - 0 1");
    lf->m_cEdgeDistance = 2;
    Make("g1e3");
    Run(EStep::Figure);
    EXPECT_NE(Fine(), 0);
}
