// The last per-move rules of the second scoring loop and the no-move data bonus, on small
// endings where each rule's effect on the main score can be counted by hand.
#include "candidate_setup.h"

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
    bool Prepare(const char* fen, const char* text)
    {
        TChessboard& board = Root(fen, 9);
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
    loop->m_CaptureRaceMoves[0] = m;
    loop->m_CaptureRaceMoves[1] = m;
    loop->m_cCaptureRace = 2;
    loop->m_ShortThreatMoves[0] = TMove{0, 9, 0, 0};
    loop->m_cShortThreatLine = 1;
    ApplyFinalMoveAdjustments(node, move);
    EXPECT_EQ(move.m_cMainScore, -5 - 9) << "long line -5, capture race once: 0 - 0 - 9; not in the short list";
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

TEST_F(CandidateTest, RaceListMadeWhenAskedIsTheProbes)
{
    // The race probe left to the first move that asks: the same list as the probe made on the
    // node at once, and the board of the asking move, on the slot the probe makes its moves on,
    // left byte for byte.
    struct TCase {
        const char* fen;
        uint8_t threshold;
        const char* move;
    };
    const TCase cases[] = {
        {"k7/8/8/3r4/8/8/2q5/K2Q3R w - - 0 1", 10, "h1h2"},
        {"1k6/8/8/1r6/3n4/8/8/K2Q3R w - - 0 1", 10, "d1d4"},
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 1, "d1d7"},
        {"k7/p7/8/8/8/8/8/K2Q3R w - - 0 1", 1, "h1h2"},
        {"8/8/8/8/4k3/8/2Q5/K6R w - - 0 1", 1, "c2c3"},
    };
    int found = 0;
    for (const TCase& c : cases) {
        TChessboard& node = Root(c.fen, 13);
        TMove direct[SECOND_LOOP_PROBE_MOVES];
        const uint8_t count = node.CollectMaterialRaceMoves(5, c.threshold, 0, direct);
        TChessboard* after = White(node, c.move);
        ASSERT_NE(after, nullptr) << c.fen;
        ASSERT_EQ(after, node.NextSlot());
        const std::vector<unsigned char> bytes = BoardBytes(*after);
        auto loop = std::make_unique<TSecondLoopFeatures>();
        loop->m_cAskedRaceThreshold = c.threshold;
        CollectAskedRaceMoves(node, *after, *loop);
        EXPECT_EQ(loop->m_cAskedRaceThreshold, 0);
        EXPECT_TRUE(BoardBytes(*after) == bytes) << c.fen;
        const uint8_t made = c.threshold == 10 ? loop->m_cCaptureRace : loop->m_cShortThreatLine;
        const TMove* list = c.threshold == 10 ? loop->m_CaptureRaceMoves : loop->m_ShortThreatMoves;
        EXPECT_EQ(c.threshold == 10 ? loop->m_cShortThreatLine : loop->m_cCaptureRace, 0) << c.fen;
        ASSERT_EQ(made, count) << c.fen;
        for (uint8_t i = 0; i < count; ++i)
            EXPECT_TRUE(AreMovesEqual(list[i], direct[i])) << c.fen << " " << int(i);
        found += count;
    }
    EXPECT_GT(found, 0);
}
