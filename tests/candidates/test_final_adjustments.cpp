// The last per-move rules of the second scoring loop and the no-move data bonus, on small
// endings where each rule's effect on the main score can be counted by hand.
#include "candidate_setup.h"

#include "board/legal_replies.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_scoring.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FinalAdjustments : CandidateTest {
    TCandidateNodeFeatures features{};
    std::unique_ptr<TSecondLoopFeatures> loop = std::make_unique<TSecondLoopFeatures>();
    TSecondScoringNode node;
    TSecondScoringMove move;

    // The move made from the root; the loop features start neutral, queen races off.
    bool Prepare(const char* fen, const char* text, uint16_t plies = 9)
    {
        return PrepareAt(Root(fen, plies), text);
    }
    // The same for the move made from a board of a line played from the root.
    bool PrepareAt(TChessboard& board, const char* text)
    {
        loop->m_bWinsMaterialOutOfCheck = true;
        node.m_pBoard = &board;
        node.m_pFeatures = &features;
        node.m_pLoop = loop.get();
        const TMove m = ParseMove(text);
        move.m_Move = m;
        move.m_cFrom = m.m_cFrom;
        move.m_cTo = m.m_cTo;
        move.m_cMovedFigure = board.m_cFields[m.m_cFrom];
        move.m_cCapturedFigure = board.m_cFields[m.m_cTo];
        move.m_pAfter = White(board, text);
        move.m_cMainScore = 0;
        move.m_cFineScore = 0;
        return move.m_pAfter != nullptr;
    }
};

} // namespace

TEST_F(FinalAdjustments, ThreatListsApplyOncePerList)
{
    ASSERT_TRUE(Prepare("k7/8/8/8/8/8/8/R6K w - - 0 1", "a1a2"));
    const TMove m = move.m_Move;
    loop->m_LongThreatMoves[0] = m;
    loop->m_cLongThreatLine = 1;
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, -5) << "long line -5, no race probe";
}

TEST_F(FinalAdjustments, ScoresSaturateLikeTheRestOfTheLoop)
{
    // A long-line -5 on a main score already near its floor stays the worst score.
    ASSERT_TRUE(Prepare("k7/8/8/8/8/8/8/R6K w - - 0 1", "a1a2"));
    loop->m_LongThreatMoves[0] = move.m_Move;
    loop->m_cLongThreatLine = 1;
    move.m_cMainScore = -125;
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, -128);
}

TEST_F(FinalAdjustments, RunnerReplySkippedForALowDangerousPawn)
{
    // The c3 pawn runs after the king move and no White line figure can stop it: +2.
    ASSERT_TRUE(Prepare("k7/8/8/8/8/2p5/7P/7K w - - 0 1", "h1g1"));
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, 2);
    // The same node with its dangerous pawn on the 3rd rank: the step is skipped.
    ASSERT_TRUE(Prepare("k7/8/8/8/8/2p5/7P/7K w - - 0 1", "h1g1"));
    loop->m_cDangerousPawn = Field("c3");
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, 0);
}

TEST_F(FinalAdjustments, RunnerReplyWithNoPliesLeftAfterTheMove)
{
    // One ply at the node: the runner's replies after the move are all refused, so nothing.
    ASSERT_TRUE(Prepare("k7/8/8/8/8/2p5/7P/7K w - - 0 1", "h1g1", 1));
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, 0);
}

TEST_F(FinalAdjustments, QueenRaceWantsAMateAfterEveryReply)
{
    // The race counts only when White mates within its plies after every Black reply: a queen
    // that merely keeps checking a bare king, or chasing its knight, wins nothing here.
    const struct {
        const char* m_sName;
        const char* m_sFen;
        const char* m_sPromotion; // with the Black reply after it, played before the move
        const char* m_sReply;
        const char* m_sMove;
        int m_nMain;
    } cases[] = {
        // Depth 1: only a mate already on the board counts (-4 with one black officer).
        {"quiet move, knight left", "7k/8/8/8/8/8/8/n2Q2K1 w - - 0 1", nullptr, nullptr, "g1g2", 0},
        {"mate, knight left", "k7/8/1K6/8/8/8/8/n6R w - - 0 1", nullptr, nullptr, "h1h8", -4},
        {"mate, bare king", "k7/8/1K6/8/8/8/8/7R w - - 0 1", nullptr, nullptr, "h1h8", -2},
        // After a queen promotion, the queen race depth 3: a mate in one after every reply.
        {"new queen, no mate in one", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q", "h8h7", "a1b2", 0},
        {"new queen, mate in one after each reply", "k7/2K3P1/8/8/8/8/8/8 w - - 0 1", "g7g8q", "a8a7", "g8g1", -4},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.m_sName);
        Root(t.m_sFen, 11);
        TChessboard* board = t.m_sPromotion ? Line({t.m_sPromotion, t.m_sReply}) : &root;
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(PrepareAt(*board, t.m_sMove));
        loop->m_bWinsMaterialOutOfCheck = false;
        ApplyFinalMoveAdjustments(node, move);
        EXPECT_EQ(move.m_cMainScore, t.m_nMain);
    }
}

TEST_F(FinalAdjustments, PawnRaceSteps)
{
    // Race class 0: the king taking the last black pawn changes nothing here.
    ASSERT_TRUE(Prepare("k7/7R/8/8/8/8/6p1/7K w - - 0 1", "h1g2"));
    loop->m_cDangerousPawn = Field("g2");
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, 0);
    // With a race class the last pawn gone is worth 4.
    ASSERT_TRUE(Prepare("k7/7R/8/8/8/8/6p1/7K w - - 0 1", "h1g2"));
    loop->m_cDangerousPawn = Field("g2");
    features.m_cPawnRaceClass = 1;
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, -4);
    // The knight takes the 2nd-rank pawn with an empty, unguarded file below it: v = -6.
    ASSERT_TRUE(Prepare("k7/7p/8/8/8/3N4/1p4P1/7K w - - 0 1", "d3b2"));
    loop->m_cDangerousPawn = Field("b2");
    features.m_cPawnRaceClass = 1;
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, -6);
}

TEST_F(FinalAdjustments, NoMoveDataBonusWithoutData)
{
    // No data file: no bonus; the king above a passed White pawn still gets its 2.
    ASSERT_TRUE(Prepare("8/8/8/2k5/8/4K3/4P3/8 w - - 0 1", "e3e4"));
    features.m_bFirstRankRook = true;
    const auto before = BoardBytes(*move.m_pAfter);
    ApplyNoMoveDataBonus(node, move);
    EXPECT_EQ(move.m_cMainScore, 2);
    EXPECT_EQ(move.m_cFineScore, 0);
    EXPECT_EQ(BoardBytes(*move.m_pAfter), before);
    // Without the first-rank-rook flag nothing applies.
    ASSERT_TRUE(Prepare("8/8/8/2k5/8/4K3/4P3/8 w - - 0 1", "e3e4"));
    features.m_bFirstRankRook = false;
    ApplyNoMoveDataBonus(node, move);
    EXPECT_EQ(move.m_cMainScore, 0);
}

TEST_F(CandidateTest, RaceMoveOfNodeIsTheProbesList)
{
    // Each move judged alone: listed exactly when the probe's list of the node holds it, and
    // the board of the move, on the slot the probe makes its moves on, left byte for byte.
    const char* const fens[] = {
        "k7/8/8/3r4/8/8/2q5/K2Q3R w - - 0 1",   "1k6/8/8/1r6/3n4/8/8/K2Q3R w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", "k7/p7/8/8/8/8/8/K2Q3R w - - 0 1",
        "8/8/8/8/4k3/8/2Q5/K6R w - - 0 1",       "r3k3/8/8/8/8/8/8/R3K2Q w - - 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",     "2r3k1/5ppp/8/8/2n5/8/5PPP/R2Q2K1 w - - 0 1",
    };
    int listed = 0, moves = 0;
    for (const char* fen : fens)
        for (const uint8_t threshold : {uint8_t{10}, uint8_t{1}}) {
            TChessboard& node = Root(fen, 13);
            TMove list[SECOND_LOOP_PROBE_MOVES];
            const uint8_t count = node.CollectMaterialRaceMoves(5, threshold, 0, list);
            TMove generated[MAX_MOVES];
            const uint8_t n = GenerateWhiteTrialMoves(node, generated);
            auto loop = std::make_unique<TSecondLoopFeatures>();
            loop->m_cRaceThreshold = threshold;
            for (uint8_t i = 0; i < n; ++i) {
                TChessboard* after = node.CopyToNextSlot();
                TMove made = generated[i];
                if (!after->MakeWhiteMove(made))
                    continue;
                const std::vector<unsigned char> bytes = BoardBytes(*after);
                bool bInList = false;
                for (uint8_t j = 0; j < count; ++j)
                    bInList = bInList || AreMovesEqual(list[j], generated[i]);
                EXPECT_EQ(IsRaceMoveOfNode(node, *after, *loop, generated[i]), bInList) << fen << " " << int(i);
                EXPECT_TRUE(BoardBytes(*after) == bytes) << fen << " " << int(i);
                listed += bInList;
                ++moves;
            }
        }
    EXPECT_GT(listed, 3);
    EXPECT_GT(moves, listed * 2);
}
