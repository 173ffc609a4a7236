// The solving commands and the set-up mode as the user drives them: the questions before the
// program closes, the skip of a solve that asked for all solutions, the set-up of a game's
// position, an illegal position kept in set-up mode, the redo of a Black move, and the thread
// stack of a stipulation.
#include "window_test_support.h"

#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "ui/board_mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

const wchar_t QUIT_QUESTION_0[] = L"Search for solution is pending for 0 problem(s).\nAre you sure you want to quit?";

std::string ProblemFile(const std::string& name, const std::string& problem)
{
    const std::string path = TestDirectory() + "/" + name;
    WriteTextFile(path, "UTF-8\n\n\n" + problem);
    return path;
}

class WindowSolvingCommands : public testing::Test {
protected:
    void TearDown() override
    {
        g_bRegressionRequested = false;
        g_ProgramOptions.EnableManualEngineControl = false;
        g_nBoxAnswer = 1;
        StopAllSolvingAndWait();
        if (g_pMainWindow.load()) {
            // Whatever the test changed is not saved.
            g_nBoxAnswer = MESSAGE_BOX_ANSWER_NO;
            CloseWindow();
            g_nBoxAnswer = 1;
        }
    }
};

} // namespace

TEST(SolvingThreadStack, TwoKilobytesAPlyOfTheLargestOddStipulation)
{
    const struct {
        uint16_t m_nPlies;
        std::size_t m_nBytes;
    } cases[] = {{3, 1u << 20}, {512, 1u << 20}, {513, 1050624}, {1000, 2045952}, {0, 65535u * 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(StackSizeForStipulation(c.m_nPlies), c.m_nBytes) << c.m_nPlies;
}

// While the regression test is asked for, closing asks even with no problem being solved.
TEST_F(WindowSolvingCommands, ClosingAsksWhileTheRegressionTestIsRequested)
{
    OpenWindow(NarrowToWide(ProblemFile("quit.cp", "1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1 w - - 0 1\n}\n")));
    g_bRegressionRequested = true;
    g_vShownBoxes.clear();
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_NO;
    ChooseMenuCommand(CMD_EXIT);
    PumpFor(200);
    ASSERT_NE(g_pMainWindow.load(), nullptr);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, QUIT_QUESTION_0);
}

// The changes of the shown problem are asked about before the solves: cancelled there, the
// program neither asks about the solves nor closes.
TEST_F(WindowSolvingCommands, ClosingAsksAboutChangesBeforeTheSolves)
{
    OpenWindow(NarrowToWide(ProblemFile(
        "changed.cp", "1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n}\n")));
    ClickInWindow(StipulationUpArrow()); // set-up mode is on: the problem becomes a mate in 10
    ASSERT_EQ(GetCurrentProblem()->m_shPlies, 19);
    PressKey(WXK_F5);
    ASSERT_TRUE(IsCurrentProblemBeingSolved());
    g_vShownBoxes.clear();
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_CANCEL;
    ChooseMenuCommand(CMD_EXIT);
    PumpFor(200);
    ASSERT_NE(g_pMainWindow.load(), nullptr);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"There are changes in the current problem.\nDo you want to save them?");
    EXPECT_TRUE(IsCurrentProblemBeingSolved());
}

// A skip makes a solve that asked for all solutions give fewer: its results must not reach the
// solved-problem files; a first-solution solve keeps them.
TEST_F(WindowSolvingCommands, SkipInAnAllSolutionsPositionSolveTurnsTheSolvedFilesOff)
{
    OpenWindow(NarrowToWide(ProblemFile(
        "skip.cp", "1 #9\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n}\n")));
    g_ProgramOptions.EnableManualEngineControl = true; // the skip command is offered
    ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(12), FieldCentre(28)); // e2-e4
    DragInWindow(FieldCentre(52), FieldCentre(36)); // e7-e5
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    TChessProblem* problem = GetCurrentProblem();
    for (const bool bAll : {false, true}) {
        SCOPED_TRACE(bAll ? "all solutions" : "first solution");
        PressKey(WXK_F5, bAll ? wxMOD_SHIFT : 0);
        ASSERT_TRUE(IsCurrentProblemBeingSolved());
        ASSERT_TRUE(ChooseMenuCommand(CMD_SKIP_MOVE));
        EXPECT_EQ(problem->Solving().m_SolvedProblemsRegister.m_bNoFiles.load(), bAll ? 1 : 0);
        ChooseMenuCommand(CMD_STOP_SOLVING);
        ASSERT_TRUE(PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; }, 30000));
    }
}

// Set-up of a game (a problem without stipulation) starts from where the game stands, once the
// user agrees; refused, the board stays and set-up mode is on.
TEST_F(WindowSolvingCommands, SetUpOfAGameAsksAndTakesItsPosition)
{
    OpenWindow(NarrowToWide(ProblemFile("game.cp", "1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n}\n")));
    ClickInWindow(SET_UP_TOOL);
    ASSERT_TRUE(g_bPositionAccepted);
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* start = problem->m_pStartChessboard;
    DragInWindow(FieldCentre(12), FieldCentre(28)); // e2-e4
    ASSERT_TRUE(PumpUntil([] { return !g_bBoardMoveInProgress.load(); }));
    TChessboard* played = GetShownBoard();
    ASSERT_NE(played, start);
    ASSERT_EQ(played->m_cFields[28] & FIGURE_TYPE_MASK, FIGURE_PAWN);

    g_vShownBoxes.clear();
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_CANCEL;
    ClickInWindow(SET_UP_TOOL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText,
              L"Do you really want to start editting current position?\n(all the moves made so far will be lost in such case)");
    EXPECT_EQ(GetShownBoard(), played);
    EXPECT_FALSE(g_bPositionAccepted);
    EXPECT_EQ(start->m_cFields[28], 0);

    g_nBoxAnswer = MESSAGE_BOX_ANSWER_OK;
    ClickInWindow(SET_UP_TOOL);
    EXPECT_EQ(g_vShownBoxes.size(), 2u);
    EXPECT_EQ(GetShownBoard(), start);
    EXPECT_FALSE(g_bPositionAccepted);
    EXPECT_EQ(start->m_cFields[28] & FIGURE_TYPE_MASK, FIGURE_PAWN);
    EXPECT_EQ(start->m_cFields[12], 0);
}

// A position set up that no mate task can start from stays in set-up mode, whichever way the
// user tries to leave it, and after a navigation that stays on the problem; mended, it is taken.
TEST_F(WindowSolvingCommands, AnIllegalPositionStaysInSetUpMode)
{
    OpenWindow(NarrowToWide(ProblemFile("illegal.cp", "1 #2\n{\n\tFEN: k7/8/8/8/8/8/8/1R5K\n}\n")));
    if (IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    ASSERT_FALSE(IsPlayMode());
    DragInWindow(FieldCentre(1), FieldCentre(0)); // Rb1 to a1: Black's king in check
    ASSERT_NE(GetCurrentProblem()->m_pStartChessboard->m_cFields[0], 0);

    const struct {
        const char* m_pszWay;
        std::function<void()> m_Leave;
    } ways[] = {
        {"set-up tool", [] { ClickInWindow(SET_UP_TOOL); }},
        {"start button", [] { ClickInWindow(wxPoint(30, 480)); }},
        {"F5", [] { PressKey(WXK_F5); }},
        {"menu", [] { ChooseMenuCommand(CMD_TOGGLE_SETUP_MODE); }},
    };
    for (const auto& way : ways) {
        g_vShownBoxes.clear();
        way.m_Leave();
        PumpFor(200);
        ASSERT_EQ(g_vShownBoxes.size(), 1u) << way.m_pszWay;
        EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Black king cannot be checked in the mate task starting postition.") << way.m_pszWay;
        EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Error") << way.m_pszWay;
        EXPECT_FALSE(g_bPositionAccepted) << way.m_pszWay;
        EXPECT_FALSE(IsPlayMode()) << way.m_pszWay;
        EXPECT_FALSE(IsCurrentProblemBeingSolved()) << way.m_pszWay;
    }

    // The ">" arrow to the next problem, Cancel at the save question: the window stays on the
    // problem, and so does set-up mode.
    g_vShownBoxes.clear();
    g_nBoxAnswer = MESSAGE_BOX_ANSWER_CANCEL;
    ClickInWindow(wxPoint(610, 15));
    g_nBoxAnswer = 1;
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"There are changes in the current problem.\nDo you want to save them?");
    EXPECT_FALSE(IsPlayMode());

    // The rook back on b1: the set-up tool takes the position without a word.
    DragInWindow(FieldCentre(0), FieldCentre(1));
    g_vShownBoxes.clear();
    ClickInWindow(SET_UP_TOOL);
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_TRUE(IsPlayMode());
}

// The redo of a Black move says nothing about the new position (a hand-made one names White's
// mate in one here).
TEST_F(WindowSolvingCommands, RedoOfABlackMoveLeavesTheStatusLineEmpty)
{
    OpenWindow(NarrowToWide(ProblemFile("redo.cp", "1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1 w - - 0 1\n}\n")));
    ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(6), FieldCentre(54));  // Qg1-g7
    DragInWindow(FieldCentre(56), FieldCentre(57)); // Ka8-b8
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    EXPECT_EQ(GetStatusText(), L"#1 in current position");
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 1);
    ClickInWindow(REDO_MOVE_BUTTON);
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    EXPECT_EQ(GetShownBoard()->m_LastMove.m_cTo, 57);
    EXPECT_EQ(GetStatusText(), L"");
}

// A redone move leaves the board's state as the make-move left it: the mark of no White move
// yet (which a White move carrying the sort-indication flag keeps) stays through a Black move.
TEST_F(WindowSolvingCommands, RedoOfABlackMoveKeepsTheNoWhiteMoveYetMark)
{
    OpenWindow(NarrowToWide(ProblemFile("redo_mark.cp", "1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1 w - - 0 1\n}\n")));
    ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(6), FieldCentre(54));  // Qg1-g7
    DragInWindow(FieldCentre(56), FieldCentre(57)); // Ka8-b8
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 1);
    {
        CCriticalSectionGuard display(g_csDisplay);
        GetShownBoard()->m_shState |= STATE_NO_WHITE_MOVE_YET;
    }
    ClickInWindow(REDO_MOVE_BUTTON);
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    EXPECT_TRUE(GetShownBoard()->m_shState & STATE_NO_WHITE_MOVE_YET);
}

// A redone Black move is played whatever the engine's verdict on it: here Kxb7 leaves White the
// wrong bishop with its a-pawn (the make-move answers that White can no longer mate), yet it is
// the move the line holds, with no box.
TEST_F(WindowSolvingCommands, RedoPlaysABlackMoveThatEndsTheMate)
{
    OpenWindow(NarrowToWide(ProblemFile("wrong_bishop.cp", "1 #3\n//!VARIANTS\n//!{Main variant} Rb6-b7 Ka8:b7\n"
                                                           "//!ENDVARIANTS\n{\n\tFEN: k7/8/1R6/8/P7/2B5/8/4K3 w - - 0 1\n}\n")));
    if (!IsPlayMode())
        ClickInWindow(SET_UP_TOOL);
    ASSERT_EQ(g_mapRedoLists[GetCurrentProblem()->m_nNumber].size(), 2u);
    g_vShownBoxes.clear();
    ClickInWindow(REDO_MOVE_BUTTON);
    ClickInWindow(REDO_MOVE_BUTTON);
    EXPECT_TRUE(g_vShownBoxes.empty()) << (g_vShownBoxes.empty() ? std::string() : WideToNarrow(g_vShownBoxes[0].m_sText));
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 2);
    EXPECT_EQ(GetShownBoard()->m_cFields[49], BLACK_KING); // b7
    EXPECT_TRUE(g_mapRedoLists[GetCurrentProblem()->m_nNumber].empty());
    EXPECT_EQ(GetStatusText(), L"");
}

// The redo of a White move that stalemates Black in a mate-in-n problem names the stalemate,
// with no box.
TEST_F(WindowSolvingCommands, RedoOfAStalematingWhiteMoveSaysStalemate)
{
    OpenWindow(NarrowToWide(ProblemFile("stalemate.cp", "1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\n}\n")));
    ClickInWindow(SET_UP_TOOL);
    DragInWindow(FieldCentre(2), FieldCentre(50)); // Qc1-c7
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 1);
    ClickInWindow(MOVE_BACK_BUTTON);
    ASSERT_EQ(GetShownBoard(), GetCurrentProblem()->m_pStartChessboard);
    SetStatusText(std::wstring());
    g_vShownBoxes.clear();
    ClickInWindow(REDO_MOVE_BUTTON);
    EXPECT_TRUE(g_vShownBoxes.empty()) << (g_vShownBoxes.empty() ? std::string() : WideToNarrow(g_vShownBoxes[0].m_sText));
    ASSERT_EQ(GetShownBoard()->m_shPliesAtRoot - GetShownBoard()->m_shPliesLeft, 1);
    EXPECT_EQ(GetShownBoard()->m_cFields[50], WHITE_QUEEN);
    EXPECT_EQ(GetStatusText(), L"Stalemate");
    EXPECT_TRUE(g_mapRedoLists[GetCurrentProblem()->m_nNumber].empty());
}

// An enlarged progress area follows the length of analysis that the menu changes: up to 60
// plies it is 82 pixels taller, from 61 plies 152.
TEST_F(WindowSolvingCommands, EnlargedProgressAreaFollowsTheStipulationChange)
{
    OpenWindow(NarrowToWide(ProblemFile("long.cp", "1 #30\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1 w - - 0 1\n}\n")));
    ASSERT_EQ(GetCurrentProblem()->m_shPlies, 59);
    const auto height = [] { return g_pMainWindow.load()->GetClientSize().GetHeight(); };
    if (!g_bProgressAreaEnlarged) {
        ASSERT_TRUE(ChooseMenuCommand(CMD_TOGGLE_PROGRESS_AREA));
    }
    ASSERT_TRUE(g_bProgressAreaEnlarged);
    ASSERT_TRUE(PumpUntil([&] { return height() >= MAIN_CLIENT_HEIGHT + 82; }, 3000));
    const int enlarged = height();
    ASSERT_TRUE(ChooseMenuCommand(CMD_INCREASE_STIPULATION));
    ASSERT_EQ(GetCurrentProblem()->m_shPlies, 61);
    EXPECT_TRUE(PumpUntil([&] { return height() == enlarged + 70; }, 3000)) << height() - enlarged;
    ChooseMenuCommand(CMD_TOGGLE_PROGRESS_AREA);
    EXPECT_FALSE(g_bProgressAreaEnlarged);
}
