// Driving the real window with synthesized input (XTest through wxUIActionSimulator): solving
// from the keyboard, moves and promotions by dragging, set-up from the palette.
#include "move_list_points.h"
#include "window_test_support.h"

#include "board/locks.h"
#include "common/board_setup.h"
#include "ui/board_mouse.h"

#include "problems/chess_problem.h"
#include "platform/program_options.h"
#include "problems/problem_collection.h"
#include "problems/problem_search.h"
#include "ui/progress_area.h"
#include "board/startup_tables.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace {

wxPoint ScreenPoint(const wxPoint& client)
{
    return g_pMainWindow.load()->ClientToScreen(client);
}

uint64_t HandledReleases()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load())->GetHandledReleases();
}

// Waits until the window has handled the release (a busy machine may take its time).
void WaitForRelease(uint64_t before)
{
    PumpUntil([before] { return HandledReleases() > before; }, 5000);
    PumpFor(50);
}

void Click(wxUIActionSimulator& sim, const wxPoint& client, int button = wxMOUSE_BTN_LEFT)
{
    sim.MouseMove(ScreenPoint(client));
    PumpFor(100);
    const uint64_t before = HandledReleases();
    sim.MouseClick(button);
    WaitForRelease(before);
}

void Drag(wxUIActionSimulator&, const wxPoint& from, const wxPoint& to)
{
    DragInWindow(from, to);
}

std::wstring StatusText()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_sStatusText;
}

constexpr int E2 = 12, E4 = 28, E7 = 52, E5 = 36, G7 = 54, G8 = 62;

} // namespace

TEST(WindowDriving, OpenSampleFileGoToProblemSolveWithF5)
{
    OpenWindow(L"");
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE); // the sample problems that come with the program
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 12u);
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT); // problem 2
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT); // problem 3: Anastasia's mate, key Qh5:h7
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 3u);

    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return IsCurrentProblemBeingSolved() || StatusText().find(L"Qh5:h7") != std::wstring::npos; }));
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
    PumpFor(300); // what the thread posted last
    const std::wstring status = StatusText();
    EXPECT_NE(status.find(L"Qh5:h7"), std::wstring::npos) << WideToNarrow(status);
    const std::string log = ReadTextFile(ProgramLogPath());
    EXPECT_NE(log.find("r4r1k/pp2Nppp/8/7Q/8/3R4/PP3PPP/6K1 #2: Engine has completed: Qh5:h7"), std::string::npos) << log;
    // The key is played on the shown board: Black to move, so no new solve from here.
    EXPECT_FALSE(IsMenuItemEnabled(140));
    EXPECT_FALSE(IsMenuItemEnabled(142));
    CloseWindow();
}

TEST(WindowDriving, ShortcutKeysReachTheirCommands)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    struct TStep {
        int m_nKey, m_nModifiers;
        uint32_t m_nShownAfter;
    };
    // The history is 1, 2, 12 after the second step.
    const TStep steps[] = {
        {WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT, 2}, {WXK_END, wxMOD_CONTROL, 12},
        {'-', wxMOD_CONTROL, 2},                      {'+', wxMOD_CONTROL, 12},
        {WXK_HOME, wxMOD_CONTROL, 1},                 {WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT, 2},
        {WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT, 1},   {WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT, 2},
        {WXK_LEFT, wxMOD_NONE, 2}, // no shortcut: the shown problem stays
    };
    for (const TStep& step : steps) {
        PressKey(step.m_nKey, step.m_nModifiers);
        EXPECT_EQ(GetCurrentProblem()->m_nNumber, step.m_nShownAfter) << "key " << step.m_nKey;
    }
    // The problem-number editor, plain and as the list, and a real Escape that closes it.
    for (int modifiers : {static_cast<int>(wxMOD_CONTROL), wxMOD_CONTROL | wxMOD_SHIFT}) {
        PressKey('G', modifiers);
        EXPECT_TRUE(IsProblemNumberEditorOpen()) << modifiers;
        PressKey(WXK_ESCAPE);
        EXPECT_FALSE(IsProblemNumberEditorOpen()) << modifiers;
    }
    // Shift+F5 asks for all solutions.
    PressKey(WXK_F5, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
    EXPECT_NE(ReadTextFile(ProgramLogPath()).find(" (AllSolutions) : Engine has completed"), std::string::npos);
    CloseWindow();
}

TEST(WindowDriving, CtrlOOpensTheFileDialogAndEscapeClosesIt)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    // The toolkit's file dialog, closed by a real Escape.
    UseTestFileDialogs(false);
    const TEscapedDialog dialog = CloseDialogByEscape([] { PressKey('O', wxMOD_CONTROL); });
    UseTestFileDialogs(true);
    EXPECT_TRUE(dialog.m_bFileDialog);
    EXPECT_FALSE(dialog.m_bForced) << "Escape did not close the dialog";
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 12u);
    CloseWindow();
}

TEST(WindowDriving, DragPawnToTheLastRankPromotesByQuarter)
{
    const std::string path = TestDirectory() + "/promotion.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: k7/6P1/8/8/8/8/8/K7\n}\n");
    struct TQuarter {
        int m_nDx, m_nDy;
        uint8_t m_cFigure;
    };
    const TQuarter quarters[] = {{-12, -12, FIGURE_QUEEN}, {12, -12, FIGURE_ROOK}, {-12, 12, FIGURE_BISHOP}, {12, 12, FIGURE_KNIGHT}};
    for (bool bRotated : {false, true}) {
        for (const TQuarter& quarter : quarters) {
            OpenWindow(NarrowToWide(path));
            g_bBoardFlipped = bRotated;
            ClickInWindow(SET_UP_TOOL); // accept the start position: play mode
            ASSERT_TRUE(g_bPositionAccepted);
            wxUIActionSimulator sim;
            const wxPoint target = FieldCentre(G8) + wxPoint(quarter.m_nDx, quarter.m_nDy);
            Drag(sim, FieldCentre(G7), target);
            TChessProblem* problem = GetCurrentProblem();
            ASSERT_NE(g_pDisplayedChessboard, problem->m_pStartChessboard) << "no move made";
            EXPECT_EQ(g_pDisplayedChessboard->m_cFields[G8], FIGURE_WHITE | quarter.m_cFigure) << "rotated " << bRotated;
            EXPECT_EQ(g_pDisplayedChessboard->m_cFields[G7], 0);
            // Taking the move back returns to the start position and offers the move for redo.
            ClickInWindow(MOVE_BACK_BUTTON);
            EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
            EXPECT_EQ(g_mapRedoLists[problem->m_nNumber].size(), 1u);
            g_bBoardFlipped = false;
            CloseWindow();
        }
    }
}

TEST(WindowDriving, MovesByDragOnlyForTheSideToMoveAndLegal)
{
    const std::string path = TestDirectory() + "/moves.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/4p3/8/8/8/8/4P3/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    wxUIActionSimulator sim;
    TChessProblem* problem = GetCurrentProblem();
    Drag(sim, FieldCentre(E7), FieldCentre(E5)); // Black is not to move
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    Drag(sim, FieldCentre(E2), FieldCentre(E2 + 24)); // no pawn move of three fields
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    // While a move is being shown on the board no figure is picked up.
    g_bBoardMoveInProgress = true;
    Drag(sim, FieldCentre(E2), FieldCentre(E4));
    g_bBoardMoveInProgress = false;
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    Drag(sim, FieldCentre(E2), FieldCentre(E4));
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[E4], FIGURE_WHITE | FIGURE_PAWN);
    Drag(sim, FieldCentre(E7), FieldCentre(E5));
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[E5], FIGURE_BLACK | FIGURE_PAWN);
    EXPECT_TRUE(IsMenuItemEnabled(150));
    ClickInWindow(MOVE_BACK_BUTTON);
    ClickInWindow(MOVE_BACK_BUTTON);
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    // Redo plays e2-e4 again; playing another move then empties the redo list.
    ClickInWindow(REDO_MOVE_BUTTON);
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[E4], FIGURE_WHITE | FIGURE_PAWN);
    EXPECT_EQ(g_mapRedoLists[problem->m_nNumber].size(), 1u);
    Drag(sim, FieldCentre(E7), FieldCentre(E7 - 8));
    EXPECT_TRUE(g_mapRedoLists[problem->m_nNumber].empty());
    CloseWindow();
}

TEST(WindowDriving, SetUpFigureFromThePaletteAndUndoIt)
{
    const std::string path = TestDirectory() + "/setup.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    ASSERT_FALSE(IsPlayMode()); // start-up leaves the start position open for set-up
    TChessProblem* problem = GetCurrentProblem();
    wxUIActionSimulator sim;
    // The white queen: upper palette row, column 1.
    Click(sim, wxPoint(430 + 32 + 16, 44));
    EXPECT_EQ(g_cFigureInHand, FIGURE_WHITE | FIGURE_QUEEN);
    constexpr int D4 = 27;
    Click(sim, FieldCentre(D4));
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[D4], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_TRUE(IsCurrentProblemModified());
    const size_t undo = g_EditUndoStack.size();
    // A black knight from the lower row onto h5, then both undone.
    Click(sim, wxPoint(430 + 4 * 32 + 16, 75));
    EXPECT_EQ(g_cFigureInHand, FIGURE_BLACK | FIGURE_KNIGHT);
    constexpr int H5 = 39;
    Click(sim, FieldCentre(H5));
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[H5], FIGURE_BLACK | FIGURE_KNIGHT);
    EXPECT_EQ(g_EditUndoStack.size(), undo + 1);
    EXPECT_TRUE(IsMenuItemEnabled(208));
    EXPECT_FALSE(IsMenuItemEnabled(209));
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_TRUE(IsMenuItemEnabled(209));
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[H5], 0);
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[D4], FIGURE_WHITE | FIGURE_QUEEN);
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[D4], 0);
    EXPECT_FALSE(IsCurrentProblemModified());
    PressKey('Y', wxMOD_CONTROL); // redo brings the queen back
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[D4], FIGURE_WHITE | FIGURE_QUEEN);
    // A drag off the board removes the figure.
    Drag(sim, FieldCentre(D4), wxPoint(500, 300));
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[D4], 0);
    CloseWindow();
}

TEST(WindowDriving, ClickInTheMovesPanelGoesBackToThatMove)
{
    const std::string path = TestDirectory() + "/panel.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/4p3/8/8/8/8/4P3/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    wxUIActionSimulator sim;
    Drag(sim, FieldCentre(E2), FieldCentre(E4));
    Drag(sim, FieldCentre(E7), FieldCentre(E5));
    ASSERT_EQ(g_pDisplayedChessboard->m_shPliesAtRoot - g_pDisplayedChessboard->m_shPliesLeft, 2);
    Click(sim, MoveCellPoint(0)); // the first cell: 1. e2-e4
    EXPECT_EQ(g_pDisplayedChessboard->m_shPliesAtRoot - g_pDisplayedChessboard->m_shPliesLeft, 1);
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[E4], FIGURE_WHITE | FIGURE_PAWN);
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[E7], FIGURE_BLACK | FIGURE_PAWN);
    EXPECT_EQ(g_mapRedoLists[GetCurrentProblem()->m_nNumber].size(), 1u);
    CloseWindow();
}

TEST(WindowDriving, OutsideChangeOfTheFileIsOfferedForReload)
{
    const std::string path = TestDirectory() + "/changing.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    g_vShownBoxes.clear();
    g_nBoxAnswer = 6; // Yes: reload
    PumpFor(1100);    // a later modification time than the one read
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n\n2 #3\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    EXPECT_TRUE(PumpUntil([] { return g_ProblemCollection.m_mapProblems.size() == 2; }, 5000));
    ASSERT_FALSE(g_vShownBoxes.empty());
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Question");
    EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"Do you want to reload the file?"), std::wstring::npos);
    EXPECT_EQ(GetCurrentProblem()->m_pStartChessboard->m_cFields[3], FIGURE_WHITE | FIGURE_QUEEN);
    g_nBoxAnswer = 1;
    CloseWindow();
}

TEST(WindowDriving, StipulationThreadCountAndSaveButtons)
{
    const std::string path = TestDirectory() + "/buttons.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    ASSERT_FALSE(IsPlayMode());
    TChessProblem* problem = GetCurrentProblem();
    wxUIActionSimulator sim;
    Click(sim, StipulationUpArrow()); // up: mate in three
    EXPECT_EQ(problem->m_shPlies, 5);
    EXPECT_EQ(problem->GetStipulationText(), L"#3");
    Click(sim, StipulationUpArrow() + wxSize(0, 17)); // down again
    Click(sim, StipulationUpArrow());
    EXPECT_EQ(problem->m_shPlies, 5);

    const unsigned threads = g_nThreadsPerLevel;
    Click(sim, wxPoint(575, 100));
    EXPECT_EQ(g_nThreadsPerLevel, std::min(threads + 1, 32u));
    Click(sim, wxPoint(575, 120));
    EXPECT_EQ(g_nThreadsPerLevel, threads);

    ASSERT_TRUE(IsCurrentProblemModified());
    Click(sim, wxPoint(600, 110)); // save
    EXPECT_FALSE(IsCurrentProblemModified());
    const std::string saved = ReadTextFile(path);
    EXPECT_NE(saved.find("#3"), std::string::npos) << saved;
    EXPECT_NE(ReadTextFile(path + ".BAK").find("#2"), std::string::npos);
    CloseWindow();
}

TEST(WindowDriving, RightButtonTakesBackAndRedoesSeveralMovesAndRemovesFigures)
{
    const std::string path = TestDirectory() + "/right.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n{\n\tFEN: 4k3/4p3/8/8/8/8/4P3/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    wxUIActionSimulator sim;
    // Set-up mode: the right button takes the black pawn off.
    Click(sim, FieldCentre(E7), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[E7], 0);
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[E7], FIGURE_BLACK | FIGURE_PAWN);

    ClickInWindow(SET_UP_TOOL);
    Drag(sim, FieldCentre(E2), FieldCentre(E4));
    Drag(sim, FieldCentre(E7), FieldCentre(E5));
    Drag(sim, FieldCentre(4), FieldCentre(12)); // Ke1-e2
    ASSERT_EQ(g_pDisplayedChessboard->m_shPliesAtRoot - g_pDisplayedChessboard->m_shPliesLeft, 3);
    Click(sim, wxPoint(440, 105), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    EXPECT_EQ(g_mapRedoLists[problem->m_nNumber].size(), 3u);
    Click(sim, wxPoint(475, 105), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(g_pDisplayedChessboard->m_shPliesAtRoot - g_pDisplayedChessboard->m_shPliesLeft, 3);
    EXPECT_EQ(g_pDisplayedChessboard->m_cFields[12], FIGURE_WHITE | FIGURE_KING);
    EXPECT_TRUE(g_mapRedoLists[problem->m_nNumber].empty());
    CloseWindow();
}

TEST(WindowDriving, ProblemHistoryBackAndForward)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    EXPECT_FALSE(IsMenuItemEnabled(167));
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    PressKey(WXK_END, wxMOD_CONTROL); // the last problem
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 12u);
    EXPECT_TRUE(IsMenuItemEnabled(167));
    EXPECT_FALSE(IsMenuItemEnabled(168));
    PressKey('-', wxMOD_CONTROL);
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    PressKey('-', wxMOD_CONTROL);
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    EXPECT_FALSE(IsMenuItemEnabled(167));
    PressKey('+', wxMOD_CONTROL);
    EXPECT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    // A new visit cuts the entries after the shown one.
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(g_vProblemHistory, (std::vector<int32_t>{1, 2, 3}));
    CloseWindow();
}

TEST(WindowDriving, ReloadOfAnEmptiedFileKeepsTheProblems)
{
    const std::string path = TestDirectory() + "/emptied.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    OpenWindow(NarrowToWide(path));
    // A move played and taken back waits to be redone.
    ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(3), FieldCentre(11)); // Qd1-d2
    ClickInWindow(wxPoint(440, 105));              // take back
    ASSERT_EQ(g_mapRedoLists[1].size(), 1u);
    const std::vector<int32_t> history = g_vProblemHistory;
    g_ProblemSearchResults.m_setFoundNumbers = {1}; // as a find would leave them
    // A file without problems ("File cannot be empty.") or with none readable fails alike.
    WriteTextFile(path, "UTF-8\n\n\n");
    g_vShownBoxes.clear();
    ReloadProblemFile();
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"An error occurred");
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 1u);
    EXPECT_EQ(GetCurrentProblem()->m_pStartChessboard->m_cFields[3], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_TRUE(IsCurrentProblemModified()); // so that it can still be saved
    // The old problems stay with what was done on them.
    EXPECT_EQ(g_mapRedoLists[1].size(), 1u);
    EXPECT_EQ(g_vProblemHistory, history);
    EXPECT_EQ(g_ProblemSearchResults.m_setFoundNumbers, std::set<uint32_t>{1});
    g_ProblemSearchResults.Clear();
    CloseWindow();
}

TEST(WindowDriving, AReloadShowsTheFirstProblemInTheModeTheUserLeft)
{
    const std::string path = TestDirectory() + "/reloaded.cp";
    const char* const text = "UTF-8\n\n\n1 #2\n//!VARIANTS\n//!{Main variant} Ra1-a7\n//!ENDVARIANTS\n"
                             "{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n";
    WriteTextFile(path, text);
    OpenWindow(NarrowToWide(path));
    ASSERT_FALSE(g_bPositionAccepted); // set-up mode, as after the start
    ASSERT_TRUE(g_ProgramOptions.ShowMainVariant);
    ASSERT_EQ(g_mapRedoLists[1].size(), 1u); // the open shows the main variant
    WriteTextFile(path, std::string(text) + "2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n"); // another program's change
    ReloadProblemFile();
    ASSERT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    EXPECT_FALSE(g_bPositionAccepted);
    EXPECT_EQ(GetShownBoard(), GetCurrentProblem()->m_pStartChessboard);
    EXPECT_TRUE(g_mapRedoLists[1].empty());
    CloseWindow();
}

TEST(WindowDriving, AReleaseInTheStartButtonCornerAsksForTheStoredResults)
{
    OpenWindow(L"");
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE);
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT); // problem 3: Anastasia's mate
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 3u);
    wxUIActionSimulator sim;
    Click(sim, wxPoint(5, 470)); // the tool corner of the start button: a solve starts
    EXPECT_TRUE(g_bToolCornerHover.load());
    // What the solving thread asks through the window's handler.
    EXPECT_TRUE(AreStoredResultsWanted());
    ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 60000));
    PumpFor(300);
    Click(sim, FieldCentre(E2)); // a release anywhere else clears the corner
    EXPECT_FALSE(g_bToolCornerHover.load());
    EXPECT_FALSE(AreStoredResultsWanted());
    CloseWindow();
}

// The text a take-back keeps for redo: the figure and capture come from the board before the
// move, or from the board itself when it has none (the figure on the to field; a pawn that
// changed its file captured).
TEST(WindowDriving, TakenBackMoveTextWithAndWithoutTheBoardBefore)
{
    struct TCase {
        const char* m_pBefore; // nullptr: no board before the move
        const char* m_pAfter;
        const char* m_pFrom;
        const char* m_pTo;
        const char* m_pText;
    };
    const TCase cases[] = {
        {"Kb6 Qg1 ka8", "Kb6 Qg7 ka8", "g1", "g7", "Qg1-g7"},
        {"Kb6 Qg1 ka8 pg7", "Kb6 Qg7 ka8", "g1", "g7", "Qg1:g7"},
        {nullptr, "Kb6 Qg7 ka8", "g1", "g7", "Qg1-g7"},
        {nullptr, "Kb6 Pd6 ka8", "e5", "d6", "e5:d6"},
    };
    for (const TCase& c : cases) {
        auto before = c.m_pBefore ? MakeBoard(c.m_pBefore) : nullptr;
        auto after = MakeBoard(c.m_pAfter);
        after->m_pPrevious = before.get();
        after->m_LastMove = TMove{};
        after->m_LastMove.m_cFrom = Field(c.m_pFrom);
        after->m_LastMove.m_cTo = Field(c.m_pTo);
        EXPECT_EQ(LastMoveLongText(*after), c.m_pText) << c.m_pAfter;
    }
}
