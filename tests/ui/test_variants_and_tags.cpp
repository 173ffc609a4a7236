// Stored variants and tags from the window: showing a variant (cut at the stipulation, refused
// at an illegal move), storing the shown line under a name, and the tag editor, each written to
// the problem file and read back.
#include "move_list_points.h"
#include "window_test_support.h"
#include "ui/variant_clicks.h"

#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

namespace {

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

// A key as it reaches the window from the focused editor.
void KeyInto(wxWindow* control, int keyCode)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(key);
    PumpFor(50);
}

wxComboBox* Editor(int id)
{
    return dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(id));
}

// Types the text into the open editor and presses Enter.
void Enter(int id, const wchar_t* text)
{
    wxComboBox* editor = Editor(id);
    ASSERT_NE(editor, nullptr);
    editor->SetValue(text);
    KeyInto(editor, WXK_RETURN);
}

size_t RedoMoves()
{
    return g_mapRedoLists[GetCurrentProblem()->m_nNumber].size();
}

// K+R against K, mate in 3; the main variant has 7 plies.
const char* const ROOK_FILE = "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                              "//!{Main variant} Rd1-d2[quiet] Kh8-g8 Rd2-d3 Kg8-h8 Rd3-d4 Kh8-g8 Rd4-d5\n"
                              "//!{Bad} Rd1-d2 Kh8-g8 Rd2-e3\n//!ENDVARIANTS\n"
                              "{\n\tFEN: 7k/8/8/8/8/8/8/K2R4\n}\n"
                              "2 #2\n//#TAGS\n//#endgame\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

class WindowVariants : public testing::Test {
protected:
    void SetUp() override
    {
        m_sPath = TestDirectory() + "/variants_and_tags.cp";
        WriteTextFile(m_sPath, ROOK_FILE);
        OpenWindow(NarrowToWide(m_sPath));
        g_vShownBoxes.clear();
    }
    void TearDown() override
    {
        g_nBoxAnswer = 1;
        CloseWindow();
    }
    // Saves with Ctrl+S and reads the file into the window again.
    void SaveAndReopen()
    {
        PressKey('S', wxMOD_CONTROL);
        ASSERT_FALSE(IsCurrentProblemModified());
        ASSERT_TRUE(OpenProblemFile(NarrowToWide(m_sPath), false));
    }
    std::string m_sPath;
};

} // namespace

TEST_F(WindowVariants, ShowingAVariantLongerThanTheStipulation)
{
    TChessProblem* problem = GetCurrentProblem();
    // Opening the file has shown the main variant already (the setting is on).
    EXPECT_EQ(RedoMoves(), 5u);
    ClickInWindow(MOVE_BACK_BUTTON);
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    // The plies of #3 are played and taken back: the start position with 5 moves to redo.
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(RedoMoves(), 5u);
    EXPECT_EQ(GetStatusText(), L"The stored variant is too long: 4 moves");
    EXPECT_TRUE(g_vShownBoxes.empty());
    ClickInWindow(REDO_MOVE_BUTTON);
    const TChessboard* board = GetShownBoard();
    ASSERT_NE(board, problem->m_pStartChessboard);
    EXPECT_EQ(board->m_LastMove.m_cFrom, 3); // Rd1-d2
    EXPECT_EQ(board->m_LastMove.m_cTo, 11);
    EXPECT_EQ(RedoMoves(), 4u);

    // A variant whose third move cannot be made: the box names it, the start position stays.
    ChooseMenuCommand(CMD_SHOW_VARIANT);
    ASSERT_TRUE(IsVariantEditorOpen());
    Enter(504, L"Bad");
    EXPECT_FALSE(IsVariantEditorOpen());
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Move Rd2-e3 in the stored variant is invalid");
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(RedoMoves(), 0u);
}

TEST_F(WindowVariants, StoredLineKeepsCommentsAndRoundTrips)
{
    TChessProblem* problem = GetCurrentProblem();
    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    ClickInWindow(REDO_MOVE_BUTTON);
    ClickInWindow(REDO_MOVE_BUTTON);
    ChooseMenuCommand(CMD_SAVE_VARIANT);
    wxComboBox* editor = Editor(504);
    ASSERT_NE(editor, nullptr);
    // The main variant's name comes first and once.
    ASSERT_EQ(editor->GetCount(), 2u);
    EXPECT_EQ(editor->GetString(0), "Main variant");
    EXPECT_EQ(editor->GetString(1), "Bad");
    Enter(504, L"  {Try}  ");
    EXPECT_FALSE(IsVariantEditorOpen());
    ASSERT_EQ(problem->m_mapVariants.count(L"Try"), 1u);
    const TVariant stored = problem->m_mapVariants[L"Try"];
    ASSERT_EQ(stored.m_vMoves.size(), 2u);
    EXPECT_EQ(stored.m_vMoves[0].m_sText, "Rd1-d2");
    EXPECT_EQ(stored.m_vMoves[0].m_sComment, L"quiet"); // from the main variant
    EXPECT_EQ(stored.m_vMoves[1].m_sText, "Kh8-g8");

    // Storing the same line again under the name changes nothing and asks nothing.
    ChooseMenuCommand(CMD_SAVE_VARIANT);
    Enter(504, L"Try");
    EXPECT_TRUE(IsVariantEditorOpen());
    EXPECT_TRUE(g_vShownBoxes.empty());
    KeyInto(Editor(504), WXK_ESCAPE);
    EXPECT_FALSE(IsVariantEditorOpen());

    // The English main-variant name between braces finds the main variant to delete.
    g_nBoxAnswer = 6;
    ChooseMenuCommand(CMD_REMOVE_VARIANT);
    Enter(504, L"{Main variant}");
    EXPECT_EQ(problem->m_mapVariants.count(L"Main variant"), 0u);

    SaveAndReopen();
    TChessProblem* reread = GetCurrentProblem();
    ASSERT_EQ(reread->m_mapVariants.count(L"Try"), 1u);
    EXPECT_TRUE(reread->m_mapVariants[L"Try"].IsEqual(stored));
    EXPECT_EQ(reread->m_mapVariants.count(L"Main variant"), 0u);
    EXPECT_EQ(reread->m_mapVariants.size(), 2u);
}

TEST_F(WindowVariants, TagEditorInsertsAndDeletesAndRoundTrips)
{
    // The tags known are the open file's: those of a file opened before, or of one that failed
    // to open, are gone.
    ASSERT_TRUE(OpenProblemFile(NarrowToWide(TestDirectory() + "/sample_problems.cp"), false));
    EXPECT_TRUE(g_setAllTags.count(L"mating pattern"));
    const std::string broken = TestDirectory() + "/broken_tags.cp";
    WriteTextFile(broken, "UTF-8\n1 #2\n//#TAGS\n//#stray\n{ W: Ke1 B: Ke8, Xa1 }\n");
    ASSERT_TRUE(OpenProblemFile(NarrowToWide(m_sPath), false));
    EXPECT_FALSE(OpenProblemFile(NarrowToWide(broken), false));
    EXPECT_EQ(g_setAllTags, std::set<std::wstring>({L"endgame"}));
    g_vShownBoxes.clear();
    TChessProblem* problem = GetCurrentProblem();
    // Nothing to delete on a problem without tags: a note, no editor.
    PressKey('T', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_FALSE(IsTagEditorOpen());
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"No tags are assigned to this problem");
    g_vShownBoxes.clear();

    // A tag of another problem goes on at once.
    PressKey('T', wxMOD_CONTROL);
    ASSERT_TRUE(IsTagEditorOpen());
    ASSERT_EQ(Editor(503)->GetCount(), 1u);
    Enter(503, L"endgame");
    EXPECT_FALSE(IsTagEditorOpen());
    EXPECT_TRUE(g_vShownBoxes.empty());
    EXPECT_EQ(problem->m_setTags, std::set<std::wstring>({L"endgame"}));

    // A new tag asks; Cancel changes nothing and keeps the editor open.
    PressKey('T', wxMOD_CONTROL);
    g_nBoxAnswer = 2;
    Enter(503, L"Endgame ");
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Are you sure you want to create a new tag:\nEndgame ");
    EXPECT_TRUE(IsTagEditorOpen());
    EXPECT_EQ(g_setAllTags.count(L"Endgame "), 0u);
    g_nBoxAnswer = 1;
    Enter(503, L"Endgame ");
    EXPECT_FALSE(IsTagEditorOpen());
    EXPECT_EQ(problem->m_setTags, std::set<std::wstring>({L"endgame", L"Endgame "}));

    SaveAndReopen();
    problem = GetCurrentProblem();
    EXPECT_EQ(problem->m_setTags, std::set<std::wstring>({L"endgame", L"Endgame "}));

    // Deleting the last use of a tag drops it from the file's tags; one still used stays.
    for (const wchar_t* tag : {L"Endgame ", L"endgame"}) {
        PressKey('T', wxMOD_CONTROL | wxMOD_SHIFT);
        ASSERT_TRUE(IsTagEditorOpen());
        Enter(503, tag);
        EXPECT_FALSE(IsTagEditorOpen());
    }
    EXPECT_TRUE(problem->m_setTags.empty());
    EXPECT_EQ(g_setAllTags, std::set<std::wstring>({L"endgame"}));
}

// The presentation plays on a thread of its own.
class WindowVariantPresentationThreads : public WindowVariants {};

TEST_F(WindowVariantPresentationThreads, PausesResumesAndStops)
{
    ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT);
    // 200 ms a move from here on; asked for before, the regression test would keep the menu busy.
    g_bRegressionRequested = true;
    EXPECT_TRUE(IsMenuItemEnabled(278));
    ASSERT_TRUE(PumpUntil([] { return g_cVariantAnimationState == 0; }, 10000));
    const TChessboard* board = GetShownBoard();
    EXPECT_EQ(board->m_shPliesLeft, 0);
    EXPECT_EQ(board->m_LastMove.m_cFrom, 19); // Rd3-d4, the fifth ply
    EXPECT_EQ(board->m_LastMove.m_cTo, 27);
    EXPECT_EQ(GetStatusText(), L"The stored variant is too long: 4 moves");

    // Again from the start, at the usual pace (1.6 s a move; a command chosen by keys from the
    // menu takes a second, more on a busy machine): paused after the first move it stays, and
    // resumed it plays on to the end; paused again, a stop ends it early.
    g_bRegressionRequested = false;
    UpdateMenusAndButtons();
    for (const bool bStop : {false, true}) {
        SCOPED_TRACE(bStop ? "stopped while paused" : "resumed");
        ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT);
        ASSERT_TRUE(PumpUntil([] { return GetShownBoard()->m_shPliesLeft == 4; }, 5000));
        EXPECT_TRUE(IsMenuItemEnabled(143));
        ChooseMenuCommand(CMD_PAUSE_SOLVING);
        EXPECT_EQ(g_cVariantAnimationState, 2);
        EXPECT_TRUE(IsMenuItemEnabled(144));
        EXPECT_FALSE(IsMenuItemEnabled(143));
        // The move in progress is played out; then the board stays for longer than a move takes.
        ASSERT_TRUE(PumpUntil([] { return !g_bBoardMoveInProgress.load(); }, 5000));
        const uint16_t paused = GetShownBoard()->m_shPliesLeft;
        PumpFor(1700);
        EXPECT_EQ(GetShownBoard()->m_shPliesLeft, paused);
        if (bStop) {
            ChooseMenuCommand(CMD_STOP_VARIANT_ANIMATION);
            ASSERT_TRUE(PumpUntil([] { return g_cVariantAnimationState == 0; }, 5000));
            EXPECT_EQ(GetShownBoard()->m_shPliesLeft, paused);
            EXPECT_GT(paused, 0);
        } else {
            ChooseMenuCommand(CMD_RESUME_SOLVING);
            EXPECT_EQ(g_cVariantAnimationState, 1);
            ASSERT_TRUE(PumpUntil([] { return g_cVariantAnimationState == 0; }, 15000));
            EXPECT_EQ(GetShownBoard()->m_shPliesLeft, 0);
        }
    }
}

TEST_F(WindowVariants, CommentEditorTakesOutBrackets)
{
    TChessProblem* problem = GetCurrentProblem();
    // At the start position there is no move to comment: the item is disabled, so no input
    // reaches the command; the command itself refuses as well.
    EXPECT_FALSE(IsMenuItemEnabled(CMD_EDIT_MOVE_COMMENT));
    Window()->ExecuteCommand(CMD_EDIT_MOVE_COMMENT);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_TRUE(g_vShownBoxes.empty());

    ChooseMenuCommand(CMD_SHOW_MAIN_VARIANT);
    ClickInWindow(REDO_MOVE_BUTTON);
    ChooseMenuCommand(CMD_EDIT_MOVE_COMMENT);
    ASSERT_TRUE(IsCommentEditorOpen());
    wxTextCtrl* editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(505));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "quiet");
    TVariant& main = problem->m_mapVariants[L"Main variant"];
    // Escape gives the comment back.
    editor->SetValue("loud");
    EXPECT_EQ(main.m_vMoves[0].m_sComment, L"loud");
    KeyInto(editor, WXK_ESCAPE);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_EQ(main.m_vMoves[0].m_sComment, L"quiet");

    ChooseMenuCommand(CMD_EDIT_MOVE_COMMENT);
    editor = dynamic_cast<wxTextCtrl*>(g_pMainWindow.load()->FindWindow(505));
    ASSERT_NE(editor, nullptr);
    editor->SetValue("a]b");
    KeyInto(editor, WXK_RETURN);
    EXPECT_FALSE(IsCommentEditorOpen());
    EXPECT_EQ(main.m_vMoves[0].m_sComment, L"ab");
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Komentarze nie mogą zawierać znaku ']'");

    SaveAndReopen();
    EXPECT_EQ(GetCurrentProblem()->m_mapVariants[L"Main variant"].m_vMoves[0].m_sComment, L"ab");
}

TEST_F(WindowVariants, RenameFollowsTheBestVariantAndRefusesATakenName)
{
    TChessProblem* problem = GetCurrentProblem();
    // The shown line with its redo moves follows the main variant furthest: nothing to rename.
    ChooseMenuCommand(CMD_SHOW_VARIANT);
    Enter(504, L"Main variant");
    ClickInWindow(REDO_MOVE_BUTTON);
    ClickInWindow(REDO_MOVE_BUTTON);
    // The rename is in the popup of the main-variant mark, greyed here.
    const wxPoint mark = MainVariantMarkPoint();
    TPopupChoice popup = ChoosePopupMenuItem(mark, CMD_RENAME_VARIANT);
    ASSERT_TRUE(popup.m_bOpened);
    EXPECT_EQ(popup.m_setEnabled, (std::set<int>{CMD_SAVE_MAIN_VARIANT, CMD_SAVE_VARIANT, CMD_SHOW_MAIN_VARIANT, CMD_SHOW_VARIANT,
                                                 CMD_ANIMATE_MAIN_VARIANT, CMD_ANIMATE_VARIANT, CMD_REMOVE_VARIANT}));
    EXPECT_FALSE(popup.m_bChosen);
    EXPECT_EQ(Editor(504), nullptr);

    // The same line under another name, without a main variant: it leads, and the rename goes
    // to it; a taken name is refused.
    problem->m_mapVariants[L"Mine"] = problem->m_mapVariants[L"Main variant"];
    problem->m_mapVariants[L"Mine"].m_sName = L"Mine";
    problem->m_mapVariants.erase(L"Main variant");
    popup = ChoosePopupMenuItem(mark, CMD_RENAME_VARIANT);
    EXPECT_EQ(popup.m_setEnabled, (std::set<int>{CMD_SAVE_MAIN_VARIANT, CMD_SAVE_VARIANT, CMD_SHOW_VARIANT, CMD_ANIMATE_VARIANT,
                                                 CMD_RENAME_VARIANT, CMD_REMOVE_VARIANT}));
    ASSERT_TRUE(popup.m_bChosen);
    ASSERT_NE(Editor(504), nullptr);
    ASSERT_EQ(Editor(504)->GetValue(), "Mine");
    g_vShownBoxes.clear();
    Enter(504, L"Bad");
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Cannot rename variant \"Mine\" to \"Bad\" (such variant already exists)");
    ASSERT_TRUE(ChoosePopupMenuItem(mark, CMD_RENAME_VARIANT).m_bChosen);
    Enter(504, L"Yours");
    EXPECT_EQ(problem->m_mapVariants.count(L"Mine"), 0u);
    EXPECT_EQ(problem->m_mapVariants.count(L"Yours"), 1u);
}

TEST_F(WindowVariants, NewProblemFromTheInitialPosition)
{
    // The item is there when the customized version starts with Ctrl and Shift held.
    CloseWindow();
    const std::string options = GetProgramOptionsPath();
    WriteTextFile(options, "[chess]\nLanguageId=1\nCustomizedVersion=1\n");
    {
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_CONTROL);
        sim.KeyDown(WXK_SHIFT);
        PumpUntil([] { return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT); }, 2000);
        OpenWindow(NarrowToWide(m_sPath));
        sim.KeyUp(WXK_SHIFT);
        sim.KeyUp(WXK_CONTROL);
        PumpUntil([] { return !wxGetKeyState(WXK_CONTROL) && !wxGetKeyState(WXK_SHIFT); }, 2000);
    }
    std::filesystem::remove(options);
    g_ProgramOptions.CustomizedVersion = false;
    ASSERT_TRUE(ChooseMenuCommand(CMD_NEW_PROBLEM_FROM_INITIAL_POSITION));
    TChessProblem* problem = GetCurrentProblem();
    EXPECT_EQ(problem->m_nNumber, 3u);
    EXPECT_EQ(problem->m_cProblemType, 4);
    EXPECT_EQ(problem->m_shPlies, 255);
    EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
    EXPECT_EQ(problem->m_pStartChessboard->m_cFields[4] & 0x1F, FIGURE_KING);
    EXPECT_FALSE(g_bPositionAccepted);
}

// Stored moves are checked against the position before they are shown or presented: the figure
// on the from field must be the one the text names, and the move must be legal.
TEST(WindowVariantMoveCheck, MovesThatDoNotFitThePositionAreRefused)
{
    const std::string path = TestDirectory() + "/variant_move_check.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #3\n//!VARIANTS\n"
                        "//!{Castling} 0-0\n//!{Letter} Nd1-d2 Kh8-g8\n//!{Rook} Rd1-d2 Kh8-g8\n"
                        "//!{Straight} e4-e5\n//!ENDVARIANTS\n"
                        "{\n\tFEN: 7k/8/8/4p3/4P3/8/8/3RK3\n}\n");
    OpenWindow(NarrowToWide(path));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    struct Case {
        const wchar_t* name;
        int command;
        const wchar_t* box; // nullptr: shown without a box
        size_t redoMoves;
    };
    const Case cases[] = {
        // The rook on d1 may go to d2, but the text names a knight.
        {L"Letter", CMD_SHOW_VARIANT, L"Move Nd1-d2 in the stored variant is invalid", 0},
        {L"Letter", CMD_ANIMATE_VARIANT, L"Move Nd1-d2 in the stored variant is invalid", 0},
        // The king's side has no rook; a pawn does not take straight ahead.
        {L"Castling", CMD_SHOW_VARIANT, L"Move 0-0 in the stored variant is invalid", 0},
        {L"Straight", CMD_SHOW_VARIANT, L"Move e4-e5 in the stored variant is invalid", 0},
        {L"Rook", CMD_SHOW_VARIANT, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToNarrow(c.name) << " by command " << c.command);
        g_vShownBoxes.clear();
        ASSERT_TRUE(ChooseMenuCommand(c.command));
        ASSERT_TRUE(IsVariantEditorOpen());
        auto* editor = dynamic_cast<wxComboBox*>(g_pMainWindow.load()->FindWindow(504));
        ASSERT_NE(editor, nullptr);
        editor->SetValue(c.name);
        PressKey(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([] { return !IsVariantEditorOpen() && g_cVariantAnimationState == 0; }, 10000));
        if (c.box) {
            ASSERT_EQ(g_vShownBoxes.size(), 1u);
            EXPECT_EQ(g_vShownBoxes[0].m_sText, c.box);
        } else {
            EXPECT_TRUE(g_vShownBoxes.empty());
        }
        EXPECT_EQ(GetShownBoard(), problem->m_pStartChessboard);
        EXPECT_EQ(g_mapRedoLists[problem->m_nNumber].size(), c.redoMoves);
    }
    CloseWindow();
}
