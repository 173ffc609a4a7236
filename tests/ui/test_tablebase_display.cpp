// The window's tablebase display: a cached answer for the shown position of five men is listed
// under the tab "Position details" with the moves' values; with the client switched off showing
// a position asks nothing. No network: the answers come from a cache file.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "problems/fen.h"
#include "board/locks.h"
#include "solving/shown_board.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"
#include "ui/main_window.h"
#include "ui/position_details.h"
#include "ui/progress_area.h"

#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Problem 1: five men, White to move; problem 2: five men, no cached answer.
const char* const PROBLEMS = "UTF-8\n1 #3\n{ W: Kb1, Qd4, Rh2 B: Ka8, Pa7 }\n2 #3\n{ W: Kc1, Qd5, Rh3 B: Ka8, Pa7 }\n";

std::string KeyOf(const TChessboard& board, uint16_t moveNumber)
{
    char fen[FEN_BUFFER_SIZE];
    board.WriteFEN(fen, false, moveNumber);
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

void ClickAt(const wxPoint& client)
{
    wxUIActionSimulator sim;
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    sim.MouseMove(window->ClientToScreen(client));
    PumpFor(100);
    const uint64_t before = window->GetHandledReleases();
    sim.MouseClick();
    PumpUntil([window, before] { return window->GetHandledReleases() > before; }, 5000);
    PumpFor(50);
}

std::vector<std::string> PaintedDetails()
{
    TakeScreenshot();
    std::vector<std::string> texts;
    for (const TPositionDetailsItem& item : g_PositionDetailsItems)
        texts.push_back(item.m_sText);
    return texts;
}

// Writes the problems to the path and caches the tablebase's answer for problem 1's start
// position as the window shows it (White to move at the start of #3), as an earlier run left it.
void WriteProblemsWithCachedAnswer(const std::string& path, int8_t result, int16_t dtm, const std::vector<TLiChessMove>& moves)
{
    WriteTextFile(path, PROBLEMS);
    TChessProblemCollection collection;
    ReadProblemFile(NarrowToWide(path), collection, false);
    const TChessboard& start = *collection.m_mapProblems.at(1)->m_pStartChessboard;
    TChessboard shown;
    shown = start;
    shown.m_shPliesLeft = shown.m_shPliesAtRoot = 5;
    TLiChessAnswer answer;
    answer.m_cResult = result;
    answer.m_shDtm = dtm;
    answer.SetMoves(moves.data(), static_cast<int16_t>(moves.size()));
    PurgeLiChessCache();
    ASSERT_TRUE(SaveLiChessCacheRecord(KeyOf(shown, 64).c_str(), answer, start));
}

} // namespace

TEST(WindowTablebase, ACachedAnswerIsListedWithTheMovesValues)
{
    const std::string path = TestDirectory() + "/tablebase.cp";
    WriteProblemsWithCachedAnswer(path, 1, 3,
                                  {
                                      {27, 35, 0, 0, -1, -3, 2},                          // Qd4-d5: Black is mated after 3 more plies
                                      {15, 63, 0, 0, -1, -1, 0},                          // Rh2-h8: mate at once
                                      {27, 59, 0, 0, 0, 0, 0},                            // Qd4-d8: a draw
                                      {1, 0, 0, 0, LICHESS_UNKNOWN, LICHESS_NO_DTM, 255}, // Kb1-a1: nothing known
                                  });
    if (::testing::Test::HasFatalFailure())
        return;
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    TakeScreenshot();
    EXPECT_FALSE(g_bPositionDetailsTabsShown); // a file opens in the set-up mode: the palette shows
    g_bPositionAccepted = true;
    TakeScreenshot();
    ASSERT_TRUE(g_bPositionDetailsTabsShown);
    EXPECT_TRUE(g_PositionDetailsItems.empty()); // "Moves made so far" is chosen first

    ClickAt(wxPoint((DETAILS_TAB_LEFT + DETAILS_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    ASSERT_TRUE(g_bShowPositionDetails);
    // White to move: ascending values, the draw (0) first, then the mates, nothing known last.
    const std::vector<std::string> expected = {"Qd4-d8 Draw", "Rh2-h8 #1", "Qd4-d5 #2", "Kb1-a1 n.a."};
    EXPECT_EQ(PaintedDetails(), expected);
    // The entries are drawn where their rectangles say: the mate in one in its green.
    const wxImage image = TakeScreenshot();
    ASSERT_EQ(g_PositionDetailsItems.size(), 4u);
    const wxRect mate = g_PositionDetailsItems[1].m_Rect;
    EXPECT_EQ(mate, wxRect(440, 146, 95, 15));
    int green = 0;
    for (int y = mate.y; y < mate.GetBottom(); ++y)
        for (int x = mate.x; x < mate.GetRight(); ++x)
            green += image.GetGreen(x, y) > image.GetRed(x, y) + 60 && image.GetGreen(x, y) > image.GetBlue(x, y) + 60;
    EXPECT_GT(green, 5);

    // Back to the moves made: no entries.
    ClickAt(wxPoint((MOVES_TAB_LEFT + MOVES_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    EXPECT_FALSE(g_bShowPositionDetails);
    EXPECT_TRUE(PaintedDetails().empty());
    CloseWindow();
    PurgeLiChessCache();
}

namespace {

// The cached answer for problem 1's start: Rh2-h8 mates at once.
void WriteProblemsWithTheRookMateCached(const std::string& path)
{
    WriteProblemsWithCachedAnswer(path, 1, 1, {{15, 63, 0, 0, -1, -1, 0}});
}

} // namespace

TEST(WindowTablebase, AClickOnAListedMoveMakesIt)
{
    const std::string path = TestDirectory() + "/tablebase_click.cp";
    WriteProblemsWithTheRookMateCached(path);
    if (::testing::Test::HasFatalFailure())
        return;
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    g_bPositionAccepted = true;
    TakeScreenshot();
    ASSERT_TRUE(g_bPositionDetailsTabsShown);
    ClickAt(wxPoint((DETAILS_TAB_LEFT + DETAILS_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    ASSERT_EQ(PaintedDetails(), std::vector<std::string>{"Rh2-h8 #1"});
    const wxRect item = g_PositionDetailsItems[0].m_Rect;
    ClickAt(wxPoint(item.x + 10, item.y + item.height / 2));
    {
        CCriticalSectionGuard display(g_csDisplay);
        const TChessboard* board = g_pDisplayedChessboard;
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->m_shPliesAtRoot - board->m_shPliesLeft, 1);
        EXPECT_EQ(board->m_cFields[63], FIGURE_WHITE | FIGURE_ROOK);
        EXPECT_EQ(board->m_cFields[15], 0);
    }
    CloseWindow();
    PurgeLiChessCache();
}

// A figure dragged onto the tabs is a drop off the board: the drag ends, the tab stays.
TEST(WindowTablebase, AMoveDroppedOnTheTabsEndsTheDrag)
{
    const std::string path = TestDirectory() + "/tablebase_drop.cp";
    WriteProblemsWithTheRookMateCached(path);
    if (::testing::Test::HasFatalFailure())
        return;
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    g_bPositionAccepted = true;
    g_bShowPositionDetails = false; // "Moves made so far"
    TakeScreenshot();
    ASSERT_TRUE(g_bPositionDetailsTabsShown);
    TChessboard* start = GetCurrentProblem()->m_pStartChessboard;
    DragInWindow(FieldCentre(15), wxPoint((DETAILS_TAB_LEFT + DETAILS_TAB_RIGHT) / 2, (DETAILS_TAB_TOP + DETAILS_TAB_BOTTOM) / 2));
    EXPECT_EQ(g_cDragSourceField, -1);
    EXPECT_FALSE(g_bShowPositionDetails);
    EXPECT_EQ(GetShownBoard(), start);
    CloseWindow();
    PurgeLiChessCache();
}

// A value of 0 is a draw only where the tablebase says so; the precalculated data know only
// that there is no mate.
TEST(WindowTablebase, ZeroReadsDrawFromTheTablebaseAndNoMateFromThePrecalculatedData)
{
    struct Case {
        uint16_t value;
        bool bTablebase;
        const char* text;
    };
    const Case cases[] = {
        {0, true, "Draw"}, {0, false, "No #"}, {1, false, "#1"}, {3, true, "#2"}, {0xFFFE, true, "L#1"},
        {0x7FFF, true, "Win"}, {0x8001, true, "Lose"}, {0x8000, false, "n.a."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPositionDetailsValue(c.value, c.bTablebase), c.text) << c.value << " " << c.bTablebase;
}

// An answer of 50 moves lists all 50, the third column starting again at the top.
TEST(WindowTablebase, EveryMoveOfALongAnswerIsListed)
{
    const std::string path = TestDirectory() + "/tablebase_long.cp";
    std::vector<TLiChessMove> moves;
    for (uint8_t to = 0; moves.size() < 50; ++to)
        if (to != 27)
            moves.push_back({27, to, 0, 0, 0, 0, 0}); // the queen's moves, all drawn
    WriteProblemsWithCachedAnswer(path, 0, LICHESS_NO_DTM, moves);
    if (::testing::Test::HasFatalFailure())
        return;
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    g_bPositionAccepted = true;
    g_bShowPositionDetails = true;
    const std::vector<std::string> texts = PaintedDetails();
    ASSERT_EQ(texts.size(), 50u);
    for (const std::string& text : texts)
        EXPECT_EQ(text.substr(text.size() - 5), " Draw") << text;
    EXPECT_EQ(g_PositionDetailsItems[42].m_Rect, wxRect(440 + 2 * 96, 130, 95, 15));
    EXPECT_EQ(g_PositionDetailsItems[49].m_Rect, wxRect(440 + 2 * 96, 130 + 7 * 16, 95, 15));

    g_bShowPositionDetails = false;
    CloseWindow();
    PurgeLiChessCache();
}

TEST(WindowTablebase, WithTheClientSwitchedOffNothingIsAsked)
{
    const std::string path = TestDirectory() + "/tablebase_off.cp";
    WriteTextFile(path, PROBLEMS);
    PurgeLiChessCache();
    OpenWindow(NarrowToWide(path));
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    g_LiChess.Configure("127.0.0.1:1"); // a query would be counted and fail at once
    const int16_t saved = g_ProgramOptions.LichessLevels;

    GoToProblem(2, true);
    TChessboard* board = GetCurrentProblem()->m_pStartChessboard;
    g_ProgramOptions.LichessLevels = -1;
    const uint64_t before = g_LiChess.GetRequestCount();
    ShowChessboard(board, false, false);
    PumpFor(200);
    EXPECT_EQ(g_nLiChessQueries.load(), 0);
    EXPECT_EQ(g_LiChess.GetRequestCount(), before);
    TLiChessAnswer answer;
    EXPECT_FALSE(FindLiChessCacheAnswer(*board, answer));
    TakeScreenshot();
    EXPECT_FALSE(g_bPositionDetailsTabsShown);

    // Switched on, the same showing asks once; the failed query leaves no tabs.
    g_ProgramOptions.LichessLevels = 1;
    ShowChessboard(board, false, false);
    ASSERT_TRUE(PumpUntil([] { return g_nLiChessQueries.load() == 0; }));
    EXPECT_EQ(g_LiChess.GetRequestCount(), before + 1);
    EXPECT_TRUE(FindLiChessCacheAnswer(*board, answer));
    EXPECT_EQ(answer.m_shMoveCount, -1);
    TakeScreenshot();
    EXPECT_FALSE(g_bPositionDetailsTabsShown);

    g_ProgramOptions.LichessLevels = saved;
    CloseWindow();
    PurgeLiChessCache();
}
