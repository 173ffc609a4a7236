// The entry and depth rules of the quick refutation probe.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t UNTOUCHED = 0xBEEF;

// The depth the probe chose, or UNTOUCHED when it did not run.
uint16_t ProbeDepth(const char* pieces, uint16_t pliesAtRoot, uint16_t pliesLeft)
{
    auto board = MakeRootBoard(pieces, pliesLeft);
    board->m_shPliesAtRoot = pliesAtRoot;
    board->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth = UNTOUCHED;
    EXPECT_EQ(board->ProbeQuickMateAtNode(), 0); // without a problem the probe search does not run
    EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting, 0);
    return board->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth;
}

TEST(QuickRefutationProbe, DepthRules)
{
    const char* quiet = "Ka1 Rb2 kh8";
    struct TCase {
        uint16_t m_shRoot;
        uint16_t m_shLeft;
        uint16_t m_shDepth;
    };
    const TCase cases[] = {
        {11, 11, UNTOUCHED}, // fewer than 12 plies at the root
        {21, 9, UNTOUCHED},  // fewer than 10 plies left
        {21, 19, 4},         // 15 or more left: depths 2 and 4
        {21, 15, 4},
        {21, 13, 2},         // 10 to 14 left: depth 2 only
        {21, 11, 2},
        {13, 11, 2},         // a = 13: base 1
        {15, 13, 4},         // a = 15: base 2, l >= a - 4
        {31, 29, 8},         // right after the first move pair
        {31, 27, 6},         // l >= a - 6
        {31, 23, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeDepth(quiet, c.m_shRoot, c.m_shLeft), c.m_shDepth) << c.m_shRoot << " " << c.m_shLeft;
    // Few men and two pawns one step from promotion: 6 instead of 8.
    EXPECT_EQ(ProbeDepth("Ka1 Pb7 Pc7 kh8", 31, 29), 6);
    // A mate in one answers at once.
    EXPECT_EQ(ProbeDepth("Kf7 Rb2 kh8", 21, 19), UNTOUCHED); // Rh2 mate
}

TEST(QuickRefutationProbe, NestingAndDefenceSearch)
{
    auto board = MakeRootBoard("Ka1 Rb2 kh8", 29);
    board->m_shPliesAtRoot = 31;
    board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting = 1;
    board->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth = UNTOUCHED;
    EXPECT_EQ(board->ProbeQuickMateAtNode(), 0);
    EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth, UNTOUCHED);
    EXPECT_EQ(board->SearchMateByDeepening(2, 4, false), 0);
    EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting, 1); // a nested call leaves it as it was
    board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting = 0;

    TChessProblem problem;
    problem.m_bDefenceSearchRunning = 1;
    board->m_pProblem = &problem;
    EXPECT_EQ(board->ProbeQuickMateAtNode(), 0);
    EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth, 4);
    board->m_pProblem = nullptr;

    auto quicker = MakeRootBoard("Ka1 Rb2 kh8", 29);
    quicker->m_shPliesAtRoot = 31;
    quicker->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 1;
    quicker->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth = UNTOUCHED;
    EXPECT_EQ(quicker->ProbeQuickMateAtNode(), 0);
    EXPECT_EQ(quicker->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth, UNTOUCHED);
}

TEST(QuickRefutationProbe, OrderProbeWhiteMoves)
{
    // Checks first, refused moves last.
    auto board = MakeRootBoard("Ka1 Rb2 kh8 pg7 nc3", 5);
    TMove list[3] = {TMove{Field("a1"), Field("a2"), 0, 0}, TMove{Field("b2"), Field("b3"), 0, 0}, TMove{Field("b2"), Field("b8"), 0, 0}};
    EXPECT_EQ(board->OrderProbeWhiteMoves(3, list), 2);
    EXPECT_EQ(list[0].m_cTo, Field("b8"));
    EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), -8);
    EXPECT_EQ(list[2].m_cValue, MOVE_DROPPED);
}

// The probe search behind the deepening: it answers only what it proves.
TEST(QuickRefutationProbe, ProbeSearchAnswers)
{
    TChessProblem problem;
    struct TCase {
        const char* m_pPieces;
        uint16_t m_shFirst;
        uint16_t m_shLast;
        bool m_bSkipIfMateInOne;
        uint8_t m_cAnswer;
    };
    const TCase cases[] = {
        {"Ka1 Pa2 pa3 kc2", 2, 6, false, 2},  // White has no move: no mate
        {"Kb6 Rh1 ka8", 2, 6, false, 0},      // Rh8 mates at once
        {"Kb6 Rh1 ka8", 2, 6, true, 0},       // the mate in one answers before any search
        {"Kf6 Rh1 kf8 pf7", 6, 6, false, 0},  // the short mate test of the 6-ply step stops there
        {"Ka1 Rb2 kh8", 2, 4, false, 0},      // nothing proven within four plies
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 19);
        board->m_shPliesAtRoot = 21;
        board->m_pProblem = &problem;
        EXPECT_EQ(board->SearchMateByDeepening(c.m_shFirst, c.m_shLast, c.m_bSkipIfMateInOne), c.m_cAnswer) << c.m_pPieces;
        EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting, 0) << c.m_pPieces;
        board->m_pProblem = nullptr;
    }

    // The quick probe passes the search's answer on.
    auto stalemated = MakeRootBoard("Ka1 Pa2 pa3 kc2", 19);
    stalemated->m_shPliesAtRoot = 21;
    stalemated->m_pProblem = &problem;
    EXPECT_EQ(stalemated->ProbeQuickMateAtNode(), 2);
    EXPECT_EQ(stalemated->m_pAnalysisContext->m_Evaluation.m_shQuickMateProbeDepth, 4);
    // Inside a running deepening nothing is probed, so the reply filters of the probe search do
    // not start deepenings of their own.
    stalemated->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting = 1;
    EXPECT_EQ(stalemated->SearchMateByDeepening(2, 6, false), 0);
    EXPECT_EQ(stalemated->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting, 1);
    stalemated->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting = 0;
    stalemated->m_pProblem = nullptr;
}

} // namespace
