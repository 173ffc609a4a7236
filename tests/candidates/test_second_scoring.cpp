// The second scoring path: value bytes and their clamps, the fixed verdicts of the loop head
// (refused moves, repetitions, known mates), the tablebase bytes and the final order.
#include "board/analysis_context.h"
#include "board/tables.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/node_features.h"
#include "candidates/second_scoring.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SecondScoring : ::testing::Test, TSearchSetup {
    // The path as the evaluation runs it, on the node's own features.
    int Score(TChessboard& node, std::vector<TMove>& list, const TTablebaseValues& tablebase = {})
    {
        TCandidateNodeFeatures features;
        ComputeCandidateNodeFeatures(&node, features, nullptr);
        return RunSecondScoringPath(node, static_cast<int>(list.size()), list.data(), features, tablebase);
    }
    static std::vector<TMove> Moves(std::initializer_list<const char*> texts)
    {
        std::vector<TMove> list;
        for (const char* t : texts)
            list.push_back(ParseMove(t));
        return list;
    }
    static int8_t ValueOf(const std::vector<TMove>& list, const char* text)
    {
        const TMove m = ParseMove(text);
        for (const TMove& x : list)
            if (AreMovesEqual(x, m))
                return static_cast<int8_t>(x.m_cValue);
        ADD_FAILURE() << text << " not in the list";
        return 0;
    }
};

} // namespace

TEST(SecondScoringValue, TheFineByteWithTheBiasWrapsThenTheSumClamps)
{
    struct Case {
        int8_t mainScore;
        uint8_t fine, bias, tablebase;
        int8_t value;
    };
    const Case cases[] = {
        {-50, 0, 0, 255, -127},   // -200
        {32, 2, 0, 255, 125},     // 130
        {-128, 128, 1, 255, -127}, // the lowest sum still clamps
        {31, 127, 1, 255, -4},    // fine 127 with the bias wraps to -128: -128 + 124
        {0, 200, 100, 255, 44},   // 300 as a byte
        {-1, 255, 1, 255, -4},    // fine -1 with the bias is 0
        {0, 255, 0, 255, -1},     // a queen promotion's fine score
        {3, 1, 1, 255, 14},
        {3, 1, 0, 0, 8},          // tablebase byte 0: -5
        {3, 1, 0, 5, 13},         // 5: nothing
        {3, 1, 0, 255, 13},       // 255: no byte
        {30, 0, 0, 200, 125},     // a large byte still clamps
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSecondLoopValue(c.mainScore, c.fine, c.bias, c.tablebase), c.value)
            << int(c.mainScore) << " " << int(c.fine) << " " << int(c.bias) << " " << int(c.tablebase);
}

TEST(SecondScoringValue, ScoresSaturate)
{
    TSecondScoringMove m;
    m.AddMain(100);
    m.AddMain(100);
    EXPECT_EQ(m.m_cMainScore, 127);
    m.SetMain(-3);
    m.AddMain(-200);
    EXPECT_EQ(m.m_cMainScore, -128);
    m.m_cFineScore = 255; // -1
    m.AddFine(-200);
    EXPECT_EQ(static_cast<int8_t>(m.m_cFineScore), -128);
    m.AddFine(300);
    EXPECT_EQ(static_cast<int8_t>(m.m_cFineScore), 127);
}

TEST_F(SecondScoring, RefusedMovesLeaveTheList)
{
    // The pawn is pinned by the bishop: both steps are refused. White has no figure, so the
    // evaluation takes this path.
    SetUpFen("7k/8/8/8/5b2/8/3P4/2K5 w - - 0 1", 9);
    std::vector<TMove> list = Moves({"d2d3", "d2d4"});
    int settled = 0;
    uint8_t marked = 0;
    EXPECT_EQ(EvaluateCandidateMoves(&root, 2, list.data(), &settled, &marked, 0, nullptr), 0);
    for (const TMove& m : list)
        EXPECT_EQ(m.m_cValue, SECOND_VALUE_REFUSED);

    // With the value bias and no indication matched, every value is one lower at the end: the
    // computed ones, one higher from the bias, come out as without it.
    SetUpFen("7k/8/8/8/5b2/8/3P4/2K1Q3 w - - 0 1", 9);
    std::vector<TMove> again = Moves({"e1e4", "d2d3", "e1h4"});
    TCandidateNodeFeatures features;
    ComputeCandidateNodeFeatures(&root, features, nullptr);
    TCandidateNodeFeatures biased = features;
    biased.m_cValueBias = 1;
    std::vector<TMove> plain = again;
    EXPECT_EQ(RunSecondScoringPath(root, 3, plain.data(), features, {}), 2);
    EXPECT_EQ(RunSecondScoringPath(root, 3, again.data(), biased, {}), 2);
    EXPECT_EQ(ValueOf(plain, "d2d3"), SECOND_VALUE_REFUSED);
    EXPECT_EQ(ValueOf(again, "d2d3"), SECOND_VALUE_REFUSED - 1);
    for (const char* move : {"e1e4", "e1h4"}) {
        EXPECT_LT(ValueOf(plain, move), SECOND_VALUE_KNOWN_NO_MATE) << move;
        EXPECT_EQ(ValueOf(again, move), ValueOf(plain, move)) << move;
    }
    EXPECT_TRUE(AreMovesEqual(again[2], ParseMove("d2d3"))) << "the dropped move sorts last";
}

TEST_F(SecondScoring, KnownMateComesFirst)
{
    SetUpFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
    std::vector<TMove> list = Moves({"a1a2", "a1b1", "a1a8"});
    EXPECT_EQ(Score(root, list), 3);
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("a1a8")));
    EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), SECOND_VALUE_KNOWN_MATE);
    for (int i = 1; i < 3; ++i)
        EXPECT_GT(static_cast<int8_t>(list[i].m_cValue), SECOND_VALUE_KNOWN_MATE);
}

TEST_F(SecondScoring, TablebaseBytesShiftTheValues)
{
    SetUpFen("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    std::vector<TMove> plain = Moves({"a1a2", "a1a3", "a1a4"});
    std::vector<TMove> shifted = plain;
    TTablebaseValues tablebase;
    tablebase.m_bValid = true;
    tablebase.m_cValues[0] = 0;
    tablebase.m_cValues[1] = 5;
    tablebase.m_cValues[2] = 255;
    Score(root, plain);
    Score(root, shifted, tablebase);
    EXPECT_EQ(ValueOf(shifted, "a1a2"), ValueOf(plain, "a1a2") - 5);
    EXPECT_EQ(ValueOf(shifted, "a1a3"), ValueOf(plain, "a1a3"));
    EXPECT_EQ(ValueOf(shifted, "a1a4"), ValueOf(plain, "a1a4"));
    for (size_t i = 1; i < shifted.size(); ++i)
        EXPECT_LE(static_cast<int8_t>(shifted[i - 1].m_cValue), static_cast<int8_t>(shifted[i].m_cValue));
}

TEST_F(SecondScoring, RepetitionInSafeMode)
{
    struct Case {
        const char* fen;
        const char* line[4];
        bool bRepeats; // g1f3 recreates the position after the first move
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/6NK w - - 0 1", {"g1f3", "a8b8", "f3g1", "b8a8"}, true},
        {"4k3/8/8/8/8/8/8/6NK w - - 0 1", {"g1f3", "e8d8", "f3g1", "d8e8"}, true},
        // The king came back to e8 but lost its castling with the rook: not the same position,
        // and no earlier one to compare.
        {"r3k3/8/8/8/8/8/8/6NK w - - 0 1", {"g1f3", "e8d8", "f3g1", "d8e8"}, false},
        // The rook moved and came back instead: the same holds.
        {"r3k3/8/8/8/8/8/8/6NK w - - 0 1", {"g1f3", "a8b8", "f3g1", "b8a8"}, false},
    };
    for (const Case& c : cases) {
        for (const bool bSafe : {true, false}) {
            SetUpFen(c.fen, 9);
            problem.m_bSafeMode = bSafe;
            TChessboard* node = &root;
            for (int i = 0; i < 4 && node; ++i)
                node = (i % 2 == 0) ? White(*node, c.line[i]) : Black(*node, c.line[i]);
            ASSERT_NE(node, nullptr) << c.fen;
            TChessboard* after = White(*node, "g1f3");
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(RepeatsPositionOfLine(*after), c.bRepeats) << c.fen;

            std::vector<TMove> list = Moves({"g1f3", "g1e2"});
            EXPECT_EQ(Score(*node, list), 2) << c.fen;
            EXPECT_EQ(ValueOf(list, "g1f3") == SECOND_VALUE_REPETITION, c.bRepeats && bSafe) << c.fen << " safe " << bSafe;
            EXPECT_NE(ValueOf(list, "g1e2"), SECOND_VALUE_REPETITION) << c.fen;
        }
    }
}

namespace {

constexpr int LONE_QUEEN_MODE_AS_COMPUTED = 99;

struct FirstStage : ::testing::Test, TSearchSetup {
    TCandidateNodeFeatures features{};
    TSecondLoopFeatures loop;
    TSecondScoringMove move;

    // The stage for one move from the root, on the node's features (the second loop's own
    // features as the caller set them).
    void Run(const char* text, int loneQueenMode = LONE_QUEEN_MODE_AS_COMPUTED)
    {
        ComputeCandidateNodeFeatures(&root, features, nullptr);
        if (loneQueenMode != LONE_QUEEN_MODE_AS_COMPUTED)
            features.m_cLoneQueenMode = static_cast<int8_t>(loneQueenMode);
        TSecondScoringNode node;
        node.m_pBoard = &root;
        node.m_pFeatures = &features;
        node.m_pLoop = &loop;
        move = TSecondScoringMove{};
        move.m_Move = ParseMove(text);
        move.m_cFrom = move.m_Move.m_cFrom;
        move.m_cTo = move.m_Move.m_cTo;
        move.m_cFromFile = static_cast<uint8_t>(FileOf(move.m_cFrom));
        move.m_cFromRank = static_cast<uint8_t>(RankOf(move.m_cFrom));
        move.m_cToFile = static_cast<uint8_t>(FileOf(move.m_cTo));
        move.m_cToRank = static_cast<uint8_t>(RankOf(move.m_cTo));
        move.m_cMovedFigure = root.m_cFields[move.m_cFrom];
        move.m_pAfter = White(root, text);
        ASSERT_NE(move.m_pAfter, nullptr) << text;
        ScoreCapturesAndThreats(node, move);
    }
};

} // namespace

TEST_F(FirstStage, MovedFigureRisk)
{
    struct Case {
        const char* fen;
        const char* move;
        uint8_t risk;
    };
    const Case cases[] = {
        {"7k/8/8/2p5/8/8/8/R5K1 w - - 0 1", "a1b4", 3},  // the pawn takes the rook
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a4", 0},    // nothing attacks it
        {"7k/8/r7/8/8/8/8/Q5K1 w - - 0 1", "a1a4", 4},   // the rook takes the unguarded queen
        {"7k/8/r7/8/8/8/1P6/R5K1 w - - 0 1", "a1a3", 0}, // the rook takes a guarded rook: no gain
        {"8/6k1/8/8/8/8/8/6NK w - - 0 1", "g1f3", 0},    // out of reach
        {"8/8/6k1/8/8/8/8/5N1K w - - 0 1", "f1h2", 0},
        {"8/8/6k1/8/8/8/8/4N2K w - - 0 1", "e1f3", 0},
        {"8/8/8/8/6k1/8/8/4N2K w - - 0 1", "e1f3", 2},   // the king takes the knight
        {"8/8/8/8/6k1/8/6P1/4N2K w - - 0 1", "e1f3", 0}, // unless the pawn guards it
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        TChessboard* after = White(root, c.move);
        ASSERT_NE(after, nullptr) << c.fen;
        EXPECT_EQ(after->GetMovedFigureRisk(true), c.risk) << c.fen << " " << c.move;
    }
}

TEST_F(FirstStage, CaptureTermOfAQuietMoveIsItsRisk)
{
    SetUpFen("7k/8/8/2p5/8/8/8/R5K1 w - - 0 1", 9);
    Run("a1b4");
    EXPECT_EQ(move.m_cMovedFigureRisk, 3);
    EXPECT_EQ(move.m_cMainScore, 3);
    Run("a1a4");
    EXPECT_EQ(move.m_cMainScore, 0);
    EXPECT_EQ(move.m_cFineScore, 0);
}

TEST_F(FirstStage, QueenPromotionStartsOneFineLower)
{
    SetUpFen("7k/1P6/8/8/8/8/8/6K1 w - - 0 1", 9);
    Run("b7b8q");
    EXPECT_EQ(move.m_cFineScore, 255);
    Run("b7b8n");
    EXPECT_EQ(move.m_cFineScore, 0);
}

TEST_F(FirstStage, QuickProbeMoveGetsSevenMainPoints)
{
    SetUpFen("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    Run("a1a4");
    const int8_t plain = move.m_cMainScore;
    loop.m_bQuickProbeHit = true;
    loop.m_QuickProbeMove = ParseMove("a1a4");
    Run("a1a4");
    EXPECT_EQ(move.m_cMainScore, plain - 7);
    Run("a1a5");
    EXPECT_EQ(move.m_cMainScore, plain);
}

TEST_F(FirstStage, TakingTheLastFigureWithARiskedFigure)
{
    // A rook takes Black's last man and the king takes it back. With a second rook the term is
    // risk - (risk + 1); with the lone rook (no other heavy figure, no minor, no pawn) the
    // captured value stays as the rook's risk leaves it (1).
    SetUpFen("R7/8/8/8/8/5k2/6n1/K5R1 w - - 0 1", 9);
    Run("g1g2");
    ASSERT_EQ(move.m_cMovedFigureRisk, 3);
    EXPECT_EQ(move.m_cCapturedValue, 4);
    EXPECT_EQ(move.m_cMainScore, -1);
    SetUpFen("8/8/8/8/8/5k2/6n1/K5R1 w - - 0 1", 9);
    Run("g1g2");
    ASSERT_EQ(move.m_cMovedFigureRisk, 3);
    EXPECT_EQ(move.m_cCapturedValue, 1);
}

TEST_F(SecondScoring, SortIndicationsAndKnownMates)
{
    SetUpFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
    TSortIndication toA2, toB1, toA8;
    toA2.m_cTo = Field("a2");
    toB1.m_cTo = Field("b1");
    toB1.m_bNegative = 1;
    toA8.m_cTo = Field("a8");
    toB1.m_shMoveNumber = 0;
    toA2.m_shMoveNumber = toA8.m_shMoveNumber = 1;
    problem.Solving().m_mapActiveSortIndications[1] = {toA2, toA8};
    problem.Solving().m_mapActiveSortIndications[0] = {toB1};
    std::vector<TMove> list = Moves({"a1a3", "a1b1", "a1a2", "a1a8"});
    std::vector<TMove> unindicated = list;
    TCandidateNodeFeatures features;
    ComputeCandidateNodeFeatures(&root, features, nullptr);
    ASSERT_TRUE(features.m_bIndication);
    ASSERT_EQ(features.m_cValueBias, 1);
    EXPECT_EQ(RunSecondScoringPath(root, 4, list.data(), features, {}), 4);
    EXPECT_TRUE(features.m_bFixedValueGiven);
    EXPECT_EQ(ValueOf(list, "a1a8"), SECOND_VALUE_KNOWN_MATE) << "the registers' verdict comes first";
    EXPECT_EQ(ValueOf(list, "a1a2"), SECOND_VALUE_INDICATED);
    EXPECT_EQ(ValueOf(list, "a1b1"), SECOND_VALUE_KNOWN_NO_MATE) << "a \"~\" item sends the move last";
    EXPECT_TRUE(AreMovesEqual(list[0], ParseMove("a1a2")));

    // Without indications the computed value is one lower: the bias is neither added nor, with
    // an indication matched, taken back at the end.
    problem.Solving().m_mapActiveSortIndications.clear();
    TCandidateNodeFeatures plain;
    ComputeCandidateNodeFeatures(&root, plain, nullptr);
    ASSERT_EQ(plain.m_cValueBias, 0);
    RunSecondScoringPath(root, 4, unindicated.data(), plain, {});
    EXPECT_EQ(ValueOf(list, "a1a3"), ValueOf(unindicated, "a1a3") + 1);
}

TEST_F(SecondScoring, OrderIsStableBySignedValue)
{
    // Every White move of bare endings: the list comes out ascending by the signed value byte,
    // and moves of equal value keep the order they were listed in.
    for (const char* fen : {"8/3k1K2/8/8/8/8/8/5R2 w - - 0 1", "8/8/2K5/R7/8/8/8/6k1 w - - 0 1",
                            "4R3/8/8/8/8/6k1/2K5/8 w - - 0 1", "4k3/8/4K3/8/8/8/8/3Q4 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        SetUpFen(fen, 15);
        TMove moves[MAX_MOVES];
        const uint8_t count = root.GenerateAllWhiteMoves(moves);
        ASSERT_GT(count, 10);
        std::vector<TMove> list(moves, moves + count);
        Score(root, list);
        auto indexOf = [&](const TMove& m) {
            for (int i = 0; i < count; ++i)
                if (AreMovesEqual(moves[i], m))
                    return i;
            return -1;
        };
        for (int i = 1; i < count; ++i) {
            const int8_t before = static_cast<int8_t>(list[i - 1].m_cValue), now = static_cast<int8_t>(list[i].m_cValue);
            ASSERT_LE(before, now) << "at " << i;
            if (before == now) {
                EXPECT_LT(indexOf(list[i - 1]), indexOf(list[i])) << "at " << i;
            }
        }
    }
}

TEST_F(FirstStage, BlockedPawnsScoreAsPawns)
{
    // The blocked mark stops only a pawn's straight step: a capture by or of a blocked pawn, and
    // a blocked black pawn beside the capturing pawn, score as with a free pawn. (A blocked pawn
    // that took stays blocked, so the rules on the board after the move may differ: only the
    // captured value is compared there.)
    struct Case {
        const char* free;
        const char* blocked;
        const char* move;
        bool bAdvancedPawn;
        bool bSameAfter;
    };
    const Case cases[] = {
        {"7k/8/8/8/3p4/8/P3N3/6K1 w - - 0 1", "7k/8/8/8/3x4/8/P3N3/6K1 w - - 0 1", "e2d4", false, true},  // a knight takes
        {"7k/8/8/3p4/4P3/8/8/6K1 w - - 0 1", "7k/8/8/3p4/4X3/8/8/6K1 w - - 0 1", "e4d5", false, false},   // a pawn takes
        {"7k/8/8/3pp3/4P3/8/8/6K1 w - - 0 1", "7k/8/8/3px3/4P3/8/8/6K1 w - - 0 1", "e4d5", true, true},   // a pawn beside
    };
    for (const Case& c : cases) {
        loop.m_bAdvancedPawn = c.bAdvancedPawn;
        SetUpFen(c.free, 9);
        Run(c.move);
        const uint8_t value = move.m_cCapturedValue;
        const int8_t main = move.m_cMainScore;
        const uint8_t fine = move.m_cFineScore;
        SetUpFen(c.blocked, 9);
        Run(c.move);
        EXPECT_EQ(move.m_cCapturedValue, value) << c.blocked;
        if (c.bSameAfter) {
            EXPECT_EQ(move.m_cMainScore, main) << c.blocked;
            EXPECT_EQ(move.m_cFineScore, fine) << c.blocked;
        }
    }
    // A blocked pawn that takes is the moved pawn: the advanced-pawn term reaches it.
    SetUpFen("7k/8/8/3p4/4X3/8/8/6K1 w - - 0 1", 9);
    loop.m_bAdvancedPawn = false;
    Run("e4d5");
    const int8_t plain = move.m_cMainScore;
    loop.m_bAdvancedPawn = true;
    Run("e4d5");
    EXPECT_EQ(move.m_cMainScore, plain - 4);
}

// A promotion while a White figure stands en prise to the one black attacker, with one black
// officer left: when that attacker is an officer and nothing takes the new queen, the move gains
// the smaller of the two values (the new queen on a8 guards d5 once the attacker is lifted). A
// pawn attacker, blocked or not, is no officer.
TEST_F(FirstStage, EnPriseFigureOfAPromotionAttackedByAnOfficerNotByAPawn)
{
    struct Case {
        const char* fen;
        int gain;
    };
    const Case cases[] = {
        {"8/P5N1/5n1k/3R4/8/8/8/2K5 w - - 0 1", -5}, // the knight on f6 attacks d5
        {"8/P5N1/4p2k/3R4/8/8/7b/2K5 w - - 0 1", 0},  // the pawn on e6 does
        {"8/P5N1/4x2k/3R4/8/8/7b/2K5 w - - 0 1", 0},  // a blocked pawn on e6 does
    };
    loop.m_cWhiteFigureEnPriseField = Field("d5");
    loop.m_cWhiteFigureEnPriseValue = 3;
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        Run("a7a8q");
        // The term of the figure en prise after the move comes first; the rule's gain follows it.
        const uint8_t e = move.m_pAfter->FindWhiteFigureEnPrise();
        const int term = (e < 64 && e != move.m_cTo ? FigureValue(move.m_pAfter->m_cFields[e]) : 0) - 3;
        EXPECT_EQ(move.m_cMainScore - term, c.gain) << c.fen;
    }
}

// In the lone-queen mode a White figure that takes the black minor figure and cannot be taken
// back gains 2 fine points; a pawn that takes it gains nothing, blocked or not.
TEST_F(FirstStage, LoneQueenModeMinorTakenByAFigureNotByAPawn)
{
    struct Case {
        const char* fen;
        const char* move;
        int gain;
    };
    const Case cases[] = {
        {"7k/8/8/3n4/8/8/8/3R2K1 w - - 0 1", "d1d5", -2}, // a rook takes
        {"7k/8/8/3n4/4P3/8/8/6K1 w - - 0 1", "e4d5", 0},  // a pawn takes
        {"7k/8/8/3n4/4X3/8/8/6K1 w - - 0 1", "e4d5", 0},  // a blocked pawn takes
    };
    loop.m_cBlackMinorField = Field("d5");
    for (const Case& c : cases) {
        SetUpFen(c.fen, 9);
        Run(c.move, 0);
        const int plain = static_cast<int8_t>(move.m_cFineScore);
        Run(c.move, 1);
        EXPECT_EQ(static_cast<int8_t>(move.m_cFineScore) - plain, c.gain) << c.fen;
    }
}
