// The menus in the three languages and their states while idle, solving and paused; the
// solving commands on a long solve; a solve whose thread reports progress and asks for a
// message box while the window is busy.
#include "window_test_support.h"

#include "board/locks.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "solving/shown_board.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Problem 1 runs long (the initial position, mate in nine), problem 2 is a selfmate that
// today's solver refuses with an error from its thread.
std::string LongSolveFile()
{
    const std::string path = TestDirectory() + "/long.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n\n"
                        "2 s#2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    return path;
}

std::wstring Label(int id)
{
    return g_pMainWindow.load()->GetMenuBar()->GetLabel(id).ToStdWstring();
}

std::wstring BarTitle(int position)
{
    return g_pMainWindow.load()->GetMenuBar()->GetMenuLabel(position).ToStdWstring();
}

class WindowMenus : public testing::Test {
protected:
    void TearDown() override
    {
        g_ProgramOptions.LanguageId = 1;
        g_nBoxAnswer = 1;
        StopAllSolvingAndWait();
        CloseWindow();
    }
};

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

} // namespace

TEST_F(WindowMenus, TextsFollowTheLanguage)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    struct TRow {
        int m_nLanguage;
        std::wstring m_sFile, m_sHelp, m_sSolve, m_sAll;
    };
    const TRow rows[] = {
        {0, L"&Plik", L"&Pomoc", L"&Rozwiąż problem    F5", L"Znajdź wszystkie rozwiązania(prawy przycisk myszy)    Shift+F5"},
        {1, L"&File", L"&Help", L"&Solve problem    F5", L"Find &all solutions(right click on Start button)    Shift+F5"},
        {2, L"Ф&айл", L"Поміч", L"&Розв'язати проблему    F5", L"Знайти &всі рішення (правий клік на кнопці Старт)    Shift+F5"},
        {7, L"&File", L"&Help", L"&Solve problem    F5", L"Find &all solutions(right click on Start button)    Shift+F5"},
    };
    for (const TRow& row : rows) {
        ChooseMenuCommand(row.m_nLanguage <= 2 ? CMD_LANGUAGE_POLISH + row.m_nLanguage : CMD_LANGUAGE_ENGLISH);
        if (row.m_nLanguage > 2) {
            g_ProgramOptions.LanguageId = row.m_nLanguage; // any other value reads as English
            UpdateMenusAndButtons();
        }
        EXPECT_EQ(BarTitle(0), row.m_sFile) << row.m_nLanguage;
        EXPECT_EQ(BarTitle(7), row.m_sHelp) << row.m_nLanguage;
        EXPECT_EQ(BarTitle(8), L"&Language/Język/Mова");
        EXPECT_EQ(Label(140), row.m_sSolve) << row.m_nLanguage;
        EXPECT_EQ(Label(141), row.m_sAll) << row.m_nLanguage;
        EXPECT_EQ(Label(285), L"&Polski");
        EXPECT_EQ(IsMenuItemChecked(285), row.m_nLanguage == 0);
        EXPECT_EQ(IsMenuItemChecked(286), row.m_nLanguage != 0 && row.m_nLanguage != 2);
        EXPECT_EQ(IsMenuItemChecked(287), row.m_nLanguage == 2);
    }
    EXPECT_EQ(Label(120), L"&Open defaulf file (myChessProblems.cp)");
    EXPECT_EQ(Label(189), L"Verify files of precalulcated data (global register) on disk");
    EXPECT_EQ(Label(199), L"Verify files of precalulcated data on disk - resume from cur.pos.type");
    // The priority of the process is below normal, and its item says so.
    EXPECT_TRUE(IsMenuItemChecked(203));
    EXPECT_FALSE(IsMenuItemChecked(202));
}

TEST_F(WindowMenus, MainVariantTakesTheNameOfTheNewLanguage)
{
    const std::string path = TestDirectory() + "/variants.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n//!VARIANTS\n//!{Main variant} Qd1-d5 Ke8-f8 Qd5-f7\n//!{Try} Qd1-h5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_EQ(problem->m_mapVariants.count(L"Main variant"), 1u);
    ChooseMenuCommand(CMD_LANGUAGE_POLISH);
    EXPECT_EQ(problem->m_mapVariants.count(L"Wariant główny"), 1u);
    EXPECT_EQ(problem->m_mapVariants.count(L"Main variant"), 0u);
    EXPECT_EQ(problem->m_mapVariants.count(L"Try"), 1u);
    EXPECT_FALSE(IsCurrentProblemModified());
    ChooseMenuCommand(CMD_LANGUAGE_UKRAINIAN);
    EXPECT_EQ(problem->m_mapVariants.count(L"Основний варіант"), 1u);
}

// The saved state takes the new name as well: a change made before the language change and
// taken back afterwards leaves the problem unchanged.
TEST_F(WindowMenus, ChangesTakenBackAfterALanguageChangeLeaveTheProblemUnchanged)
{
    const std::string path = TestDirectory() + "/variants.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n//!VARIANTS\n//!{Main variant} Qd1-d5 Ke8-f8 Qd5-f7\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    ClickInWindow(StipulationUpArrow()); // mate in three
    ASSERT_EQ(problem->m_shPlies, 5);
    ASSERT_TRUE(IsCurrentProblemModified());
    ASSERT_TRUE(ChooseMenuCommand(285)); // Polish
    EXPECT_EQ(problem->m_mapVariants.count(L"Wariant główny"), 1u);
    EXPECT_TRUE(IsCurrentProblemModified());
    ClickInWindow(StipulationUpArrow() + wxSize(0, 17)); // mate in two again
    ASSERT_EQ(problem->m_shPlies, 3);
    EXPECT_FALSE(IsCurrentProblemModified());
    // Taking the changes back keeps the main variant under the Polish name.
    ClickInWindow(StipulationUpArrow());
    RevertCurrentProblemChanges();
    EXPECT_EQ(problem->m_shPlies, 3);
    EXPECT_EQ(problem->m_mapVariants.count(L"Wariant główny"), 1u);
    EXPECT_EQ(problem->m_mapVariants.count(L"Main variant"), 0u);
    ASSERT_TRUE(ChooseMenuCommand(286));
}

TEST_F(WindowMenus, StatesWhileIdleSolvingAndPaused)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL); // accept the start position
    const int idleEnabled[] = {140, 141, 137, 210, 171, 184};
    const int idleDisabled[] = {142, 143, 144, 149, 150, 151, 152, 153, 169};
    for (int id : idleEnabled)
        EXPECT_TRUE(IsMenuItemEnabled(id)) << id;
    for (int id : idleDisabled)
        EXPECT_FALSE(IsMenuItemEnabled(id)) << id;

    EXPECT_FALSE(g_pMainWindow.load()->FindWindow(ID_SHOW_PLIES_LEFT)->IsShown());
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    PumpFor(300);
    // The check box of the plies-left numbering stands beside the progress area while solving.
    EXPECT_TRUE(g_pMainWindow.load()->FindWindow(ID_SHOW_PLIES_LEFT)->IsShown());
    const int solvingEnabled[] = {142, 143};
    const int solvingDisabled[] = {140, 141, 144, 137, 210, 171, 177, 178, 184, 150};
    for (int id : solvingEnabled)
        EXPECT_TRUE(IsMenuItemEnabled(id)) << id;
    for (int id : solvingDisabled)
        EXPECT_FALSE(IsMenuItemEnabled(id)) << id;

    // Pause: the engine waits, the clock stops; Resume is offered, Pause is not.
    ChooseMenuCommand(CMD_PAUSE_SOLVING);
    TChessProblem* problem = GetCurrentProblem();
    EXPECT_EQ(TEngineStateView::Read(*problem).m_cState, SCHEDULER_WAIT);
    EXPECT_FALSE(g_bProblemClockRunning.load());
    EXPECT_TRUE(IsMenuItemEnabled(144));
    EXPECT_FALSE(IsMenuItemEnabled(143));
    EXPECT_TRUE(IsMenuItemEnabled(178));
    const uint64_t nodes = problem->Solving().m_nNodeCount.load();
    PumpFor(300);
    EXPECT_LE(problem->Solving().m_nNodeCount.load(), nodes + 1000) << "the search goes on while paused";

    ChooseMenuCommand(CMD_RESUME_SOLVING);
    EXPECT_EQ(TEngineStateView::Read(*problem).m_cState, SCHEDULER_RUN);
    EXPECT_TRUE(g_bProblemClockRunning.load());
    EXPECT_TRUE(IsMenuItemEnabled(143));
    EXPECT_FALSE(IsMenuItemEnabled(144));
    PumpFor(1300);
    EXPECT_GE(GetProblemSeconds(problem->m_nNumber), 1);

    if (const char* keep = std::getenv("VELMORA_SOLVING_SCREENSHOT"))
        TakeScreenshot().SaveFile(wxString(keep), wxBITMAP_TYPE_PNG);
    // A second F5 on the problem being solved is refused with a note.
    g_vShownBoxes.clear();
    PressKey(WXK_F5);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Search for solution of the current problem is pending");

    ChooseMenuCommand(CMD_STOP_SOLVING);
    EXPECT_FALSE(IsCurrentProblemBeingSolved());
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    PumpFor(300);
    EXPECT_TRUE(IsMenuItemEnabled(140));
    EXPECT_FALSE(IsMenuItemEnabled(142));
    const std::string log = ReadTextFile(ProgramLogPath());
    // A stop is no verdict: the status and the log say that the solve was stopped.
    EXPECT_NE(log.find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR #9: Engine stopped: Analysis stopped by user ("),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("RNBQKBNR #9: Engine has completed"), std::string::npos) << log;
    CCriticalSectionGuard display(g_csDisplay);
    EXPECT_EQ(g_sStatusText.rfind(L"Analysis stopped by user (", 0), 0u) << WideToNarrow(g_sStatusText);
}

TEST_F(WindowMenus, QuittingDuringASolveStopsItWithoutAVerdict)
{
    // The mate in nine runs long: a sample problem may be solved within the half second.
    OpenWindow(NarrowToWide(LongSolveFile()));
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    std::filesystem::remove(ProgramLogPath()); // this solve's lines only
    PressKey(WXK_F5);
    PumpFor(500);
    ASSERT_TRUE(IsCurrentProblemBeingSolved()) << "solved before the window closed";
    g_vShownBoxes.clear();
    g_nBoxAnswer = 6; // Yes: quit
    CloseWindow();
    // Only the question: no result box waits for an answer before the program ends.
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Question");
    EXPECT_EQ(g_pMainWindow.load(), nullptr);
    const std::string log = ReadTextFile(ProgramLogPath());
    EXPECT_NE(log.find(" #9: Engine stopped: "), std::string::npos) << log;
    EXPECT_EQ(log.find(" #9: Engine has completed"), std::string::npos) << log;
}

TEST_F(WindowMenus, SkipOfTheRootMoveIsServedAndTheSolveGoesOn)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    g_ProgramOptions.EnableManualEngineControl = false;
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    PumpFor(200);
    // The root skip follows the solve; manual control steers only the thread-peek popup.
    ASSERT_TRUE(IsMenuItemEnabled(149));
    TChessProblem* problem = GetCurrentProblem();
    ChooseMenuCommand(CMD_SKIP_MOVE);
    // The root of a mate in nine (17 plies): the switch is asked for at depth 9, then served.
    EXPECT_EQ(problem->Solving().m_shSchedulerPly.load(), 9);
    EXPECT_TRUE(PumpUntil([problem] { return TEngineStateView::Read(*problem).m_cState == SCHEDULER_RUN; }, 10000));
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
}

TEST_F(WindowMenus, ClosingWhileSolvingAsksAndStopsTheSolve)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7; // No: stay
    ChooseMenuCommand(CMD_EXIT);
    PumpFor(200);
    ASSERT_NE(g_pMainWindow.load(), nullptr);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Search for solution is pending for 1 problem(s).\nAre you sure you want to quit?");
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
    g_nBoxAnswer = 6; // Yes: quit; the solve is stopped and its thread has ended
    ChooseMenuCommand(CMD_EXIT);
    EXPECT_TRUE(PumpUntil([] { return g_pMainWindow.load() == nullptr; }));
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
}

TEST_F(WindowMenus, OpeningAnotherFileStopsTheSolvesFirst)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    PumpFor(200);
    // The solving thread works on a problem that the new file frees: it must have ended.
    // No to the question keeps the file and the solve.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7;
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"All pending threads of mate search will be stopped.\nDo you want to continue?");
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 2u);
    g_nBoxAnswer = 6;
    ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE);
    g_nBoxAnswer = 1;
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    EXPECT_FALSE(IsAnyProblemBeingSolved());
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.size(), 12u);
}

TEST_F(WindowMenus, SolvingThreadReportsProgressAndAsksForABoxWhileTheWindowIsBusy)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    // Progress arrives on the GUI thread as repaints of the area.
    // (The node count shown follows the threads' own counters, which they hand on in batches.)
    ASSERT_TRUE(PumpUntil([] {
        CCriticalSectionGuard display(g_csDisplay);
        return !g_bStatusTextShown;
    }));
    // The GUI is busy: it holds the display lock for a while, as painting does, while another
    // thread asks for a box; then the second problem's thread fails and asks for one too.
    g_vShownBoxes.clear();
    std::thread asker([] { ShowMessageBox("Note from a worker", "Information", MESSAGE_BOX_ICON_INFORMATION); });
    {
        CCriticalSectionGuard display(g_csDisplay);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    g_nBoxAnswer = 7; // No: keep problem 1 running while going to problem 2
    PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    EXPECT_TRUE(IsProblemBeingSolved(1, false));
    g_nBoxAnswer = 1;
    ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return CountRunningSolvingThreads(2) == 0; }));
    asker.join();
    PumpFor(200);
    bool bWorkerBox = false, bErrorBox = false;
    for (const TShownBox& box : g_vShownBoxes) {
        bWorkerBox |= box.m_sText == L"Note from a worker";
        bErrorBox |= box.m_sCaption == L"An error occurred" && box.m_sText.find(L"Only mate problems") != std::wstring::npos;
    }
    EXPECT_TRUE(bWorkerBox);
    EXPECT_TRUE(bErrorBox);
    EXPECT_EQ(CountRunningSolvingThreads(1), 1);
    StopAllSolvingAndWait();
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
}

TEST_F(WindowMenus, ThreadPeekButtonCyclesThroughTheSlots)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    const int32_t count = 4; // the workers of all levels
    EXPECT_EQ(g_nPeekedThread.load(), -1);
    SelectPeekedThread(true, count);
    EXPECT_EQ(g_nPeekedThread.load(), 1);
    EXPECT_TRUE(IsMenuItemEnabled(169)); // pausing one thread needs a peeked one
    SelectPeekedThread(false, count);
    EXPECT_EQ(g_nPeekedThread.load(), -1);
    SelectPeekedThread(false, count);
    EXPECT_EQ(g_nPeekedThread.load(), count);
    SelectPeekedThread(true, count);
    EXPECT_EQ(g_nPeekedThread.load(), -1);
    EXPECT_FALSE(IsMenuItemEnabled(169));
}

TEST_F(WindowMenus, MainLineReplayPlaysTheWholeLine)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    ClickInWindow(SET_UP_TOOL);
    g_vShownBoxes.clear();
    PressKey(WXK_F5, wxMOD_ALT); // Alt+F5: solve and show the main line
    EXPECT_EQ(g_cMainLineReplayState.load(), 1);
    EXPECT_FALSE(IsMenuItemEnabled(164));
    EXPECT_TRUE(IsMenuItemEnabled(142));
    // The key is shown through the window's marks: its from field first, while the move is in
    // progress.
    ASSERT_TRUE(PumpUntil([] { return g_cMarkedField.load() == 17 && g_bBoardMoveInProgress.load(); }, 60000));
    // Qb3-b8+, Black's only reply Nd7:b8 (Black's defence analysis), Rd1-d8 mate (the solve
    // from the shown position); with no plies left the replay ends.
    ASSERT_TRUE(PumpUntil([] { return g_cMainLineReplayState.load() == 0 && CountRunningSolvingThreads(-1) == 0; }, 60000));
    PumpFor(300);
    EXPECT_EQ(g_cMarkedField.load(), 255);
    EXPECT_FALSE(g_bBoardMoveInProgress.load());
    ASSERT_NE(g_pDisplayedChessboard, nullptr);
    EXPECT_EQ(g_pDisplayedChessboard->m_shPliesLeft, 0);
    EXPECT_EQ(g_pDisplayedChessboard->m_LastMove.m_cFrom, 3); // Rd1-d8
    EXPECT_EQ(g_pDisplayedChessboard->m_LastMove.m_cTo, 59);
    ASSERT_NE(g_pDisplayedChessboard->m_pPrevious, nullptr);
    EXPECT_EQ(g_pDisplayedChessboard->m_pPrevious->m_LastMove.m_cFrom, 51); // Nd7:b8
    EXPECT_EQ(g_pDisplayedChessboard->m_pPrevious->m_LastMove.m_cTo, 57);
    {
        CCriticalSectionGuard display(g_csDisplay);
        EXPECT_NE(g_sStatusText.find(L"d8x"), std::wstring::npos) << WideToNarrow(g_sStatusText);
        EXPECT_NE(g_sStatusText.find(L" sec.)"), std::wstring::npos) << WideToNarrow(g_sStatusText);
    }
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_FALSE(IsMenuItemEnabled(142));
}

// A problem without stipulation is played move by move; F5 again while the move is being
// played is refused and plays nothing more.
TEST_F(WindowMenus, PlayingAMoveWithoutStipulation)
{
    const std::string path = TestDirectory() + "/game.cp";
    WriteTextFile(path, "UTF-8\n\n\n1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL);
    TChessboard* start = g_pDisplayedChessboard;
    ASSERT_NE(start, nullptr);
    g_vShownBoxes.clear();
    PressKey(WXK_F5);
    PressKey(WXK_F5);
    ASSERT_TRUE(PumpUntil([] { return CountRunningSolvingThreads(-1) == 0 && !g_bBoardMoveInProgress.load(); }, 30000));
    PumpFor(300);
    ASSERT_NE(g_pDisplayedChessboard, start);
    EXPECT_EQ(g_pDisplayedChessboard->m_pPrevious, start); // one move, not two
    const TMove last = g_pDisplayedChessboard->m_LastMove;
    EXPECT_LT(last.m_cFrom, 16); // a White move
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Search for solution of the current problem is pending");
    CCriticalSectionGuard display(g_csDisplay);
    EXPECT_FALSE(g_sStatusText.empty());
}

TEST_F(WindowMenus, PausedReplayResumesItsSolveAndStopEndsIt)
{
    OpenWindow(NarrowToWide(LongSolveFile()));
    ClickInWindow(SET_UP_TOOL);
    TChessProblem* problem = GetCurrentProblem();
    PressKey(WXK_F5, wxMOD_ALT);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    // Pausing one thread (one is peeked, so the item is offered) pauses the whole replay.
    ClickInWindow(NEXT_PEEKED_THREAD);
    ASSERT_NE(g_nPeekedThread.load(), -1);
    ChooseMenuCommand(CMD_PAUSE_ONE_THREAD);
    EXPECT_EQ(g_cMainLineReplayState.load(), 2);
    EXPECT_EQ(TEngineStateView::Read(*problem).m_cState, SCHEDULER_WAIT);
    EXPECT_EQ(TEngineStateView::Read(*problem).m_nThread, -1);
    EXPECT_TRUE(IsMenuItemEnabled(144));
    EXPECT_FALSE(IsMenuItemEnabled(143));
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_RESUME_SOLVING); // resume: the same solve runs on, no second one is asked for
    EXPECT_EQ(g_cMainLineReplayState.load(), 1);
    EXPECT_EQ(TEngineStateView::Read(*problem).m_cState, SCHEDULER_RUN);
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(CountRunningSolvingThreads(-1), 1);
    ChooseMenuCommand(CMD_STOP_SOLVING);
    EXPECT_EQ(g_cMainLineReplayState.load(), 0);
    EXPECT_EQ(CountRunningSolvingThreads(-1), 0);
    EXPECT_TRUE(IsMenuItemEnabled(164));
}

TEST_F(WindowMenus, ANewStartBoardOfTheShownProblemIsShownInPlaceOfTheFreedOne)
{
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem->m_pfnShowBoardChange, nullptr);
    // A solve that accepts another thread count rebuilds the start board, then tells the window.
    const uint8_t other = problem->m_cThreads > 1 ? 1 : 2;
    problem->SetThreadCount(other);
    problem->m_pfnShowBoardChange(problem, other);
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    PumpFor(100); // the repaint draws the new board
}

TEST_F(WindowMenus, PaintingGoesOnWhileASolvingThreadReplacesTheShownStartBoard)
{
    // A solve that forces a thread count replaces the shown start board on its own thread and
    // frees the old one; the window paints, refreshes its menus and formats the problem all the
    // while (under AddressSanitizer a read of a freed board would end the run).
    OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem->m_pfnShowBoardChange, nullptr);
    const uint8_t before = problem->m_cThreads;
    std::atomic<bool> bDone{false};
    std::thread solving([problem, &bDone] {
        for (int i = 0; i < 300; ++i)
            problem->SetThreadCount(problem->m_cThreads > 1 ? 1 : 2);
        bDone.store(true);
    });
    wxBitmap bitmap(MAIN_WINDOW_WIDTH, MAIN_CLIENT_HEIGHT);
    int paints = 0;
    while (!bDone.load() || paints < 3) {
        {
            wxMemoryDC dc(bitmap);
            Window()->DrawClientArea(dc);
        }
        ToolTipTextAt(440, 100);
        if (++paints % 8 == 0)
            UpdateMenusAndButtons();
    }
    solving.join();
    EXPECT_EQ(g_pDisplayedChessboard, problem->m_pStartChessboard);
    EXPECT_EQ(problem->m_pCurrentChessboard, problem->m_pStartChessboard);
    problem->SetThreadCount(before);
    PumpFor(100); // the posted repaints draw the last board
}

// 24 queens could overflow a move list: F5 refuses the position at set-up and again at the
// solve, never starting a search.
TEST_F(WindowMenus, APositionWithTooManyFiguresIsRefused)
{
    const std::string path = TestDirectory() + "/queens.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 7k/8/8/3Q4/pppppppp/QQQQQQQQ/QQQQQQQQ/KQQQQQQQ\n}\n");
    OpenWindow(NarrowToWide(path));
    const std::wstring refusal = L"Too many white figures: White could have more than 248 moves.";
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        g_vShownBoxes.clear();
        PressKey(WXK_F5);
        ASSERT_TRUE(PumpUntil([] { return !g_vShownBoxes.empty() && CountRunningSolvingThreads(-1) == 0; }));
        EXPECT_NE(g_vShownBoxes[0].m_sText.find(refusal), std::wstring::npos) << WideToNarrow(g_vShownBoxes[0].m_sText);
        EXPECT_FALSE(IsCurrentProblemBeingSolved());
    }
}
