// The search of the open collection: text, position, count and flag criteria, the similarity
// scan, the regular-expression failure, the Stop flag and the logs.
#include "board/position_id.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/problem_search.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

// 1: the kings alone; 2: K+Q v K with "ZUGZWANG" in the description; 3: its mirror image with a
// pawn each; 4: a selfmate in 2 with a Polish upper-case letter; 5: the black king on b2; 6: the
// black king on a5, tagged; 7: problem 2 one file further left.
const char* const COLLECTION =
    "UTF-8\n\n"
    "1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n\n"
    "2 #3\n{\n\tDescription: A quiet ZUGZWANG key\n\tFEN: 7k/8/5K2/6Q1/8/8/8/8\n}\n\n"
    "3 #2\n{\n\tDescription: mate in two\n\tFEN: k7/8/2K5/1Q6/8/8/p6P/8\n}\n\n"
    "4 s#2\n{\n\tDescription: Żółw\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n"
    "5 #4\n{\n\tFEN: 8/8/8/8/8/8/1k6/4K2R\n}\n\n"
    "6 #5\n//#TAGS\n//#miniature\n{\n\tFEN: 8/8/8/k7/8/8/8/4K2R\n}\n\n"
    "7 #2\n{\n\tFEN: 6k1/8/4K3/5Q2/8/8/8/8\n}\n\n";

class ProblemSearch : public testing::Test {
protected:
    void SetUp() override
    {
        TChessProblemCollection collection;
        ReadProblemFileText(COLLECTION, collection);
        g_ProblemCollection.Clear();
        g_ProblemCollection = std::move(collection);
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
        g_bProblemSearchRunning = true;
    }
    void TearDown() override
    {
        g_bProblemSearchRunning = false;
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
        g_ProblemCollection.Clear();
    }
    std::set<uint32_t> Search(const TProblemSearchCriteria& criteria)
    {
        SearchProblems(criteria);
        return g_ProblemSearchResults.m_setFoundNumbers;
    }

    // The logs are in the user's data folder; the current folder stays empty.
    static std::string Log(const char* name) { return GetUserDataFolder() + "/" + name; }

    TTempDir m_Dir;
    TCurrentDirScope m_InDir{m_Dir.Path()};
};

using TFound = std::set<uint32_t>;

} // namespace

TEST_F(ProblemSearch, EmptyCriteriaFindEveryProblemAndRangesNarrowThem)
{
    TProblemSearchCriteria criteria;
    EXPECT_EQ(Search(criteria), (TFound{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(g_ProblemSearchResults.m_vCriteriaTexts.empty());
    EXPECT_EQ(g_ProblemSearchResults.m_cSimilarOnly, 0);
    // The log holds the numbers found, one a line.
    EXPECT_EQ(ReadTextFile(Log("SearchProblems.log")), "1\n2\n3\n4\n5\n6\n7\n");
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()));

    // One range changed switches the counting on: the two kings fail the men range 3 to 64.
    criteria.m_cPawnsTo = 61;
    EXPECT_EQ(Search(criteria), (TFound{2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(g_ProblemSearchResults.m_vCriteriaTexts.size(), 1u);
    EXPECT_EQ(g_ProblemSearchResults.m_vCriteriaTexts[0], L"Search by num.of pawns on board: from 0 to 61");
    criteria.m_cPawnsFrom = 1;
    EXPECT_EQ(Search(criteria), TFound{3});
    criteria = {};
    criteria.m_cWhitePawnsFrom = criteria.m_cWhitePawnsTo = 1;
    criteria.m_cBlackMajorFiguresTo = 0;
    EXPECT_EQ(Search(criteria), TFound{3});
    criteria = {};
    criteria.m_cMajorFiguresFrom = 1;
    criteria.m_cPiecesTo = 3;
    EXPECT_EQ(Search(criteria), (TFound{2, 4, 5, 6, 7}));
}

TEST_F(ProblemSearch, DescriptionTextsAndRegularExpressions)
{
    TProblemSearchCriteria criteria;
    criteria.m_sText = L"zugzwang";
    EXPECT_EQ(Search(criteria), TFound{2});
    criteria.m_bCaseSensitive = true;
    EXPECT_EQ(Search(criteria), TFound{});
    // Only a to z change case: the lower-case Polish letter does not find the upper-case one.
    criteria = {};
    criteria.m_sText = L"żółw";
    EXPECT_EQ(Search(criteria), TFound{});
    criteria.m_sText = L"Żółw";
    EXPECT_EQ(Search(criteria), TFound{4});

    criteria = {};
    criteria.m_bRegularExpression = true;
    criteria.m_sText = L"zugzwang|MATE in";
    EXPECT_EQ(Search(criteria), (TFound{2, 3}));
    // An illegal pattern ends the search with the library's error; the results stay cleared and
    // the criteria lines of the search before are kept.
    const std::vector<std::wstring> before = g_ProblemSearchResults.m_vCriteriaTexts;
    criteria.m_sText = L"(a";
    EXPECT_THROW(SearchProblems(criteria), std::regex_error);
    EXPECT_TRUE(g_ProblemSearchResults.m_setFoundNumbers.empty());
    EXPECT_EQ(g_ProblemSearchResults.m_vCriteriaTexts, before);
    EXPECT_EQ(ReadTextFile(Log("SearchProblems.log")), "");
}

TEST_F(ProblemSearch, PositionsByFenIdAndSimilarity)
{
    TProblemSearchCriteria criteria;
    // A full FEN behaves as its placement: one exact scan.
    criteria.m_sText = L"7k/8/5K2/6Q1/8/8/8/8 w - - 0 1";
    EXPECT_EQ(Search(criteria), TFound{2});
    EXPECT_EQ(g_ProblemSearchResults.m_cSimilarOnly, 0);
    // The mirror image of problem 2 (distance 1) is found by the similarity scan.
    criteria.m_sText = L"k7/8/2K5/1Q6/8/8/8/8";
    EXPECT_EQ(Search(criteria), TFound{2});
    EXPECT_EQ(g_ProblemSearchResults.m_cSimilarOnly, 1);
    // Similar-positions mode never finds the placement itself; a copy shifted by a file without
    // a man lost has distance 0.
    criteria.m_sText = L"7k/8/5K2/6Q1/8/8/8/8";
    criteria.m_bSimilarPositions = true;
    EXPECT_EQ(Search(criteria), TFound{7});
    ASSERT_FALSE(g_ProblemSearchResults.m_vCriteriaTexts.empty());
    EXPECT_EQ(g_ProblemSearchResults.m_vCriteriaTexts[0], L"Similar positions only");

    // The FEN field compares the placement of the start board.
    criteria = {};
    criteria.m_sFEN = "4k3/8/8/8/8/8/8/R3K3 b - - 0 1";
    EXPECT_EQ(Search(criteria), TFound{4});

    // A position id text is compared field by field.
    TChessboardId id;
    id.FromChessboard(*g_ProblemCollection.m_mapProblems.at(5)->m_pStartChessboard);
    criteria = {};
    criteria.m_sText = NarrowToWide(ToAlphanum6(id));
    EXPECT_EQ(Search(criteria), TFound{5});
}

TEST_F(ProblemSearch, StipulationEdgeTagAndStop)
{
    TProblemSearchCriteria criteria;
    // A selfmate in 2 (5 plies) counts 3 moves.
    criteria.m_shMovesFrom = criteria.m_shMovesTo = 3;
    EXPECT_EQ(Search(criteria), (TFound{2, 4}));
    EXPECT_EQ(g_ProblemSearchResults.m_vCriteriaTexts[0], L"Search by stipulation (num.of moves) : from #3 to #3");
    criteria = {};
    criteria.m_bBlackKingOnTheEdge = true;
    EXPECT_EQ(Search(criteria), (TFound{1, 2, 3, 4, 6, 7})); // not the king on b2
    criteria = {};
    criteria.m_sTag = L"miniature";
    EXPECT_EQ(Search(criteria), TFound{6});
    // A cleared flag tests nothing.
    g_bProblemSearchRunning = false;
    EXPECT_EQ(Search(TProblemSearchCriteria{}), TFound{});
}

TEST(ProblemSearchText, MenOfAPlacement)
{
    EXPECT_EQ(CountMenInPlacement("4k3/8/8/8/8/8/8/4K3"), 2);
    EXPECT_EQ(CountMenInPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"), 32);
    EXPECT_EQ(ToUpperAsciiWide(L"zugzwang żółw"), L"ZUGZWANG żółW");
}

TEST_F(ProblemSearch, HeuristicsStageLogsEveryAnalysedProblem)
{
    // The engine's pass-1 choice: SH_AREKINGSNEAR for the rook endings of more than two moves.
    TProblemSearchCriteria criteria;
    criteria.m_nSpecialHeuristic = 1; // SH_AREKINGSNEAR
    EXPECT_EQ(Search(criteria), (TFound{4, 5, 6}));
    EXPECT_EQ(ReadTextFile(Log("SearchHeuristics.log")), "1\n2\n3\n4\n5\n6\n7\n");
    EXPECT_EQ(ReadTextFile(Log("SearchProblems.log")), "4\n5\n6\n");
    // With the relaxed sets each found problem is followed by its chain of sets, a tab before each.
    criteria.m_bInclRelaxedHeuristics = true;
    const TFound relaxed = Search(criteria);
    EXPECT_FALSE(relaxed.empty());
    const std::string log = ReadTextFile(Log("SearchProblems.log"));
    for (uint32_t number : relaxed)
        EXPECT_NE(log.find(std::to_string(number) + "\n\tSH_"), std::string::npos) << number << log;

    // Forced safe mode: QuickMode is 1 for the search only; none of these is forced.
    criteria = {};
    criteria.m_nSpecialHeuristic = 1u << 31; // SH_ZUGZWANG
    criteria.m_bOnlyForcedSafeMode = true;
    const bool bQuickMode = g_ProgramOptions.QuickMode;
    g_ProgramOptions.QuickMode = false;
    EXPECT_EQ(Search(criteria), TFound{});
    EXPECT_FALSE(g_ProgramOptions.QuickMode);
    g_ProgramOptions.QuickMode = bQuickMode;
    const std::vector<std::wstring>& lines = g_ProblemSearchResults.m_vCriteriaTexts;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"Search by the following heuristics: SH_ZUGZWANG");
    EXPECT_EQ(lines[1], L"Search positions with forced SafeMode only");
}

namespace {

std::vector<std::pair<double, int32_t>> g_vProgress;

} // namespace

TEST_F(ProblemSearch, ProgressEveryTenthVisitAndStop)
{
    std::string text = "UTF-8\n\n";
    for (int number = 1; number <= 25; ++number)
        text += std::to_string(number) + " #5\n{\n\tFEN: 8/8/8/k7/8/8/8/4K2R\n}\n\n";
    TChessProblemCollection collection;
    ReadProblemFileText(text, collection);
    g_ProblemCollection.Clear();
    g_ProblemCollection = std::move(collection);
    g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();

    TProblemSearchCriteria criteria;
    criteria.m_nSpecialHeuristic = 1; // SH_AREKINGSNEAR, chosen for each of them
    g_vProgress.clear();
    g_ProblemSearchHooks.m_pfnShowProgress = [](double fraction, int32_t found) { g_vProgress.push_back({fraction, found}); };
    EXPECT_EQ(Search(criteria).size(), 25u);
    // The first problem is visited twice: visits 11 and 21 are the problems 10 and 20.
    using TProgress = std::vector<std::pair<double, int32_t>>;
    EXPECT_EQ(g_vProgress, (TProgress{{11.0 / 25, 9}, {21.0 / 25, 19}}));

    // Stop at the first progress: the problem being analysed is finished, no later one is.
    g_vProgress.clear();
    g_ProblemSearchHooks.m_pfnShowProgress = [](double fraction, int32_t found) {
        g_vProgress.push_back({fraction, found});
        g_bProblemSearchRunning = false;
    };
    TFound first10;
    for (uint32_t number = 1; number <= 10; ++number)
        first10.insert(number);
    EXPECT_EQ(Search(criteria), first10);
    EXPECT_EQ(g_vProgress.size(), 1u);
    EXPECT_EQ(ReadTextFile(Log("SearchHeuristics.log")), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    g_ProblemSearchHooks.m_pfnShowProgress = nullptr;
}
