// The find dialog, the presentation of its result and the F3 / Shift+F3 navigation, and the
// save-register dialog.
#include "window_test_support.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/solution_texts.h"
#include "ui/menu_commands.h"
#include "ui/problem_search.h"
#include "ui/small_dialogs.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>

namespace {

// Gives 0 when no problem is current, so a test fails on the number instead of reading through a
// null pointer; the problems in the test file start at 1.
uint32_t Shown()
{
    return GetCurrentProblem() ? GetCurrentProblem()->m_nNumber : 0;
}

// Presses a button of a modal dialog as its click would.
void Click(wxDialog* dialog, int id)
{
    // The id must name a window of the dialog, since the pointer is used unchecked. The event is
    // processed synchronously, so everything the click causes has happened when Click returns.
    wxWindow* button = dialog->FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// EndModal stores a return code such as wxID_OK, so a dialog that was ended counts as closed here
// even while its modal loop has yet to unwind.
bool IsOpen(wxDialog* dialog)
{
    return dialog->IsModal() && dialog->GetReturnCode() == 0;
}

// The cast is unchecked: id has to belong to a text control. SetValue also sends the text event,
// so handlers of the field run as they would after typing.
void SetField(wxDialog* dialog, int id, const std::wstring& text)
{
    static_cast<wxTextCtrl*>(dialog->FindWindow(id))->SetValue(text);
}

// Runs act inside the modal loop of the dialog that get names, once it is open (a key press
// reaches the window only after the test's call has returned).
class TDialogPoll : public wxTimer {
public:
    // Create it with new only, because the timer deletes itself after it has acted. Whatever act
    // captures by reference has to live until the dialog is closed.
    TDialogPoll(std::function<wxDialog*()> get, std::function<void(wxDialog*)> act) : m_Get(get), m_Act(act) {}
    void Notify() override
    {
        // Asked again at each tick, because the dialog may not exist yet when the timer starts.
        // Until it is there and modal the timer keeps ticking.
        wxDialog* dialog = m_Get();
        if (!dialog || !dialog->IsModal())
            return;
        // Stopped before the act: an act that lets events run could otherwise be entered a second
        // time by the next tick.
        Stop();
        m_Act(dialog);
        // The act may have ended the modal loop; the timer goes once the loop has unwound.
        wxTheApp->CallAfter([this] { delete this; });
    }

private:
    std::function<wxDialog*()> m_Get;
    std::function<void(wxDialog*)> m_Act;
};

// Call it before the command that opens the dialog, since a modal dialog holds that command up
// until it is closed. Each call needs such a dialog to follow; a poll that found none goes on and
// would act on a later one.
void WhenOpen(std::function<wxDialog*()> get, std::function<void(wxDialog*)> act)
{
    (new TDialogPoll(get, act))->Start(20);
}

// Passed as the getter of WhenOpen, so the global is read at every tick and not once beforehand.
wxDialog* FindDialog()
{
    return g_hwndFindDialog;
}

// Gives each test a window with the same five problems and default search criteria. The tests of
// the save-register dialog use only the window.
class FindWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_vShownBoxes.clear();
        g_nBoxAnswer = 1;
        // The criteria are global and outlive the window; without this a test would open the
        // dialog with the entries of the one before.
        g_FindDialogCriteria = TProblemSearchCriteria{};
        const std::string path = TestDirectory() + "/search.cp";
        // The searched word stands in problems 2, 3 and 5 in three spellings: ZUGZWANG, Zugzwang
        // and zugzwang. A search that minded the case would find 5 alone. Only problem 5 has
        // pawns, and it comes last, so a step beyond it has nowhere to go.
        WriteTextFile(path, "UTF-8\n"
                            "1 #2\n{ D: plain\n W: Ke1, Qd1 B: Ke8 }\n"
                            "2 #2\n{ D: a ZUGZWANG key\n W: Ke1, Rh1 B: Ke8 }\n"
                            "3 #3\n{ D: Zugzwang again\n W: Kc1, Qd1 B: Ke8 }\n"
                            "4 #2\n{ D: threat\n W: Kb1, Qd1 B: Ke8 }\n"
                            "5 #4\n{ D: zugzwang at last\n W: Kb1, Qd1, Pa2 B: Ke8, pa7 }\n");
        OpenWindow(NarrowToWide(path));
    }
    void TearDown() override
    {
        g_nBoxAnswer = 7; // no save question answered with Yes
        // A window that is already gone is not closed again.
        if (g_pMainWindow.load())
            CloseWindow();
        g_nBoxAnswer = 1;
    }
    // Ctrl+F, then inside the dialog's modal loop the fields and the buttons in turn; the
    // dialog is left with Cancel when it is still open. Whether it stayed open after each button.
    std::vector<bool> RunFindDialog(const std::vector<std::pair<int, std::wstring>>& fields, const std::vector<int>& buttons)
    {
        // One entry for each button pressed. {false} means the button closed the dialog, {true}
        // that it was refused and the Cancel at the end closed it.
        std::vector<bool> open;
        // The lambda holds references to the locals and parameters of this call. They are still
        // alive when it runs, because PressKey below comes back only after the dialog has closed.
        WhenOpen(FindDialog, [&](wxDialog* dialog) {
            for (const auto& [id, text] : fields)
                SetField(dialog, id, text);
            for (int button : buttons) {
                Click(dialog, button);
                open.push_back(IsOpen(dialog));
                // A closed dialog gets no further click, so the remaining buttons add no entries
                // and Cancel is left out.
                if (!open.back())
                    return;
            }
            Click(dialog, wxID_CANCEL);
        });
        PressKey('F', wxMOD_CONTROL);
        return open;
    }
};

// First line of the message; a blank line and the description of the criteria follow it in the
// expected texts.
const wchar_t* const NOTHING_FOUND = L"No problem found that matches search criteria";

} // namespace

// One continuous walk: each step starts from the problem and the result set the previous one left,
// so the order of the blocks matters. The path is 2, 3, 5, a step off the end, then back to 3.
TEST_F(FindWindowTest, SearchFromTheDialogAndStepThroughWithF3)
{
    EXPECT_FALSE(IsMenuItemEnabled(CMD_FIND_NEXT));
    EXPECT_EQ(RunFindDialog({{IDC_FIND_TEXT, L"zugzwang"}}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_EQ(g_ProblemSearchResults.m_setFoundNumbers, (std::set<uint32_t>{2, 3, 5}));
    // The search itself moves from problem 1 to the first match.
    EXPECT_EQ(Shown(), 2u);
    // The hint about F3 belongs to a result with several matches; the single match further down is
    // reported without it.
    EXPECT_EQ(GetStatusText(), L"Found problems that match criteria: 3 (use F3/Shift+F3 to navigate to next/previous matching problem)");
    EXPECT_TRUE(IsMenuItemEnabled(CMD_FIND_NEXT));
    EXPECT_TRUE(IsMenuItemEnabled(CMD_FIND_PREVIOUS));

    PressKey(WXK_F3);
    EXPECT_EQ(Shown(), 3u);
    // The status counts matches, not problem numbers: problem 3 is the second of {2, 3, 5}.
    EXPECT_EQ(GetStatusText(), L"Problem 2 of 3 that match criteria");
    PressKey(WXK_F3);
    EXPECT_EQ(Shown(), 5u);
    EXPECT_EQ(GetStatusText(), L"Problem 3 of 3 that match criteria");
    // Beyond the last: the message with the criteria, the status cleared, the problem stays.
    g_vShownBoxes.clear();
    PressKey(WXK_F3);
    EXPECT_EQ(Shown(), 5u);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText,
              std::wstring(NOTHING_FOUND) + L"\n\nSearch for problems by FEN or with description containing: zugzwang\n");
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Information");
    EXPECT_EQ(GetStatusText(), L"");
    // The step that failed left the position at 5, so one step back gives 3.
    PressKey(WXK_F3, wxMOD_SHIFT);
    EXPECT_EQ(Shown(), 3u);
    EXPECT_EQ(GetStatusText(), L"Problem 2 of 3 that match criteria");

    // The dialog shows the stored text at the next opening; a range equal to its default is
    // shown empty, another one in decimal.
    std::wstring text, movesTo, piecesTo;
    WhenOpen(FindDialog, [&](wxDialog* dialog) {
        // Read inside the modal loop, where the controls are sure to exist, and kept in a local
        // for the check after the dialog has closed.
        text = static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_FIND_TEXT))->GetValue().ToStdWstring();
        Click(dialog, wxID_CANCEL);
    });
    PressKey('F', wxMOD_CONTROL);
    EXPECT_EQ(text, L"zugzwang");

    // The pawns criterion: only problem 5 has pawns; "12abc" reads 12.
    EXPECT_EQ(RunFindDialog({{IDC_FIND_TEXT, L""}, {807, L" 1 "}, {809, L"12abc"}}, {wxID_OK}), std::vector<bool>{false});
    // The range typed is 1 to 12. Problem 5 has the pawns a2 and a7 and falls into it; the other
    // four have none and lie below 1.
    EXPECT_EQ(g_ProblemSearchResults.m_setFoundNumbers, std::set<uint32_t>{5});
    EXPECT_EQ(g_FindDialogCriteria.m_cPawnsTo, 12);
    EXPECT_EQ(Shown(), 5u);
    EXPECT_EQ(GetStatusText(), L"Found problems that match criteria: 1");
    WhenOpen(FindDialog, [&](wxDialog* dialog) {
        movesTo = static_cast<wxTextCtrl*>(dialog->FindWindow(748))->GetValue().ToStdWstring();
        piecesTo = static_cast<wxTextCtrl*>(dialog->FindWindow(809))->GetValue().ToStdWstring();
        Click(dialog, wxID_CANCEL);
    });
    PressKey('F', wxMOD_CONTROL);
    EXPECT_EQ(movesTo, L"");
    // The number was stored, not the text typed: "12abc" comes back as "12".
    EXPECT_EQ(piecesTo, L"12");
}

// Find next and Find previous are offered once the find dialog has made a search, also one that
// found nothing: the step then tells so again. Another file opened takes them away.
TEST_F(FindWindowTest, StepsAreOfferedAfterASearchThatFoundNothing)
{
    EXPECT_FALSE(IsMenuItemEnabled(CMD_FIND_NEXT));
    EXPECT_FALSE(IsMenuItemEnabled(CMD_FIND_PREVIOUS));
    // Finding nothing is no refusal: OK closes the dialog all the same.
    EXPECT_EQ(RunFindDialog({{IDC_FIND_TEXT, L"no such words"}}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_TRUE(g_ProblemSearchResults.m_setFoundNumbers.empty());
    EXPECT_TRUE(IsMenuItemEnabled(CMD_FIND_NEXT));
    EXPECT_TRUE(IsMenuItemEnabled(CMD_FIND_PREVIOUS));
    const std::wstring nothing =
        std::wstring(NOTHING_FOUND) + L"\n\nSearch for problems by FEN or with description containing: no such words\n";
    for (const int id : {CMD_FIND_NEXT, CMD_FIND_PREVIOUS}) {
        // Emptied for each command, so that the count of one belongs to this step alone.
        g_vShownBoxes.clear();
        ASSERT_TRUE(ChooseMenuCommand(id)) << id;
        ASSERT_EQ(g_vShownBoxes.size(), 1u) << id;
        EXPECT_EQ(g_vShownBoxes[0].m_sText, nothing) << id;
        EXPECT_EQ(Shown(), 1u) << id;
    }
    // Opening another collection drops the result and the criteria, since the numbers found belong
    // to the old file.
    ASSERT_TRUE(ChooseMenuCommand(CMD_OPEN_SAMPLE_FILE));
    EXPECT_FALSE(IsMenuItemEnabled(CMD_FIND_NEXT));
    EXPECT_FALSE(IsMenuItemEnabled(CMD_FIND_PREVIOUS));
    // The search text went with the old file.
    std::wstring text = L"unread";
    WhenOpen(FindDialog, [&](wxDialog* dialog) {
        text = static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_FIND_TEXT))->GetValue().ToStdWstring();
        Click(dialog, wxID_CANCEL);
    });
    PressKey('F', wxMOD_CONTROL);
    // The local started as "unread", so an act that never ran cannot pass for an empty field.
    EXPECT_EQ(text, L"");
}

// Covers two kinds of bad input. A broken expression passes the dialog and is reported by the
// search; a bad number or FEN is refused by the dialog, which stays open.
TEST_F(FindWindowTest, IllegalRegularExpressionAndRefusedEntries)
{
    g_vShownBoxes.clear();
    WhenOpen(FindDialog, [](wxDialog* dialog) {
        static_cast<wxCheckBox*>(dialog->FindWindow(IDC_FIND_REGULAR_EXPRESSION))->SetValue(true);
        SetField(dialog, IDC_FIND_TEXT, L"(a");
        // No Cancel follows: OK has to close the dialog even though the group in "(a" is never
        // closed, or PressKey would not come back.
        Click(dialog, wxID_OK);
    });
    PressKey('F', wxMOD_CONTROL);
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    const std::wstring prefix = L"Illegal regular expression.\n\nError details:\n";
    EXPECT_EQ(g_vShownBoxes[0].m_sText.substr(0, prefix.size()), prefix);
    // The wording of the details is left open; there only has to be some text after the prefix.
    EXPECT_GT(g_vShownBoxes[0].m_sText.size(), prefix.size());
    // F3 shows the same until the next search.
    PressKey(WXK_F3);
    // The list was not emptied in between: box 0 came from the search, box 1 from F3.
    ASSERT_EQ(g_vShownBoxes.size(), 2u);
    EXPECT_EQ(g_vShownBoxes[1].m_sText, g_vShownBoxes[0].m_sText);
    // The flag was stored with the criteria and would be ticked again in the dialogs below.
    g_FindDialogCriteria.m_bRegularExpression = false;

    // Each row spoils one field and leaves the others at their defaults. Too large a number of
    // moves, 301, also names the limit, while 0 and "abc" get the plain message.
    const struct {
        int m_nField;
        std::wstring m_sText;
        std::wstring m_sMessage;
    } refusals[] = {
        {744, L"abc", L"Improper number of moves"},
        {748, L"301", L"Improper number of moves\n\nmax = 300"},
        {744, L"0", L"Improper number of moves"},
        {758, L"300", L"Improper number of pieces on chessboard."},
        {IDC_FIND_FEN, L"not a fen", L"Improper FEN code."},
    };
    for (const auto& row : refusals) {
        g_vShownBoxes.clear();
        // {true}: the refused OK left the dialog open, and RunFindDialog ended it with Cancel.
        EXPECT_EQ(RunFindDialog({{IDC_FIND_TEXT, L""}, {row.m_nField, row.m_sText}}, {wxID_OK}), std::vector<bool>{true});
        ASSERT_EQ(g_vShownBoxes.size(), 1u) << WideToNarrow(row.m_sText);
        EXPECT_EQ(g_vShownBoxes[0].m_sText, row.m_sMessage);
        // The check messages stand over the dialog, not over the main window.
        EXPECT_NE(g_vShownBoxes[0].m_pOwner, nullptr);
        EXPECT_NE(g_vShownBoxes[0].m_pOwner, g_pMainWindow.load());
        // The next row starts from default criteria, so only its own field can cause the message.
        g_FindDialogCriteria = TProblemSearchCriteria{};
    }

    // The second argument, 42, is returned for an empty field only; text without a leading number
    // gives 0. Spaces in front are skipped, reading ends at the first character that is no digit,
    // and a number too large stops at 2147483647. A negative value is passed on, so callers have
    // to check the range.
    const struct {
        const wchar_t* m_pText;
        int m_nValue;
    } fields[] = {{L" 7 ", 7}, {L"12abc", 12}, {L"abc", 0}, {L"", 42}, {L"-3", -3}, {L"99999999999", 2147483647}};
    for (const auto& row : fields)
        EXPECT_EQ(ParseNumberField(row.m_pText, 42), row.m_nValue) << WideToNarrow(row.m_pText);
}

TEST_F(FindWindowTest, TheDialogStandsAtItsPlaceAndNamesTheHeuristicVariantsInTheLanguage)
{
    wxPoint at, expected;
    std::vector<std::wstring> entries[3];
    // The number serves both as the language and as the index into entries: 0 is Polish, 1 English
    // and 2 Ukrainian. The list is filled anew in the current language at each opening.
    for (int language : {0, 1, 2}) {
        g_ProgramOptions.LanguageId = language;
        WhenOpen(FindDialog, [&](wxDialog* dialog) {
            at = dialog->GetPosition();
            // Dialog units depend on the dialog's font, so the place expected can be worked out
            // only while the dialog exists.
            expected = g_pMainWindow.load()->ClientToScreen(dialog->ConvertDialogToPixels(wxPoint(20, 20)));
            const wxComboBox* list = static_cast<wxComboBox*>(dialog->FindWindow(IDC_FIND_HEURISTIC));
            for (unsigned i = 0; i < list->GetCount(); ++i)
                entries[language].push_back(list->GetString(i).ToStdWstring());
            Click(dialog, wxID_CANCEL);
        });
        PressKey('F', wxMOD_CONTROL);
        EXPECT_EQ(at, expected) << language;
    }
    // Back to English, which the texts expected by other tests need.
    g_ProgramOptions.LanguageId = 1;
    const auto has = [](const std::vector<std::wstring>& list, const std::wstring& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };
    // Equal lengths show that no language lacks an entry.
    for (const auto& list : entries)
        EXPECT_EQ(list.size(), 33u);
    EXPECT_TRUE(has(entries[1], L"SH_DONTLETKINGMOVE with exceptions"));
    EXPECT_TRUE(has(entries[1], L"SH_FINDFORCEDMATE partially with other heuristics"));
    EXPECT_TRUE(has(entries[0], L"SH_DONTLETKINGMOVE z wyjątkami"));
    EXPECT_TRUE(has(entries[0], L"SH_FINDFORCEDMATE bez innych heurystyk"));
    EXPECT_TRUE(has(entries[2], L"SH_FINDFORCEDMATE з іншими евристиками"));
    EXPECT_FALSE(has(entries[0], L"SH_FINDFORCEDMATE with other heuristics"));
}

TEST_F(FindWindowTest, SaveRegisterDialogStandsAtItsPlace)
{
    wxPoint at, expected;
    // Without this flag the test could pass for nothing: if the dialog never came, both points
    // would keep the same default value.
    bool bShown = false;
    WhenOpen([] { return g_pSaveRegisterDialog; }, [&](wxDialog* dialog) {
        bShown = true;
        at = dialog->GetPosition();
        expected = g_pMainWindow.load()->ClientToScreen(dialog->ConvertDialogToPixels(wxPoint(50, 50)));
        Click(dialog, wxID_CANCEL);
    });
    g_vFileDialogs.clear();
    ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(at, expected);
    EXPECT_TRUE(g_vFileDialogs.empty()); // Cancel ends the command
}

TEST_F(FindWindowTest, SaveRegisterDialogReadsTheSize)
{
    const struct {
        const wchar_t* m_pText;
        int32_t m_nAccepted; // 0: refused
    } rows[] = {{L"12abc", 12}, {L"abc", 0}, {L"0", 0}, {L"-5", 0}, {L" 300 ", 300}};
    // Differs from each size accepted below, so a stored value can be told from the one preset.
    g_nSaveRegisterMaxMB = 32;
    for (const auto& row : rows) {
        g_vShownBoxes.clear();
        std::wstring shown;
        bool bOpen = false;
        WhenOpen([] { return g_pSaveRegisterDialog; }, [&](wxDialog* dialog) {
            shown = static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_SAVE_REGISTER_SIZE))->GetValue().ToStdWstring();
            static_cast<wxCheckBox*>(dialog->FindWindow(IDC_SAVE_REGISTER_COMPRESS))->SetValue(true);
            SetField(dialog, IDC_SAVE_REGISTER_SIZE, row.m_pText);
            Click(dialog, wxID_OK);
            bOpen = IsOpen(dialog);
            // A refused OK leaves the dialog open; without this Cancel the menu command would
            // never return.
            if (bOpen)
                Click(dialog, wxID_CANCEL);
        });
        // Holds the last size accepted. After "12abc" it is 12, and the three refused rows have to
        // leave it there. The second row also shows that the field opens with 32 although 12 is
        // stored.
        const int32_t before = g_nSaveRegisterMaxMB;
        // "Save ... as": after OK the file dialog comes, answered with Cancel (nothing written).
        g_vFileDialogs.clear();
        g_sFileDialogAnswer.clear();
        ChooseMenuCommand(CMD_SAVE_TEMP_REGISTER_AS);
        EXPECT_EQ(shown, L"32"); // every opening shows 32
        // The file dialog comes only after an accepted size; the Cancel after a refusal ends the
        // command before it.
        EXPECT_EQ(g_vFileDialogs.size(), row.m_nAccepted ? 1u : 0u);
        if (row.m_nAccepted) {
            EXPECT_FALSE(bOpen);
            EXPECT_EQ(g_nSaveRegisterMaxMB, row.m_nAccepted);
            EXPECT_TRUE(g_bSaveRegisterCompress);
            EXPECT_TRUE(g_vShownBoxes.empty());
        } else {
            EXPECT_TRUE(bOpen);
            EXPECT_EQ(g_nSaveRegisterMaxMB, before);
            ASSERT_EQ(g_vShownBoxes.size(), 1u);
            EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Invalid value");
        }
        // Cleared so that a later accepted row has to set the flag itself.
        g_bSaveRegisterCompress = false;
    }
}
