// The defence step of Black's defence analysis: every refutation entered and reported once.
#include "search/engine_control.h"
#include "search/level_searches.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vReported;

void RecordRefutation(uint32_t, const char* text, uint32_t, const std::wstring*)
{
    g_vReported.push_back(text ? text : "<end>");
}

struct DefenceAnalysisTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(DefenceAnalysisTest, ThreeRefutationsAmongTwentyRepliesAreListedOnce)
{
    // Black to move; after 17 of the 20 replies Re8 mates. g7xf6, h6 and h5 give the king air.
    SetUpFen("7k/pppp1ppp/5P2/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    // The independent count: legal replies, and those after which White has no mate in one.
    int legal = 0;
    std::set<std::pair<int, int>> refutations;
    for (uint8_t field = 0; field < 64; ++field) {
        if (!(root.m_cFields[field] & FIGURE_BLACK))
            continue;
        TMove moves[MAX_MOVES];
        const int count = root.GenerateBlackFigureMoves(field, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* copy = root.CopyToNextSlot();
            if (copy->MakeBlackMove<false>(moves[i]) == 0)
                continue;
            ++legal;
            if (!copy->HasWhiteMateInOne())
                refutations.insert({moves[i].m_cFrom, moves[i].m_cTo});
        }
    }
    ASSERT_EQ(legal, 20);
    ASSERT_EQ(refutations.size(), 3u);

    problem.m_bBlackDefenceRunning = 1;
    problem.m_pfnReportSolution = RecordRefutation;
    context.m_shDefenceRootPlies = 2;
    g_vReported.clear();
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_NO_MATE);
    ASSERT_EQ(problem.m_vDefenceMoves.size(), 3u);
    std::set<std::pair<int, int>> listed;
    for (size_t i = 0; i < problem.m_vDefenceMoves.size(); ++i) {
        listed.insert({problem.m_vDefenceMoves[i].m_cFrom, problem.m_vDefenceMoves[i].m_cTo});
        EXPECT_FALSE(problem.m_vDefenceMoveMarks[i]); // a refutation, not a chosen defence
    }
    EXPECT_EQ(listed, refutations);
    EXPECT_EQ(g_vReported.size(), 3u);
    EXPECT_EQ(std::set<std::string>(g_vReported.begin(), g_vReported.end()).size(), 3u);

    // The next pass skips the known refutations: nothing is listed or reported twice.
    g_vReported.clear();
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_NO_MATE);
    EXPECT_EQ(problem.m_vDefenceMoves.size(), 3u);
    EXPECT_TRUE(g_vReported.empty());
}

TEST_F(DefenceAnalysisTest, EveryReplyMatedIsMateAndVariantTwoStopsAtARefutation)
{
    // A white pawn on h6 as well: g7 stays covered whatever Black does, so every reply is mated.
    SetUpFen("7k/pppp1ppp/5P1P/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    problem.m_bBlackDefenceRunning = 1;
    problem.m_pfnReportSolution = RecordRefutation;
    context.m_shDefenceRootPlies = 2;
    g_vReported.clear();
    EXPECT_EQ((FindMateDefenceVariant<1, false>(&root)), RESULT_MATE);
    EXPECT_TRUE(g_vReported.empty());
    for (size_t i = 0; i < problem.m_vDefenceMoves.size(); ++i)
        EXPECT_TRUE(problem.m_vDefenceMoveMarks[i]) << "a mated reply listed as a refutation";
    // Below the root (variant 2) the first refutation ends the step, and nothing is listed.
    SetUpFen("7k/pppp1ppp/5P2/8/p7/7K/8/nn2R3 b - - 0 1", 2);
    problem.m_vDefenceMoves.clear();
    EXPECT_EQ((FindMateDefenceVariant<2, false>(&root)), RESULT_NO_MATE);
    EXPECT_TRUE(problem.m_vDefenceMoves.empty());
}

namespace {
struct SingleQueenMateTest : ::testing::Test, TSearchSetup {};
} // namespace

TEST_F(SingleQueenMateTest, LastPlyCountsTheNodeAndWithoutQueenOrPawnItIsDoubtful)
{
    // One ply left: the mate-in-one test, and both node counters move.
    SetUpFen("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1);
    const uint64_t second = problem.m_nNodeCount2.load();
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_MATE);
    EXPECT_EQ(problem.m_nNodeCount2.load(), second + 1);
    EXPECT_EQ(context.m_nNodeCount + problem.m_nNodeCount.load(), 1u);
    // No queen and no pawn: doubtful at once.
    SetUpFen("k7/8/1K6/8/8/8/8/6N1 w - - 0 1", 5);
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_DOUBTFUL);
    EXPECT_EQ(root.SearchSingleQueenMateField(0), RESULT_DOUBTFUL);
    // Fields to be determined, and Black's last move was a rook's: no mate at once.
    SetUpFen("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 5);
    context.m_bSingleQueenMateOneRound = 1;
    TChessboard before;
    before = root; // a plain copy sharing the context
    root.m_pPrevious = &before;
    root.m_cFields[FieldOf(7, 7)] = BLACK_ROOK;
    root.m_LastMove = TMove{FieldOf(7, 6), FieldOf(7, 7), 0, 0};
    EXPECT_EQ(root.SearchSingleQueenMateFieldInner(0), RESULT_NO_MATE);
    root.m_pPrevious = nullptr;
    context.m_bSingleQueenMateOneRound = 0;
}
