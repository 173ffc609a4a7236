// Going to another problem settles what the one left behind had open (its move-comment editor),
// and a new problem gets the tablebase answers kept for its position. On the board: a move made
// by hand in a problem without stipulation gets the engine's answer, and every change of the
// start position in set-up mode says what the precalculated data knows of the new position.
#include "move_list_points.h"
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <algorithm>

namespace {

const wxPoint NEXT_PROBLEM_ARROW(610, 15);
const wxPoint PREVIOUS_PROBLEM_ARROW(12, 15);

} // namespace

TEST(WindowNavigation, GoingToTheNextProblemCommitsTheOpenMoveComment)
{
    // K+R against K, mate in 3, with a main variant; problem 2 has a main variant of its own.
    const std::string path = TestDirectory() + "/navigation_comment.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                        "//!{Main variant} Rd1-d2[quiet] Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4 Kh8-g8 Rd4-d5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n"
                        "2 #2\n//!VARIANTS\n//!{Main variant} Qd1-d7[calm] Ke8-f8 Qd7-f7\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 4k3/8/4K3/8/8/8/8/3Q4\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* first = GetCurrentProblem();
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    ClickInWindow(REDO_MOVE_BUTTON);
    ChooseMenuCommand(CMD_EDIT_MOVE_COMMENT);
    ASSERT_TRUE(IsCommentEditorOpen());
    auto* editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(505));
    ASSERT_NE(editor, nullptr);
    editor->SetValue("loud");
    // The comment is a change of problem 1: its save question is answered Yes.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 6;
    ClickInWindow(NEXT_PROBLEM_ARROW);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_EQ(first->m_mapVariants[L"Main variant"].m_vMoves[0].m_sComment, L"loud");
    EXPECT_NE(ReadTextFile(path).find("Rd1-d2[loud]"), std::string::npos) << ReadTextFile(path);
    EXPECT_EQ(GetCurrentProblem()->m_mapVariants[L"Main variant"].m_vMoves[0].m_sComment, L"calm");
    EXPECT_FALSE(IsCurrentProblemModified());
    g_nBoxAnswer = 1;
    CloseWindow();
}

TEST(WindowNavigation, AfterComingBackAClickOnAForkMarkShowsItsFirstVariantAgain)
{
    const std::string path = TestDirectory() + "/navigation_variants.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                        "//!{Main variant} Rd1-d2 Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4\n"
                        "//!{Alpha} Rd1-d2 Kh8-g8 Rd2-e2 Kg8-h8 Re2-e3\n"
                        "//!{Beta} Rd1-d2 Kh8-g8 Rd2-f2\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n"
                        "2 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(REDO_MOVE_BUTTON, wxMOUSE_BTN_RIGHT); // the main variant played out
    PumpFor(100);
    ClickInWindow(ForkMarkPoint(2));
    ASSERT_EQ(GetStatusText(), L"Alpha");
    PumpFor(700); // no double click
    ClickInWindow(ForkMarkPoint(2));
    ASSERT_EQ(GetStatusText(), L"Beta");
    ClickInWindow(NEXT_PROBLEM_ARROW);
    ClickInWindow(PREVIOUS_PROBLEM_ARROW);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 1u);
    PumpFor(100);
    // A first click again, not the third of a series (which would show the main variant).
    ClickInWindow(ForkMarkPoint(2));
    EXPECT_EQ(GetStatusText(), L"Alpha");
    CloseWindow();
}

TEST(WindowNavigation, ANewProblemGetsTheTablebaseAnswersKeptForItsPosition)
{
    // The answer an earlier run cached for the kings on e1 and e8, the position a new problem has.
    const std::string kingsPath = TestDirectory() + "/kings_only.cp";
    WriteTextFile(kingsPath, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    {
        TChessProblemCollection collection;
        ReadProblemFile(NarrowToWide(kingsPath), collection, false);
        TChessboard& start = *collection.m_mapProblems.at(1)->m_pStartChessboard;
        char fen[FEN_BUFFER_SIZE];
        start.WriteFEN(fen, false, 64);
        std::string key = fen;
        std::replace(key.begin(), key.end(), ' ', '_');
        TLiChessAnswer answer;
        answer.m_cResult = 0;
        const TLiChessMove moves[] = {{4, 3, 0, 0, 0, 0, 0}}; // Ke1-d1: a draw
        answer.SetMoves(moves, 1);
        PurgeLiChessCache();
        ASSERT_TRUE(SaveLiChessCacheRecord(key.c_str(), answer, start));
        collection.Clear();
    }
    const std::string path = TestDirectory() + "/navigation_tablebase.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    ClearLiChessCache();
    g_vShownBoxes.clear();
    PressKey('N', wxMOD_CONTROL);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    TLiChessAnswer found;
    EXPECT_TRUE(FindLiChessCacheAnswer(*GetShownBoard(), found));
    CloseWindow();
    PurgeLiChessCache();
}

// Which problem was shown last is the problem of the board shown, whichever problem is current.
TEST(WindowNavigation, TheLastShownProblemIsTheProblemOfTheBoardShown)
{
    const std::string path = TestDirectory() + "/last_shown.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n2 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/3Q4\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* first = GetCurrentProblem();
    TChessProblem* second = g_ProblemCollection.m_mapProblems.at(2);
    ASSERT_EQ(g_pLastShownProblem.load(), first);
    ShowChessboard(second->m_pStartChessboard, false, true);
    EXPECT_EQ(g_pLastShownProblem.load(), second);
    ShowChessboard(first->m_pStartChessboard, false, true);
    EXPECT_EQ(g_pLastShownProblem.load(), first);
    CloseWindow();
}

TEST(WindowHandMoves, AMoveWithoutStipulationGetsTheEnginesAnswerAndNavigationForgetsTheLine)
{
    const std::string path = TestDirectory() + "/hand_game.cp";
    WriteTextFile(path, "UTF-8\n\n\n1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n}\n"
                        "2 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    ClickInWindow(SET_UP_TOOL); // accepts the start position
    TChessProblem* game = GetCurrentProblem();
    TChessboard* start = game->m_pStartChessboard;
    ASSERT_EQ(GetShownBoard(), start);
    g_vShownBoxes.clear();
    DragInWindow(FieldCentre(12), FieldCentre(28)); // e2-e4
    ASSERT_TRUE(PumpUntil([start] {
        const TChessboard* shown = GetShownBoard();
        return shown && shown->m_pPrevious && shown->m_pPrevious->m_pPrevious == start && CountRunningSolvingThreads(-1) == 0 &&
               !g_bBoardMoveInProgress.load();
    }, 30000));
    const TChessboard* answered = GetShownBoard();
    EXPECT_EQ(answered->m_pPrevious->m_LastMove.m_cFrom, 12);
    EXPECT_EQ(answered->m_pPrevious->m_LastMove.m_cTo, 28);
    EXPECT_GE(answered->m_LastMove.m_cFrom, 48); // Black's answer
    EXPECT_TRUE(g_vShownBoxes.empty());
    // The line played by hand starts with the position after the hand move.
    EXPECT_EQ(game->m_pLineStartChessboard, answered->m_pPrevious);
    // Shown again, the problem starts a new line.
    ClickInWindow(NEXT_PROBLEM_ARROW);
    ASSERT_EQ(GetCurrentProblem()->m_nNumber, 2u);
    ClickInWindow(PREVIOUS_PROBLEM_ARROW);
    ASSERT_EQ(GetCurrentProblem(), game);
    EXPECT_EQ(game->m_pLineStartChessboard, nullptr);
    CloseWindow();
}

TEST(WindowHandMoves, SetUpEditsShowWhatThePrecalculatedDataKnows)
{
    const std::string path = TestDirectory() + "/set_up_info.cp";
    WriteTextFile(path, "UTF-8\n1 #2\n{\n\tFEN: 4k3/8/4K3/8/8/8/8/7Q\n}\n");
    OpenWindow(NarrowToWide(path));
    ASSERT_FALSE(g_bPositionAccepted); // a file opens in set-up mode
    TChessboard* start = GetCurrentProblem()->m_pStartChessboard;
    // No data is at hand: the note is the count of white and black men.
    ClickInWindow(wxPoint(PALETTE_LEFT + 2 * 32 + 16, 40)); // the white rook into the hand
    ClickInWindow(FieldCentre(0));                         // placed on a1
    ASSERT_EQ(start->m_cFields[0], FIGURE_WHITE | FIGURE_ROOK);
    EXPECT_EQ(GetStatusText(), L"3+1");
    PumpFor(700); // no double click
    DragInWindow(FieldCentre(0), FieldCentre(1)); // the rook to b1
    ASSERT_EQ(start->m_cFields[1], FIGURE_WHITE | FIGURE_ROOK);
    ASSERT_EQ(start->m_cFields[0], 0);
    SetStatusText(std::wstring());
    DragInWindow(FieldCentre(1), FieldCentre(2)); // and on to c1
    EXPECT_EQ(GetStatusText(), L"3+1");
    DragInWindow(FieldCentre(7), wxPoint(415, 300)); // the queen off the board
    ASSERT_EQ(start->m_cFields[7], 0);
    EXPECT_EQ(GetStatusText(), L"2+1");
    ClickInWindow(FieldCentre(2), wxMOUSE_BTN_RIGHT); // the rook taken off
    ASSERT_EQ(start->m_cFields[2], 0);
    EXPECT_EQ(GetStatusText(), L"1+1");
    CloseWindow();
}
