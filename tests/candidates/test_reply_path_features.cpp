// The node features of the reply-analysis path: the promotion candidate and the zone defence,
// the locked black king, the corner searches of the rook pair, the shuttle and the diagonal gap.
#include "board/geometry.h"
#include "candidates/candidate_setup.h"
#include "candidates/reply_path_features.h"
#include "board/special_heuristic_bits.h"

namespace {

TReplyPathFeatures ReplyFeatures(TChessboard& board)
{
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateAllWhiteMoves(moves);
    TReplyPathFeatures f;
    ComputeReplyPathFeatures(&board, n, moves, f);
    return f;
}

} // namespace

TEST_F(CandidateTest, PromotionCandidateAndZoneDefence)
{
    Root("7k/8/8/8/8/8/8/K6R w - - 0 1", 9);
    TReplyPathFeatures f = ReplyFeatures(root);
    EXPECT_EQ(f.m_cPromotionCandidate, NO_FIELD);
    EXPECT_TRUE(f.m_bZoneDefence); // fewer than three White figures bear on the king's zone
    EXPECT_EQ(context.m_Evaluation.m_bReplyAnalysisPath, 1);
    // A 7th-rank pawn that promotes safely: the zone is not judged.
    Root("7k/P7/8/8/8/8/8/K6R w - - 0 1", 9);
    f = ReplyFeatures(root);
    EXPECT_EQ(f.m_cPromotionCandidate, A7);
    EXPECT_FALSE(f.m_bZoneDefence);
    // The promotion field covered by the black king: no candidate.
    Root("1k6/P7/8/8/8/8/8/K6R w - - 0 1", 9);
    EXPECT_EQ(ReplyFeatures(root).m_cPromotionCandidate, NO_FIELD);
    // A blocked pawn is a candidate only by a capture.
    for (const bool bTarget : {true, false}) {
        Root(bTarget ? "n6k/1P6/8/8/8/8/8/K6R w - - 0 1" : "7k/1P6/8/8/8/8/8/K6R w - - 0 1", 9);
        root.m_cFields[B7] = WHITE_BLOCKED_PAWN;
        EXPECT_EQ(ReplyFeatures(root).m_cPromotionCandidate, bTarget ? B7 : NO_FIELD) << bTarget;
    }
}

TEST_F(CandidateTest, ZoneDefenceThresholdOfTheSweepingRook)
{
    for (uint16_t plies : {15, 17}) {
        Root("7k/8/8/p7/8/8/8/K6R w - - 0 1", plies);
        root.m_nSpecialHeuristics |= SH_SWEEPINGWHITEROOK;
        const TReplyPathFeatures f = ReplyFeatures(root);
        EXPECT_EQ(f.m_bZoneDefence, plies == 15) << plies;
    }
    // Without the heuristic the threshold is 41.
    Root("7k/8/8/p7/8/8/8/K6R w - - 0 1", 41);
    EXPECT_TRUE(ReplyFeatures(root).m_bZoneDefence);
    Root("7k/8/8/p7/8/8/8/K6R w - - 0 1", 43);
    EXPECT_FALSE(ReplyFeatures(root).m_bZoneDefence);
}

TEST_F(CandidateTest, LockedBlackKing)
{
    struct TCase {
        const char* m_sFen;
        bool m_bLocked;
    };
    const TCase cases[] = {
        {"5b1k/4pppp/8/p7/P7/3K4/8/8 w - - 0 1", true},   // one dead-end flight (g8), every figure stuck
        {"5b1k/4pppp/8/pp6/PP6/3K4/8/8 w - - 0 1", false}, // a4 can take on b5
        {"5b1k/4ppp1/8/p7/P7/3K4/8/8 w - - 0 1", false},   // g8 and h7: two flights
        {"5b1k/4pppp/8/p7/P7/3K4/8/7R w - - 0 1", false},  // a White rook
        {"5b1k/4pppp/8/p7/8/3K4/P7/8 w - - 0 1", false},   // the a-pawn can advance
    };
    for (const TCase& t : cases) {
        Root(t.m_sFen, 9);
        const std::vector<unsigned char> bytes = BoardBytes(root);
        EXPECT_EQ(root.IsBlackKingInLockedPosition(), t.m_bLocked) << t.m_sFen;
        EXPECT_EQ(BoardBytes(root), bytes) << t.m_sFen;
    }
}

TEST_F(CandidateTest, CornerRankAndFileOfTheRookPair)
{
    // The rook on a7, next to the king's rank, drops to a8 with the 8th rank open to the king.
    Root("6k1/R7/8/8/8/8/8/1R2K3 w - - 0 1", 9);
    uint8_t corner = NO_FIELD;
    EXPECT_EQ(root.FindCornerRank(corner), 7);
    EXPECT_EQ(corner, A7);
    // Chosen already: the other rook is too far from the king's rank.
    EXPECT_EQ(root.FindCornerRank(corner), NO_FIELD);
    // A White figure on the 8th rank between them closes the way.
    Root("3N2k1/R7/8/8/8/8/8/4K3 w - - 0 1", 9);
    corner = NO_FIELD;
    EXPECT_EQ(root.FindCornerRank(corner), NO_FIELD);
    // A black bishop on the king's rank decides at once.
    Root("3b2k1/8/8/8/8/8/8/R3K1NR w - - 0 1", 9);
    corner = NO_FIELD;
    EXPECT_EQ(root.FindCornerRank(corner), 7);
    // Files: the rook on f2 beside the king's file goes to h2, the h-file open up to the king.
    Root("6k1/8/8/8/8/8/5R2/4K3 w - - 0 1", 9);
    corner = NO_FIELD;
    EXPECT_EQ(root.FindCornerFile(corner), 7);
    EXPECT_EQ(corner, F2);
    Root("6k1/8/8/8/7n/8/5R2/4K3 w - - 0 1", 9);
    corner = NO_FIELD;
    EXPECT_EQ(root.FindCornerFile(corner), NO_FIELD); // h4 is taken: the way up the h-file is shut
}

TEST_F(CandidateTest, RookPairCornerNeedsItsPattern)
{
    // The rook on a7 cuts the black king off on the 8th rank: the ending is taken and the state
    // bit is set.
    Root("3b2k1/R7/8/8/8/8/8/1R2K1N1 w - - 0 1", 9);
    EXPECT_TRUE(root.IsRookPairCornerEnding());
    ReplyFeatures(root);
    EXPECT_TRUE(root.m_shState & STATE_CAPPED_QUICKER_MATE_DEPTH);
    // With both rooks on the first rank no rook cuts it off: the ending is not taken, and the
    // state bit goes off.
    Root("3b2k1/8/8/8/8/8/8/RR2K1N1 w - - 0 1", 9);
    root.m_shState |= STATE_CAPPED_QUICKER_MATE_DEPTH;
    const TReplyPathFeatures f = ReplyFeatures(root);
    EXPECT_FALSE(f.m_bRookPairCorner);
    EXPECT_FALSE(root.m_shState & STATE_CAPPED_QUICKER_MATE_DEPTH);
}

TEST_F(CandidateTest, CornerValueOfTheMinorFigure)
{
    // The bishop on c1 reaches the h-file (h6) in one move, the 8th rank not.
    Root("6k1/8/8/8/8/8/8/2B1K3 w - - 0 1", 9);
    EXPECT_EQ(root.GetCornerValue(7, 7), 1);
    Root("6k1/8/8/8/8/8/8/4K1N1 w - - 0 1", 9);
    EXPECT_EQ(root.GetCornerValue(7, 7), 1); // the knight on g1 is near the h-file, far from the 8th rank
    EXPECT_EQ(root.GetCornerValue(7, 0), 2); // and near both lines of h1
}

TEST_F(CandidateTest, FreeDiagonalFieldsAroundAFigure)
{
    // The bishop on d5 toward the king on h1: e4, f3, g2 free; away from it c6, b7, a8.
    Root("8/8/8/3b4/8/8/8/K6k w - - 0 1", 9);
    EXPECT_EQ(root.CountFreeDiagonalFields(D5), 6);
    Root("8/1p6/8/3b4/8/5P2/8/K6k w - - 0 1", 9);
    EXPECT_EQ(root.CountFreeDiagonalFields(D5), 2); // e4, then f3 is taken; c6, then b7 is taken
}

TEST_F(CandidateTest, FreeFieldsAlongEveryLineTowardTheKing)
{
    // The figure may share the black king's file or rank: the count runs along that line.
    struct TCase {
        const char* m_pFen;
        const char* m_pField;
        uint8_t m_cFree;
    };
    const TCase cases[] = {
        {"8/8/8/3b4/8/8/8/K6k w - - 0 1", "d5", 6}, // diagonal: e4 f3 g2, c6 b7 a8
        {"8/8/8/7r/8/8/8/K6k w - - 0 1", "h5", 6},  // file: h4 h3 h2, h6 h7 h8
        {"8/8/8/8/8/8/8/K1r4k w - - 0 1", "c1", 5}, // rank: d1 e1 f1 g1, b1 up to the White king
        {"8/8/8/7r/8/7P/8/K6k w - - 0 1", "h5", 4}, // file: h4, then h3 is taken; h6 h7 h8
    };
    for (const TCase& c : cases) {
        Root(c.m_pFen, 9);
        EXPECT_EQ(root.CountFreeDiagonalFields(Field(c.m_pField)), c.m_cFree) << c.m_pFen;
    }
}

TEST_F(CandidateTest, PassedFlagIsAKingStepOffTheKingsLine)
{
    // The rook always has a safe move; only a king step that leaves the open line between the
    // kings sets the flag.
    struct TCase {
        const char* m_pFen;
        bool m_bFound;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/8/K6R w - - 0 1", true},     // a-file open: Kb1 and Kb2 leave it
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", true},    // a1-h8 diagonal open: Ka2 and Kb1 leave it
        {"k7/8/8/p7/8/8/8/K6R w - - 0 1", false},   // a black pawn on the file between the kings
        {"1k6/8/8/8/8/8/8/K6R w - - 0 1", false},   // the kings share no line
        {"k7/8/8/8/8/8/1N6/KN5R w - - 0 1", false}, // the king can only step along the file
    };
    for (const TCase& c : cases) {
        Root(c.m_pFen, 9);
        EXPECT_EQ(ReplyFeatures(root).m_bPassed, c.m_bFound) << c.m_pFen;
        TMove moves[MAX_MOVES];
        context.m_Evaluation.m_cEvaluatedMoveCount = root.GenerateAllWhiteMoves(moves);
        context.m_Evaluation.m_pEvaluatedMoves = moves;
        EXPECT_EQ(root.ProbeWhiteKingLineMoves(NO_FIELD, 0), c.m_bFound ? 1 : 0) << c.m_pFen;
        context.m_Evaluation.m_pEvaluatedMoves = nullptr;
    }
    // The list in the context is what is looked at: without the king's moves nothing is found.
    Root("k7/8/8/8/8/8/8/K6R w - - 0 1", 9);
    TMove moves[MAX_MOVES];
    uint8_t n = 0;
    const uint8_t all = root.GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < all; ++i)
        if (moves[i].m_cFrom != A1)
            moves[n++] = moves[i];
    TReplyPathFeatures f;
    ComputeReplyPathFeatures(&root, n, moves, f);
    EXPECT_FALSE(f.m_bPassed);
}

TEST_F(CandidateTest, WhiteRookShuttle)
{
    // Ra1-a2, Rb2-b1 with the black king going to g8 and back: each rook went onto the rank the
    // other left.
    Root("7k/8/8/8/8/8/1R6/R3K3 w - - 0 1", 9);
    TChessboard* node = Line({"a1a2", "h8g8", "b2b1", "g8h8"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindWhiteRookShuttle(), A2 * 256u + B1);
    EXPECT_EQ(ReplyFeatures(*node).m_nShuttle, A2 * 256u + B1);
    // Rb2-b3 instead lands on no rank the first rook left.
    Root("7k/8/8/8/8/8/1R6/R3K3 w - - 0 1", 9);
    node = Line({"a1a2", "h8g8", "b2b3", "g8h8"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindWhiteRookShuttle(), 0u);
    // Black did not go back: the word is not asked for.
    Root("7k/8/8/8/8/8/1R6/R3K3 w - - 0 1", 9);
    node = Line({"a1a2", "h8g8", "b2b1", "g8g7"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ReplyFeatures(*node).m_nShuttle, 0u);
}

TEST_F(CandidateTest, ReplyFeaturesRecordTheEvaluatedList)
{
    Root("7k/8/8/8/8/8/8/K6R w - - 0 1", 9);
    TMove moves[MAX_MOVES];
    const uint8_t n = root.GenerateAllWhiteMoves(moves);
    TReplyPathFeatures f;
    ComputeReplyPathFeatures(&root, n, moves, f);
    EXPECT_EQ(context.m_Evaluation.m_cEvaluatedMoveCount, n);
    EXPECT_EQ(context.m_Evaluation.m_pEvaluatedMoves, moves);
    EXPECT_EQ(f.m_cFirstBlackPawn, NO_FIELD);
    EXPECT_EQ(f.m_cFirstBlackPawnRank, 8);
    EXPECT_EQ(f.m_cKingRouteLength, -1);
    EXPECT_EQ(f.m_cWhiteRookValue, 5);
}

TEST_F(CandidateTest, QueenFieldProbesNeedALongTask)
{
    // White's first queen field d5 is guarded by the lone undefended pawn e6; the probes run only
    // from 23 plies on. Three black pawns more than White's leave the rook-win search no depth
    // at 23 plies ((23 - 12 - 11) / 2 = 0), so the pawn is noted for the second probes.
    for (uint16_t plies : {21, 23}) {
        Root("1r5k/p6p/4p3/8/8/8/8/K5Q1 w - - 0 1", plies);
        context.m_Evaluation.m_cFirstQueenField = D5;
        context.m_Evaluation.m_cFirstQueenFieldPawn = 0;
        const TReplyPathFeatures f = ReplyFeatures(root);
        EXPECT_TRUE(f.m_bQueenField);
        EXPECT_EQ(context.m_Evaluation.m_cFirstQueenFieldPawn, plies >= 23 ? E6 : 0) << plies;
        EXPECT_EQ(f.m_shFirstProbeCount, 0);
    }
    // With one black pawn the queen wins the lone rook (the pawn is then not looked at), also
    // while the task is being reduced to a register position.
    for (uint32_t heuristics : {0u, SH_REDUCTIONTOGLOBREGPOS}) {
        Root("1r5k/8/4p3/8/8/8/8/K5Q1 w - - 0 1", 23);
        root.m_nSpecialHeuristics = heuristics;
        context.m_Evaluation.m_cFirstQueenField = D5;
        context.m_Evaluation.m_cFirstQueenFieldPawn = 0;
        const TReplyPathFeatures won = ReplyFeatures(root);
        EXPECT_GT(won.m_shFirstProbeCount, 0) << heuristics;
        EXPECT_EQ(won.m_FirstProbeMove.m_cFrom, G1);
        EXPECT_EQ(context.m_Evaluation.m_cFirstQueenFieldPawn, 0);
    }
    // Without a black rook the queen field is not watched.
    Root("7k/8/4p3/8/8/8/8/K5Q1 w - - 0 1", 23);
    context.m_Evaluation.m_cFirstQueenField = D5;
    EXPECT_FALSE(ReplyFeatures(root).m_bQueenField);
}
