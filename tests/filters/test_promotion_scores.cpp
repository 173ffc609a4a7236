// The promotion scores of the reply filter: a figure stepping next to its king, the promotion
// penalties by type, the new figure's safety far from the leaves, the heuristics that guard
// against promoted figures, and the checking promotion whose short probe settles the node.
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TScoreCase {
    const char* m_sPieces; // Black to move: even plies
    uint16_t m_shPlies;
    const char* m_sReply;
    uint32_t m_nHeuristics;
    uint16_t m_shNodeFlags;
    int m_nMain;
    int m_nFine;
};

TEST(PromotionScores, Table)
{
    const TScoreCase cases[] = {
        // A knight coming next to its king; a rook that was there already.
        {"Kh1 Pa2 kd8 nb5 rc8 pa3", 8, "b5c7", 0, 0, 0, 1},
        {"Kh1 Pa2 kd8 nb5 rc8 pa3", 8, "c8c7", 0, 0, 0, 0},
        // A new queen White wins at once: -2 and -1, nothing else; a new knight there only -2.
        {"Kc2 Rh2 Nh3 kh8 pb2", 14, "b2b1q", SH_DONTLETPROMOTEDQUEENMOVE, 0, 0, -3},
        {"Kc2 Rh2 Nh3 kh8 pb2", 14, "b2b1n", SH_DONTLETPROMOTEDFIGUREMOVE, 0, 0, -2},
        // Near the leaves the attack is not examined: the full queen penalty, with the heuristic's
        // -1 and -2 (two White pieces).
        {"Kc2 Rh2 Nh3 kh8 pb2", 12, "b2b1q", SH_DONTLETPROMOTEDQUEENMOVE, 0, -7, -2},
        // A protected new queen: attacked, so the heuristic's part does not apply; the checked
        // king keeps d2, c3 and d3, so there is no probe.
        {"Kc2 Rh2 Nh3 kh8 rb8 pb2", 14, "b2b1q", SH_DONTLETPROMOTEDQUEENMOVE, 0, -4, -2},
        // A free new queen: -6 with the material flag, -2 more at 19 plies or more, -7 under the
        // save-queen heuristic.
        {"Kh2 Rg3 Ng4 ka8 pb2", 14, "b2b1q", 0, 0, -4, -2},
        {"Kh2 Rg3 Ng4 ka8 pb2", 14, "b2b1q", 0, NODE_FLAG_MATERIAL_JUDGED, -6, -2},
        {"Kh2 Rg3 Ng4 ka8 pb2", 20, "b2b1q", SH_SAVEQUEENROOK, 0, -11, -4},
        // Minor promotions: the rook weighs 3; a knight 2 while the pawn is the promotion
        // candidate, 3 near the leaves where no candidate is sought (no queen or rook on the
        // board).
        {"Kh2 Rg3 Ng4 ka8 pb2", 14, "b2b1r", SH_DONTLETPROMOTEDFIGUREMOVE, 0, -3, -4},
        {"Kh2 Bg3 Ng4 ka8 pb2", 14, "b2b1n", 0, 0, -2, -2},
        {"Kh2 Bg3 Ng4 ka8 pb2", 6, "b2b1n", 0, 0, -3, -2},
        // A checking promotion against a king with three free fields is not probed.
        {"Kg1 Qg4 Ph2 ka3 pb2", 14, "b2b1q", 0, 0, -6, -2},
    };
    for (const TScoreCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + " at " + std::to_string(c.m_shPlies));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        line.m_pLast->m_nSpecialHeuristics = c.m_nHeuristics;
        line.m_pLast->m_shNodeFlags = c.m_shNodeFlags;
        const auto run = RunScoringGroup(line, c.m_sReply, ScorePromotionReplies);
        ASSERT_TRUE(run->m_bMade);
        const TDefenceScoring& s = run->m_Scoring;
        EXPECT_EQ(s.m_Action, TDefenceAction::SCORE);
        EXPECT_EQ(s.m_nMainScore, c.m_nMain);
        EXPECT_EQ(s.m_nFineScore, c.m_nFine);
    }
}

// b1=Q+ against the king on h1 leaves it g2 and h2; every White answer (Kg2, Kh2, Qd1) loses
// White's queen, its last piece, so the probe proves no mate and the first pass settles the
// node with -2, writing nothing to the moves log. Later passes and the 0/-1 copy only lower the
// fine score.
TEST(PromotionScores, CheckingPromotionSettles)
{
    struct TCase {
        uint8_t m_cPass;
        bool m_bVerifyHeuristics;
        bool m_bSettles;
    };
    const TCase cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {0, false, false}, {1, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("pass " + std::to_string(c.m_cPass) + (c.m_bVerifyHeuristics ? "" : ", 0/-1 copy"));
        TFilterLine line("Kh1 Qd4 ka3 rd8 pb2", 15);
        ASSERT_TRUE(line.Play("d4d5"));
        line.m_pLast->m_cPass = c.m_cPass;
        const auto run = RunScoringGroup(line, "b2b1q", ScorePromotionReplies, false, c.m_bVerifyHeuristics);
        ASSERT_TRUE(run->m_bMade);
        const TDefenceScoring& s = run->m_Scoring;
        EXPECT_EQ(s.m_nMainScore, -6); // White's only piece
        if (c.m_bSettles) {
            EXPECT_EQ(s.m_Action, TDefenceAction::SETTLE);
            EXPECT_EQ(s.m_nSettleCode, -2);
            EXPECT_FALSE(s.m_bSettleLogged);
            EXPECT_EQ(s.m_nFineScore, -2);
        } else {
            EXPECT_EQ(s.m_Action, TDefenceAction::SCORE);
            EXPECT_EQ(s.m_nFineScore, -4);
        }
    }
    // With 12 plies left the check is too near the leaves for the probe.
    TFilterLine line("Kh1 Qd4 ka3 rd8 pb2", 13);
    ASSERT_TRUE(line.Play("d4d5"));
    const auto run = RunScoringGroup(line, "b2b1q", ScorePromotionReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_Action, TDefenceAction::SCORE);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, -2);
}

} // namespace
