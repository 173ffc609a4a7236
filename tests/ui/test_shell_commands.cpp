// The shell's commands on other files and programs, chosen from the menus by keys: the FEN
// search of a text file, appending and removing the problems of another file, its tag names,
// the temporary-register files, the help files and a second instance, the processor affinity,
// the About box and the mate-doubtful probe.
#include "window_test_support.h"

#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "temporary_register/register_files.h"
#include "ui/menu_commands.h"
#include "ui/options_dialog.h"
#include "ui/shell_commands.h"
#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace {

// The cast yields null when no window is open or the main window is of another type; the caller
// dereferences the result at once, so OpenWindow has to come first.
TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

// The numbers are the keys of the map, in its order, not the m_nNumber of the problems; a test
// that renumbers has to check that member separately.
std::vector<int32_t> Numbers()
{
    std::vector<int32_t> numbers;
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        numbers.push_back(number);
    return numbers;
}

// Zero stands for no current problem, so a comparison with a real number fails cleanly instead of
// dereferencing null.
uint32_t Shown()
{
    return GetCurrentProblem() ? GetCurrentProblem()->m_nNumber : 0;
}

// A hook on the next modal dialogs with a timer of a tenth of a second that acts on the open one.
class TTimedDialogHook : public wxModalDialogHook {
public:
    // The timer events are delivered by the event loop that the modal dialog itself runs, which is
    // how the hook can act while the test is still inside the call that opened the dialog.
    TTimedDialogHook()
    {
        Register();
        // Ticks count only while a dialog is open. The count is not set back between dialogs, so a
        // second dialog under the same hook goes on from where the first one stopped.
        m_Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_pDialog)
                Tick(*m_pDialog, ++m_nTicks);
        });
        m_Timer.Start(100);
    }
    // The derived part is already destroyed here and Tick has no body at this level, so the timer
    // must be stopped before anything else.
    ~TTimedDialogHook() override
    {
        m_Timer.Stop();
        Unregister();
    }
    // wxID_NONE lets the dialog open as usual; any other value would be taken as the result of
    // ShowModal and the dialog would not appear at all.
    int Enter(wxDialog* dialog) override
    {
        m_pDialog = dialog;
        return wxID_NONE;
    }
    // With the pointer cleared, later ticks do nothing and cannot reach a dialog that has been
    // closed and perhaps destroyed.
    void Exit(wxDialog*) override { m_pDialog = nullptr; }

protected:
    // Called about every 100 ms with the open dialog and the running count, which starts at 1;
    // derived hooks space their actions by taking the count modulo some number.
    virtual void Tick(wxDialog& dialog, int ticks) = 0;

private:
    wxDialog* m_pDialog = nullptr;
    int m_nTicks = 0;
    wxTimer m_Timer;
};

// Takes any modal dialog with Enter (its default button), as a user accepting its defaults.
class TAcceptDialogsByEnter : public TTimedDialogHook {
    void Tick(wxDialog&, int ticks) override
    {
        // Every fifth tick is half a second. The key goes to whatever has the keyboard focus, and
        // it is repeated, so one sent before the dialog was ready to take it is followed by
        // another.
        if (ticks % 5 == 0)
            wxUIActionSimulator().Char(WXK_RETURN);
    }
};

// Clicks, as the user does, the controls of the given ids in turn in the next modal dialog, a
// few tenths of a second apart; a dialog still open 90 seconds later is ended by hand.
class TClickInDialog : public TTimedDialogHook {
public:
    // The ids are used up in order and only once, so a dialog that is opened a second time needs a
    // new hook.
    explicit TClickInDialog(std::vector<int> ids)
        : m_vIds(std::move(ids))
    {
    }

private:
    void Tick(wxDialog& dialog, int ticks) override
    {
        // 900 ticks of 100 ms are the 90 seconds. Ending the dialog lets the menu command return,
        // so a control that did not react makes the test fail instead of hanging the run.
        if (ticks >= 900) {
            dialog.EndModal(wxID_CANCEL);
            return;
        }
        // Clicks fall on ticks 4, 8, 12 and so on, 0.4 seconds apart, which leaves the dialog time
        // to handle one before the next. Once the ids run out, only the time limit above still
        // acts.
        if (ticks % 4 != 0 || m_nNext >= m_vIds.size())
            return;
        // The index moves on even when no control has the id, so an unknown id is skipped rather
        // than tried again.
        if (wxWindow* control = dialog.FindWindow(m_vIds[m_nNext++])) {
            const wxRect rect = control->GetScreenRect();
            wxUIActionSimulator simulator;
            // The pointer goes to the middle of the height and at most 8 pixels in from the left
            // edge: a control 200 pixels wide is hit at 8, one 10 pixels wide at 5, still inside
            // it. The simulator works in screen coordinates, hence GetScreenRect.
            simulator.MouseMove(rect.GetLeft() + std::min(8, rect.GetWidth() / 2), rect.GetTop() + rect.GetHeight() / 2);
            simulator.MouseClick();
        }
    }

    std::vector<int> m_vIds;
    size_t m_nNext = 0;
};

// The question follows the summary only when the collection has changed; the cases that change
// nothing compare the summary alone.
const wchar_t* const SAVE_OR_REJECT = L"\n\nDo you want to save changes? (select 'No' to reject them)";

// The tests steer the window through globals: g_sFileDialogAnswer is the file the file dialog
// returns, g_nBoxAnswer the button a message box returns, and g_vShownBoxes and g_vFileDialogs
// record what was shown. A test clears the records between steps so that the next count starts
// from zero.
class ShellCommands : public testing::Test {
protected:
    void SetUp() override { ForgetShownDialogs(); }
    // The answer No must be in place before the window closes, so that a question about changes
    // left by the test does not write them. The launch hook goes as well, because it may refer to
    // a local variable of the test that has just ended.
    void TearDown() override
    {
        g_nBoxAnswer = 7;
        // A test stopped by a failed ASSERT before it opened its window has nothing to close.
        if (g_pMainWindow.load())
            CloseWindow();
        g_nBoxAnswer = 1;
        g_sFileDialogAnswer.clear();
        SetProgramLaunchHook(nullptr);
    }
    // The path comes back in narrow form, as the file functions take it; for the window and the
    // file dialog the callers widen it with NarrowToWide.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = TestDirectory() + "/" + name;
        WriteTextFile(path, text);
        return path;
    }
};

// The numbers 1, 3 and 8 leave gaps on purpose of the tests below: appended problems must go on
// from 8 and not fill 2 or 4. No problem here carries a tag.
const char* const OPEN_FILE = "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n3 #3\n{ W: Ke1, Rh1 B: Ke8 }\n"
                              "8 #4\n{ W: Kc1, Qd1 B: Ke8 }\n";

} // namespace

TEST_F(ShellCommands, FenSearchReportsEachCaseAndListsTheMissingLines)
{
    OpenWindow(NarrowToWide(Write("fen_open.cp", OPEN_FILE)));
    // The first line holds the position of problem 1; the other two share one position, with the
    // queen on a1, which the open file lacks. That makes the 2 codes found and 1 missing expected
    // below.
    const std::string notes = Write("notes.txt", "Problem one: 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\n"
                                                 "[FEN \"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1\"]\n"
                                                 "4k3/8/8/8/8/8/8/Q3K3 b\n");
    // The report's name is the whole name of the searched file with a suffix, its own extension
    // kept: notes.txt gives notes.txt.FENNotFound.txt.
    const std::string report = notes + ".FENNotFound.txt";
    g_sFileDialogAnswer = NarrowToWide(notes);
    g_nBoxAnswer = 6; // Yes: search
    ChooseMenuCommand(CMD_CHECK_FEN_CODES_OF_FILE);
    ASSERT_EQ(g_vFileDialogs.size(), 1u);
    EXPECT_EQ(g_vFileDialogs[0].m_sFilter, L"All Files (*)|*"); // any text file, with a dot or not
    ASSERT_EQ(g_vShownBoxes.size(), 2u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText,
              L"All the file will be searched for FEN codes and it will be verified if such positions are present in the current .cp "
              L"file opened by the program.\n\nFEN codes of the positions that were not found will be written to file " +
                  NarrowToWide(report));
    EXPECT_EQ(g_vShownBoxes[1].m_sText, L"2 FEN code(s) found.\n\n1 of them were not found in the current .cp file opened in program "
                                        L"window.\n\nList of these FEN codes saved to file " +
                                            NarrowToWide(report));
    EXPECT_EQ(g_vShownBoxes[1].m_sCaption, L"Information");
    // The missing position is listed once, in the wording of the last line of the notes.
    EXPECT_EQ(ReadTextFile(report), "4k3/8/8/8/8/8/8/Q3K3 b\n");

    // No: nothing is searched or written.
    std::filesystem::remove(report);
    g_vShownBoxes.clear();
    g_nBoxAnswer = 7;
    ChooseMenuCommand(CMD_CHECK_FEN_CODES_OF_FILE);
    // The question is the only box; after No there is no summary.
    EXPECT_EQ(g_vShownBoxes.size(), 1u);
    // The report of the first search was deleted above, so a file found here could only come from
    // the refused search.
    EXPECT_FALSE(std::filesystem::exists(report));

    struct TCase {
        const char* m_szText;
        const wchar_t* m_szReport;
    };
    // The last case holds the positions of problems 1 and 3, so codes are found but none is
    // missing. In all three cases no report may be created.
    const TCase cases[] = {
        {"", L"No FEN codes found in this file"},
        {"only words here\n", L"No FEN codes found in this file"},
        {"4k3/8/8/8/8/8/8/3QK3\n4k3/8/8/8/8/8/8/4K2R w\n",
         L"All FEN codes found in this file are already present in the current .cp file opened in program window."},
    };
    g_nBoxAnswer = 6;
    for (const TCase& c : cases) {
        WriteTextFile(notes, c.m_szText);
        g_vShownBoxes.clear();
        ChooseMenuCommand(CMD_CHECK_FEN_CODES_OF_FILE);
        ASSERT_EQ(g_vShownBoxes.size(), 2u) << c.m_szText;
        EXPECT_EQ(g_vShownBoxes[1].m_sText, c.m_szReport);
        EXPECT_FALSE(std::filesystem::exists(report));
    }
    // A file that cannot be opened.
    g_sFileDialogAnswer = NarrowToWide(TestDirectory() + "/missing.txt");
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_CHECK_FEN_CODES_OF_FILE);
    // One box and not two: the failed opening is reported in place of the question whether to
    // search.
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Error opening file " + g_sFileDialogAnswer);
}

TEST_F(ShellCommands, AppendingGivesNewNumbersAndNoTakesThemOutAgain)
{
    const std::string open = Write("append_open.cp", OPEN_FILE);
    const std::string before = ReadTextFile(open);
    OpenWindow(NarrowToWide(open));
    // 5: the position of 8 with #3; 6 and 9 new, 7 the same position as 6.
    const std::string other = Write("append_other.cp", "UTF-8\n5 #3\n{ W: Kc1, Qd1 B: Ke8 }\n6 #2\n{ W: Ke1, Qh1 B: Ke8 }\n"
                                                       "7 #2\n{ W: Ke1, Qh1 B: Ke8 }\n9 #2\n{ W: Ke1, Qa1 B: Ke8 }\n");
    g_sFileDialogAnswer = NarrowToWide(other);
    g_nBoxAnswer = 7; // No: rejected
    ChooseMenuCommand(CMD_APPEND_PROBLEMS_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    // Problem 7 repeats 6 and is not counted, which leaves 6 and 9 as the two appended. Problem 5
    // stays out but is named, with the open file's number and stipulation first and the other
    // file's after "vs.".
    EXPECT_EQ(g_vShownBoxes[0].m_sText, std::wstring(L"Appended problems: 2\nMoreover some problems differ only by stipulation (#n): \n"
                                                     L"8 #4 vs. #3") + SAVE_OR_REJECT);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Question");
    // After No both the collection in memory and the file on disk must be as before, so both are
    // checked.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3, 8}));
    EXPECT_EQ(ReadTextFile(open), before);
    EXPECT_EQ(Shown(), 1u);

    // Yes: 6 and 9 become 9 and 10, in the other file's order, and the file is written.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 6;
    ChooseMenuCommand(CMD_APPEND_PROBLEMS_FROM_FILE);
    // New numbers continue from the highest one present: 8 is followed by 9 and 10, while the free
    // numbers 2 and 4 to 7 stay free.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3, 8, 9, 10}));
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(9)->m_nNumber, 9u);
    // Field 0 is a1 and field 7 is h1. The queen on h1 under number 9 shows that the other file's
    // 6 came first, and the queen on a1 under 10 that its 9 came second.
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(9)->m_pStartChessboard->m_cFields[7], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(10)->m_pStartChessboard->m_cFields[0], FIGURE_WHITE | FIGURE_QUEEN);
    EXPECT_NE(ReadTextFile(open).find("10 #2"), std::string::npos);
    EXPECT_EQ(Shown(), 1u);

    // Everything present already: an information, no question.
    g_vShownBoxes.clear();
    // The other file's 6, 7 and 9 now match 9 and 10 of the collection. Its 5 is still reported,
    // since it was never added and its difference in moves remains.
    ChooseMenuCommand(CMD_APPEND_PROBLEMS_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Appended problems: 0\nMoreover some problems differ only by stipulation (#n): \n8 #4 vs. #3");
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Information");
    EXPECT_EQ(Numbers().size(), 5u);

    // A file that does not read: its error, the open file unchanged.
    g_vShownBoxes.clear();
    g_sFileDialogAnswer = NarrowToWide(Write("broken.cp", "UTF-8\n1 #2 { W: Ke1 B: Ke8"));
    ChooseMenuCommand(CMD_APPEND_PROBLEMS_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"An error occurred");
    // rfind with position 0 looks at the start of the text only, so this means "begins with"; what
    // follows the message is left open. The same form is used further down.
    EXPECT_EQ(g_vShownBoxes[0].m_sText.rfind(L"Error parsing problem 1: Unexpected end of file.", 0), 0u);
    EXPECT_EQ(Numbers().size(), 5u);
}

TEST_F(ShellCommands, RemovingAsksKeepsTheShownProblemAndNoPutsThemBack)
{
    const std::string open = Write("remove_open.cp", OPEN_FILE);
    const std::string before = ReadTextFile(open);
    OpenWindow(NarrowToWide(open));
    // The positions of 1 (shown), 3 and 8, and one that the open file lacks.
    g_sFileDialogAnswer = NarrowToWide(Write("remove_other.cp", "UTF-8\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n2 #5\n{ W: Ke1, Rh1 B: Ke8 }\n"
                                                                "4 #2\n{ W: Kc1, Qd1 B: Ke8 }\n5 #2\n{ W: Ke1, Qa1 B: Ke8 }\n"));
    g_nBoxAnswer = 7;
    ChooseMenuCommand(CMD_REMOVE_PROBLEMS_FOUND_IN_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    // Problems are matched by position alone: 2 #5 takes out 3 #3 and 4 #2 takes out 8 #4. The
    // match for problem 1 is on show, so it gives the warning and is not counted; the fourth
    // position matches nothing.
    EXPECT_EQ(g_vShownBoxes[0].m_sText, std::wstring(L"Removed problems: 2\nWarning: the current problem cannot be removed.") + SAVE_OR_REJECT);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3, 8}));
    // Seven plies are a mate in 4 (2 * 4 - 1), so the problem put back has its own stipulation and
    // not the #2 of the other file, which would be 3.
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(8)->m_shPlies, 7);
    EXPECT_EQ(ReadTextFile(open), before);

    g_vShownBoxes.clear();
    g_nBoxAnswer = 6;
    ChooseMenuCommand(CMD_REMOVE_PROBLEMS_FOUND_IN_FILE);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Shown(), 1u);
    EXPECT_EQ(ReadTextFile(open).find("3 #3"), std::string::npos);

    // Nothing more to remove: an information.
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_REMOVE_PROBLEMS_FOUND_IN_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    // Problem 1 still matches and is still shown, so the warning comes again although the count is
    // 0; with nothing changed there is no question.
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Removed problems: 0\nWarning: the current problem cannot be removed.");
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Information");
}

TEST_F(ShellCommands, AppendingAndRemovingKeepTheTagsOfferedAndAddTheOtherFilesTags)
{
    OpenWindow(NarrowToWide(Write("tags_kept_open.cp", OPEN_FILE)));
    // A tag name taken from a tag file, which no problem carries.
    g_sFileDialogAnswer = NarrowToWide(Write("tags_kept_names.cp", "UTF-8\n//#TAGS\n//#outside\n"));
    ChooseMenuCommand(CMD_APPEND_TAGS_FROM_FILE);
    // The set holds exactly this name, as the open file has no tags of its own; the steps below
    // must keep it although no problem carries it.
    ASSERT_EQ(g_setAllTags, (std::set<std::wstring>{L"outside"}));
    // 6 is new and comes in with its tag; 5 is the position of 8 and stays out, its tag offered too.
    g_sFileDialogAnswer = NarrowToWide(Write("tags_kept_other.cp", "UTF-8\n5 #4\n//#TAGS\n//#twin\n{ W: Kc1, Qd1 B: Ke8 }\n"
                                                                   "6 #2\n//#TAGS\n//#echo\n{ W: Ke1, Qh1 B: Ke8 }\n"));
    g_nBoxAnswer = 6; // Yes: keep and save
    ChooseMenuCommand(CMD_APPEND_PROBLEMS_FROM_FILE);
    ASSERT_EQ(Numbers(), (std::vector<int32_t>{1, 3, 8, 9}));
    EXPECT_EQ(g_ProblemCollection.m_mapProblems.at(9)->m_setTags, (std::set<std::wstring>{L"echo"}));
    // "twin" belongs to a problem that was not appended and is offered all the same: the tags are
    // collected from the whole file, not just from the problems taken over.
    EXPECT_EQ(g_setAllTags, (std::set<std::wstring>{L"echo", L"outside", L"twin"}));
    // Removing with a file of tagged problems offers its tags as well and drops none.
    g_sFileDialogAnswer = NarrowToWide(Write("tags_kept_remove.cp", "UTF-8\n2 #3\n//#TAGS\n//#rook\n{ W: Ke1, Rh1 B: Ke8 }\n"));
    // The answer is still Yes from the step before. The file's one problem has the position of 3,
    // so 3 goes and its tag "rook" joins the set.
    ChooseMenuCommand(CMD_REMOVE_PROBLEMS_FOUND_IN_FILE);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 8, 9}));
    EXPECT_EQ(g_setAllTags, (std::set<std::wstring>{L"echo", L"outside", L"rook", L"twin"}));
}

TEST_F(ShellCommands, ManualEngineControlOffersOrGreysTheSkipCommandAtOnce)
{
    // The option is global and outlives the window, so its value is kept for the end of the test.
    const bool bSaved = g_ProgramOptions.EnableManualEngineControl;
    // Set before the window opens, so that the command starts greyed whatever the option was.
    g_ProgramOptions.EnableManualEngineControl = false;
    OpenWindow(NarrowToWide(Write("manual_control.cp", OPEN_FILE)));
    ASSERT_FALSE(IsMenuItemEnabled(CMD_SKIP_MOVE)); // no solve runs
    {
        // The hook lives only inside the braces. The second visit to the dialog needs other clicks
        // and a tick count from zero, so it gets a hook of its own.
        TClickInDialog clicks({IDC_MANUAL_CONTROL_YES, wxID_OK});
        ChooseMenuCommand(CMD_OPTIONS);
    }
    EXPECT_TRUE(g_ProgramOptions.EnableManualEngineControl);
    // Checked straight after the dialog, with no solve started and the window not reopened in
    // between.
    EXPECT_TRUE(IsMenuItemEnabled(CMD_SKIP_MOVE));
    {
        TClickInDialog clicks({IDC_MANUAL_CONTROL_NO, wxID_OK});
        ChooseMenuCommand(CMD_OPTIONS);
    }
    EXPECT_FALSE(g_ProgramOptions.EnableManualEngineControl);
    EXPECT_FALSE(IsMenuItemEnabled(CMD_SKIP_MOVE));
    g_ProgramOptions.EnableManualEngineControl = bSaved;
}

TEST_F(ShellCommands, TagBlocksOfAnotherFileJoinTheTagsOffered)
{
    OpenWindow(NarrowToWide(Write("tags_open.cp", OPEN_FILE)));
    // The file's text is read before the command so that the end of the test can show that nothing
    // was written to it.
    const std::string open = ReadTextFile(g_ProblemCollection.m_sFilePath.empty() ? "" : WideToNarrow(g_ProblemCollection.m_sFilePath));
    // The file starts with blanks before UTF-8, names one tag twice, has a tag with a space and a
    // non-ASCII letter, and has "outside" after the body of problem 1 with no //#TAGS line before
    // it.
    g_sFileDialogAnswer = NarrowToWide(Write("tags_other.cp", "  UTF-8\n1 #2\n//#TAGS\n//#miniature\n//#Zugzwang ż\n"
                                                              "{ W: Ke1, Qd1 B: Ke8 }\n//#outside\n2 #2\n//#TAGS\n//#miniature\n"
                                                              "//#echo\n{ W: Ke1, Rh1 B: Ke8 }\n"));
    ChooseMenuCommand(CMD_APPEND_TAGS_FROM_FILE);
    EXPECT_TRUE(g_vShownBoxes.empty());
    // "miniature" is in the set once, and "outside" is absent because only names in a block opened
    // by //#TAGS count.
    EXPECT_EQ(g_setAllTags, (std::set<std::wstring>{L"miniature", L"Zugzwang ż", L"echo"}));
    // The names are only offered; the problems of the open file do not receive them, even where
    // the other file has the same position.
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        EXPECT_TRUE(problem->m_setTags.empty());
    EXPECT_EQ(ReadTextFile(WideToNarrow(g_ProblemCollection.m_sFilePath)), open);
    g_sFileDialogAnswer = NarrowToWide(TestDirectory() + "/no_such.cp");
    ChooseMenuCommand(CMD_APPEND_TAGS_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Error reading file.");
}

TEST_F(ShellCommands, TemporaryRegisterSavedReadAndCleared)
{
    OpenWindow(NarrowToWide(Write("register_open.cp", "UTF-8\n1 #4\n{ W: Kc1, Qd1 B: Ke8 }\n")));
    TChessProblem* problem = GetCurrentProblem();
    ASSERT_NE(problem, nullptr);
    // A file of one result: no mate within one ply from the start position.
    const std::string given = TestDirectory() + "/given.tmpReg";
    std::string record(4, '\xFF');
    // The lengths are given explicitly because the bytes contain zeros: a string made from the
    // bare literal would end at the first one. The last 64 bytes are the fields of the start
    // board, which ties the record to the problem; the whole is 80 bytes.
    record += std::string(8, '\0') + std::string("\x00\x00\x01\x00", 4) +
              std::string(reinterpret_cast<const char*>(problem->m_pStartChessboard->m_cFields), 64);
    WriteTextFile(given, record);
    g_sFileDialogAnswer = NarrowToWide(given);
    ChooseMenuCommand(CMD_READ_TEMP_REGISTER_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"File has been read: " + g_sFileDialogAnswer +
                                            L"\n\nNote: Option to clear temporary data on start of analysis (first move) is on");
    // Kept for the read after clearing, which has to bring back the same number of elements.
    const uint32_t stored = problem->Solving().m_TemporaryRegister.GetElementsCount();
    ASSERT_EQ(stored, 1u);
    g_vShownBoxes.clear();
    g_vFileDialogs.clear();
    g_sFileDialogAnswer.clear();

    // The size dialog of the save is taken with its defaults.
    TAcceptDialogsByEnter accept;
    // Saved as a chosen file; cancelled in the file dialog nothing happens.
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
    // The file dialog did appear, so the missing box means that the save was given up there and
    // not that the command did nothing.
    EXPECT_EQ(g_vFileDialogs.size(), 1u);
    EXPECT_TRUE(g_vShownBoxes.empty());
    const std::string file = TestDirectory() + "/saved.tmpReg";
    std::filesystem::remove(file); // left by an earlier run of the test (--gtest_repeat)
    g_sFileDialogAnswer = NarrowToWide(file);
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
    ASSERT_EQ(g_vShownBoxes.size(), 1u) << WideToNarrow(g_vShownBoxes.back().m_sText);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"File created: " + g_sFileDialogAnswer);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The size is compared after the refused overwrite to show that the file was left alone.
    const auto size = std::filesystem::file_size(file);
    // Again: the overwrite question; Cancel leaves the file.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 2;
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"The file already exists. Do you want to overwrite it?");
    EXPECT_EQ(std::filesystem::file_size(file), size);

    // A chosen file in a missing folder: the folder is not made, the opening fails.
    const std::string missing = TestDirectory() + "/no_such_folder";
    // A folder left by an earlier run would let the save succeed.
    std::filesystem::remove_all(missing);
    g_vShownBoxes.clear();
    g_sFileDialogAnswer = NarrowToWide(missing + "/saved.tmpReg");
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Error opening file " + g_sFileDialogAnswer);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The default file lies in the program's own folder, made when missing.
    const std::string own = GetTemporaryRegisterFileName(*problem->m_pStartChessboard);
    // Removing the folder forces the save to make it again, unlike the chosen path above, whose
    // missing folder is an error.
    std::filesystem::remove_all(std::filesystem::path(own).parent_path());
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"File created: " + NarrowToWide(own));
    EXPECT_TRUE(std::filesystem::exists(own));
    // The answer goes back to the file saved first, which the read below and the garbage record
    // further down both use.
    g_sFileDialogAnswer = NarrowToWide(file);

    // Cleared while idle: no question.
    g_vShownBoxes.clear();
    g_nBoxAnswer = 1;
    ChooseMenuCommand(CMD_CLEAR_TEMP_REGISTER);
    EXPECT_TRUE(g_vShownBoxes.empty());
    // The register has to be empty here; otherwise the equal count after reading back would prove
    // nothing about the file.
    EXPECT_EQ(problem->Solving().m_TemporaryRegister.GetElementsCount(), 0u);

    // Read back.
    ChooseMenuCommand(CMD_READ_TEMP_REGISTER_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText.rfind(L"File has been read: " + g_sFileDialogAnswer, 0), 0u) << WideToNarrow(g_vShownBoxes[0].m_sText);
    EXPECT_EQ(problem->Solving().m_TemporaryRegister.GetElementsCount(), stored);

    // A file of garbage records: read with errors, with the warning icon.
    // A section of the main table with one record of impossible field codes (black figures of
    // no known type).
    std::string garbage(4, '\xFF');
    // The record is 80 bytes long like the valid one above, so it is the contents that the reading
    // complains about and not the length.
    garbage += std::string(8, '\0') + std::string("\x01\x00\x00\x00", 4) + std::string(64, '\x8F');
    WriteTextFile(file, garbage);
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_READ_TEMP_REGISTER_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText.rfind(L"File has been read with errors: " + g_sFileDialogAnswer +
                                                  L"\n\nNOTE: invalid positions were detected - invalid data?",
                                              0),
              0u)
        << WideToNarrow(g_vShownBoxes[0].m_sText);
    // The mask keeps the bits that hold the icon and drops the low ones for the buttons, so the
    // check does not depend on which buttons the box offers.
    EXPECT_EQ(g_vShownBoxes[0].m_nButtons & 0xF0, MESSAGE_BOX_ICON_WARNING);

    // A missing file.
    g_sFileDialogAnswer = NarrowToWide(TestDirectory() + "/none.tmpReg");
    g_vShownBoxes.clear();
    ChooseMenuCommand(CMD_READ_TEMP_REGISTER_FROM_FILE);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Error reading file " + g_sFileDialogAnswer);
}

// A mate in n takes 2n - 1 plies, so the report turns plies back into moves: 13 plies give #7, and
// the level of 7 plies gives #4.
TEST(RegisterSaveReport, NamesTheMovesThatFittedWhenTheLimitStoppedIt)
{
    // A mate in 7 (13 plies) stopped at the level of 7 plies: its 7 moves down to 4 fitted.
    EXPECT_EQ(FormatRegisterSaveReport(L"/x/a.tmpReg", 13, false, 7),
              L"File created: /x/a.tmpReg\n\nPositions that fitted in the required size start from #7 to #4.");
    // With the third argument true the second paragraph is left out and the level, here 0, does
    // not show in the text.
    EXPECT_EQ(FormatRegisterSaveReport(L"/x/a.tmpReg", 13, true, 0), L"File created: /x/a.tmpReg");
}

TEST_F(ShellCommands, HelpFilesAndASecondInstanceStartOnlyTheProgramsOwnFiles)
{
    OpenWindow(NarrowToWide(Write("help_open.cp", OPEN_FILE)));
    std::vector<std::pair<std::string, std::string>> started;
    // The hook stands in for the real start: it notes the program and the file and reports
    // success, so nothing is launched. It writes to a local vector by reference, which is why
    // TearDown takes it out.
    SetProgramLaunchHook([&started](const std::string& program, const std::string& file) {
        started.emplace_back(program, file);
        return true;
    });
    // The program's data files, each in the desktop's program for it; a missing one is named.
    const std::string manual = GetProgramDataFile("help.png"), readme = GetProgramDataFile("readme.txt");
    // Whether the two files exist depends on where the tests run, so the expected starts and notes
    // are built from what is found, and either outcome can pass.
    const bool bManualThere = std::filesystem::exists(manual), bReadmeThere = std::filesystem::exists(readme);
    ChooseMenuCommand(CMD_OPEN_MANUAL);
    ChooseMenuCommand(CMD_OPEN_README);
    std::vector<std::pair<std::string, std::string>> expected;
    std::vector<std::wstring> notes;
    for (const auto& [path, bThere] : {std::pair{manual, bManualThere}, std::pair{readme, bReadmeThere}}) {
        // An empty program name means that the choice of program is left to the desktop.
        if (bThere)
            expected.emplace_back("", path);
        else
            notes.push_back(L"File not found: " + NarrowToWide(path));
    }
    EXPECT_EQ(started, expected);
    ASSERT_EQ(g_vShownBoxes.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(g_vShownBoxes[i].m_sText, notes[i]);
    started.clear();

    // The one-problem files of a second instance: the first free counter after the prefix.
    const std::string folder = GetTemporaryProblemFolder();
    // The counter depends on the files already present, so the folder is emptied and given just
    // the numbers 1 and 2.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteTextFile(folder + "/12_1.cp", "");
    WriteTextFile(folder + "/12_2.cp", "");
    std::string prefix = "12_";
    const std::wstring text = L"1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n";
    // The first argument goes in as the prefix and comes out as the full path of the file written.
    // With 12_1.cp and 12_2.cp taken, the first free number is 3.
    ASSERT_TRUE(WriteTemporaryProblemFile(prefix, &text, false));
    EXPECT_EQ(prefix, folder + "/12_3.cp");
    EXPECT_EQ(ReadTextFile(prefix), "UTF-8\n\n1 #2\n{ W: Ke1, Qd1 B: Ke8 }\n");
    std::string twin = "12_";
    ASSERT_TRUE(WriteTemporaryProblemFile(twin, &text, true));
    // The flag changes the extension to .cpx, and the counter looks at full names: 12_1.cp exists
    // but 12_1.cpx does not, so the number is 1 again.
    EXPECT_EQ(twin, folder + "/12_1.cpx");
    EXPECT_TRUE(StartInstanceWithFile(prefix));
    ASSERT_EQ(started.size(), 1u);
    // The second instance is the running executable itself, started with the problem file.
    EXPECT_EQ(started[0].first, GetExecutablePath());
    EXPECT_EQ(started[0].second, prefix);
    // The folder's name taken by a file: nothing is written.
    std::filesystem::remove_all(folder);
    // A plain file under the folder's name keeps the folder from being created.
    WriteTextFile(folder, "");
    std::string refused = "12_";
    EXPECT_FALSE(WriteTemporaryProblemFile(refused, &text, false));
    // On failure the argument still holds the prefix, so a caller must look at the result before
    // using it as a path.
    EXPECT_EQ(refused, "12_");
    // Left in place, this file would block the folder for whatever runs next.
    std::filesystem::remove(folder);
}

TEST_F(ShellCommands, AffinityItemsFollowTheProcessMaskAndChangeIt)
{
    cpu_set_t original;
    // The mask belongs to the running test program and not to the window, so it is saved here and
    // put back at the end for the tests that follow.
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    OpenWindow(NarrowToWide(Write("affinity_open.cp", OPEN_FILE)));
    const int count = static_cast<int>(GetProcessorCount(true, true));
    wxMenuBar* bar = Window()->GetMenuBar();
    for (int i = 0; i < std::min(count, 64); ++i) {
        wxMenuItem* item = bar->FindItem(CMD_PROCESSOR_FIRST + i);
        ASSERT_NE(item, nullptr) << i;
        // GetItemLabelText gives the label without mnemonics and accelerator; the items are
        // numbered from 0, like the processors in the mask.
        EXPECT_EQ(item->GetItemLabelText(), wxString::Format("Procesor %d", i));
        // CPU_ISSET promises only a nonzero value for a member, so it is turned into a bool before
        // the comparison.
        EXPECT_EQ(item->IsChecked(), CPU_ISSET(i, &original) != 0) << i;
    }
    EXPECT_EQ(bar->FindItem(CMD_PROCESSOR_FIRST + count), nullptr);
    // Taking one processor away and keeping another needs at least two.
    if (count >= 2) {
        // Only processors 0 and 1, then the mark of 1 goes, then 0 (the last one) stays.
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(0, &two);
        CPU_SET(1, &two);
        // The mask is changed directly, past the program, so the marks in its menu no longer agree
        // with it.
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        // Changed outside the program: the note, nothing changes.
        g_vShownBoxes.clear();
        // The first choice is used up by noticing the difference: the mask stays as it was set and
        // the marks are brought in line with it, 1 ticked and 2 not.
        ChooseMenuCommand(CMD_PROCESSOR_FIRST + 1);
        ASSERT_EQ(g_vShownBoxes.size(), 1u);
        EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Settings were changed outside the program.\nRetry the attempt to change settings.");
        EXPECT_TRUE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 1));
        EXPECT_FALSE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 2));
        g_vShownBoxes.clear();
        // Now that the marks agree, the same choice takes effect and removes processor 1, leaving
        // 0 alone.
        ChooseMenuCommand(CMD_PROCESSOR_FIRST + 1);
        cpu_set_t now;
        ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
        EXPECT_EQ(CPU_COUNT(&now), 1);
        EXPECT_TRUE(CPU_ISSET(0, &now));
        EXPECT_FALSE(IsMenuItemChecked(CMD_PROCESSOR_FIRST + 1));
        // Unticking the only processor left would give an empty mask, which the system does not
        // accept; the mask and the mark both stay, and no box appears.
        ChooseMenuCommand(CMD_PROCESSOR_FIRST);
        ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
        EXPECT_EQ(CPU_COUNT(&now), 1);
        EXPECT_TRUE(IsMenuItemChecked(CMD_PROCESSOR_FIRST));
        EXPECT_TRUE(g_vShownBoxes.empty());
    }
    sched_setaffinity(0, sizeof original, &original);
}

TEST_F(ShellCommands, AboutBoxOpensFromTheHelpMenuAndClosesByKey)
{
    OpenWindow(NarrowToWide(Write("about_open.cp", OPEN_FILE)));
    const std::wstring text = GetAboutText();
    EXPECT_EQ(text.rfind(L"Velmora - Zerur Areduzidud\n", 0), 0u);
    EXPECT_NE(text.find(L"\n64bit for (at least) Vista ("), std::wstring::npos);
    const std::wstring last = L"\n\nEngine robustness validated with Drevo";
    // Without this check a shorter text would make the subtraction below wrap around, as the sizes
    // are unsigned.
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // The text is the same under each of the three language ids.
    for (int language : {0, 1, 2}) {
        g_ProgramOptions.LanguageId = language;
        EXPECT_EQ(GetAboutText(), text);
    }
    g_ProgramOptions.LanguageId = 1;
    // The language was assigned directly and not through the options, so the menus are updated by
    // hand before one of them is used.
    UpdateMenusAndButtons();

    // The real box, closed by Escape.
    SetMessageBoxHook(nullptr);
    const TEscapedDialog box = CloseDialogByEscape([] { ChooseMenuCommand(CMD_ABOUT); }, 5);
    // The hook is put back before the checks, since the other tests count on the boxes being
    // recorded and answered without showing.
    SetMessageBoxHook([](const std::wstring& t, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({t, caption, buttons});
        return g_nBoxAnswer;
    });
    EXPECT_TRUE(box.m_bShown);
    EXPECT_EQ(box.m_sTitle, "About");
    EXPECT_FALSE(box.m_bForced) << "Escape did not close the box";
}

TEST_F(ShellCommands, MateDoubtfulProbeNamesTheHeuristicsAndChangesNothing)
{
    OpenWindow(NarrowToWide(Write("probe_open.cp", OPEN_FILE)));
    TChessboard* board = GetShownBoard();
    ASSERT_NE(board, nullptr);
    uint8_t fields[64];
    // The fields are copied because the board itself is what the probe might alter; a pointer to
    // it would only compare the board with itself.
    std::copy(std::begin(board->m_cFields), std::end(board->m_cFields), fields);
    const uint32_t heuristics = board->m_nSpecialHeuristics;
    PressKey('D', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"IsMateDoubtful");
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L" No");
    // The board is fetched again after the probe, so the comparison is with the one shown now,
    // even if it were a different object.
    EXPECT_TRUE(std::equal(std::begin(fields), std::end(fields), GetShownBoard()->m_cFields));
    EXPECT_EQ(GetShownBoard()->m_nSpecialHeuristics, heuristics);
}
