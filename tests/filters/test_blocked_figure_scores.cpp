// The reply scores for shut-in black figures, for figure loss round a surrounded black king and
// for the sea snake.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace {

// One shut-in black figure, on the field.
void ShutIn(TFilterLine& line, uint8_t field)
{
    TChessboard& root = *line.m_pRoot;
    root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    std::memset(root.m_cBlockedFigures, NO_FIELD, sizeof root.m_cBlockedFigures);
    root.m_cBlockedFigures[0] = field;
    TAnalysisContext& context = line.Context();
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    context.m_Heuristics.m_cBlockedFigureFields[0] = field;
    context.m_Heuristics.m_bUseBoardBlockedFigures = 0;
}

// The rook on a2 is shut in (a3 above it, b2 beside it); the pawn on b2 that promotes frees it
// half when c2 is black (grade 1), fully when c2 is empty (grade 2).
void ShutInRookOnA2(TFilterLine& line) { ShutIn(line, A2); }

} // namespace

// The release grade weighs less when the freeing pawn becomes a lighter figure; two plies
// before the end the test is left out.
TEST(BlockedFigureScores, ReleaseGradeByPromotion)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        uint16_t m_shPlies;
        int m_nMain;
    };
    const TCase cases[] = {
        {"Kh3 Nh1 ka8 ra2 pa3 pb2 pc2", "b2b1q", 20, -2}, {"Kh3 Nh1 ka8 ra2 pa3 pb2 pc2", "b2b1r", 20, -1},
        {"Kh3 Nh1 ka8 ra2 pa3 pb2 pc2", "b2b1n", 20, 0},  {"Kh3 Nh1 ka8 ra2 pa3 pb2", "b2b1q", 20, -4},
        {"Kh3 Nh1 ka8 ra2 pa3 pb2", "b2b1r", 20, -2},     {"Kh3 Nh1 ka8 ra2 pa3 pb2", "b2b1b", 20, -1},
        {"Kh3 Nh1 ka8 ra2 pa3 pb2", "b2b1q", 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + " plies " + std::to_string(c.m_shPlies));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        ShutInRookOnA2(line);
        auto run = RunScoringGroup(line, c.m_sReply, ScoreBlockedFigureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nBlockedSum, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
    }
    // The reduced form leaves the test out.
    TFilterLine line("Kh3 Nh1 ka8 ra2 pa3 pb2", 20);
    ShutInRookOnA2(line);
    auto run = RunScoringGroup(line, "b2b1q", ScoreBlockedFigureReplies, true);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
}

// The shut-in rook on a8 takes the knight on a5 and can still walk out over a6: the sum falls
// by 2, by 3 when nothing guards the knight.
TEST(BlockedFigureScores, ShutInFigureTakesAndWalksOut)
{
    struct TCase {
        const char* m_sPieces;
        int m_nMain;
    };
    const TCase cases[] = {
        {"Kh1 Na5 Ph2 kc8 ra8 pa4 pb5", -3},
        {"Kh1 Na5 Pb4 Ph2 kc8 ra8 pa4 pb5", -2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sPieces);
        TFilterLine line(c.m_sPieces, 20);
        ShutIn(line, A8);
        auto run = RunScoringGroup(line, "a8a5", ScoreBlockedFigureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nBlockedSum, c.m_nMain);
    }
}

// Round a surrounded king: a king step that keeps its flights, or adds to them, and attacks
// and captures near the king.
TEST(BlockedFigureScores, FigureLossRoundSurroundedKing)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        uint32_t m_nHeuristics;
        int m_nMain;
        int m_nFine;
    };
    constexpr uint32_t BOTH = SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED;
    const TCase cases[] = {
        {"Kh1 Ra4 ke6", "e6e7", BOTH, 0, -1},       // eight flights before and after
        {"Kh1 Ra4 ke6", "e6e5", BOTH, 0, 0},        // the rook takes three
        {"Kh1 Ra4 ke8", "e8e7", BOTH, 0, -2},       // off the edge: more
        {"Kh1 Ra4 Nd5 ke6 bb7", "b7d5", BOTH, -2, 0}, // a capture beside the king
        {"Kh1 Ra4 ke6 bb7", "b7c6", BOTH, 0, -2},   // the bishop attacks the rook
        {"Kh1 Ra4 ke6", "e6e7", SH_DONTLOSEANYFIGURES, 0, 0},
        {"Kh1 Ra4 ke6", "e6e7", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        line.m_pRoot->m_nSpecialHeuristics = c.m_nHeuristics;
        auto run = RunScoringGroup(line, c.m_sReply, ScoreBlockedFigureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}

// The reduced filter takes the figure-loss scores where one-colour play is possible, the full
// filter where no figure may be lost; both with the hemmed-in king.
TEST(BlockedFigureScores, FigureLossHeuristicsOfTheReducedFilter)
{
    struct TRow {
        uint32_t m_nHeuristics;
        bool m_bBasic;
        int m_nFine;
    };
    const TRow rows[] = {
        {SH_ONECOLORPLAYPOSSIBLE | SH_ASSERTBLACKKINGSURROUNDED, true, -2},
        {SH_ONECOLORPLAYPOSSIBLE | SH_ASSERTBLACKKINGSURROUNDED, false, 0},
        {SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED, true, 0},
        {SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED, false, -2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.m_nHeuristics) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line("Kh1 Ra4 ke6 bb7", 20); // the bishop attacks the rook from c6
        line.m_pRoot->m_nSpecialHeuristics = row.m_nHeuristics;
        auto run = RunScoringGroup(line, "b7c6", ScoreBlockedFigureReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, row.m_nFine);
    }
}

// The sea snake: a checking capture of a White piece, the pendulum's own swing, and that swing
// once the White king stands on its approach field.
TEST(BlockedFigureScores, SeaSnake)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        uint8_t m_cApproach;
        int m_nMain;
    };
    const TCase cases[] = {
        {"Kh1 Nh4 Pa2 kb8 rh8", "h8h4", NO_FIELD, -32},
        {"Kh1 Nh4 Pa2 kb8 rd8", "d8d6", NO_FIELD, -10},
        {"Kh1 Nh4 Pa2 kb8 rd8", "d8d6", H1, 0},
        {"Kh1 Nh4 Pa2 kb8 rd8", "d8d7", NO_FIELD, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        line.m_pRoot->m_nSpecialHeuristics = SH_SEASNAKE;
        TAnalysisContext& context = line.Context();
        context.m_cSeaSnakePendulumField1 = D8;
        context.m_cSeaSnakePendulumField2 = D6;
        context.m_cSeaSnakeApproachField = c.m_cApproach;
        auto run = RunScoringGroup(line, c.m_sReply, ScoreBlockedFigureReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
    }
}

// The 0/-1 copy runs a forced-mate node under SH_FINDFORCEDMATE alone; the shut-in rook of the
// full set is still watched: the queen promotion that half frees it comes 4 x 2 earlier than
// without the heuristic, the knight promotion (grade 1 / 2 = 0) no earlier.
TEST(BlockedFigureScores, WatchedUnderTheNarrowedForcedMate)
{
    auto values = [](uint32_t heuristics) {
        TFilterLine line("Kh3 Nh1 ka8 ra2 pa3 pb2 pc2", 20);
        ShutIn(line, A2);
        line.m_pRoot->m_nSpecialHeuristics = heuristics;
        std::vector<TMove> list = {MoveOf("b2b1q"), MoveOf("b2b1n")};
        const int n = FilterDefences<false, false, false>(line.m_pRoot.get(), static_cast<int>(list.size()), list.data());
        EXPECT_EQ(n, 2);
        EXPECT_EQ(line.m_pRoot->m_nSpecialHeuristics, heuristics); // the full set is back
        std::map<uint8_t, int> byPromotion;
        for (int i = 0; i < n; ++i)
            byPromotion[list[i].m_cPromotion & FIGURE_TYPE_MASK] = static_cast<int8_t>(list[i].m_cValue);
        return byPromotion;
    };
    auto watched = values(SH_FINDFORCEDMATE | SH_DONTLETFIGUREUNBLOCK);
    auto plain = values(SH_FINDFORCEDMATE);
    EXPECT_EQ(watched[FIGURE_QUEEN] - plain[FIGURE_QUEEN], -8);
    EXPECT_EQ(watched[FIGURE_KNIGHT] - plain[FIGURE_KNIGHT], 0);
}

// A node that the 0/-1 copy narrowed to SH_FINDFORCEDMATE: the make-move routine left the
// shut-in figures' entries alone, and the scoring moves the entry of the figure that moved as
// that routine moves it, the first of all eight that holds its field. The node whose word keeps
// SH_DONTLETFIGUREUNBLOCK shows the make-move routine's own walk.
TEST(BlockedFigureScores, NarrowedNodeFollowsTheMovedFigureLikeTheMakeMove)
{
    struct TCase {
        uint32_t m_nHeuristics;
        int m_nIndex; // of the rook's entry; the count covers entry 0 only
    };
    const TCase cases[] = {
        {SH_FINDFORCEDMATE, 0},
        {SH_FINDFORCEDMATE, 1},
        {SH_FINDFORCEDMATE | SH_DONTLETFIGUREUNBLOCK, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("heuristics " + std::to_string(c.m_nHeuristics) + " entry " + std::to_string(c.m_nIndex));
        TFilterLine line("Kh3 Nh1 ka8 ra2 pa3 pb2", 20);
        ShutIn(line, c.m_nIndex == 0 ? A2 : A3);
        TChessboard& node = *line.m_pLast;
        node.m_cBlockedFigures[c.m_nIndex] = A2;
        node.m_nSpecialHeuristics = c.m_nHeuristics;

        TGroupRun run;
        SetUpFilterDefences(node, run.m_Frame, false);
        run.m_Frame.m_nEntryHeuristics = c.m_nHeuristics | SH_DONTLETFIGUREUNBLOCK;
        StartFilterDefencesPass(node, run.m_Frame);
        const TMove reply = MoveOf("a2a1");
        TChessboard* after = node.CopyToNextSlot();
        TMove made = reply;
        ASSERT_GT(after->MakeBlackMove<false>(made), 0);
        BeginDefenceScoring(run.m_Scoring, node, *after, run.m_Frame, reply, false, false);
        ScoreBlockedFigureReplies(run.m_Scoring);
        EXPECT_EQ(after->m_cBlockedFigures[c.m_nIndex], A1);
        EXPECT_EQ(after->m_cBlockedFigures[1 - c.m_nIndex], c.m_nIndex == 0 ? NO_FIELD : A3);
    }
}
