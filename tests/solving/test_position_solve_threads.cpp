// The threads of the solve from the shown position, of Black's defence and of playing a move,
// run headless on the shown board: the texts they leave in the status line and the moves they
// play.
#include "board/analysis_context.h"
#include "board/chess_exception.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "solving/black_analysis.h"
#include "solving/play_move.h"
#include "solving/position_solve.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TChessboard* g_pShowOnceUnmarked = nullptr;

// The user shows another board of the problem as soon as it is no longer being solved.
void ShowOtherBoardOnceUnmarked()
{
    if (g_pShowOnceUnmarked && !IsProblemBeingSolved(7, false)) {
        g_pDisplayedChessboard = g_pShowOnceUnmarked;
        g_pShowOnceUnmarked = nullptr;
    }
}

struct PositionSolveThreads : ::testing::Test, TSearchSetup {
    PositionSolveThreads()
    {
        g_ProgramOptions.LanguageId = 1;
        g_bRegressionRequested = true; // short pauses while the moves are shown
        problem.m_nNumber = 7;
        SetStatusText(L"before");
    }
    ~PositionSolveThreads() override
    {
        g_pDisplayedChessboard = nullptr;
        g_bRegressionRequested = false;
        g_bPlayMoveRunning = false;
        SetSolvingWindowHandlers(TSolvingWindowHandlers());
        SetMenuRefreshHandler(nullptr);
        SetProblemSolving(false, 7);
    }
    void Show() { g_pDisplayedChessboard = &root; }
    static bool StartsWith(const std::wstring& text, const std::wstring& head) { return text.rfind(head, 0) == 0; }
};

} // namespace

TEST_F(PositionSolveThreads, SettledRootMovesComeFromTheRegister)
{
    SetUpFen("7k/5K2/5N2/4N3/8/8/8/8 w - - 0 1", 3);
    Show();
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    const std::wstring text = GetStatusText();
    EXPECT_NE(text.find(L"g6x"), std::wstring::npos) << WideToNarrow(text);
    EXPECT_NE(text.find(L" (from register)"), std::wstring::npos) << WideToNarrow(text);
    EXPECT_EQ(text.find(L"sec.)"), std::wstring::npos);
    EXPECT_EQ(g_nPositionSolves.load(), 0u);
}

TEST_F(PositionSolveThreads, SearchedSolveShowsTheTime)
{
    // Mate in one found at the first depth of a mate-in-two solve.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 3);
    Show();
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    const std::wstring text = GetStatusText();
    EXPECT_NE(text.find(L" sec.)"), std::wstring::npos) << WideToNarrow(text);
    EXPECT_EQ(text.find(L"(from register)"), std::wstring::npos);
    EXPECT_NE(g_pDisplayedChessboard, &root); // the key is played
}

TEST_F(PositionSolveThreads, TheKeyIsPlayedOnTheBoardTheSolveAnalysed)
{
    // Once the solve has unmarked the problem, and before its key is shown, the user takes
    // Black's last move (Kb8-a8) back: the key still follows the analysed position.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 3);
    TChessboard before;
    before = root;
    before.m_cFields[FieldOf(0, 7)] = 0;
    before.m_cFields[FieldOf(1, 7)] = FIGURE_BLACK | FIGURE_KING;
    before.m_shPliesLeft = before.m_shPliesAtRoot = 4;
    before.RecountAndValidate(false);
    g_pShowOnceUnmarked = &before;
    SetMenuRefreshHandler(ShowOtherBoardOnceUnmarked);
    Show();
    SetProblemSolving(true, 7);
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    EXPECT_EQ(g_pShowOnceUnmarked, nullptr);
    const TChessboard* shown = g_pDisplayedChessboard;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_pPrevious, &root);
    EXPECT_EQ(shown->m_cFields[FieldOf(0, 7)], FIGURE_BLACK | FIGURE_KING);
    EXPECT_EQ(shown->m_shPliesLeft, 2);
    EXPECT_NE(GetStatusText().find(L"x"), std::wstring::npos) << WideToNarrow(GetStatusText());
}

TEST_F(PositionSolveThreads, TheStartKeepsTheSeaSnakePatternAndForgetsEarlierMates)
{
    // What the problem's solve left in the context: the sea-snake pattern it found (the
    // heuristics the position solve takes over may name it) and the mates of its own root.
    SetUpFen("7k/5K2/5N2/4N3/8/8/8/8 w - - 0 1", 3);
    TSeaSnakeRecord& record = context.SeaSnakeRecord();
    record.Clear();
    record.m_cSeaSnakePendulumField2 = FieldOf(6, 6);
    record.m_cSeaSnakePendulumField1 = FieldOf(7, 6);
    record.m_cFigure = FIGURE_BLACK | FIGURE_BISHOP;
    context.m_vUniqueMoves.PushUnique(TMove{FieldOf(4, 4), FieldOf(6, 5), 0, 0});
    context.m_Control.m_cRelaxationNumber = 3;
    Show();
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    EXPECT_NE(GetStatusText().find(L" (from register)"), std::wstring::npos); // no pass ran
    EXPECT_EQ(record.m_cSeaSnakePendulumField2, FieldOf(6, 6));
    EXPECT_EQ(record.m_cSeaSnakePendulumField1, FieldOf(7, 6));
    EXPECT_EQ(record.m_cFigure, FIGURE_BLACK | FIGURE_BISHOP);
    EXPECT_TRUE(context.m_vUniqueMoves.empty());
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, 0);
}

TEST_F(PositionSolveThreads, EachDepthStartsWithoutTheLastDepthsRelaxation)
{
    // As a depth whose pass relaxed the heuristics leaves the context for the next one.
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 3);
    problem.m_bSolvingFromPosition = 1;
    context.m_Control.m_cRelaxationNumber = 4;
    context.m_Control.m_bDLFUDroppedWithFallback = 1;
    bool found = false;
    TUniqueMoveVector<TMove> solutions;
    solutions.m_bUnique = true;
    std::wstring text;
    problem.SolveFromPositionByDepths(root, &root, {1}, 0, false, root.m_shNodeFlags, found, solutions, text);
    problem.m_bSolvingFromPosition = 0;
    EXPECT_TRUE(found);
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, 0);
    EXPECT_EQ(context.m_Control.m_bDLFUDroppedWithFallback, 0);
}

TEST_F(PositionSolveThreads, BlackWithoutPliesShowsNothing)
{
    SetUpFen("7k/5K2/8/8/8/8/8/R7 b - - 0 1", 2);
    root.m_shPliesLeft = 0;
    Show();
    SetProblemSolving(true, 7);
    BlackToMoveThreadProc();
    EXPECT_EQ(GetStatusText(), L"before");
    EXPECT_FALSE(IsProblemBeingSolved(7, false));
    EXPECT_EQ(g_pDisplayedChessboard, &root);
    EXPECT_EQ(g_nBlackDefenceSolves.load(), 0u);
}

TEST_F(PositionSolveThreads, SingleReplyInQuickMode)
{
    // Kh8-h7 is Black's one legal move.
    SetUpFen("7k/5K2/8/8/8/8/8/R7 b - - 0 1", 2);
    Show();
    g_bBlackDefenceQuick = true;
    BlackToMoveThreadProc();
    const std::wstring text = GetStatusText();
    EXPECT_TRUE(StartsWith(text, L"The only reply: ")) << WideToNarrow(text);
    EXPECT_NE(text.find(L"h7"), std::wstring::npos);
    EXPECT_NE(g_pDisplayedChessboard, &root);
}

TEST_F(PositionSolveThreads, StopBeforeAnyFind)
{
    SetUpFen("8/8/8/3k4/8/8/8/R3K3 b - - 0 1", 4);
    Show();
    g_bBlackDefenceQuick = true;
    // The clock starts just before the search: the user stops there.
    static TChessProblem* stopped;
    stopped = &problem;
    TSolvingWindowHandlers handlers;
    handlers.m_pfnResetProblemClock = [](uint32_t) {
        WriteEngineState(stopped, SCHEDULER_STOP, -1);
        return false;
    };
    SetSolvingWindowHandlers(handlers);
    BlackToMoveThreadProc();
    EXPECT_EQ(GetStatusText(), L"Analysis stopped by user");
    EXPECT_EQ(g_pDisplayedChessboard, &root); // nothing played
}

TEST_F(PositionSolveThreads, SecondPlayCommandChangesNothing)
{
    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 255);
    Show();
    g_bPlayMoveRunning = true;
    PlayMoveThreadProc();
    EXPECT_EQ(g_pDisplayedChessboard, &root);
    EXPECT_EQ(GetStatusText(), L"before");
    g_bPlayMoveRunning = false;
    PlayMoveThreadProc();
    EXPECT_NE(g_pDisplayedChessboard, &root);
    EXPECT_FALSE(g_bPlayMoveRunning.load());
    EXPECT_FALSE(GetStatusText().empty());
}

TEST_F(PositionSolveThreads, DefenceSearchRefutesOrFindsTheBestLosingMove)
{
    // A rook and king cannot mate in two from here: Black's move refutes the stipulation.
    // The defence search reports each refutation as found so far, and the callbacks the
    // problem had come back.
    SetUpFen("8/8/8/3k4/8/8/8/R3K3 b - - 0 1", 4);
    Show();
    g_bBlackDefenceQuick = true;
    const TReportSolutionCallback before = [](uint32_t, const char*, uint32_t, const std::wstring*) {};
    problem.m_pfnSolutionsText = before;
    problem.m_pfnAnswerFound = nullptr;
    BlackToMoveThreadProc();
    EXPECT_EQ(problem.m_pfnSolutionsText, before);
    EXPECT_EQ(problem.m_pfnAnswerFound, nullptr);
    EXPECT_TRUE(StartsWith(GetSolutionsFoundText(7), L"Refutations found so far: ")) << WideToNarrow(GetSolutionsFoundText(7));
    std::wstring text = GetStatusText();
    EXPECT_TRUE(StartsWith(text, L"Mate in the requested stipulation was refuted with: ")) << WideToNarrow(text);
    EXPECT_NE(g_pDisplayedChessboard, &root);
    EXPECT_FALSE(IsProblemBeingSolved(7, false));
    // Both pawn moves allow Rg1-g8 mate: the best-looking losing move is shown.
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
    Show();
    BlackToMoveThreadProc();
    text = GetStatusText();
    EXPECT_TRUE(StartsWith(text, L"Not found any defence against mate. The best looks: ")) << WideToNarrow(text);
    EXPECT_NE(text.find(L"h7-h"), std::wstring::npos) << WideToNarrow(text);
    EXPECT_EQ(g_nBlackDefenceSolves.load(), 0u);
}

// All solutions from the shown position are searched in safe mode: quick mode leaves out
// 1.Qa7+, 1.Qg7 and 1.Qh7 here.
TEST_F(PositionSolveThreads, AllSolutionsFromTheShownPositionInSafeMode)
{
    SetUpFen("1k6/4Q3/K7/8/1p6/8/P7/8 w - - 0 1", 7);
    problem.m_cSolutionMode = SOLVE_ALL_SOLUTIONS;
    problem.m_cPositionSolveFlags = SOLVE_ALL_SOLUTIONS;
    Show();
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();
    EXPECT_EQ(problem.m_bSafeMode.load(), 1);
    const std::wstring text = GetStatusText();
    for (const wchar_t* key : {L"Qe7-a7", L"Qe7-g7", L"Qe7-h7", L"Qe7-b7", L"a2-a4"})
        EXPECT_NE(text.find(key), std::wstring::npos) << WideToNarrow(text);
}

namespace {

// The menu refresh once the move is chosen (the problem is no longer being solved) fails with
// the exception of the case, once.
int g_nPlayFailure = -1;
std::vector<std::string> g_vPlayBoxes;

void FailFirstMenuRefresh()
{
    if (IsProblemBeingSolved(7, false))
        return;
    const int kind = g_nPlayFailure;
    g_nPlayFailure = -1;
    switch (kind) {
    case 0: throw ChessException("Bad board");
    case 1: throw std::string("Narrow failure");
    case 2: throw std::wstring(L"Wide failure");
    case 3: throw std::runtime_error("Cannot allocate memory");
    case 4: throw 4;
    default: break;
    }
}

int RecordPlayBox(const std::string& text, const std::string& caption, unsigned)
{
    g_vPlayBoxes.push_back(caption + ": " + text);
    return 1;
}

} // namespace

TEST_F(PositionSolveThreads, PlayMoveFailuresOnTheShownProblem)
{
    // Errors of the chess code and text errors are shown; anything else ends the move quietly.
    struct Case {
        int kind;
        const char* box; // nullptr: none
    };
    const Case cases[] = {
        {0, "An error has occurred: Bad board"},
        {1, "An error has occurred: Narrow failure"},
        {2, "An error has occurred: Wide failure"},
        {3, nullptr},
        {4, nullptr},
    };
    const TMessageBoxHandler previous = SetMessageBoxHandler(RecordPlayBox);
    SetMenuRefreshHandler(FailFirstMenuRefresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 255);
        Show();
        g_vPlayBoxes.clear();
        g_nPlayFailure = c.kind;
        PlayMoveThreadProc();
        EXPECT_EQ(g_nPlayFailure, -1);
        if (c.box)
            EXPECT_EQ(g_vPlayBoxes, std::vector<std::string>{c.box});
        else
            EXPECT_TRUE(g_vPlayBoxes.empty()) << g_vPlayBoxes[0];
        // No move is played and the next command may run.
        EXPECT_EQ(g_pDisplayedChessboard, &root);
        EXPECT_FALSE(g_bPlayMoveRunning.load());
        EXPECT_FALSE(IsProblemBeingSolved(7, false));
    }
    SetMessageBoxHandler(previous);
}
