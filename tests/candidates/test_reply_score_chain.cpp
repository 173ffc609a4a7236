// The middle and last links of the reply-analysis score chain, each run directly on one candidate
// of a small position with the node values prepared by hand: promotions, the key field, one-colour
// play, the sweeping rook, the main diagonal, the edge-play cap, the march mode, the corner factor
// and the saturation of large scores.
#include "board/special_heuristic_bits.h"
#include "candidate_setup.h"
#include "candidates/reply_score_chain.h"
#include "common/board_setup.h"

#include <cstring>
#include <limits>

namespace {

struct ScoreChainTest : CandidateTest {
    TCandidateNodeFeatures features{};
    TReplyPathFeatures path{};
    TReplyAnalysis record{};
    TReplyScoringNode node{};
    TReplyMoveScore move{};
    TMove list[1]{};
    uint8_t marked = 0;

    // The node from the FEN with the heuristics, the candidate made on the stack and its state
    // as the loop leaves it before the chain; the node values are neutral.
    void Prepare(const char* fen, const char* text, int16_t score, uint32_t heuristics = 0)
    {
        Root(fen, 7);
        root.m_nSpecialHeuristics = heuristics;
        std::memset(static_cast<void*>(&features), 0, sizeof features);
        std::memset(static_cast<void*>(&path), 0, sizeof path);
        features.m_cKeyFigureField = NO_FIELD;
        features.m_cKingMarchStepField = NO_FIELD;
        features.m_cWhiteOfficers = static_cast<uint8_t>(WhiteOfficers(root));
        features.m_cBlackOfficers = static_cast<uint8_t>(BlackOfficers(root));
        path.m_cFirstBlackPawn = NO_FIELD;
        path.m_cFirstBlackPawnRank = 8;
        path.m_cPromotionCandidate = NO_FIELD;
        path.m_cMainDiagonalFigureField = NO_FIELD;
        path.m_cKingRouteLength = -1;
        path.m_cWhiteAttacksAroundBlackKing = root.CountWhiteAttacksAroundBlackKing();

        const TMove m = ParseMove(text);
        list[0] = m;
        InitCandidateReplyRecord(record, &m, 0, NO_FIELD, 0);
        record.m_pBoardAfter = White(root, text);
        ASSERT_NE(record.m_pBoardAfter, nullptr) << text;

        node = TReplyScoringNode{};
        node.m_pBoard = &root;
        node.m_pMoves = list;
        node.m_cCount = 1;
        node.m_pFeatures = &features;
        node.m_pPathFeatures = &path;
        node.m_bAtRoot = true;
        node.m_pMarked = &marked;

        move = TReplyMoveScore{};
        move.m_Move = m;
        move.m_pRecord = &record;
        move.m_shScore = score;
        move.m_cMoverCode = root.m_cFields[m.m_cFrom];
        move.m_cMoverValue = FigureValue(move.m_cMoverCode);
        move.m_cCapturedCode = root.m_cFields[m.m_cTo];
        move.m_cCaptureClass = reply_chain::CaptureClassOf(root, move.m_cCapturedCode);
        move.m_bCheckingMate = true;
        move.m_cTrapLevel = REPLY_TRAP_LEVEL_UNKNOWN;
    }
    TChessboard& After() { return *record.m_pBoardAfter; }
    int16_t FigureAndMaterial()
    {
        ScoreMoveByFigureAndMaterial(node, move);
        return move.m_shScore;
    }
    int16_t HeuristicsAndRookPlay()
    {
        ScoreMoveByHeuristicsAndRookPlay(node, move);
        return move.m_shScore;
    }
    int16_t Tail()
    {
        EXPECT_FALSE(ScoreMoveTail(node, move));
        return move.m_shScore;
    }
};

struct ScoreCase {
    const char* fen;
    const char* move;
    int16_t before;
    int16_t after;
};

} // namespace

TEST_F(ScoreChainTest, PromotionsByFigureAndSafety)
{
    const ScoreCase cases[] = {
        {"k7/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7d8r", 12, 9}, // a safe rook check: 3/4, already 8 or more
        {"k7/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7d8r", 8, 7},  // 3/4 gives 6, below 8: one more
        {"k7/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7d8q", 9, 3},  // a safe queen check: a third, nothing added
        {"8/2kP4/8/8/8/8/8/4K3 w - - 0 1", "d7d8r", 5, 6}, // the king takes the rook: one more
        {"8/2kP4/8/8/8/8/8/4K3 w - - 0 1", "d7d8q", 5, 5}, // the king takes the queen: kept
    };
    for (const ScoreCase& c : cases) {
        Prepare(c.fen, c.move, c.before);
        EXPECT_EQ(FigureAndMaterial(), c.after) << c.fen << " " << c.move << " from " << c.before;
    }
}

TEST_F(ScoreChainTest, KeyFieldPawnCaptureAndOneColourPlay)
{
    // The pawn takes toward the key field the black king stands on: 6 less, never below 0.
    // A blocked pawn takes like any other.
    for (uint8_t pawn : {WHITE_PAWN, WHITE_BLOCKED_PAWN})
        for (int16_t before : {4, 9}) {
            Prepare("8/8/8/3k4/4p3/3P4/8/K7 w - - 0 1", "d3e4", before, SH_KEYFIELD);
            root.m_cFields[Field("d3")] = pawn;
            move.m_cMoverCode = pawn;
            context.m_Heuristics.m_cKeyField = Field("d5");
            EXPECT_EQ(FigureAndMaterial(), std::max(before - 6, 0)) << int(pawn);
        }
    // One-colour play in force: a quiet move of a figure gets 10 more, the king's does not.
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 3);
    root.m_cCaptures = ONE_COLOR_WHITE_FIELDS_ONLY;
    EXPECT_EQ(FigureAndMaterial(), 13);
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "e1e2", 3);
    root.m_cCaptures = ONE_COLOR_WHITE_FIELDS_ONLY;
    EXPECT_EQ(FigureAndMaterial(), 3);
    // A reply difference adds 8, unless the king was found boxed.
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 3);
    move.m_shReplyDifference = 2;
    EXPECT_EQ(FigureAndMaterial(), 11);
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 3);
    move.m_shReplyDifference = 2;
    move.m_bKingBoxed = true;
    EXPECT_EQ(FigureAndMaterial(), 3);
}

// Black's pawn has just come to e4 and the f5 pawn guards it: taking it keeps its score, unless a
// White pawn takes (a blocked one as well), which quarters it.
TEST_F(ScoreChainTest, TakingThePawnThatJustMoved)
{
    for (const uint8_t mover : {WHITE_PAWN, WHITE_BLOCKED_PAWN, WHITE_KNIGHT}) {
        const char* fen = mover == WHITE_KNIGHT ? "8/8/8/3k1p2/4p3/8/3N4/K7 w - - 0 1" : "8/8/8/3k1p2/4p3/3P4/8/K7 w - - 0 1";
        Prepare(fen, mover == WHITE_KNIGHT ? "d2e4" : "d3e4", 8);
        TChessboard before = root;
        root.m_pPrevious = &before;
        root.m_LastMove.m_cTo = static_cast<uint8_t>(Field("e4"));
        if (!problem.Solving().m_pMoveMap)
            problem.Solving().m_pMoveMap = std::make_unique<TMoveMap>();
        (*problem.Solving().m_pMoveMap)[TMove{FieldOf(0, 1), FieldOf(0, 2), 0, 0}];
        move.m_cMoverCode = mover;
        EXPECT_EQ(HeuristicsAndRookPlay(), mover == WHITE_KNIGHT ? 8 : 2) << int(mover);
        problem.Solving().m_pMoveMap->clear();
        root.m_pPrevious = nullptr;
    }
}

TEST_F(ScoreChainTest, SweepingRookChecksAndCaptures)
{
    struct Case {
        uint8_t kingReplies;
        int8_t value;
        int16_t after;
    };
    // A quiet check along the back rank: doubled with king replies, else four times with a
    // sweeping-rook value below 1, else a sixth.
    for (const Case& c : {Case{1, 3, 24}, Case{0, 0, 48}, Case{0, 2, 2}}) {
        Prepare("7k/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 12, SH_SWEEPINGWHITEROOK);
        record.m_cKingReplies = c.kingReplies;
        path.m_cSweepingRookValue = c.value;
        EXPECT_EQ(HeuristicsAndRookPlay(), c.after) << int(c.kingReplies) << " " << int(c.value);
    }
    // Taking a knight on the first rank with no recapture: a twelfth.
    Prepare("7k/8/8/8/8/8/8/R2nK3 w - - 0 1", "a1d1", 24, SH_SWEEPINGWHITEROOK);
    EXPECT_EQ(HeuristicsAndRookPlay(), 2);
    // A knight taken above the first rank where a pawn takes back: twelve times.
    Prepare("7k/8/1p6/n7/8/8/8/R3K3 w - - 0 1", "a1a5", 2, SH_SWEEPINGWHITEROOK);
    EXPECT_EQ(HeuristicsAndRookPlay(), 24);
}

TEST_F(ScoreChainTest, SweepingRookBehindOneGuardedOfficerOnTheKingsFile)
{
    struct Case {
        const char* fen;
        bool bBlocked;
        int16_t after;
    };
    // Ra5-h5 with one black figure on h2 between the rook and the king, guarded by the king: an
    // officer, blocked or not, makes it four times; a pawn, blocked or not, leaves it.
    const Case cases[] = {
        {"K7/8/8/R7/8/8/7n/7k w - - 0 1", false, 12},
        {"K7/8/8/R7/8/8/7n/7k w - - 0 1", true, 12},
        {"K7/8/8/R7/8/8/7b/7k w - - 0 1", true, 12},
        {"K7/8/8/R7/8/8/7p/7k w - - 0 1", false, 3},
        {"K7/8/8/R7/8/8/7p/7k w - - 0 1", true, 3},
    };
    for (const Case& c : cases) {
        Prepare(c.fen, "a5h5", 3, SH_SWEEPINGWHITEROOK);
        path.m_cSweepingRookValue = 1;
        if (c.bBlocked) {
            root.m_cFields[Field("h2")] |= FIGURE_BLOCKED;
            After().m_cFields[Field("h2")] |= FIGURE_BLOCKED;
        }
        EXPECT_EQ(HeuristicsAndRookPlay(), c.after) << c.fen << (c.bBlocked ? " blocked" : "");
    }
}

TEST_F(ScoreChainTest, MainDiagonalFigure)
{
    // The black bishop on e5 keeps the long diagonal toward the king on h8. Moving the White
    // bishop off b2 frees two more fields of it: 244 + 2 whatever the score was.
    for (int16_t before : {1, 100}) {
        Prepare("7k/8/8/4b3/P7/8/1B6/7K w - - 0 1", "b2a3", before);
        path.m_cMainDiagonalFigureField = Field("e5");
        path.m_cMainDiagonalGap = root.CountFreeDiagonalFields(Field("e5"));
        EXPECT_EQ(HeuristicsAndRookPlay(), 246);
    }
    // Taking it halves the score.
    Prepare("7k/8/8/4b3/P7/8/1B6/7K w - - 0 1", "b2e5", 10);
    path.m_cMainDiagonalFigureField = Field("e5");
    path.m_cMainDiagonalGap = root.CountFreeDiagonalFields(Field("e5"));
    EXPECT_EQ(HeuristicsAndRookPlay(), 5);
    // A move that leaves the diagonal as it was: 9 more, capped at 244.
    Prepare("7k/8/8/4b3/P7/8/1B6/7K w - - 0 1", "h1g1", 240);
    path.m_cMainDiagonalFigureField = Field("e5");
    path.m_cMainDiagonalGap = root.CountFreeDiagonalFields(Field("e5"));
    EXPECT_EQ(HeuristicsAndRookPlay(), 244);
}

TEST_F(ScoreChainTest, EdgePlayCapsCapturesAndStoresThemUnchanged)
{
    const ScoreCase cases[] = {
        {"7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 7, 2}, // a pawn taken
        {"7k/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", 7, 1}, // another figure taken
        {"7k/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, 0}, // a lower score stays
    };
    for (const ScoreCase& c : cases) {
        Prepare(c.fen, c.move, c.before, SH_SAVEQUEENROOK);
        features.m_cLoneQueenMode = 1;
        EXPECT_EQ(HeuristicsAndRookPlay(), c.after) << c.fen;
        EXPECT_TRUE(move.m_bStoreUnchanged);
    }
    // Without the lone-queen mode, or for a quiet move, nothing is capped.
    Prepare("7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 7, SH_SAVEQUEENROOK);
    EXPECT_EQ(HeuristicsAndRookPlay(), 7);
    EXPECT_FALSE(move.m_bStoreUnchanged);
    Prepare("7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d4", 7, SH_SAVEQUEENROOK);
    features.m_cLoneQueenMode = 1;
    EXPECT_EQ(HeuristicsAndRookPlay(), 7);
    EXPECT_FALSE(move.m_bStoreUnchanged);
}

TEST_F(ScoreChainTest, TailOneColourPlayAndMarchMode)
{
    // One-colour play multiplies by 4 before a capture halves: 3 becomes 6.
    Prepare("7k/8/8/8/3p4/8/P3N3/4K3 w - - 0 1", "e2d4", 3, SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE);
    EXPECT_EQ(Tail(), 6);

    // March mode: the king's own step gets 0; with a checking reply four times (and one more for
    // the checking reply itself); any other move one more; without a step field doubled.
    struct Case {
        const char* move;
        uint8_t step;
        bool bCheckReply;
        int16_t after;
    };
    for (const Case& c : {Case{"e1e2", Field("e2"), false, 0}, Case{"e1e2", Field("e2"), true, 13},
                          Case{"e1d2", Field("e2"), false, 4}, Case{"e1d2", NO_FIELD, false, 6}}) {
        Prepare("7k/8/8/8/8/8/8/R3K3 w - - 0 1", c.move, 3);
        features.m_bMarchMode = true;
        features.m_cKingMarchStepField = c.step;
        record.m_bCheckReply = c.bCheckReply;
        EXPECT_EQ(Tail(), c.after) << c.move << " " << c.bCheckReply;
    }
}

TEST_F(ScoreChainTest, TailHalvesSafePromotionsAndOneReplyGrows)
{
    Prepare("k7/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7d8r", 9);
    EXPECT_EQ(Tail(), 4);
    Prepare("8/2kP4/8/8/8/8/8/4K3 w - - 0 1", "d7d8q", 9); // the king takes it
    EXPECT_EQ(Tail(), 9);
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 4);
    move.m_bOneReply = true;
    move.m_bCheckingMate = false;
    EXPECT_EQ(Tail(), 10);
}

TEST_F(ScoreChainTest, CornerFactorAndRestartOnlyOnce)
{
    // Corner mode in force: the corner value of the position after the move against the node's.
    struct Case {
        int shift; // node value minus the value after the move
        int16_t before, after;
    };
    for (const Case& c : {Case{2, 10, 30}, Case{1, 10, 15}, Case{-1, 10, 6}, Case{-2, 10, 3}, Case{-2, 1, 1}, Case{0, 10, 10}}) {
        Prepare("7k/8/8/8/8/8/1B6/K7 w - - 0 1", "a1a2", c.before);
        const uint8_t value = After().GetCornerValue(7, 7);
        node.m_Corner = TReplyCornerData{true, 7, 7, static_cast<uint8_t>(value + c.shift), true};
        EXPECT_EQ(HeuristicsAndRookPlay(), c.after) << c.shift;
        EXPECT_FALSE(ScoreMoveTail(node, move)) << "corner mode stays on, no second restart";
        EXPECT_TRUE(node.m_Corner.m_bCornerMode);
    }
    // A call that restarted once never restarts again, even with corner mode off.
    Prepare("7k/8/8/8/8/8/1B6/K7 w - - 0 1", "a1a2", 10);
    node.m_Corner = TReplyCornerData{false, 0, 0, 0, true};
    EXPECT_FALSE(ScoreMoveTail(node, move));
    EXPECT_FALSE(node.m_Corner.m_bCornerMode);
    EXPECT_EQ(root.m_shState & STATE_CAPPED_QUICKER_MATE_DEPTH, 0);
}

TEST_F(ScoreChainTest, LargeScoresSaturateInsteadOfWrapping)
{
    // Three times and then sixteen times for the material loss: far beyond 16 bits.
    Prepare("7k/8/8/8/8/8/1B6/K7 w - - 0 1", "a1a2", 5000);
    node.m_Corner = TReplyCornerData{true, 7, 7, static_cast<uint8_t>(After().GetCornerValue(7, 7) + 2), true};
    record.m_bLosesMaterial = true;
    EXPECT_EQ(HeuristicsAndRookPlay(), std::numeric_limits<int16_t>::max());
    // The refutation flag's fourfold product of a large score.
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 16000);
    record.m_bRefutationPassesUnblockTest = true;
    EXPECT_EQ(FigureAndMaterial(), std::numeric_limits<int16_t>::max());
    // The one-reply growth of a large score in the tail.
    Prepare("7k/8/8/8/8/8/8/N3K3 w - - 0 1", "a1b3", 20000);
    move.m_bOneReply = true;
    move.m_bCheckingMate = false;
    EXPECT_EQ(Tail(), std::numeric_limits<int16_t>::max());
}

TEST_F(ScoreChainTest, OneReplyWithALoneRookAndNoBlackOfficer)
{
    // One reply a figure capture answers, White with its lone rook and Black without officers:
    // the score 1 becomes 3, or 2 when the move promotes; with the node's stuck black figures
    // the base score is that times 4.
    struct Case {
        const char* move;
        int16_t base;
    };
    for (const Case& c : {Case{"a1a2", 12}, Case{"d7d8q", 8}}) {
        Prepare("7k/3P4/7K/8/8/8/8/R7 w - - 0 1", c.move, 1);
        root.m_shNodeFlags |= NODE_FLAG_BLACK_FIGURES_STUCK;
        record.m_cFigureCaptures = 1;
        ComputeBaseMoveScore(node, move);
        EXPECT_EQ(move.m_shScore, c.base) << c.move;
    }
}

TEST_F(ScoreChainTest, CheckThatAlsoBearsOnTheLastBlackOfficer)
{
    const ScoreCase cases[] = {
        {"n6k/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 10, 5},  // the check on the back rank also hits a8
        {"n6k/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", 10, 10}, // no check
        {"n6k/b7/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 10, 10}, // Black keeps a second officer
        {"r6k/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 10, 10},  // the lone rook takes the checker
    };
    for (const ScoreCase& c : cases) {
        Prepare(c.fen, c.move, c.before);
        EXPECT_EQ(Tail(), c.after) << c.fen << " " << c.move;
    }
}

TEST_F(ScoreChainTest, FirstQueenCheckCountsOffTheQueenFieldLines)
{
    // A check by the queen from a field off the first-queen field's lines still counts: one
    // less from four fields away, two less nearer; on those lines one less comes first.
    struct Case {
        const char* fen;
        const char* move;
        const char* queenField;
        int16_t after;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8", "c5", 9},  // off the lines, far from the king
        {"7k/8/8/8/8/8/8/4K2Q w - - 0 1", "h1h7", "c5", 8},  // off the lines, next to the king
        {"7k/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8", "a5", 8},  // on the file, far
        {"7k/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8", "a8", 11}, // onto the field itself
    };
    for (const Case& c : cases) {
        Prepare(c.fen, c.move, 10);
        path.m_bQueenField = true;
        context.m_Evaluation.m_cFirstQueenField = static_cast<int8_t>(Field(c.queenField));
        EXPECT_EQ(FigureAndMaterial(), c.after) << c.move << " first queen field " << c.queenField;
    }
}

TEST_F(ScoreChainTest, KingAttackCountLeavesALowScoreAlone)
{
    // The rook leaves the g-file for a2: fewer attacks around the black king, on a field Black
    // does not attack. A score below 2 is not added to and 0 stays 0; a larger one is raised
    // and then takes the change, at least 1.
    for (int16_t before : {0, 1, 8}) {
        Prepare("7k/8/8/8/8/2N5/6R1/1QB1K3 w - - 0 1", "g2a2", before);
        const int c = After().CountWhiteAttacksAroundBlackKing() - path.m_cWhiteAttacksAroundBlackKing;
        ASSERT_LT(c, 0);
        const int16_t expected = before < 2 ? before : static_cast<int16_t>(std::max(5 * before / 4 + c + 1, 1));
        EXPECT_EQ(Tail(), expected) << "from " << before;
    }
}

TEST_F(ScoreChainTest, BlockedFigureRuleSeesTheMoveThatLedToTheRoot)
{
    // The queen takes a blocked bishop that the free rook beside the black king defends. The
    // rule stays out while the bishop has not moved; the move that led to the root counts as a
    // move of the line, but a root without a recorded move (a1-a1) brings nothing to a1.
    struct Case {
        const char* fen;
        const char* move;
        const char* bishop;
        TMove rootMove;
        bool bRuleApplies;
    };
    const Case cases[] = {
        {"7k/3b2r1/8/8/8/8/8/K2Q4 w - - 0 1", "d1d7", "d7", TMove{}, false},
        {"7k/3b2r1/8/8/8/8/8/K2Q4 w - - 0 1", "d1d7", "d7", TMove{E8, D7, 0, 0}, true},
        {"8/8/8/8/8/1k6/r7/b3Q2K w - - 0 1", "e1a1", "a1", TMove{}, false},
    };
    for (const Case& c : cases) {
        Prepare(c.fen, c.move, 10, SH_DONTLETFIGUREUNBLOCK);
        const uint8_t blocked[] = {static_cast<uint8_t>(Field(c.bishop))};
        root.SetBlockedFigures(1, blocked);
        root.m_LastMove = c.rootMove;
        ComputeBaseMoveScore(node, move);
        if (c.bRuleApplies)
            EXPECT_EQ(move.m_shScore, 2) << c.move;
        else
            EXPECT_GT(move.m_shScore, 2) << c.move;
    }
}

TEST_F(ScoreChainTest, ThreatAfterBlackPassKnownFromTheFivePlyProbe)
{
    // King and bishop do not mate; a mate within 5 plies known for the position after Black's
    // pass makes it a threat, with 7 or more plies left as well (the seven-ply probe covers it).
    for (uint16_t plies : {6, 9}) {
        SetUpFen("k7/8/1K6/8/8/8/7B/8 b - - 0 1", 13);
        root.m_shPliesLeft = plies;
        TChessboard* passed = root.CopyToNextSlot();
        ASSERT_TRUE(passed->MakeBlackPass());
        Register().Insert(5, *passed, true);
        EXPECT_TRUE(reply_chain::HasThreatAfterBlackPass(root)) << plies;
    }
    ClearRegister();
    root.m_shPliesLeft = 9;
    EXPECT_FALSE(reply_chain::HasThreatAfterBlackPass(root));
}
