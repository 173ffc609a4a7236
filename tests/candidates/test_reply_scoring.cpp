// The reply-analysis scoring: the fixed values of the loop (key figure off its line, sort
// indications, stalemate), the stored value byte, the ordering and its tie rules, and the board
// probes of the scoring.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/candidate_setup.h"
#include "candidates/reply_scoring.h"

#include <algorithm>

namespace {

std::vector<TMove> Values(std::initializer_list<int> values)
{
    std::vector<TMove> list;
    for (const int v : values)
        list.push_back(TMove{static_cast<uint8_t>(list.size()), static_cast<uint8_t>(list.size() + 8), 0, static_cast<uint8_t>(v)});
    return list;
}

struct ReplyScoring : CandidateTest {
    TCandidateNodeFeatures features{};
    TReplyPathFeatures path{};
    TTablebaseValues tablebase{};
    uint8_t marked = 0;
    std::vector<TMove> list;

    // The node of the board with the given candidates, its features computed as the path does.
    TReplyScoringNode Node(TChessboard& board, std::initializer_list<const char*> moves)
    {
        list.clear();
        for (const char* m : moves)
            list.push_back(ParseMove(m));
        ComputeCandidateNodeFeatures(&board, features, nullptr);
        ComputeReplyPathFeatures(&board, static_cast<uint8_t>(list.size()), list.data(), path);
        TReplyScoringNode node{};
        node.m_pBoard = &board;
        node.m_pMoves = list.data();
        node.m_cCount = static_cast<uint8_t>(list.size());
        node.m_pFeatures = &features;
        node.m_pPathFeatures = &path;
        node.m_pTablebase = &tablebase;
        node.m_bAtRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
        node.m_pMarked = &marked;
        return node;
    }
    const TMove& Find(const char* move)
    {
        const TMove m = ParseMove(move);
        return *std::find_if(list.begin(), list.end(), [&](const TMove& x) { return AreMovesEqual(x, m); });
    }
};

} // namespace

TEST(ReplyScoringCounters, EqualValueRuns)
{
    std::vector<TMove> l = Values({3, 3, 5, 5, 5, 2});
    EXPECT_EQ(LongestEqualValueRun(l.data(), 6), 3);
    EXPECT_EQ(CountLeadingEqualValues(l.data(), 6), 2);
    l = Values({7, 7, 7});
    EXPECT_EQ(LongestEqualValueRun(l.data(), 3), 3);
    EXPECT_EQ(CountLeadingEqualValues(l.data(), 3), 3);
    EXPECT_EQ(LongestEqualValueRun(l.data(), 1), 1);
    EXPECT_EQ(LongestEqualValueRun(l.data(), 0), 1);
}

TEST(ReplyScoringStore, ValueByteIsLimitedAndNeverWraps)
{
    struct Case {
        int score;
        uint8_t bias, tablebase, value;
    };
    const Case cases[] = {
        {300, 1, 255, 253}, // limited to 253: 254 and 255 never come from a score
        {5, 1, 255, 6},     {5, 0, 2, 0}, // (2 + 1) >> 2 == 0
        {5, 1, 7, 12},      // factor 2
        {200, 1, 15, 253},  // the product is limited too
        {-3, 0, 255, 0},    // a negative score is a best move, not a byte at the end of the list
        {-1, 1, 255, 0},
        {-1, 0, 255, 0},    // the edge-play cap's store: not 255, the mark of a dropped move
        {-2, 0, 255, 0},    // nor 254, the mark of a stalemating move
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreReplyScore(c.score, c.bias, c.tablebase), c.value) << c.score << " " << int(c.tablebase);
}

TEST_F(CandidateTest, ProbesOfTheScoring)
{
    // Queen and rook on the black king's file, a black knight between: two line figures.
    Root("4k3/8/4n3/8/4Q3/8/8/K3R3 w - - 0 1", 9);
    EXPECT_TRUE(root.CountWhiteLineFiguresOnRay(0, -1));
    EXPECT_FALSE(root.CountWhiteLineFiguresOnRay(-1, -1));
    Root("4k3/8/8/8/4Q3/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(root.CountWhiteLineFiguresOnRay(0, -1));

    // A pawn below on the file; a figure passed on the way sets the flag, rank 0 leaves it alone.
    Root("4k3/8/4R3/8/4P3/8/8/K7 w - - 0 1", 9);
    bool bBetween = false;
    EXPECT_EQ(root.FindPawnBelowOnFile(4, 7, bBetween), 3);
    EXPECT_TRUE(bBetween);
    bBetween = false;
    EXPECT_EQ(root.FindPawnBelowOnFile(4, 0, bBetween), 0);
    EXPECT_FALSE(bBetween);

    // A black pawn standing on a figure, with or without a White figure beside it.
    Root("4k3/8/8/3p4/3n4/8/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(root.HasBlockedBlackPawnOnFile(3));
    EXPECT_FALSE(root.HasBlockedBlackPawnOnFile(4));
    Root("4k3/8/8/3p4/2Nn4/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(root.HasBlockedBlackPawnOnFile(3));

    // A rook in the corner boxed by a blocked pawn and a shut-in bishop, both defended.
    Root("rb5k/p1pn4/P7/8/8/8/8/K7 w - - 0 1", 9);
    const std::vector<unsigned char> before = BoardBytes(root);
    EXPECT_EQ(root.GetTrappedBlackFigureLevel(A8), 1);
    EXPECT_EQ(BoardBytes(root), before);
    Root("r6k/p1pn4/P7/8/8/8/8/K7 w - - 0 1", 9); // b8 empty: not boxed
    EXPECT_EQ(root.GetTrappedBlackFigureLevel(A8), 0);
    Root("rb5k/p1p5/P7/8/8/8/8/K7 w - - 0 1", 9); // nothing defends the bishop without the rook
    EXPECT_EQ(root.GetTrappedBlackFigureLevel(A8), 0);
}

TEST_F(CandidateTest, MovePossibleTwoPliesEarlier)
{
    Root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
    TChessboard* b = Line({"e1d1", "e8d8"});
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->WasMovePossibleTwoPliesEarlier(root, ParseMove("a1a5")));
    EXPECT_FALSE(b->WasMovePossibleTwoPliesEarlier(root, ParseMove("d1d2"))); // no White figure on d1 then
    // The way was blocked two plies earlier.
    Root("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", 9);
    b = Line({"b1c3", "e8d8"});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->WasMovePossibleTwoPliesEarlier(root, ParseMove("a1c1")));
    EXPECT_TRUE(b->WasMovePossibleTwoPliesEarlier(root, ParseMove("a1a4")));
}

TEST_F(ReplyScoring, KeyFigureLeavingItsLine)
{
    // The rook on a1 pins the knight on a5 to the king on a8; a1-b1 leaves the file.
    for (const bool bRoot : {true, false}) {
        Root("k7/8/8/n7/8/8/8/R5K1 w - - 0 1", 9);
        if (!bRoot)
            root.m_shPliesAtRoot = 11;
        TReplyScoringNode node = Node(root, {"a1b1", "a1a2", "g1g2"});
        features.m_cKeyFigureField = A1;
        context.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
        ScoreCandidatesByReplies(node);
        EXPECT_EQ(Find("a1b1").m_cValue, bRoot ? REPLY_VALUE_ROOT_OFF_LINE : REPLY_VALUE_DROPPED) << bRoot;
        EXPECT_EQ(node.m_cDropped, bRoot ? 0 : 1) << bRoot;
        EXPECT_LT(Find("a1a2").m_cValue, REPLY_VALUE_ROOT_OFF_LINE) << "along the line: scored";
        EXPECT_LT(Find("g1g2").m_cValue, REPLY_VALUE_ROOT_OFF_LINE) << "another figure: scored";
    }
    // A second rook behind on the file keeps the line: the move is scored.
    Root("k7/8/8/n7/8/8/R7/R5K1 w - - 0 1", 9);
    root.m_shPliesAtRoot = 11;
    TReplyScoringNode node = Node(root, {"a1b1"});
    features.m_cKeyFigureField = A1;
    context.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
    ScoreCandidatesByReplies(node);
    EXPECT_EQ(node.m_cDropped, 0);
    EXPECT_LT(list[0].m_cValue, REPLY_VALUE_ROOT_OFF_LINE);
}

TEST_F(ReplyScoring, SortIndicationsGiveFixedValues)
{
    // Rh8 mates at once (score 0): marked when named plainly, 253 when named with "~".
    for (const char* text : {"Rh8", "~Rh8"}) {
        Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
        problem.Solving().m_mapActiveSortIndications.clear();
        problem.Solving().m_mapActiveSortIndications[1].push_back(TSortIndication::Parse(text));
        marked = 0;
        TReplyScoringNode node = Node(root, {"h1h8"});
        ASSERT_TRUE(features.m_bIndication);
        ASSERT_EQ(features.m_cValueBias, 1);
        ScoreCandidatesByReplies(node);
        const bool bNegative = text[0] == '~';
        EXPECT_EQ(Find("h1h8").m_cValue, bNegative ? REPLY_VALUE_NEGATED : 0) << text;
        EXPECT_EQ((Find("h1h8").m_cPromotion & PROMOTION_FLAG_SORT_INDICATION) != 0, !bNegative) << text;
        EXPECT_EQ(marked, bNegative ? 0 : 1) << text;
        EXPECT_TRUE(features.m_bFixedValueGiven) << text;
    }
}

TEST_F(ReplyScoring, StalematingMove)
{
    // Qc7 leaves the king on a8 no move and no check.
    for (const bool bOneColour : {false, true}) {
        Root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 5);
        if (bOneColour) {
            root.m_nSpecialHeuristics |= SH_ONECOLORPLAYPOSSIBLE;
            // Black fields only: c7 is one.
            root.m_cCaptures = static_cast<uint8_t>((root.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | 2);
        }
        TReplyScoringNode node = Node(root, {"c1c7", "c1c2"});
        ScoreCandidatesByReplies(node);
        if (bOneColour)
            EXPECT_LT(Find("c1c7").m_cValue, REPLY_VALUE_STALEMATE) << "one-colour play scores it";
        else
            EXPECT_EQ(Find("c1c7").m_cValue, REPLY_VALUE_STALEMATE);
    }
}

TEST_F(ReplyScoring, OrderingCountsAndTies)
{
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    TReplyScoringNode node = Node(root, {"h1h2", "h1h3", "h1h4"});
    // Values 5, 5, 255 with one dropped: two moves kept, the dropped one last.
    list[0].m_cValue = 255;
    list[1].m_cValue = 5;
    list[2].m_cValue = 5;
    features.m_cValueBias = 0;
    node.m_cDropped = 1;
    EXPECT_EQ(OrderRepliedCandidates(node), 2);
    EXPECT_EQ(list[2].m_cValue, 255);

    // The mating move behind another value-0 move comes first.
    node = Node(root, {"h1h2", "h1h8", "h1h3"});
    list[0].m_cValue = 0;
    list[1].m_cValue = 0;
    list[2].m_cValue = 9;
    features.m_cValueBias = 0;
    node.m_bMateSeen = true;
    node.m_MatingMove = ParseMove("h1h8");
    EXPECT_EQ(OrderRepliedCandidates(node), 3);
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("h1h8")));

    // The bias taken back from every value when nothing matched: a 0 stays 0.
    node = Node(root, {"h1h2", "h1h3"});
    list[0].m_cValue = 4;
    list[1].m_cValue = 0;
    features.m_cValueBias = 1;
    features.m_bFixedValueGiven = false;
    OrderRepliedCandidates(node);
    EXPECT_EQ(list[0].m_cValue, 0);
    EXPECT_EQ(list[1].m_cValue, 3);

    // Beside a dropped move the best one stays within the kept count: a 0 wrapped to 255 would
    // sort behind the dropped move (254 once the bias is taken back), and the dropped move would
    // be searched in its place.
    node = Node(root, {"h1h2", "h1h3", "h1h4"});
    list[0].m_cValue = 255;
    list[1].m_cValue = 6;
    list[2].m_cValue = 0;
    features.m_cValueBias = 1;
    features.m_bFixedValueGiven = false;
    node.m_cDropped = 1;
    EXPECT_EQ(OrderRepliedCandidates(node), 2);
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("h1h4")));
    EXPECT_TRUE(AreMovesEqual(list[1], ParseMove("h1h3")));
    EXPECT_EQ(list[2].m_cValue, 254);
}

TEST_F(CandidateTest, MateInOneComesFirstAndIsMarked)
{
    // The lone rook near the cornered king takes the reply-analysis path.
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    TMove moves[MAX_MOVES];
    const uint8_t n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    int settled = 0;
    uint8_t marked = 0;
    const int count = EvaluateCandidateMoves(&root, n, moves, &settled, &marked, 0, nullptr);
    EXPECT_EQ(count, n);
    EXPECT_TRUE(AreMovesEqual(moves[0], ParseMove("h1h8")));
    EXPECT_EQ(moves[0].m_cValue, 0);
    EXPECT_NE(moves[0].m_cPromotion & PROMOTION_FLAG_SORT_INDICATION, 0);
    EXPECT_GE(marked, 1);
    for (int i = 1; i < count; ++i)
        EXPECT_LE(moves[i - 1].m_cValue, moves[i].m_cValue) << i;
}

TEST_F(CandidateTest, ShortLineKeepsEveryLegalMove)
{
    // One ply left: the analysis cannot judge replies, yet no legal move may leave the list
    // (the mate Rh8 among them).
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    TMove moves[MAX_MOVES];
    const uint8_t n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    int settled = 0;
    uint8_t marked = 0;
    const int count = EvaluateCandidateMoves(&root, n, moves, &settled, &marked, 0, nullptr);
    EXPECT_EQ(count, n);
    const TMove mate = ParseMove("h1h8");
    EXPECT_TRUE(std::any_of(moves, moves + count, [&](const TMove& m) { return AreMovesEqual(m, mate); }));
}

TEST_F(ReplyScoring, BaseScoreBeforeTheFormula)
{
    // With node flag 0x4000 the formula is skipped: the first steps' score times 4.
    struct Case {
        int score, figureCaptures, sweepAnswers, interpositions;
        bool bPromotionCandidate, bPawnTaken;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0, false, false, 12}, // one reply and a figure capture: 3
        {1, 0, 0, 0, false, false, 4},
        {1, 0, 2, 0, false, false, 12}, // rook sweep answers add
        {2, 0, 0, 5, false, false, 0},  // interpositions never make it negative
        {1, 0, 0, 0, true, true, 64},   // a lone officer with the candidate pawn taken: x16
        {1, 0, 0, 0, true, false, 4},
    };
    for (const Case& c : cases) {
        Root("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 5);
        root.m_shNodeFlags |= NODE_FLAG_BLACK_FIGURES_STUCK;
        TReplyScoringNode node = Node(root, {"a1a2"});
        path.m_cPromotionCandidate = c.bPromotionCandidate ? A7 : NO_FIELD;
        TReplyAnalysis record{};
        InitCandidateReplyRecord(record, &list[0], 0, path.m_cPromotionCandidate, 0);
        record.m_pBoardAfter = White(root, "a1a2");
        ASSERT_NE(record.m_pBoardAfter, nullptr);
        record.m_cFigureCaptures = static_cast<uint8_t>(c.figureCaptures);
        record.m_cRookSweepAnswers = static_cast<uint8_t>(c.sweepAnswers);
        record.m_cRookLineInterpositions = static_cast<uint8_t>(c.interpositions);
        record.m_bPromotionPawnTaken = c.bPawnTaken;
        TReplyMoveScore m{};
        m.m_Move = list[0];
        m.m_pRecord = &record;
        m.m_shScore = static_cast<int16_t>(c.score);
        m.m_cMoverCode = WHITE_ROOK;
        m.m_cTrapLevel = REPLY_TRAP_LEVEL_UNKNOWN;
        ComputeBaseMoveScore(node, m);
        EXPECT_EQ(m.m_shScore, c.expected) << c.score << " " << c.figureCaptures << " " << c.sweepAnswers << " " << c.interpositions;
    }
}
