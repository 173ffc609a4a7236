// The reply scores for captures: the captured weight, White's last heavy figures under the
// forced mate and without it, pawns about to promote, the material test and the capture beside
// an edge king.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"

#include <gtest/gtest.h>

#include <string>

TEST(CaptureScores, Table)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        uint32_t m_nHeuristics;
        uint16_t m_shNodeFlags;
        uint16_t m_shPlies;
        int m_nMain;
        int m_nFine;
        int m_nWeight;
    };
    const TCase cases[] = {
        // A pawn far from promotion: later, unless the material was judged (then the corner king
        // with its three flights also counts the capture White cannot win back).
        {"Kh1 Nb1 Pd4 ka8 pe5", "e5d4", 0, 0, 20, -1, 3, 1},
        {"Kh1 Nb1 Pd4 ka8 pe5", "e5d4", 0, NODE_FLAG_MATERIAL_JUDGED, 20, -4, 0, 1},
        {"Kh1 Nb1 Pa2 Pd4 kb6 pe5", "e5d4", 0, NODE_FLAG_MATERIAL_JUDGED, 20, -1, 0, 1},
        // White's only queen under the forced mate: a checking promotion on g8 is left (a8), or
        // none is (h6).
        {"Kh1 Qb6 Pg7 ka8 ra6", "a6b6", SH_FINDFORCEDMATE, 0, 20, -4, -6, 4},
        {"Kh1 Qb6 Pg7 kh6 ra6", "a6b6", SH_FINDFORCEDMATE, 0, 20, -15, 0, 4},
        // White's last rook under the forced mate: b7 still promotes safely, or two minor pieces
        // stay.
        {"Kh1 Rd4 Pb7 kg8 rd8", "d8d4", SH_FINDFORCEDMATE, 0, 20, -3, -6, 3},
        {"Kh1 Rd4 Nb1 Bc1 kg8 rd8", "d8d4", SH_FINDFORCEDMATE, 0, 20, -10, 0, 3},
        // Without it: the last rook, and one of two rooks while Black keeps a queen.
        {"Kh1 Rd4 Pa2 kg8 rd8", "d8d4", 0, 0, 20, -3, -2, 3},
        {"Kh1 Rd4 Ra1 Pa2 kg8 rd8 qb6", "d8d4", 0, 0, 20, -3, -2, 3},
        // A 7th-rank pawn that would promote safely: by White's heavy figures left.
        {"Kh1 Ng1 Pc7 kh8 nb5", "b5c7", 0, 0, 20, -1, -10, 1},
        {"Kh1 Ra1 Pc7 kh8 nb5", "b5c7", 0, 0, 20, -1, -6, 1},
        {"Kh1 Qa2 Pc7 kh8 nb5", "b5c7", 0, 0, 20, -1, 0, 1},
        // The checking pawn taken by the king: in check the bishop could not take on c8, the
        // king could only where the knight does not cover it.
        {"Kh1 Na7 Ph2 Pc7 kd8 ba6", "d8c7", 0, 0, 20, -1, -10, 1},
        {"Kh1 Nh3 Ph2 Pc7 kd8 ba6", "d8c7", 0, 0, 20, -1, 0, 1},
        // Black's material judged ahead: a knight taken with no safe promotion left counts twice.
        {"Kh1 Nd4 Pa2 kg8 rd8", "d8d4", 0, NODE_FLAG_SMALL_WHITE_MATERIAL, 20, -4, 0, 2},
        {"Kh1 Nd4 Pa2 kg8 rd8", "d8d4", 0, 0, 20, -2, 0, 2},
        // Beside the edge king with room that White cannot win back, far from the leaves only;
        // without queens and rooks the knight weighs 3.
        {"Kh1 Nd8 Pa2 ke8", "e8d8", 0, NODE_FLAG_MATERIAL_JUDGED, 20, -6, 0, 3},
        {"Kh1 Nd8 Pa2 ke8", "e8d8", 0, NODE_FLAG_MATERIAL_JUDGED, 12, -3, 0, 3},
        {"Kh1 Nd8 Pa2 ke8", "e8d8", 0, 0, 20, -3, 0, 3},
        // No capture: nothing.
        {"Kh1 Nd8 Pa2 ke8", "e8f8", SH_FINDFORCEDMATE, NODE_FLAG_MATERIAL_JUDGED, 20, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + " plies " + std::to_string(c.m_shPlies));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        line.m_pRoot->m_nSpecialHeuristics = c.m_nHeuristics;
        line.m_pRoot->m_shNodeFlags = c.m_shNodeFlags;
        auto run = RunScoringGroup(line, c.m_sReply, ScoreCaptureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
        EXPECT_EQ(run->m_Scoring.m_nCapturedWeight, c.m_nWeight);
    }
}

// A knight taken beside a hemmed-in king with no safe promotion left: the reduced filter takes
// the near-king score only where Black's material was not judged ahead; the full filter takes both.
TEST(CaptureScores, NearSurroundedKingAfterTheMaterialTest)
{
    struct TRow {
        uint16_t m_shNodeFlags;
        bool m_bBasic;
        int m_nMain;
    };
    const TRow rows[] = {
        {NODE_FLAG_SMALL_WHITE_MATERIAL, true, -4},
        {NODE_FLAG_SMALL_WHITE_MATERIAL, false, -9},
        {0, true, -7},
        {0, false, -7},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.m_shNodeFlags) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line("Kh1 Ne7 Pa2 kg8 rd7", 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
        line.m_pRoot->m_shNodeFlags = row.m_shNodeFlags;
        auto run = RunScoringGroup(line, "d7e7", ScoreCaptureReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nCapturedWeight, 2);
    }
}

// White's only queen taken under the forced mate, the c7 pawn promoting safely on c8 without a
// check: the full filter asks for a checking promotion and moves the capture far ahead, the
// reduced filter asks for a safe one. A checking promotion on g8 answers both.
TEST(CaptureScores, QueenTakenUnderTheForcedMateBySafePromotion)
{
    struct TRow {
        const char* m_sPieces;
        bool m_bBasic;
        int m_nMain;
    };
    const TRow rows[] = {
        {"Kh1 Qb6 Pc7 kh6 ra6", true, -4},
        {"Kh1 Qb6 Pc7 kh6 ra6", false, -15},
        {"Kh1 Qb6 Pg7 ka8 ra6", true, -4},
        {"Kh1 Qb6 Pg7 ka8 ra6", false, -4},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sPieces) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line(row.m_sPieces, 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        auto run = RunScoringGroup(line, "a6b6", ScoreCaptureReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nCapturedWeight, 4);
    }
}

// White's only queen taken under the forced mate: a blocked g7 pawn still checks by taking on f8,
// but not by a step to g8.
TEST(CaptureScores, BlockedPawnChecksOnlyByCapture)
{
    struct TCase {
        const char* m_sPieces;
        bool m_bBlocked;
        int m_nMain;
        int m_nFine;
    };
    const TCase cases[] = {
        {"Kh1 Qb6 Pg7 ka8 ra6 nf8", false, -4, -6},
        {"Kh1 Qb6 Pg7 ka8 ra6 nf8", true, -4, -6},
        {"Kh1 Qb6 Pg7 ka8 ra6", true, -15, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + (c.m_bBlocked ? " blocked" : ""));
        TFilterLine line(c.m_sPieces, 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        if (c.m_bBlocked)
            line.m_pRoot->m_cFields[G7] |= FIGURE_BLOCKED;
        auto run = RunScoringGroup(line, "a6b6", ScoreCaptureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}

// Against king and pawns a pawn White cannot take back counts, most on the leading pawn's rank.
TEST(CaptureScores, PawnsAgainstKingAndPawns)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        int m_nMain;
        int m_nFine;
    };
    const TCase cases[] = {
        {"Kh1 Pd4 Pb5 Pg2 ka8 pe5", "e5d4", -1, 2},  // not on the leading pawn's rank
        {"Kh1 Pd5 Pb5 Pg2 ka8 pe6", "e6d5", -2, 3},  // on it
        {"Kh1 Pd4 Pc3 Pg2 ka8 pe5", "e5d4", -1, 3},  // c3 takes back
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        auto run = RunScoringGroup(line, c.m_sReply, ScoreCaptureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}
