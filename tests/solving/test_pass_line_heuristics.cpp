// The pass line of a report names the heuristics of the reporting node, also deep in the search;
// inside a quicker-mate probe it names those of the board the probe started from. A relaxed pass
// carries its step, and the knight-capture heuristic the depth of the node's quick-mate probe.
#include "heuristics/special_heuristics.h"
#include "search/passes/progress_report.h"
#include "search/search_setup.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TProgressReport> g_vKept;

void Keep(const TProgressReport& report)
{
    g_vKept.push_back(report);
}

struct PassLineHeuristics : ::testing::Test, TSearchSetup {
    PassLineHeuristics()
    {
        g_vKept.clear();
        TSolvingWindowHandlers handlers;
        handlers.m_pfnReportSolvingProgress = Keep;
        SetSolvingWindowHandlers(handlers);
    }
    // The queen walks up the g-file while Black's king shuffles a8-b8: the boards after each ply.
    std::vector<TChessboard*> Shuffle(int plies)
    {
        static const char* const MOVES[] = {"g1g2", "a8b8", "g2g3", "b8a8", "g3g4"};
        std::vector<TChessboard*> line;
        TChessboard* board = &root;
        for (int i = 0; i < plies; ++i) {
            board = i % 2 == 0 ? White(*board, MOVES[i]) : Black(*board, MOVES[i]);
            EXPECT_NE(board, nullptr) << MOVES[i];
            if (!board)
                break;
            line.push_back(board);
        }
        return line;
    }
    ~PassLineHeuristics() override
    {
        context.m_Heuristics.m_cQuickerMateNesting = 0;
        SetSolvingWindowHandlers(TSolvingWindowHandlers());
    }
};

} // namespace

TEST_F(PassLineHeuristics, OfTheNodeOrOfTheBoardOutsideTheProbe)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    const std::vector<TChessboard*> line = Shuffle(3);
    ASSERT_EQ(line.size(), 3u);
    TChessboard *w1 = line[0], *w2 = line[2];
    w1->m_nSpecialHeuristics = SH_KEEPKINGNEARCORNER;
    w2->m_nSpecialHeuristics = SH_DONTLOSEANYFIGURES;

    const struct {
        uint8_t m_cProbeNesting;
        uint32_t m_nShown;
    } cases[] = {{0, SH_DONTLOSEANYFIGURES}, {1, SH_KEEPKINGNEARCORNER}};
    for (const auto& c : cases) {
        g_vKept.clear();
        context.m_Heuristics.m_cQuickerMateNesting = c.m_cProbeNesting;
        ReportSolvingProgress(w2, nullptr);
        ASSERT_EQ(g_vKept.size(), 1u);
        const TProgressReport& report = g_vKept[0];
        EXPECT_FALSE(report.m_bRoot);
        EXPECT_EQ(report.m_nPassLineHeuristics, c.m_nShown) << "probe nesting " << int(c.m_cProbeNesting);
        ASSERT_EQ(report.m_vPassLineItems.size(), 1u);
        EXPECT_EQ(report.m_vPassLineItems[0].m_nBit, c.m_nShown);
        EXPECT_EQ(report.m_vPassLineItems[0].m_sText.rfind(GetSpecialHeuristicName(c.m_nShown), 0), 0u)
            << report.m_vPassLineItems[0].m_sText;
    }
}

TEST_F(PassLineHeuristics, AWorkerInsideAProbeNamesItsParentsBoard)
{
    // The node's worker runs a quicker-mate probe from its top board (w2); the climb goes on into
    // the parent's line to w1, whose context runs none. With the parent inside a probe as well
    // the climb ends where the chain does, at w1 too: there is no board two plies above it.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 7);
    const std::vector<TChessboard*> line = Shuffle(5);
    ASSERT_EQ(line.size(), 5u);
    TChessboard *w1 = line[0], *b1 = line[1], *w2 = line[2], *w3 = line[4];
    w1->m_nSpecialHeuristics = SH_KEEPKINGNEARCORNER;
    w2->m_nSpecialHeuristics = SH_DONTLOSEANYFIGURES;
    w3->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
    TChessboard parentOwner(true);
    TAnalysisContext* parent = parentOwner.m_pAnalysisContext;
    for (TChessboard* board : {&root, w1, b1})
        board->m_pAnalysisContext = parent;
    context.m_Heuristics.m_cQuickerMateNesting = 1;
    const struct {
        uint8_t m_cParentNesting;
        uint32_t m_nShown;
    } cases[] = {{0, SH_KEEPKINGNEARCORNER}, {1, SH_KEEPKINGNEARCORNER}};
    for (const auto& c : cases) {
        g_vKept.clear();
        parent->m_Heuristics.m_cQuickerMateNesting = c.m_cParentNesting;
        ReportSolvingProgress(w3, nullptr);
        ASSERT_EQ(g_vKept.size(), 1u);
        EXPECT_EQ(g_vKept[0].m_nPassLineHeuristics, c.m_nShown) << "parent's nesting " << int(c.m_cParentNesting);
    }
    for (TChessboard* board : {&root, w1, b1})
        board->m_pAnalysisContext = &context;
}

TEST_F(PassLineHeuristics, RelaxationStepAndTheQuickProbeDepthOfCaptureKnight)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    TChessboard* w1 = White(root, "g1g2");
    ASSERT_NE(w1, nullptr);
    w1->m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
    context.m_Control.m_cRelaxationNumber = 2;
    context.m_Control.m_shQuickProbePlies = 3;
    ReportSolvingProgress(w1, nullptr);
    context.m_Control.m_cRelaxationNumber = 0;
    context.m_Control.m_shQuickProbePlies = 0;
    ASSERT_EQ(g_vKept.size(), 1u);
    const TProgressReport& report = g_vKept[0];
    EXPECT_EQ(report.m_cRelaxationStep, 2); // the pass line reads Pass 1c
    ASSERT_EQ(report.m_vPassLineItems.size(), 1u);
    EXPECT_EQ(report.m_vPassLineItems[0].m_sText, "SH_CAPTUREKNIGHT(3)");
}
