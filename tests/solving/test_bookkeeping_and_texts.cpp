// The sets of problems being solved, the activity icons, and the solution, status and threat
// texts.
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_setup.h"
#include "solving/test_window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the solving code's global state and texts by calling it directly and comparing what it
// leaves behind. The WindowEvents tests install recording handlers, so each icon, timer or menu
// call becomes a string in this list, whose order and length are then compared. The text tests
// feed solutions and threats in and read the finished lines, kept by problem number. The animation
// tests play moves on a shown board and look at the board pointer and the redo list. Since this
// state is global, tests use problem numbers of their own and reset what they changed.
std::vector<std::string> g_vWindowEvents;

void RecordIcons(int big, int small)
{
    g_vWindowEvents.push_back("icons " + std::to_string(big) + " " + std::to_string(small));
}

void RecordTimer(unsigned id, unsigned ms)
{
    g_vWindowEvents.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
}

void RecordMenus()
{
    g_vWindowEvents.push_back("menus");
}

// Installs the three recorders for one test and takes them out again, so that later tests do not
// write to the list. The shown board belongs to a problem local to the test body, which is why
// TearDown also clears the pointer to it.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_vWindowEvents.clear();
        SetWindowIconHandler(RecordIcons);
        SetWindowTimerHandler(RecordTimer);
        SetMenuRefreshHandler(RecordMenus);
    }
    void TearDown() override
    {
        SetWindowIconHandler(nullptr);
        SetWindowTimerHandler(nullptr);
        SetMenuRefreshHandler(nullptr);
        g_pDisplayedChessboard = nullptr;
    }
};

// Packs the four bytes of a move into the number that ReportSolutionFound takes; memcpy does this
// without reading the move through a pointer of another type.
uint32_t Word(const TMove& move)
{
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    return word;
}

} // namespace

TEST_F(WindowEvents, ProblemsBeingSolvedAndStopRequests)
{
    // A number inserted twice is held once: the first Erase removes one entry and the second finds
    // none.
    TProblemNumberSet set;
    set.Insert(7);
    set.Insert(7);
    EXPECT_EQ(set.Erase(7), 1u);
    EXPECT_FALSE(set.Contains(7));
    EXPECT_EQ(set.Erase(7), 0u);

    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 2, 31);
    g_pDisplayedChessboard = problem->m_pStartChessboard;
    EXPECT_FALSE(IsCurrentProblemBeingSolved());
    SetCurrentProblemSolving(true);
    EXPECT_TRUE(g_bSolveInProgress.load());
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
    EXPECT_TRUE(IsAnyProblemBeingSolved());
    // With true as second argument the query also leaves a stop request, but only for a problem
    // that is being solved: 32 is not, so nothing is stored for it, while 31 gets its entry.
    EXPECT_FALSE(IsProblemBeingSolved(32, true));
    EXPECT_FALSE(g_setStopRequests.Contains(32));
    EXPECT_TRUE(IsProblemBeingSolved(31, true));
    EXPECT_TRUE(g_setStopRequests.Contains(31));
    SetProblemSolving(false, 31); // also drops the stop request
    EXPECT_FALSE(g_setStopRequests.Contains(31));
    EXPECT_TRUE(IsNoProblemBeingSolved());
    EXPECT_FALSE(g_bSolveInProgress.load());
    // One menu refresh for the start and one for the end; the queries in between, even the one
    // that asks for a stop, cause none.
    EXPECT_EQ(g_vWindowEvents, (std::vector<std::string>{"menus", "menus"}));
}

TEST_F(WindowEvents, ActivityIconsAnimateWhileAnythingRuns)
{
    UpdateActivityIcons(ACTIVITY_STARTED);
    UpdateActivityIcons(ACTIVITY_STARTED);
    ActivityIconTimerProc(ACTIVITY_TIMER_ID);
    ActivityIconTimerProc(ACTIVITY_TIMER_ID);
    ActivityIconTimerProc(ACTIVITY_TIMER_ID + 7); // another timer: ignored
    UpdateActivityIcons(ACTIVITY_ENDED);          // one still runs: the icons stay
    // The four events are the icon and the timer of the first start and one icon for each of the
    // two valid ticks. The second start, the foreign timer and the first end add nothing.
    ASSERT_EQ(g_vWindowEvents.size(), 4u);
    EXPECT_EQ(g_vWindowEvents[0], "icons 302 0");
    EXPECT_EQ(g_vWindowEvents[1], "timer 1 100");
    // "icons 0 " is eight characters long, so the rest is the small icon's number. Any frame from
    // 311 to 318 may come first; the next tick must show its successor, with 318 followed by 311.
    const int first = std::stoi(g_vWindowEvents[2].substr(8));
    EXPECT_GE(first, 311);
    EXPECT_LE(first, 318);
    EXPECT_EQ(g_vWindowEvents[3], "icons 0 " + std::to_string(first == 318 ? 311 : first + 1));

    g_vWindowEvents.clear();
    // One activity is left here, so pausing it brings the running count to zero: the timer is set
    // to 0 and the paused icons appear. Resuming starts the animation afresh, and the end shows
    // the idle pair 300 and 301.
    UpdateActivityIcons(ACTIVITY_PAUSED); // the last running one paused
    UpdateActivityIcons(ACTIVITY_RESUMED);
    UpdateActivityIcons(ACTIVITY_ENDED);
    EXPECT_EQ(g_vWindowEvents, (std::vector<std::string>{"timer 1 0", "icons 303 312", "icons 302 0", "timer 1 100",
                                                         "timer 1 0", "icons 300 301"}));
    EXPECT_EQ(g_nRunningActivities.load(), 0u);
    EXPECT_EQ(g_nPausedActivities.load(), 0u);
}

TEST(SolutionTexts, SolutionsFoundSoFar)
{
    const TMove first{12, 28, 0, 0}, second{6, 21, 0, 0};
    // A report without text adds nothing to the line, and it does not keep the next report of the
    // same move from adding "e2-e4".
    ReportSolutionFound(Word(first), nullptr, 5, nullptr);
    ReportSolutionFound(Word(first), "e2-e4", 5, nullptr);
    ReportSolutionFound(Word(TMove{12, 28, 0, 9}), "e2-e4", 5, nullptr); // the same move again
    ReportSolutionFound(Word(second), "Ng1-f3", 5, nullptr);
    EXPECT_EQ(g_mapSolutionsSoFarText[5], L"Solutions found so far: e2-e4, Ng1-f3");
    // A move word of 0 empties the problem's line.
    ReportSolutionFound(0, nullptr, 5, nullptr);
    EXPECT_EQ(g_mapSolutionsSoFarText[5], L"");

    // While the shown problem's progress is frozen (Black's defence is sought): refutations.
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 2, 6);
    SetProgressFrozen(*problem, true);
    g_pDisplayedChessboard = problem->m_pStartChessboard;
    ReportSolutionFound(Word(first), "Ka8-b8", 6, nullptr);
    g_pDisplayedChessboard = nullptr;
    SetProgressFrozen(*problem, false);
    EXPECT_EQ(g_mapSolutionsSoFarText[6], L"Refutations found so far: Ka8-b8");
}

TEST(SolutionTexts, StatusTextAndThreats)
{
    // An entry and the hover flag are set beforehand so that the checks below show SetStatusText
    // clearing both.
    g_vStatusEntries.push_back(TStatusEntry{});
    g_bStatusEntryHover.store(true);
    SetStatusText(L"Initial position type check...");
    EXPECT_EQ(GetStatusText(), L"Initial position type check...");
    EXPECT_TRUE(g_vStatusEntries.empty());
    EXPECT_TRUE(g_bStatusTextShown.load());
    EXPECT_FALSE(g_bStatusEntryHover.load());

    TThreatMap threats;
    // The map's key counts plies and the text gives moves: 3 is printed as #2, and 1 further down
    // as #1.
    threats[3] = {TThreatEntry{{}, "Qd1-d8"}, TThreatEntry{{}, "Rh1-h8"}};
    std::wstring text;
    FormatThreatText(text, threats, false);
    EXPECT_EQ(text, L"threat: Qd1-d8, Rh1-h8 (#2)");
    text.clear();
    // The true flag puts "; " in front even though the text is empty. The shorter threat comes
    // first, and the word "threat" is written once for both groups.
    threats[1] = {TThreatEntry{{}, "Qg1-g8"}};
    FormatThreatText(text, threats, true);
    EXPECT_EQ(text, L"; threat: Qg1-g8 (#1)Qd1-d8, Rh1-h8 (#2)");
    // With no threats the flag has no effect: the text gets no separator either.
    text = L"Qa1-a2";
    FormatThreatText(text, TThreatMap{}, true);
    EXPECT_EQ(text, L"Qa1-a2");
}

TEST(SolutionTexts, ALineFoundSoFarKeepsTheHeadingItBeganWith)
{
    // The heading is chosen when the line begins; later keys of another language's time only
    // add their moves.
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 1;
    // Dropping any line left for problem 7 makes the next report choose its heading anew, here in
    // English.
    ReportSolutionFound(0, nullptr, 7, nullptr);
    ReportSolutionFound(Word(TMove{12, 28, 0, 0}), "e2-e4", 7, nullptr);
    g_ProgramOptions.LanguageId = 0;
    ReportSolutionFound(Word(TMove{6, 21, 0, 0}), "Ng1-f3", 7, nullptr);
    EXPECT_EQ(g_mapSolutionsSoFarText[7], L"Solutions found so far: e2-e4, Ng1-f3");
    // Only after this reset does language 0 show, as the Polish heading.
    ReportSolutionFound(0, nullptr, 7, nullptr);
    ReportSolutionFound(Word(TMove{6, 21, 0, 0}), "Ng1-f3", 7, nullptr);
    EXPECT_EQ(g_mapSolutionsSoFarText[7], L"Znalezione dotychczas rozwiązania: Ng1-f3");
    ReportSolutionFound(0, nullptr, 7, nullptr);
    g_ProgramOptions.LanguageId = language;
}

TEST(SolutionTexts, AnimatedMovesOnTheShownBoard)
{
    const TTestWindow window;
    auto problem = MakeMateProblem("k7/8/2K5/8/8/8/8/3Q3R w - - 0 1", 3, 77);
    TChessboard& start = *problem->m_pStartChessboard;
    start.PrepareTask(problem->m_shPlies, true, nullptr);
    g_pDisplayedChessboard = &start;
    const TMove check{FieldOf(3, 0), FieldOf(3, 7), 0, 0}; // Qd8+
    g_mapRedoLists[77] = {TMoveWithText{check, "Qd1-d8"}};
    AnimateMove(check, 0);
    TChessboard* afterCheck = g_pDisplayedChessboard;
    // A played move brings up another board; the start board is not the one shown any more.
    ASSERT_NE(afterCheck, &start);
    EXPECT_TRUE(AreMovesEqual(afterCheck->m_LastMove, check));
    EXPECT_TRUE(g_mapRedoLists[77].empty()); // the redone move left the list

    // Kb8 is refused (the queen covers b8): the earlier board stays, the redo list too.
    const TMove refused{FieldOf(0, 7), FieldOf(1, 7), 0, 0};
    // The list is filled again so that there is something for the refused move to leave alone, and
    // for the flight after it to empty.
    g_mapRedoLists[77] = {TMoveWithText{check, "Qd1-d8"}};
    AnimateMove(refused, 0);
    EXPECT_EQ(g_pDisplayedChessboard, afterCheck);
    EXPECT_EQ(g_mapRedoLists[77].size(), 1u);

    const TMove flight{FieldOf(0, 7), FieldOf(0, 6), 0, 0}; // Ka7
    AnimateMove(flight, 0);
    EXPECT_TRUE(AreMovesEqual(g_pDisplayedChessboard->m_LastMove, flight));
    EXPECT_EQ(g_mapRedoLists[77].size(), 0u); // another move empties the list
    // Each move's from field, then its to field, was marked; no mark is left.
    EXPECT_EQ(TTestWindow::s_vMarkedFields,
              (std::vector<uint8_t>{check.m_cFrom, check.m_cTo, refused.m_cFrom, refused.m_cTo, flight.m_cFrom, flight.m_cTo}));
    EXPECT_EQ(TTestWindow::s_cMarkedField.load(), 255);
    EXPECT_FALSE(TTestWindow::s_bBoardMoveInProgress.load());
    // The three moves ran one after another: the highest count is 1, and none is still running at
    // the end.
    EXPECT_EQ(TTestWindow::s_nMostMoveAnimations, 1u);
    EXPECT_EQ(TTestWindow::s_nMoveAnimations.load(), 0u);
    // The problem dies with this test, so the global pointer must not keep its board.
    g_pDisplayedChessboard = nullptr;
    g_mapRedoLists.erase(77);
}

namespace {

// The window's way of showing a board: the shown board is also its problem's current board.
void ShowAsTheWindowDoes(TChessboard* board, bool, bool)
{
    // A null board only clears the pointer, as there is no problem to update.
    g_pDisplayedChessboard = board;
    if (board && board->m_pProblem)
        board->m_pProblem->m_pCurrentChessboard = board;
}

} // namespace

TEST(SolutionTexts, AnAnimatedMoveThatIsRefusedLeavesTheBoardAndTheRedoList)
{
    // The show handler is replaced before the window is built, because the window takes the
    // handlers in its constructor.
    TSolvingWindowHandlers handlers = TTestWindow::Handlers();
    handlers.m_pfnShowChessboard = ShowAsTheWindowDoes;
    const TTestWindow window(handlers);
    auto problem = MakeMateProblem("k7/8/2K5/8/8/8/8/3Q3R w - - 0 1", 3, 78);
    TChessboard& start = *problem->m_pStartChessboard;
    start.PrepareTask(problem->m_shPlies, true, nullptr);
    ShowAsTheWindowDoes(&start, false, false);
    const TMove check{FieldOf(3, 0), FieldOf(3, 7), 0, 0}; // Qd8+
    const TMoveWithText redo{check, "Qd1-d8"};
    // Each case is a move that must be refused, one for either side; Black's needs Qd8+ on the
    // board first.
    struct Case {
        const char* name;
        bool bAfterCheck; // played after Qd8+, else from the start
        TMove move;
    };
    const Case cases[] = {
        {"White Kc6-b7 next to the black king", false, {FieldOf(2, 5), FieldOf(1, 6), 0, 0}},
        {"Black Ka8-b8 into the queen's check", true, {FieldOf(0, 7), FieldOf(1, 7), 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowAsTheWindowDoes(&start, false, false);
        if (c.bAfterCheck) {
            // The check is itself the redo move, so playing it uses up the entry; the list is
            // therefore filled again before the refused move.
            g_mapRedoLists[78] = {redo};
            AnimateMove(check, 0);
            ASSERT_TRUE(AreMovesEqual(g_pDisplayedChessboard->m_LastMove, check));
        }
        // Taken after the optional check, so that a refusal has to bring back this very board,
        // both as the shown one and as the problem's current one.
        TChessboard* before = g_pDisplayedChessboard;
        g_mapRedoLists[78] = {redo};
        AnimateMove(c.move, 0);
        EXPECT_EQ(g_pDisplayedChessboard, before);
        EXPECT_EQ(problem->m_pCurrentChessboard, before);
        ASSERT_EQ(g_mapRedoLists[78].size(), 1u);
        EXPECT_TRUE(AreMovesEqual(g_mapRedoLists[78][0].m_Move, check));
    }
    EXPECT_FALSE(TTestWindow::s_bBoardMoveInProgress.load());
    g_pDisplayedChessboard = nullptr;
    g_mapRedoLists.erase(78);
}
