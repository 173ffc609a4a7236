// The recursive win probes and their wrappers: switched off by a negative target or a held
// engine, a mating move succeeds and a stalemating one never, the reply scores of the tracked
// scorer.
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string MoveName(const TMove& m)
{
    return std::string{char('a' + FileOf(m.m_cFrom)), char('1' + RankOf(m.m_cFrom)), char('a' + FileOf(m.m_cTo)),
                       char('1' + RankOf(m.m_cTo))};
}

struct RecursiveProbesTest : ::testing::Test {
    TChessProblem problem;
    std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies, int8_t target = 0)
    {
        auto board = MakeRootBoard(text, plies);
        board->m_pProblem = &problem;
        board->m_pAnalysisContext->m_Control.m_cZugzwangQueenField = target;
        board->m_pAnalysisContext->m_Control.m_cProbeTrackedField = -1;
        return board;
    }
};

} // namespace

TEST_F(RecursiveProbesTest, MateSucceedsStalemateNeverAndAnOffProbeAnswersFalse)
{
    // Rh8 mates at once: a check Black cannot answer is decisive, so one White move finds it.
    auto mate = Board("Kb6 Rh1 ka8", 7);
    for (uint16_t n : {2, 3}) {
        EXPECT_TRUE(mate->ProbeMovesRecursivelyA(n)) << n;
        EXPECT_TRUE(mate->ProbeMovesRecursivelyATracked(n)) << n;
        EXPECT_TRUE(mate->ProbeMovesRecursivelyAWithExtension(n)) << n;
    }
    TMove found{};
    EXPECT_EQ(mate->DeepenProbeMovesA(found), 1);
    EXPECT_EQ(MoveName(found), "h1h8");
    // Nb5 stalemates the king in the corner; nothing mates.
    auto stalemate = Board("Kc7 Nc3 ka8", 7);
    EXPECT_FALSE(stalemate->ProbeMovesRecursivelyA(2));
    EXPECT_FALSE(stalemate->ProbeMovesRecursivelyStep<false>(2));
    // A negative target switches every member and wrapper off.
    mate->m_pAnalysisContext->m_Control.m_cZugzwangQueenField = -1;
    EXPECT_FALSE(mate->ProbeMovesRecursivelyA(3));
    EXPECT_FALSE(mate->ProbeMovesRecursivelyATracked(3));
    EXPECT_FALSE(mate->ProbeMovesRecursivelyStep<true>(3));
    EXPECT_EQ(mate->DeepenProbeMovesA(found), 0);
    EXPECT_EQ(mate->DeepenProbeMovesA2(found), 0);
    EXPECT_EQ(mate->DeepenProbeMovesA3(found), 0);
}

TEST_F(RecursiveProbesTest, AHeldEngineAnswersFalse)
{
    auto mate = Board("Kb6 Rh1 ka8", 7);
    const struct {
        uint8_t state;
        int32_t thread;
        bool expected;
    } cases[] = {{SCHEDULER_WAIT, -1, false}, {SCHEDULER_SWITCH, -1, false}, {SCHEDULER_STOP, 0, false},
                 {SCHEDULER_WAIT, 5, true}, {SCHEDULER_RUN, -1, true}};
    for (const auto& c : cases) {
        WriteEngineState(&problem, c.state, c.thread);
        EXPECT_EQ(mate->ProbeMovesRecursivelyA(2), c.expected) << int(c.state) << " " << c.thread;
        EXPECT_EQ(mate->ProbeMovesRecursivelyStep<false>(2), c.expected) << int(c.state) << " " << c.thread;
    }
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}

TEST_F(RecursiveProbesTest, TrackedScoresPutAnUnparriedCheckFirstAndRefusedRepliesLast)
{
    // Black to move: Nf2 smothers the White king; the d7 knight is pinned by the queen; the
    // king's steps off the edge cost 8.
    auto board = Board("Kh1 Rg1 Pg2 Ph2 Qa4 ke8 nd7 ne4", 6);
    TMove replies[MAX_MOVES + 32];
    const uint8_t count = board->GenerateAllBlackMoves(replies);
    const uint8_t made = board->ScoreBlackRepliesTracked(count, replies);
    ASSERT_NE(made, 255);
    EXPECT_EQ(MoveName(replies[0]), "e4f2");
    EXPECT_EQ(replies[0].m_cValue, 0x80);
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = MoveName(replies[i]);
        if (replies[i].m_cFrom == Field("d7")) {
            EXPECT_EQ(replies[i].m_cValue, 127) << name;
            EXPECT_GE(i, count - 8) << name << " sorts last";
            ++refused;
        }
        if (name == "e8e7" || name == "e8f7") {
            EXPECT_EQ(static_cast<int8_t>(replies[i].m_cValue), -8) << name;
        }
        if (name == "e8f8" || name == "e8d8") {
            EXPECT_EQ(static_cast<int8_t>(replies[i].m_cValue), 0) << name;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(made, count - refused);
    // Without a White queen every reply is strong.
    auto noQueen = Board("Kh1 Rg1 Pg2 Ph2 Ra4 ke8 nd7 ne4", 6);
    const uint8_t n = noQueen->GenerateAllBlackMoves(replies);
    EXPECT_EQ(noQueen->ScoreBlackRepliesTracked(n, replies), 255);
}

TEST_F(RecursiveProbesTest, TrackedScorerCountsThePawnTakenEnPassant)
{
    // After e2-e4, dxe3 e.p. takes a pawn: it scores -1 and sorts first; d3 and Ka7 score 0.
    const char* text = "Kh1 Qb1 Pe4 ka8 pd4";
    auto board = Board(text, 6);
    auto previous = Board(text, 7);
    ASSERT_TRUE(SetDoubleStepLastMove(*board, *previous, Field("e4")));
    TMove replies[MAX_MOVES + 32];
    const uint8_t count = board->GenerateAllBlackMoves(replies);
    ASSERT_EQ(board->ScoreBlackRepliesTracked(count, replies), 3); // Kb7 and Kb8 are refused
    EXPECT_EQ(MoveName(replies[0]), "d4e3");
    EXPECT_EQ(static_cast<int8_t>(replies[0].m_cValue), -1);
    EXPECT_EQ(replies[1].m_cValue, 0);
    EXPECT_EQ(replies[2].m_cValue, 0);
}

TEST_F(RecursiveProbesTest, SafeCheckAmongThePresetMoves)
{
    // Rb8+ is a check the far king cannot take and the pawn cannot either; Rb7 gives no check; an
    // empty list answers false.
    auto board = Board("Kh1 Rb1 kd8 pa7", 7);
    TMove moves[2] = {TMove{Field("b1"), Field("b7"), 0, 0}, TMove{Field("b1"), Field("b8"), 0, 0}};
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_Control.m_pPresetMoves = moves;
    c.m_Control.m_cPresetMoveCount = 1;
    EXPECT_FALSE(board->HasSafeCheckInPresetMoves());
    c.m_Control.m_cPresetMoveCount = 2;
    EXPECT_TRUE(board->HasSafeCheckInPresetMoves());
    c.m_Control.m_cPresetMoveCount = 0;
    EXPECT_FALSE(board->HasSafeCheckInPresetMoves());
    // A check the king takes at once is not safe.
    auto near = Board("Kh1 Rb1 kc7", 7);
    TMove next[1] = {TMove{Field("b1"), Field("b7"), 0, 0}};
    near->m_pAnalysisContext->m_Control.m_pPresetMoves = next;
    near->m_pAnalysisContext->m_Control.m_cPresetMoveCount = 1;
    EXPECT_FALSE(near->HasSafeCheckInPresetMoves());
    c.m_Control.m_pPresetMoves = nullptr;
    near->m_pAnalysisContext->m_Control.m_pPresetMoves = nullptr;
}
