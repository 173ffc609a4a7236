// The bounded quicker-mate probe: its depth bound, its answers, and the context words and the
// node it leaves as it found them.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "search/node/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct QuickerMateBoundedTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(QuickerMateBoundedTest, DepthBound)
{
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 1);
    EXPECT_EQ(QuickerMateBound(root), 0); // P = 1: no deepening at all
    root.m_shPliesLeft = 7;
    EXPECT_EQ(QuickerMateBound(root), 6);
    root.m_shPliesLeft = 21;
    EXPECT_EQ(QuickerMateBound(root), 11); // no special heuristic: clamped to 11
    // One-colour play halves the bound: 9 becomes 7 below the node's plies ...
    root.m_shPliesLeft = root.m_shPliesAtRoot = 10;
    root.m_nSpecialHeuristics = SH_ONECOLORPLAYPOSSIBLE;
    EXPECT_EQ(QuickerMateBound(root), 7);
    // ... 13 becomes 7, and 11 (node flag 0x20 keeps the bound at 11) becomes 6.
    root.m_shPliesLeft = root.m_shPliesAtRoot = 21;
    EXPECT_EQ(QuickerMateBound(root), 7);
    root.m_shNodeFlags = 0x20;
    EXPECT_EQ(QuickerMateBound(root), 6);
}

TEST_F(QuickerMateBoundedTest, FindsAQuickerMateAndRestoresEverything)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    context.m_Heuristics.m_shQuickerMateMovesCut = 7;
    context.m_Heuristics.m_shQuickerMateAdditionalMoves = 3;
    context.m_Heuristics.m_cQuickerMateNesting = 1;
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
    const uint64_t nodes = problem.Solving().m_nNodeCount;
    EXPECT_TRUE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0);
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 1);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateMovesCut, 7);
    EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 3);
    EXPECT_EQ(problem.Solving().m_nNodeCount, nodes); // the probe's positions are not counted

    // No mate within the bound.
    SetUpFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 5);
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    EXPECT_FALSE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
}

TEST_F(QuickerMateBoundedTest, NothingInsideADeepeningSearch)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    context.m_Evaluation.m_cDeepeningNesting = 1;
    const uint8_t nesting = context.m_Heuristics.m_cQuickerMateNesting;
    EXPECT_FALSE(LookForQuickerMateBounded(&root));
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, nesting);
    context.m_Evaluation.m_cDeepeningNesting = 0;
}

TEST_F(QuickerMateBoundedTest, OppositionFieldAndForcingMoves)
{
    SetUpFen("4k3/8/4K3/8/8/8/8/8 w - - 0 1", 5);
    EXPECT_EQ(root.GetFieldBetweenKingsInOpposition(), Field("e7"));
    SetUpFen("8/8/8/3k1K2/8/8/8/8 w - - 0 1", 5);
    EXPECT_EQ(root.GetFieldBetweenKingsInOpposition(), Field("e5"));
    SetUpFen("8/8/8/3k4/5K2/8/8/8 w - - 0 1", 5);
    EXPECT_EQ(root.GetFieldBetweenKingsInOpposition(), 0);

    // The back-rank mate: Ra8 mates at once, a king move lets Black make luft.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
    EXPECT_TRUE(root.DoesWhiteMoveForceQuickerMate(ParseMove("a1a8")));
    EXPECT_FALSE(root.DoesWhiteMoveForceQuickerMate(ParseMove("g1f1")));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0);
    // The check is a candidate, and so is a quiet king move: the back-rank mate still threatens.
    TMove list[MAX_MOVES];
    const uint8_t n = root.CollectWhiteQuickerMateCandidates(0, list);
    EXPECT_TRUE(ContainsMove(n, list, ParseMove("a1a8")));
    EXPECT_TRUE(ContainsMove(n, list, ParseMove("g1h1")));
    // Without the pawns' wall nothing threatens a mate in one or two.
    SetUpFen("6k1/8/8/8/8/8/8/R5K1 w - - 0 1", 5);
    const uint8_t quiet = root.CollectWhiteQuickerMateCandidates(0, list);
    EXPECT_FALSE(ContainsMove(quiet, list, ParseMove("g1h1")));
    EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
}

TEST_F(QuickerMateBoundedTest, CapturesThreateningMate)
{
    // Rxd8 takes the rook and threatens Rd8 mate ... it gives mate itself; Qxe5 is no threat.
    SetUpFen("3r2k1/5ppp/8/4n3/8/8/3Q4/3R2K1 w - - 0 1", 7);
    TMove list[MAX_MOVES];
    uint8_t n = root.AppendWhiteCapturesThreateningMate(Field("e5"), 0, list);
    for (uint8_t i = 0; i < n; ++i)
        EXPECT_EQ(list[i].m_cTo, Field("e5"));
    // A listed move is not appended twice.
    list[0] = ParseMove("d2e3");
    n = root.AppendWhiteCapturesThreateningMate(Field("d8"), 1, list);
    const uint8_t again = root.AppendWhiteCapturesThreateningMate(Field("d8"), n, list);
    EXPECT_EQ(again, n);
}

TEST_F(QuickerMateBoundedTest, PostProbesLeaveTheWordsAsTheyWere)
{
    // A bound of 13 under an edge heuristic runs the deepening and then the post-probes; no mate
    // is there (a bishop alone cannot mate), and every word and the node come back unchanged.
    for (uint8_t nesting : {uint8_t(0), uint8_t(2)}) {
        SetUpFen("7k/8/8/8/3B4/8/8/K7 w - - 0 1", 19);
        root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        EXPECT_EQ(QuickerMateBound(root), 13);
        context.m_Heuristics.m_cQuickerMateNesting = nesting;
        context.m_Heuristics.m_shQuickerMateMovesCut = 4;
        context.m_Heuristics.m_shQuickerMateAdditionalMoves = 2;
        alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
        const uint64_t nodes = problem.Solving().m_nNodeCount;
        EXPECT_FALSE(LookForQuickerMateBounded(&root));
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0);
        EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, nesting);
        EXPECT_EQ(context.m_Control.m_cUncountedNesting, 0);
        EXPECT_EQ(problem.Solving().m_nNodeCount, nodes);
        if (nesting != 0) {
            EXPECT_EQ(context.m_Heuristics.m_shQuickerMateMovesCut, 4);
            EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 2);
        }
    }
}

TEST_F(QuickerMateBoundedTest, QueenCaptureRaisesTheBound)
{
    // One-colour play halves 13 to 7; right after White took the black queen (not a promoted
    // pawn) with queen and rook left, the bound grows by 6.
    SetUpFen("q6k/8/8/8/8/8/8/QR4K1 w - - 0 1", 23);
    root.m_nSpecialHeuristics = SH_ONECOLORPLAYPOSSIBLE | SH_KEEPKINGONTHEEDGE;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    TChessboard* taken = White(root, "a1a8");
    ASSERT_NE(taken, nullptr);
    TChessboard* reply = Black(*taken, "h8g7");
    ASSERT_NE(reply, nullptr);
    reply->m_shState &= static_cast<uint16_t>(~(STATE_CAPPED_QUICKER_MATE_DEPTH | STATE_NO_WHITE_MOVE_YET));
    EXPECT_EQ(QuickerMateBound(*reply), 13);
    TChessboard* quiet = White(root, "b1b2");
    ASSERT_NE(quiet, nullptr);
    TChessboard* other = Black(*quiet, "h8g8");
    ASSERT_NE(other, nullptr);
    other->m_shState &= static_cast<uint16_t>(~(STATE_CAPPED_QUICKER_MATE_DEPTH | STATE_NO_WHITE_MOVE_YET));
    EXPECT_EQ(QuickerMateBound(*other), 7);
}

TEST_F(QuickerMateBoundedTest, WhiteKingPathStopsOnRequest)
{
    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 7);
    uint8_t path[64], attack[64], memo[64];
    std::memset(attack, 0xFF, sizeof attack);
    std::memset(memo, 0xFF, sizeof memo);
    path[0] = Field("a1");
    ASSERT_TRUE(FindWhiteKingPathRecursively(root, 1, path, Field("a1"), Field("f6"), attack, memo));
    int last = 1;
    while (path[last] != Field("f6"))
        ++last;
    for (int i = 1; i <= last; ++i)
        EXPECT_LE(KingDistance(path[i - 1], path[i]), 1) << i;
    // A field marked as attacked is never used.
    std::memset(attack, 0xFF, sizeof attack);
    std::memset(memo, 0xFF, sizeof memo);
    attack[Field("b2")] = attack[Field("a2")] = attack[Field("b1")] = 1;
    EXPECT_FALSE(FindWhiteKingPathRecursively(root, 1, path, Field("a1"), Field("f6"), attack, memo));
    // A stop addressed to all threads ends the walk.
    std::memset(attack, 0xFF, sizeof attack);
    std::memset(memo, 0xFF, sizeof memo);
    problem.Solving().m_nSchedulerStateAndThread.store(SCHEDULER_STOP | (uint64_t(0xFFFFFFFFu) << 32));
    EXPECT_FALSE(FindWhiteKingPathRecursively(root, 1, path, Field("a1"), Field("f6"), attack, memo));
    problem.Solving().m_nSchedulerStateAndThread.store(0);
}

// The run-time depth picks a member: an even depth runs the odd one below it (and grants the
// additional moves at that member's step), 0 and 19 answer false without searching. The bounded
// probe's own deepening takes any bound: 19 searches, an even bound never grants the moves.
TEST_F(QuickerMateBoundedTest, DeepeningByDepthTableAndByBound)
{
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 25);
    const struct {
        bool bByDepth;
        uint16_t depth;
        bool bMate;
        uint8_t used; // m_bQuickerMateAdditionalMovesUsed after the call (1 when not armed)
    } cases[] = {{true, 0, false, 1},  {true, 7, true, 0},  {true, 8, true, 0},   {true, 9, true, 1},
                 {true, 19, false, 1}, {false, 0, false, 1}, {false, 8, true, 1}, {false, 19, true, 1}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << (t.bByDepth ? "by depth " : "to bound ") << t.depth);
        context.m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
        const bool bMate = t.bByDepth ? LookForQuickerMateByDepth(&root, t.depth) : LookForQuickerMateToBound(&root, t.depth);
        EXPECT_EQ(bMate, t.bMate);
        EXPECT_EQ(context.m_Control.m_bQuickerMateAdditionalMovesUsed, t.used);
        EXPECT_EQ(context.m_Heuristics.m_cQuickerMateNesting, 0);
        EXPECT_EQ(context.m_Heuristics.m_shQuickerMateAdditionalMoves, 0);
    }
}

TEST_F(QuickerMateBoundedTest, CapturedFigureCountsEnPassant)
{
    // Black has just played d7-d5: exd6 takes the pawn on d5 although d6 is empty.
    SetUpFen("4k3/8/8/3pP3/8/8/8/R3K3 w - d6 0 1", 5);
    const struct {
        const char* move;
        uint8_t captured;
    } rows[] = {
        {"e5d6", BLACK_PAWN}, // en passant
        {"e5e6", 0},          // a step
        {"a1a8", 0},          // a rook move onto an empty field
    };
    for (const auto& row : rows)
        EXPECT_EQ(QuickerMateCapturedFigure(root, ParseMove(row.move)), row.captured) << row.move;
}

TEST_F(QuickerMateBoundedTest, CaptureAtTheOwnerBoardWasThereAlready)
{
    // The probe's node is the owner board itself: a safe capture there is one it already had.
    const struct {
        const char* fen;
        const char* move;
        bool available;
    } rows[] = {
        {"4k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a1a2", true},  // the rook is safe on a2
        {"r3k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a1a2", false}, // the black rook takes back
    };
    for (const auto& row : rows) {
        SetUpFen(row.fen, 19);
        context.m_Pass.m_pOwnerBoard = &root;
        EXPECT_EQ(WasCaptureAvailableAtOwnerBoard(root, ParseMove(row.move)), row.available) << row.fen;
    }
}
