// The reply scores for the black king's way to the centre, the sweeping White rook and the
// watched main-diagonal figure.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TScoreCase {
    const char* m_sPieces;
    const char* m_sReply;
    int m_nMain;
    int m_nFine;
};

struct TRunOptions {
    uint32_t m_nHeuristics = 0;
    uint16_t m_shPlies = 20;
    uint16_t m_shNodeFlags = 0;
};

std::unique_ptr<TGroupRun> RunCentreGroup(const std::string& pieces, const std::string& reply, const TRunOptions& options)
{
    TFilterLine line(pieces, options.m_shPlies);
    line.m_pRoot->m_nSpecialHeuristics = options.m_nHeuristics;
    line.m_pRoot->m_shNodeFlags = options.m_shNodeFlags;
    auto run = RunScoringGroup(line, reply, ScoreCentreAccessReplies);
    EXPECT_TRUE(run->m_bMade);
    return run;
}

} // namespace

// Pawn steps only feed the sweeping rook and come late; a promotion the rook takes at once too.
// A figure that steps onto the king's line with nothing between defends; the king itself, a
// capturing or checking pawn score nothing.
TEST(CentreAccessScores, SweepingRook)
{
    const TScoreCase cases[] = {
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "b7b5", 7, 0},
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "b7b6", 5, 0},
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "c6d5", 0, 0},
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "f2f1q", 5, 0}, // the rook takes the new queen
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "g4e2", 3, 0},  // onto the king's file
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "b8c8", 3, 0},  // towards the king
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "b8a8", 0, 0},  // away: it stood between
        {"Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", "e8d8", 0, 0},
        {"Ka3 Rh3 ke8 pg2 pb5", "g2g1q", -2, 0}, // no rook reaches g1
        {"Ka3 Rh3 ke8 pg2 pb5", "g2g1n", -1, 0},
        {"Ka3 Rh3 ke8 pg2 pb5", "b5b4", 0, 0}, // check
    };
    for (const TScoreCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TRunOptions options;
        options.m_nHeuristics = SH_SWEEPINGWHITEROOK;
        auto run = RunCentreGroup(c.m_sPieces, c.m_sReply, options);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}

// In the reduced filter a blocked pawn's capture onto the king's file is a pawn's capture and
// scores nothing; the full filter reads it as a figure that defends the king's line.
TEST(CentreAccessScores, SweepingRookBlockedPawnCapture)
{
    for (const bool bBasic : {false, true}) {
        SCOPED_TRACE(bBasic ? "reduced" : "full");
        TFilterLine line("Ka3 Ra1 Ne5 Pd5 ke8 xd6", 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
        const auto run = RunScoringGroup(line, "d6e5", ScoreCentreAccessReplies, bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, bBasic ? 0 : 3);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
    }
}

// The reduced filter takes the pawn-step scores on any heuristic node whose material was judged
// (node flag 0x2), the full filter under the sweeping rook alone.
TEST(CentreAccessScores, SweepingRookNodeOfTheReducedFilter)
{
    struct TRow {
        uint32_t m_nHeuristics;
        uint16_t m_shNodeFlags;
        bool m_bBasic;
        int m_nMain;
    };
    const TRow rows[] = {
        {SH_KEEPKINGONTHEEDGE, NODE_FLAG_MATERIAL_JUDGED, true, 7},
        {SH_KEEPKINGONTHEEDGE, NODE_FLAG_MATERIAL_JUDGED, false, 0},
        {SH_SWEEPINGWHITEROOK, 0, true, 0},
        {SH_SWEEPINGWHITEROOK, 0, false, 7},
        {0, NODE_FLAG_MATERIAL_JUDGED, true, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.m_nHeuristics) + " " + std::to_string(row.m_shNodeFlags) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line("Ka3 Ra1 Nd5 ke8 rb8 bg4 pb7 pc6 pf2", 20);
        line.m_pRoot->m_nSpecialHeuristics = row.m_nHeuristics;
        line.m_pRoot->m_shNodeFlags = row.m_shNodeFlags;
        const auto run = RunScoringGroup(line, "b7b5", ScoreCentreAccessReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(MayScoreCentreAccessReplies(run->m_Scoring), row.m_nMain != 0);
    }
}

// The bishop on h2 shuts the king on a8 in; a rook that blocks the diagonal opens b8. The bishop
// takes a lone blocker and shuts the king in again; a blocker the f6 pawn guards stays.
TEST(CentreAccessScores, KingWayToTheCentre)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        uint16_t m_shPlies;
        uint16_t m_shNodeFlags;
        int m_nMain;
        bool m_bMarked;
    };
    const TCase cases[] = {
        {"Kh3 Bh2 ka8 pa7 pb7 re1", "e1e5", 20, 0, 0, true},   // taken back: no penalty, still marked
        {"Kh3 Bh2 ka8 pa7 pb7 pf6 re1", "e1e5", 20, 0, -3, true},
        {"Kh3 Bh2 ka8 pa7 pb7 pf6 re1", "e1e5", 20, NODE_FLAG_MATERIAL_JUDGED, -6, true},
        {"Kh3 Bh2 ka8 pa7 pb7 pf6 re1", "e1e5", 13, 0, 0, false}, // near the leaves
        {"Kh3 Bh2 Rh4 ka8 pa7 pb7 pf6 re1", "e1e5", 20, 0, 0, false}, // a White rook
        {"Kh3 Bh2 ka8 pa7 pb7 re1", "e1e2", 20, 0, 0, false},  // six steps or none, before and after
        {"Kh3 Bh1 kb8 pa7 pb7", "b8c7", 20, 0, -1, true},      // the king itself: no capture answer
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + " plies " + std::to_string(c.m_shPlies));
        TRunOptions options;
        options.m_nHeuristics = SH_KEEPKINGWITHINEXTEDGE;
        options.m_shPlies = c.m_shPlies;
        options.m_shNodeFlags = c.m_shNodeFlags;
        auto run = RunCentreGroup(c.m_sPieces, c.m_sReply, options);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
        EXPECT_EQ(run->m_Scoring.m_bCentreAccess, c.m_bMarked);
    }
}

// The rook that frees b8 is taken by the e7 pawn promoting on d8, and the new queen shuts the
// king in again: no penalty, still marked.
TEST(CentreAccessScores, PawnTakesBackWithPromotion)
{
    TFilterLine line("Kh3 Pe7 ka8 pa7 pb7 rb8", 20);
    line.m_pRoot->m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
    auto run = RunScoringGroup(line, "b8d8", ScoreCentreAccessReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
    EXPECT_TRUE(run->m_Scoring.m_bCentreAccess);
}

// The bishop on d5 keeps the long diagonal to its king: taking on it costs the captured weight,
// leaving it much more.
TEST(CentreAccessScores, MainDiagonalFigure)
{
    const TScoreCase cases[] = {
        {"Kh2 Rf3 Pa2 ka8 bd5 pa7", "d5f3", -3, 0},
        {"Kh2 Rf3 Pa2 ka8 bd5 pa7", "d5e4", 0, 0},
        {"Kh2 Rf3 Pa2 ka8 bd5 pa7", "d5c4", -20, 0},
        {"Kh2 Rf3 Pa2 ka8 bd5 pa7", "a8b8", 0, 0},
    };
    for (const TScoreCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_DONTLEAVEMAINDIAGONAL;
        line.Context().m_Heuristics.m_cMainDiagonalBlackFigureField = D5;
        auto run = RunScoringGroup(line, c.m_sReply, ScoreCentreAccessReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}
