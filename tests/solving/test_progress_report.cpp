// A progress report is made by the reporting thread from its own node; the window and the
// console line read only the report, so what they show stays as the node stood when it reported,
// whatever the worker's board and context do afterwards.
#include "board/analysis_context.h"
#include "heuristics/special_heuristics.h"
#include "search/passes/progress_report.h"
#include "search/search_setup.h"
#include "solving/console_texts.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<TProgressReport> g_vReports;

void KeepReport(const TProgressReport& report)
{
    g_vReports.push_back(report);
}

std::string ConsoleLine(const TChessboard& node)
{
    char line[2048];
    node.FormatProgressLine(line);
    return line;
}

// The start of the console line the report's line gives: "Pass 1, 5. Qg1-g2, Ka8-b8, " (the
// texts of the progress area, the same as the console's outside one-colour play).
std::string LineStartOfReport(const TProgressReport& report)
{
    std::string start = "Pass " + std::to_string(report.m_cPass) + ", ";
    for (size_t i = 0; i < report.m_vLine.size(); ++i)
        start += (i % 2 == 0 ? std::to_string(report.m_vLine[i].m_shSkipPly) + ". " : std::string()) +
                 report.m_vLine[i].m_sText + ", ";
    return start;
}

struct ProgressReport : ::testing::Test, TSearchSetup {
    ProgressReport()
    {
        g_vReports.clear();
        TSolvingWindowHandlers handlers;
        handlers.m_pfnReportSolvingProgress = KeepReport;
        SetSolvingWindowHandlers(handlers);
    }
    ~ProgressReport() override
    {
        SetSolvingWindowHandlers(TSolvingWindowHandlers());
        context.m_Pass.m_pPlyMoveList[5] = nullptr;
    }
};

} // namespace

TEST_F(ProgressReport, KeepsTheLineAndItsPanelsAsTheyStoodWhenTheWorkerMovesOn)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    // The first ply's candidates as the search leaves them in its context.
    TMove firstPly[2] = {ParseMove("g1g2"), ParseMove("h1h8")};
    context.m_Pass.m_pPlyMoveList[5] = firstPly;
    context.m_Pass.m_cPlyMoveCount[5] = 2;
    context.m_Pass.m_cPlyMoveIndex[5] = 0;
    TChessboard* w1 = White(root, "g1g2");
    ASSERT_NE(w1, nullptr);
    std::array<uint8_t, 64> afterFirst;
    std::memcpy(afterFirst.data(), w1->m_cFields, 64);
    TChessboard* b1 = Black(*w1, "a8b8");
    ASSERT_NE(b1, nullptr);
    TChessboard* w2 = White(*b1, "g2g3");
    ASSERT_NE(w2, nullptr);
    ReportSolvingProgress(w2, nullptr);
    ASSERT_EQ(g_vReports.size(), 1u);
    const TProgressReport& report = g_vReports[0];
    const std::string line = ConsoleLine(*w2);

    // The worker goes on: another line on the same stack slots, another candidate list.
    firstPly[0] = ParseMove("h1h2");
    ASSERT_NE(Line({"h1h2", "a8b8"}), nullptr);

    // The line up to the node's previous position, root side first.
    ASSERT_EQ(report.m_vLine.size(), 2u);
    const struct {
        const char* m_szText;
        uint16_t m_shSkipPly, m_shPliesPlayed;
    } expected[] = {{"Qg1-g2", 5, 1}, {"Ka8-b8", 4, 2}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(report.m_vLine[i].m_sText, expected[i].m_szText) << i;
        EXPECT_EQ(report.m_vLine[i].m_shSkipPly, expected[i].m_shSkipPly) << i;
        EXPECT_EQ(report.m_vLine[i].m_shPliesPlayed, expected[i].m_shPliesPlayed) << i;
    }
    EXPECT_EQ(std::memcmp(report.m_vLine[0].m_cFields, afterFirst.data(), 64), 0);
    ASSERT_EQ(report.m_vPanels.size(), 2u);
    ASSERT_TRUE(report.m_vPanels[0].m_bPrepared);
    const TCandidatePanel& panel = report.m_vPanels[0].m_Panel;
    ASSERT_TRUE(panel.m_bValid);
    ASSERT_EQ(panel.m_vMoves.size(), 2u);
    EXPECT_TRUE(AreMovesEqual(panel.m_vMoves[0], ParseMove("g1g2")));
    EXPECT_TRUE(AreMovesEqual(panel.m_vMoves[1], ParseMove("h1h8")));
    // The console line of the moment of the report lists the report's line.
    EXPECT_EQ(line.rfind("Pass 1, 5. Qg1-g2, Ka8-b8, 0.0% ", 0), 0u) << line;
    EXPECT_EQ(line.rfind(LineStartOfReport(report), 0), 0u) << line;
}

TEST_F(ProgressReport, KeepsTheRootsHeuristicsText)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    root.m_nSpecialHeuristics = SH_KEEPKINGNEARCORNER;
    const std::string text = GetSpecialHeuristicsText(&root);
    ASSERT_FALSE(text.empty());
    ReportSolvingProgress(&root, nullptr);
    const std::string line = ConsoleLine(root);
    root.m_nSpecialHeuristics = 0; // the worker's set changes after the report

    ASSERT_EQ(g_vReports.size(), 1u);
    const TProgressReport& report = g_vReports[0];
    EXPECT_TRUE(report.m_bRoot);
    EXPECT_TRUE(report.m_vLine.empty());
    EXPECT_EQ(report.m_nPassLineHeuristics, SH_KEEPKINGNEARCORNER);
    ASSERT_EQ(report.m_vPassLineItems.size(), 1u);
    EXPECT_EQ(text.rfind(report.m_vPassLineItems[0].m_sText, 0), 0u) << text;
    char bits[32];
    std::snprintf(bits, sizeof(bits), "Pass 1SH:%xh, 0.0%% ", SH_KEEPKINGNEARCORNER);
    EXPECT_EQ(line.rfind(bits, 0), 0u) << line;
}

// The console line written straight from a node is the line of the node's report, move by move:
// captures, a pawn's capture and a line longer than the shown part, whose root side is kept.
TEST_F(ProgressReport, NodeLineIsTheReportsLine)
{
    const struct {
        const char* m_szFen;
        uint16_t m_shPlies;
        std::vector<const char*> m_vMoves;
        const char* m_szStart;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5, {"g1g2", "a8b8", "g2g3"}, "Pass 1, 5. Qg1-g2, Ka8-b8, 0.0% "},
        {"k7/8/1K6/8/3p4/4P3/8/6QR w - - 0 1", 5, {"e3d4", "a8b8", "g1g7"}, "Pass 1, 5. e3:d4, Ka8-b8, 0.0% "},
        {"k7/8/1K6/8/8/8/6r1/6QR w - - 0 1", 7, {"g1g2", "a8b8", "h1h2", "b8c8"}, "Pass 1, 7. Qg1:g2, Ka8-b8, 5. Rh1-h2, 0.0% "},
    };
    for (const auto& c : cases) {
        SetUpFen(c.m_szFen, c.m_shPlies);
        TChessboard* node = &root;
        for (size_t i = 0; i < c.m_vMoves.size(); ++i) {
            node = i % 2 == 0 ? White(*node, c.m_vMoves[i]) : Black(*node, c.m_vMoves[i]);
            ASSERT_NE(node, nullptr) << c.m_szFen << " " << c.m_vMoves[i];
            const std::string direct = ConsoleLine(*node);
            EXPECT_EQ(direct.rfind(LineStartOfReport(MakeProgressReport(*node, false)) + "0.0% ", 0), 0u)
                << c.m_szFen << " " << i << " " << direct;
        }
        const std::string direct = ConsoleLine(*node);
        EXPECT_EQ(direct.rfind(c.m_szStart, 0), 0u) << direct;
    }

    // 30 plies of 39: the line shows its first 24 moves.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 39);
    const char* const cycle[] = {"g1g2", "a8b8", "g2g1", "b8a8"};
    const char* const texts[] = {"Qg1-g2", "Ka8-b8", "Qg2-g1", "Kb8-a8"};
    TChessboard* node = &root;
    std::string expected = "Pass 1, ";
    for (int i = 0; i < 31; ++i) {
        node = i % 2 == 0 ? White(*node, cycle[i % 4]) : Black(*node, cycle[i % 4]);
        ASSERT_NE(node, nullptr) << i;
        if (i < 24)
            expected += (i % 2 == 0 ? std::to_string(39 - i) + ". " : std::string()) + texts[i % 4] + ", ";
    }
    const std::string direct = ConsoleLine(*node);
    EXPECT_EQ(direct.rfind(expected + "0.0% ", 0), 0u) << direct;
    EXPECT_EQ(direct.rfind(LineStartOfReport(MakeProgressReport(*node, false)) + "0.0% ", 0), 0u) << direct;
}

// A node whose workers take its moves has earlier moves still open: the panel colours from the
// first unfinished one, not from the one just started.
TEST_F(ProgressReport, ThePanelShowsTheFirstUnfinishedMoveOfItsPly)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    TMove firstPly[3] = {ParseMove("g1g2"), ParseMove("h1h8"), ParseMove("h1h2")};
    context.m_Pass.m_pPlyMoveList[5] = firstPly;
    context.m_Pass.m_cPlyMoveCount[5] = 3;
    context.m_Pass.StartPlyMove(5, 2, 0);
    TChessboard* w2 = Line({"g1g2", "a8b8", "g2g3"});
    ASSERT_NE(w2, nullptr);
    ReportSolvingProgress(w2, nullptr);
    ASSERT_EQ(g_vReports.size(), 1u);
    ASSERT_FALSE(g_vReports[0].m_vPanels.empty());
    const TCandidatePanel& panel = g_vReports[0].m_vPanels[0].m_Panel;
    EXPECT_EQ(panel.m_shFirstUnfinished, 0);
    EXPECT_EQ(panel.m_shCurrent, 2);
}

// A ply at which the reporting context has started no move shows the candidates of the search
// data whose report the window took last; that pointer follows the window's reports and is
// cleared when its data goes.
TEST_F(ProgressReport, APlyWithNoMoveStartedShowsTheLastReportedSearchData)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    TChessboard* w2 = Line({"g1g2", "a8b8", "g2g3"});
    ASSERT_NE(w2, nullptr);
    ASSERT_EQ(context.m_Pass.m_cPlyMoveIndex[5], NO_MOVE_UNDER_ANALYSIS);
    TMove others[3] = {ParseMove("h1h8"), ParseMove("g1g7"), ParseMove("b6c7")};
    {
        auto other = std::make_unique<TChessboard>(true);
        TAnalysisContext& data = *other->m_pAnalysisContext;
        data.m_Pass.m_pPlyMoveList[5] = others;
        data.m_Pass.m_cPlyMoveCount[5] = 3;
        data.m_Pass.StartPlyMove(5, 2, 1);
        NoteLastReportedSearchData(*other);
        ReportSolvingProgress(w2, nullptr);
        ASSERT_EQ(g_vReports.size(), 1u);
        ASSERT_FALSE(g_vReports[0].m_vPanels.empty());
        const TCandidatePanel& panel = g_vReports[0].m_vPanels[0].m_Panel;
        ASSERT_TRUE(panel.m_bValid);
        ASSERT_EQ(panel.m_vMoves.size(), 3u);
        EXPECT_TRUE(AreMovesEqual(panel.m_vMoves[0], others[0]));
        EXPECT_EQ(panel.m_shFirstUnfinished, 1);
        EXPECT_EQ(panel.m_shCurrent, 2);
        // The window took the report of w2: its data is the last reported now.
        EXPECT_EQ(g_pLastReportedSearchData.load(), &context);

        NoteLastReportedSearchData(*other);
        data.m_Pass.m_pPlyMoveList[5] = nullptr;
    }
    EXPECT_EQ(g_pLastReportedSearchData.load(), nullptr);
    ReportSolvingProgress(w2, nullptr);
    ASSERT_EQ(g_vReports.size(), 2u);
    ASSERT_FALSE(g_vReports[1].m_vPanels.empty());
    EXPECT_FALSE(g_vReports[1].m_vPanels[0].m_Panel.m_bValid);
    EXPECT_EQ(g_vReports[1].m_vPanels[0].m_Panel.m_shCurrent, NO_MOVE_UNDER_ANALYSIS);
}

namespace {

// Whether another thread could take the lock now (it is re-entrant: the reporting thread itself
// always could).
bool IsFreeForAnotherThread(CCriticalSection& lock)
{
    bool bFree = false;
    std::thread other([&] {
        bFree = lock.TryEnter();
        if (bFree)
            lock.Leave();
    });
    other.join();
    return bFree;
}

struct TLocksSeen {
    bool m_bDisplayFree = true;
    bool m_bTextsFree = true;
};
TLocksSeen g_AtAcceptance, g_AtSnapshot;

bool AcceptNotingLocks(const TProgressReport&)
{
    g_AtAcceptance = {IsFreeForAnotherThread(g_csDisplay), IsFreeForAnotherThread(g_csProgressTexts)};
    return true;
}

void KeepReportNotingLocks(const TProgressReport& report)
{
    g_AtSnapshot = {IsFreeForAnotherThread(g_csDisplay), IsFreeForAnotherThread(g_csProgressTexts)};
    KeepReport(report);
}

} // namespace

// The report is accepted, its line built and the report taken in one span of both display
// locks: nothing the window changes under them can fall between the acceptance and the snapshot.
TEST_F(ProgressReport, IsAcceptedBuiltAndTakenUnderBothDisplayLocks)
{
    TSolvingWindowHandlers handlers;
    handlers.m_pfnAcceptSolvingProgress = AcceptNotingLocks;
    handlers.m_pfnReportSolvingProgress = KeepReportNotingLocks;
    SetSolvingWindowHandlers(handlers);
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    TChessboard* w1 = White(root, "g1g2");
    ASSERT_NE(w1, nullptr);
    TChessboard* b1 = Black(*w1, "a8b8");
    ASSERT_NE(b1, nullptr);
    g_AtAcceptance = g_AtSnapshot = {};
    ReportSolvingProgress(b1, nullptr);
    ASSERT_EQ(g_vReports.size(), 1u);
    EXPECT_EQ(g_vReports[0].m_vLine.size(), 1u);
    EXPECT_FALSE(g_AtAcceptance.m_bDisplayFree);
    EXPECT_FALSE(g_AtAcceptance.m_bTextsFree);
    EXPECT_FALSE(g_AtSnapshot.m_bDisplayFree);
    EXPECT_FALSE(g_AtSnapshot.m_bTextsFree);
    // Both are let go at the end.
    EXPECT_TRUE(IsFreeForAnotherThread(g_csDisplay));
    EXPECT_TRUE(IsFreeForAnotherThread(g_csProgressTexts));
}

// A worker three levels down a fan-out of 64 threads per level has a number past 16 bits
// (64 x 65 x 65 = 270400 and up): the line keeps it whole, so a pause or skip from the line
// addresses that worker and no other.
TEST_F(ProgressReport, TheLineKeepsThreadNumbersPastSixteenBits)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    const int32_t numbers[] = {0, 32767, 65536 + 5, 270400 + 63};
    for (const int32_t number : numbers) {
        context.m_Pass.m_shThreadNumber = number;
        TChessboard* w2 = Line({"g1g2", "a8b8", "g2g3"});
        ASSERT_NE(w2, nullptr);
        const TProgressReport report = MakeProgressReport(*w2, false);
        ASSERT_EQ(report.m_vLine.size(), 2u);
        for (const TPeekLineItem& item : report.m_vLine)
            EXPECT_EQ(item.m_nThreadNumber, number);
        EXPECT_EQ(report.m_nThreadNumber, number);
    }
    context.m_Pass.m_shThreadNumber = 0;
}
