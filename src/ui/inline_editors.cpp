// The small editors the main window opens in place: the problem-number combo box and the
// description edit box, with their commit on Enter and cancel on Escape.
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <wx/evtloop.h>

#include <algorithm>
#include <cwctype>
#include <memory>

namespace {

constexpr int ID_DESCRIPTION_EDITOR = 500;
constexpr int ID_PROBLEM_NUMBER_EDITOR = 501;

wxComboBox* g_pProblemNumberEditor = nullptr;
bool g_bProblemNumberEditorOpen = false;
wxTextCtrl* g_pDescriptionEditor = nullptr;
bool g_bDescriptionEditorOpen = false;
std::wstring g_sDescriptionBeforeEdit;

TRect g_rcProblemNumber;
TRect g_rcDescription;

constexpr int CARET_ROOM = 4;                  // pixels for the caret behind the last character
constexpr int DESCRIPTION_EDITOR_RIGHT = 598;  // left of the next-problem button

bool IsWithin(const wxWindow* w, const wxWindow* ancestor)
{
    for (; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

// A control is taken off at once and freed once its own events are over.
void DiscardControl(wxWindow* control)
{
    if (!control)
        return;
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    // The window takes the focus back from this control; another editor keeps it. While a box
    // or another program has the focus, the control was the window's own holder, and a window
    // whose holder is gone gets no keys when it comes back to the front.
    const wxWindow* focus = wxWindow::FindFocus();
    const bool bTakeFocus = IsWithin(focus, control) ||
                            (!IsWithin(focus, window) && !IsProblemNumberEditorOpen() && !IsDescriptionEditorOpen() &&
                             !IsTagEditorOpen() && !IsVariantEditorOpen() && !IsCommentEditorOpen());
    control->Hide();
    if (wxTheApp)
        wxTheApp->CallAfter([control] { control->Destroy(); });
    else
        control->Destroy();
    if (window && bTakeFocus)
        window->SetFocus();
}

// Set while a choice or a commit of the problem-number editor runs: it closes the editor itself.
bool g_bProblemNumberChoiceRunning = false;
// Set from the closing of the editor's list until the events of the moment are over.
bool g_bProblemNumberListClosing = false;

// Leading blanks, an optional sign, then the digits up to the first other character; no
// digits give 0.
int32_t ParseLeadingNumber(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        bNegative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), INT32_MAX);
    return static_cast<int32_t>(bNegative ? -value : value);
}

void FillProblemNumberEditor(bool bList)
{
    int selected = -1;
    const TChessProblem* shown = GetCurrentProblem();
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems) {
        std::wstring item = std::to_wstring(number);
        if (bList) {
            item += L". #" + std::to_wstring((problem->m_shPlies + 1) / 2) + L" " + problem->m_sDescription.substr(0, 1000);
            std::replace(item.begin(), item.end(), L'\n', L' ');
        }
        const int index = g_pProblemNumberEditor->Append(wxString(item));
        if (problem == shown)
            selected = index;
    }
    if (selected >= 0)
        g_pProblemNumberEditor->SetSelection(selected);
    g_pProblemNumberEditor->SetFocus();
}

// A number picked from the list: that problem is shown at once. Moving through the closed list
// browses the problems; a choice that closes the list (bEnd) closes the editor too.
void OnProblemNumberSelected(bool bEnd)
{
    if (!g_pProblemNumberEditor)
        return;
    const int32_t number =
        ParseLeadingNumber(g_pProblemNumberEditor->GetStringSelection().ToStdWstring().substr(0, 1024));
    if (!g_ProblemCollection.m_mapProblems.count(number))
        return;
    g_bProblemNumberChoiceRunning = true;
    GoToProblem(number, true);
    g_bProblemNumberChoiceRunning = false;
    if (bEnd)
        CloseProblemNumberEditor();
}

} // namespace

void SetProblemNumberRect(int left, int top, int right, int bottom)
{
    InitRect(g_rcProblemNumber, left, top, right, bottom);
}

void SetDescriptionRect(int left, int top, int right, int bottom)
{
    InitRect(g_rcDescription, left, top, right, bottom);
}

bool IsPointOnProblemNumber(int x, int y)
{
    return IsPointInRect(g_rcProblemNumber, x, y);
}

bool IsPointOnDescription(int x, int y)
{
    return IsPointInRect(g_rcDescription, x, y);
}

bool IsProblemNumberEditorOpen()
{
    return g_bProblemNumberEditorOpen;
}

bool IsDescriptionEditorOpen()
{
    return g_bDescriptionEditorOpen;
}

void OpenProblemNumberEditor(bool bList)
{
    if (AskToSaveProblemChanges(false) != 0)
        return;
    if (g_bProblemNumberEditorOpen || !g_pMainWindow.load(std::memory_order_relaxed) || g_ProblemCollection.m_mapProblems.empty())
        return;
    const int digits = static_cast<int>(std::to_string(g_ProblemCollection.m_mapProblems.rbegin()->first).size());
    const int unit = (digits + 2) * 10;
    const TRect& r = g_rcProblemNumber;
    wxPoint position;
    wxSize size;
    if (bList) {
        position = wxPoint(400, r.m_nTop + 27);
        size = wxSize(634 - 400, -1);
    } else {
        position = wxPoint(r.m_nLeft, r.m_nTop + 2);
        size = wxSize(std::max(r.m_nRight, r.m_nLeft + unit) - r.m_nLeft, -1);
    }
    g_pProblemNumberEditor = new wxComboBox(g_pMainWindow.load(std::memory_order_relaxed), ID_PROBLEM_NUMBER_EDITOR, wxEmptyString, position, size, 0, nullptr,
                                            wxCB_DROPDOWN);
    // The toolkit reports a choice in the open list right after the list has closed.
    g_pProblemNumberEditor->Bind(wxEVT_COMBOBOX_CLOSEUP, [](wxCommandEvent& event) {
        g_bProblemNumberListClosing = true;
        if (wxTheApp)
            wxTheApp->CallAfter([] { g_bProblemNumberListClosing = false; });
        event.Skip();
    });
    g_pProblemNumberEditor->Bind(wxEVT_COMBOBOX, [](wxCommandEvent& event) {
        OnProblemNumberSelected(g_bProblemNumberListClosing);
        event.Skip();
    });
    CloseComboEditorWhenLeft(
        g_pProblemNumberEditor,
        [editor = g_pProblemNumberEditor] { return g_pProblemNumberEditor == editor && !g_bProblemNumberChoiceRunning; },
        CloseProblemNumberEditor);
    FillProblemNumberEditor(bList);
    g_pProblemNumberEditor->Show();
    // Room for the highest number inside the field, beside its frame and drop-down button,
    // which take about twice its height.
    if (!bList) {
        wxComboBox* editor = g_pProblemNumberEditor;
        const wxString highest = std::to_string(g_ProblemCollection.m_mapProblems.rbegin()->first);
        const int least = editor->GetTextExtent(highest).x + 2 * std::max(editor->GetSize().y, editor->GetBestSize().y);
        if (editor->GetSize().x < least)
            editor->SetSize(wxSize(least, -1));
    }
    g_bProblemNumberEditorOpen = true;
}

void CommitProblemNumberEditor()
{
    if (!g_pProblemNumberEditor)
        return;
    const std::wstring text = g_pProblemNumberEditor->GetValue().ToStdWstring().substr(0, 31);
    const int32_t number = ParseLeadingNumber(text);
    // No problem of that number: the editor stays open for another try.
    if (!g_ProblemCollection.m_mapProblems.count(number))
        return;
    SetStatusText(std::wstring());
    g_bProblemNumberChoiceRunning = true;
    GoToProblem(number, true);
    g_bProblemNumberChoiceRunning = false;
    // The tag and variant editors belong to the problem left.
    CloseProblemNumberEditor();
    if (IsTagEditorOpen())
        CloseTagEditor();
    if (IsVariantEditorOpen())
        CloseVariantEditor();
}

void CloseComboEditorWhenLeft(wxComboBox* editor, std::function<bool()> bMayClose, void (*close)())
{
    struct TListState {
        bool m_bShown = false;
        bool m_bChosen = false;
    };
    auto list = std::make_shared<TListState>();
    // Decided once the events of the moment are over: the toolkit closes the list before it
    // reports the choice, and the editor may take the focus back.
    auto closeLater = [editor, list, bMayClose = std::move(bMayClose), close](bool bFocusLost) {
        if (!wxTheApp)
            return;
        wxTheApp->CallAfter([editor, list, bMayClose, close, bFocusLost] {
            if (!bMayClose() || list->m_bShown || (!bFocusLost && list->m_bChosen))
                return;
            // A modal box runs a loop of its own; the editor's own handler may still be under it.
            const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (loop && !loop->IsMain())
                return;
            if (bFocusLost)
                for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                    if (w == editor)
                        return;
            close();
        });
    };
    editor->Bind(wxEVT_COMBOBOX_DROPDOWN, [list](wxCommandEvent& event) {
        list->m_bShown = true;
        list->m_bChosen = false;
        event.Skip();
    });
    editor->Bind(wxEVT_COMBOBOX, [list](wxCommandEvent& event) {
        list->m_bChosen = true;
        event.Skip();
    });
    editor->Bind(wxEVT_COMBOBOX_CLOSEUP, [list, closeLater](wxCommandEvent& event) {
        list->m_bShown = false;
        closeLater(false);
        event.Skip();
    });
    editor->Bind(wxEVT_KILL_FOCUS, [closeLater](wxFocusEvent& event) {
        closeLater(true);
        event.Skip();
    });
}

void CloseProblemNumberEditor()
{
    if (!g_bProblemNumberEditorOpen)
        return;
    wxComboBox* editor = g_pProblemNumberEditor;
    g_pProblemNumberEditor = nullptr;
    g_bProblemNumberEditorOpen = false;
    DiscardControl(editor);
    if (GetShownBoard())
        ShowChessboardInWindow(GetShownBoard(), false, false);
}

void OpenDescriptionEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    if (g_bDescriptionEditorOpen || !g_pMainWindow.load(std::memory_order_relaxed) || !problem)
        return;
    TRect r = g_rcDescription;
    while (r.m_nRight - r.m_nLeft > 490) {
        r.m_nLeft += 10;
        r.m_nRight -= 10;
    }
    while (r.m_nBottom - r.m_nTop < 20) {
        --r.m_nTop;
        ++r.m_nBottom;
    }
    g_sDescriptionBeforeEdit = problem->m_sDescription;
    g_pDescriptionEditor = new wxTextCtrl(g_pMainWindow.load(std::memory_order_relaxed), ID_DESCRIPTION_EDITOR, wxString(problem->m_sDescription),
                                          wxPoint(r.m_nLeft, r.m_nTop), wxSize(r.m_nRight - r.m_nLeft, r.m_nBottom - r.m_nTop),
                                          wxBORDER_SIMPLE);
    // The toolkit's edit box needs more room around its text than the painted line leaves: it
    // grows to the right, then to the left, up to the widest box above, between the stipulation
    // arrows and the next-problem button, so that a text that fits the line shows whole. Its
    // margins are known once it is laid out.
    if (wxTheApp)
        wxTheApp->CallAfter([editor = g_pDescriptionEditor, r] {
            if (editor != g_pDescriptionEditor)
                return;
            const int wanted =
                std::min(490, editor->GetSizeFromTextSize(editor->GetTextExtent(editor->GetValue()).x).x + CARET_ROOM);
            if (editor->GetSize().x >= wanted)
                return;
            const int right = std::min(r.m_nLeft + wanted, DESCRIPTION_EDITOR_RIGHT);
            const int left = std::max(right - wanted, std::min<int>(r.m_nLeft, StipulationArrowsRect().m_nRight + 1));
            editor->SetSize(left, r.m_nTop, right - left, r.m_nBottom - r.m_nTop);
        });
    g_pDescriptionEditor->Bind(wxEVT_TEXT, [](wxCommandEvent&) { UpdateDescriptionFromEditor(); });
    g_pDescriptionEditor->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent& event) {
        event.Skip();
        if (wxTheApp)
            wxTheApp->CallAfter([] { CloseDescriptionEditor(false); });
    });
    g_bDescriptionEditorOpen = true;
    g_pDescriptionEditor->SetFocus();
    // The toolkit selects the whole text on focus and shows its end; the edit starts at the
    // beginning, with the start of the text in view.
    g_pDescriptionEditor->SetInsertionPoint(0);
}

void UpdateDescriptionFromEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!g_pDescriptionEditor || !problem)
        return;
    // Every change is live: the save button shows it at once.
    problem->m_sDescription = g_pDescriptionEditor->GetValue().ToStdWstring();
    InvalidateMainWindow();
}

void CloseDescriptionEditor(bool bCancel, bool bAsIs)
{
    if (!g_bDescriptionEditorOpen)
        return;
    wxTextCtrl* editor = g_pDescriptionEditor;
    g_pDescriptionEditor = nullptr;
    g_bDescriptionEditorOpen = false;
    DiscardControl(editor);
    if (TChessProblem* problem = GetCurrentProblem(); problem && !bAsIs) {
        if (bCancel) {
            problem->m_sDescription = g_sDescriptionBeforeEdit;
        } else if (problem->m_sDescription != g_sDescriptionBeforeEdit) {
            {
                CCriticalSectionGuard display(g_csDisplay);
                g_mapRedoLists[problem->m_nNumber].clear();
            }
            PushEditUndoSnapshot(problem->m_pStartChessboard, true, &g_sDescriptionBeforeEdit);
            UpdateMenusAndButtons();
        }
    }
    InvalidateMainWindow();
}

void ForgetInlineEditors()
{
    g_pProblemNumberEditor = nullptr;
    g_bProblemNumberEditorOpen = false;
    g_pDescriptionEditor = nullptr;
    g_bDescriptionEditorOpen = false;
    ForgetVariantAndTagEditors();
}

bool HandleEditorEnter()
{
    // The problem-number editor does not hold the shortcuts, so a tag or variant editor may be
    // open beside it: the jump to the typed problem comes first and closes them.
    const bool bAny = g_bProblemNumberEditorOpen || g_bDescriptionEditorOpen || IsTagEditorOpen() || IsVariantEditorOpen() ||
                      IsCommentEditorOpen();
    if (g_bProblemNumberEditorOpen)
        CommitProblemNumberEditor();
    if (IsTagEditorOpen())
        CommitTagEditor();
    if (IsVariantEditorOpen())
        CommitVariantEditor();
    CloseDescriptionEditor(false);
    CloseCommentEditor(false);
    return bAny;
}

bool HandleEditorEscape()
{
    const bool bAny = g_bProblemNumberEditorOpen || g_bDescriptionEditorOpen || IsTagEditorOpen() || IsVariantEditorOpen() ||
                      IsCommentEditorOpen();
    CloseDescriptionEditor(true);
    CloseCommentEditor(true);
    CloseProblemNumberEditor();
    if (IsTagEditorOpen())
        CloseTagEditor();
    if (IsVariantEditorOpen())
        CloseVariantEditor();
    return bAny;
}
