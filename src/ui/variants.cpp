// The stored variants and tags of the shown problem in the window: storing the shown line as a
// variant, showing and presenting a variant, the variant and tag editors with their commits.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/variant_matching.h"
#include "solving/shown_board.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

// 0: no presentation; 1: one is running; above 1: it is paused and waits between two moves.
std::atomic<uint8_t> g_cVariantAnimationState{0};
// Raised to end a presentation and lowered when the next one starts. The replay polls it before
// and after each move and during a pause.
std::atomic<bool> g_bStopVariantAnimation{false};
// Calls of ReplayVariant under way. The check before a presentation is a nested call, so the count
// is then 2.
std::atomic<int> g_nVariantReplays{0};

namespace {

constexpr int ID_TAG_EDITOR = 503;
constexpr int ID_VARIANT_EDITOR = 504;
// No icons of tags and variants are drawn: the editors open under the palette.
// Under the row of tool buttons (the tag button's bottom is 125): the field covers none of them.
constexpr int TAG_EDITOR_TOP = 125 + 5;
constexpr int VARIANT_EDITOR_TOP = PALETTE_BOTTOM + 30;

// This pointer is also the open flag of the tag editor: null means closed. The same holds for
// g_pVariantEditor. The controls themselves belong to the main window.
wxComboBox* g_pTagEditor = nullptr;
bool g_bTagEditorDeletes = false;
wxComboBox* g_pVariantEditor = nullptr;
// What a commit does with the name: 0 stores the shown line under it, 1 shows that variant, 2
// presents it, 3 deletes it, 4 renames g_sVariantToRename to it.
uint8_t g_cVariantEditorMode = 0;
// The variant the rename editor renames, by name: the map may change meanwhile.
std::wstring g_sVariantToRename;
// The variant the editor chose to present, as a copy: an edit of the problem's variants during
// the presentation leaves it whole.
std::atomic<std::shared_ptr<const TVariant>> g_pVariantToAnimate;

// The lock is released on return, so the result only tells which problem was current at that
// moment. The replay asks again around each presented move and before it shows the final board.
TChessProblem* CurrentProblemLocked()
{
    CCriticalSectionGuard display(g_csDisplay);
    return GetCurrentProblem();
}

// Runs fn on the window's thread and waits for it (a presentation thread's window work).
void RunOnGuiThreadAndWait(const std::function<void()>& fn)
{
    // On the window's thread fn runs at once: posting it and then waiting would block the very
    // thread that has to run it.
    if (IsGuiThread()) {
        fn();
        return;
    }
    // Shared with the posted function, so that the promise lives until set_value has returned,
    // even when the waiting thread wakes first and leaves.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    RunOnGuiThread([fn, done] {
        fn();
        done->set_value();
    });
    ready.wait();
}

void ShowInformation(const std::wstring& text)
{
    ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
}

void ShowInvalidVariantMove(const TVariantMove& move)
{
    const std::wstring text = NarrowToWide(move.m_sText);
    ShowInformation(Tr((L"Ruch " + text + L" w zapisanym wariancie jest niepoprawny").c_str(),
                       (L"Move " + text + L" in the stored variant is invalid").c_str(),
                       (L"Хід " + text + L" у збереженому варіанті недійсний").c_str()));
}

void CloseComboEditor(wxComboBox*& editor)
{
    wxComboBox* control = editor;
    // The pointer is cleared before the control is hidden and the focus moved, so that events
    // raised by these steps find the editor already closed.
    editor = nullptr;
    if (control) {
        control->Hide();
        // Destroyed later by the event loop, because the call may come from one of the control's
        // own event handlers, which would go on running in a deleted object.
        if (wxTheApp)
            wxTheApp->CallAfter([control] { control->Destroy(); });
        else
            control->Destroy();
    }
    if (wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed))
        window->SetFocus();
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

wxComboBox* CreateComboEditor(int id, int top)
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    // From the board's edge: the field's frame and button leave too little room for its hint
    // from x 430 on.
    return new wxComboBox(window, id, wxEmptyString, wxPoint(400, top), wxSize(622 - 400, -1), 0, nullptr, wxCB_DROPDOWN);
}

// A hint wider than the field would show only its end: the field's font shrinks until the hint
// fits. Beside the text a field has its frame and its drop-down button, which take about twice
// its height (the toolkit tells its own sizes only once it has laid the field out).
void FitComboText(wxComboBox* editor)
{
    const wxString text = editor->GetValue();
    // With a field 222 wide, a height of 30 and a best height of 34, the room for text is 222 - 68
    // = 154.
    const int room = editor->GetSize().x - 2 * std::max(editor->GetSize().y, editor->GetBestSize().y);
    wxFont font = editor->GetFont();
    // Stops at 7 points even when the text is still too wide.
    while (font.GetPointSize() > 7 && editor->GetTextExtent(text).x > room) {
        font.SetPointSize(font.GetPointSize() - 1);
        editor->SetFont(font);
    }
}

// The editor's text as the window reads it: at most 511 characters.
std::wstring EditorText(wxComboBox* editor)
{
    return editor->GetValue().ToStdWstring().substr(0, 511);
}

std::wstring TrimBlanks(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    // Only spaces are cut, tabs stay. For "  ab " the first character kept is at 2 and the last at
    // 3, so the length is 2.
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

void EndPresentation()
{
    // Set before the refresh is posted, so that the menus are worked out for a presentation that
    // has ended.
    g_cVariantAnimationState = 0;
    RunOnGuiThread([] { UpdateMenusAndButtons(); });
}

// Command 275's presentation.
void AnimateMainVariantThreadProc()
{
    // Forced: it runs whatever line is shown and even if redo moves are waiting, and it does not
    // rewind at the end.
    ReplayMainVariant(true, false, true, true);
    EndPresentation();
}

// The variant editor's presentation.
void AnimateVariantThreadProc()
{
    // The local pointer keeps this variant alive even if g_pVariantToAnimate gets another one
    // during the presentation.
    if (const std::shared_ptr<const TVariant> variant = g_pVariantToAnimate.load())
        ReplayVariant(*variant, false, true, true);
    // Reached also when the replay was refused or failed; otherwise the state would stay at
    // running and the marks and menus would remain blocked.
    EndPresentation();
}

// The state is set running here, before the thread starts: a pause given before the thread's
// first step holds.
void StartPresentationThread(void (*threadProc)())
{
    // A stop left over from the last presentation would end this one before its first move.
    g_bStopVariantAnimation = false;
    g_cVariantAnimationState = 1;
    // Nobody joins the thread; its end shows only in g_cVariantAnimationState going back to 0.
    std::thread(threadProc).detach();
    UpdateMenusAndButtons();
}

} // namespace

bool IsTagEditorOpen()
{
    return g_pTagEditor != nullptr;
}

bool IsVariantEditorOpen()
{
    return g_pVariantEditor != nullptr;
}

// Plays the variant from the start position in one of two ways. Without animation the moves are
// made in successive position slots and only the last board is shown; with it each move goes
// through AnimateMove on the shown board. False means there is no problem to play on, it is being
// solved, or a move is invalid. True is also returned when a stop, a change of problem or a
// variant that is too long ended the replay early.
bool ReplayVariant(const TVariant& variant, bool bRewind, bool bAnimate, bool bClearStatus)
{
    // An object does the counting, so that each return below, early ones included, lowers the
    // count again.
    struct TCount {
        TCount() { ++g_nVariantReplays; }
        ~TCount() { --g_nVariantReplays; }
    } counted;
    TChessProblem* problem = CurrentProblemLocked();
    // A solve of the problem owns its position stack.
    if (!problem || !problem->m_pStartChessboard || IsCurrentProblemBeingSolved())
        return false;
    // The window part of the start: clearing the status, taking the line back and, before a
    // presentation, the check that every move of the variant can be made.
    bool bChecked = true;
    RunOnGuiThreadAndWait([&] {
        if (bClearStatus)
            SetStatusText(std::wstring());
        // Every variant starts at the start position, so the shown line has to be gone before the
        // first move is checked or made.
        TakeBackAllMoves(true, true);
        // The same function without animation and with a rewind: all moves are tried, an invalid
        // one is reported before anything is presented, and the start position is shown again
        // afterwards.
        if (bAnimate)
            bChecked = ReplayVariant(variant, true, false, true);
    });
    if (!bChecked)
        return false;

    TChessboard* start = problem->m_pStartChessboard;
    // The start position's heuristic settings are 0 while the moves are made. The nested check
    // above has already put them back, so these are the real values.
    const uint32_t savedHeuristics = start->m_nSpecialHeuristics;
    const uint32_t savedParams = start->m_nHeuristicParams;
    start->m_nSpecialHeuristics = 0;
    start->m_nHeuristicParams = 0;
    // Restores the settings on every way out, also when an invalid move returns from inside the
    // loop.
    struct TRestore {
        TChessboard* m_pStart;
        uint32_t m_nHeuristics, m_nParams;
        ~TRestore()
        {
            m_pStart->m_nSpecialHeuristics = m_nHeuristics;
            m_pStart->m_nHeuristicParams = m_nParams;
        }
    } restore{start, savedHeuristics, savedParams};

    TChessboard* b = start;
    if (!bAnimate)
        b->EnsureAnalysisContext();
    for (size_t i = 0; i < variant.m_vMoves.size(); ++i) {
        const TVariantMove& entry = variant.m_vMoves[i];
        // The user may have stopped the presentation or gone to another problem since the last
        // move; the board shown then is no longer this variant's.
        if (bAnimate && (g_bStopVariantAnimation || CurrentProblemLocked() != problem))
            break;
        // A presentation moves the shown board itself, so the position is read anew for each move.
        // Otherwise b is the last slot filled, which is not shown yet.
        const TChessboard* on = bAnimate ? GetShownBoard() : b;
        // No plies left means that the problem's length is used up and no further move fits.
        if (!on || on->m_shPliesLeft == 0) {
            // Plies to full moves, rounded up: 7 stored plies give 4, and 8 give 4 as well.
            const std::wstring moves = std::to_wstring((variant.m_vMoves.size() + 1) / 2);
            SetStatusText(Tr((L"Zapisany wariant jest za długi: " + moves + L"-posunięciowy").c_str(),
                             (L"The stored variant is too long: " + moves + L" moves").c_str(),
                             (L"Збережений варіант задовгий: " + moves + L" ходів").c_str()));
            InvalidateMainWindow();
            // Leaves only the loop: the moves that did fit are still shown and the result is true.
            break;
        }
        // The stored move must fit the position, its figure letter too; and be legal, since the
        // make-move routines below take the move's shape on trust (a variant from a file may
        // hold any move).
        bool bLegal;
        {
            CCriticalSectionGuard display(g_csDisplay);
            bLegal = on->IsStoredMoveValid(entry) && on->IsMoveLegal(entry.m_Move);
        }
        if (!bLegal) {
            // A presentation runs on its own thread, so the message goes to the window's thread,
            // and the replay waits until it is closed.
            RunOnGuiThreadAndWait([&] { ShowInvalidVariantMove(entry); });
            return false;
        }
        if (bAnimate) {
            if (CurrentProblemLocked() == problem)
                AnimateMove(entry.m_Move, g_bRegressionRequested ? 100 : 800);
            // Asked again, because a stop or a change of problem may have come while the move was
            // being animated.
            if (g_bStopVariantAnimation || CurrentProblemLocked() != problem)
                break;
            // Paused: the presentation waits here until resumed or stopped.
            while (g_cVariantAnimationState > 1 && !g_bStopVariantAnimation)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The animated move has already changed the shown board. b stays at the start position
            // during a presentation, and the slots below are not used.
            continue;
        }
        TChessboard* next;
        bool bMade;
        {
            CCriticalSectionGuard display(g_csDisplay);
            // The move is made on the copy and b keeps the position before it. White moves first,
            // so entries 0, 2, 4 are White's and 1, 3, 5 Black's.
            next = b->CopyToNextSlot();
            TMove move = entry.m_Move;
            // White's moves by the lean make-move: a stored line needs the mechanics, legality and
            // check state only, not the search's bookkeeping.
            bMade = i % 2 == 0 ? next->TryMakeWhiteMove<true>(move) : next->MakeBlackMoveOfVariant(move, false) == 1;
        }
        if (!bMade) {
            ShowInvalidVariantMove(entry);
            return false;
        }
        b = next;
    }
    RunOnGuiThreadAndWait([&] {
        // Only the last position is put on the window, and only if its problem is still the
        // current one.
        if (!bAnimate && CurrentProblemLocked() == problem)
            ShowChessboard(b, false, false);
        if (bRewind)
            TakeBackAllMoves(false, false);
        UpdateMenusAndButtons();
        InvalidateMainWindow();
    });
    return true;
}

void ReplayMainVariant(bool bForce, bool bRewind, bool bAnimate, bool bClearStatus)
{
    // The main variant is looked up on the window's thread, which alone changes the variants, and
    // replayed as a copy: a language switch during a presentation renames it, which erases the
    // variant of the old name.
    std::optional<TVariant> main;
    RunOnGuiThreadAndWait([&] {
        TChessProblem* problem = CurrentProblemLocked();
        // Null when there is no problem or it has no main variant; main then stays empty and
        // nothing is replayed.
        const TVariant* found = problem ? problem->GetMainVariant() : nullptr;
        if (!found)
            return;
        // Unforced, the replay must not disturb the user's own line: it does nothing if the shown
        // board is not the start position or if there are moves to redo.
        if (!bForce) {
            CCriticalSectionGuard display(g_csDisplay);
            const auto it = g_mapRedoLists.find(problem->m_nNumber);
            if (g_pDisplayedChessboard != problem->m_pStartChessboard || (it != g_mapRedoLists.end() && !it->second.empty()))
                return;
        }
        main = *found;
    });
    if (main)
        ReplayVariant(*main, bRewind, bAnimate, bClearStatus);
}

void PresentMainVariant()
{
    StartPresentationThread(AnimateMainVariantThreadProc);
}

void StopVariantPresentation()
{
    // Only asks for the end: the presentation thread notices the flag at its next poll, during a
    // pause within about 20 milliseconds, and the state returns to 0 after that.
    g_bStopVariantAnimation = true;
}

// Follows the shown position back to the start and collects the moves, last one first. Comments
// are carried over from stored variants that begin with the same moves, so that storing a longer
// or changed line does not lose them. Without a problem or a shown board the variant is left as it
// was.
void BuildVariantFromDisplayedLine(TVariant& variant)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* shown = GetShownBoard();
    if (!problem || !shown)
        return;
    // A copy taken under the lock, so that the matching below can work without holding it.
    TRedoList redo;
    {
        CCriticalSectionGuard display(g_csDisplay);
        const auto it = g_mapRedoLists.find(problem->m_nNumber);
        if (it != g_mapRedoLists.end())
            redo = it->second;
    }
    const uint16_t mainMatch = problem->GetMainVariantMatchLength(shown, redo);
    const TVariant* main = problem->GetMainVariant();
    TVariant* best = nullptr;
    const uint16_t bestMatch = problem->FindBestMatchingVariant(shown, redo, &best);
    // Gives an empty comment for a missing variant or an index past its end, so the callers need
    // no checks of their own.
    auto commentOf = [](const TVariant* v, int index) {
        return v && index < static_cast<int>(v->m_vMoves.size()) ? v->m_vMoves[static_cast<size_t>(index)].m_sComment : std::wstring();
    };
    std::vector<TVariantMove> moves;
    // The start position has no previous one and no last move, so the walk ends there.
    for (const TChessboard* b = shown; b && b->m_pPrevious; b = b->m_pPrevious) {
        // The number of the move, from 1: with 10 plies at the root and 7 left it is 3, and its
        // index in a stored variant is 2.
        const int d = b->m_shPliesAtRoot - b->m_shPliesLeft;
        TVariantMove entry;
        entry.m_Move = b->m_LastMove;
        entry.m_sText = LastMoveLongText(*b);
        // The main variant's comment goes first; the best match is asked only where that gave
        // nothing. With mainMatch 2 and bestMatch 5 the third move (d - 1 = 2) takes its comment
        // from best.
        if (d - 1 < mainMatch)
            entry.m_sComment = commentOf(main, d - 1);
        if (entry.m_sComment.empty() && d - 1 < bestMatch)
            entry.m_sComment = commentOf(best, d - 1);
        moves.push_back(entry);
    }
    // The walk went backwards, so the reverse iterators put the first move in front again.
    variant.m_vMoves.assign(moves.rbegin(), moves.rend());
}

bool StoreVariant(const TVariant& variant)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    const auto it = problem->m_mapVariants.find(variant.m_sName);
    if (it != problem->m_mapVariants.end()) {
        // An identical variant changes nothing and leaves no undo step.
        if (it->second.IsEqual(variant))
            return false;
        const std::wstring name = L"\"" + variant.m_sName + L"\"";
        const int answer = ShowWindowMessageBox(
            Tr((L"Wariant " + name + L" już istnieje. Czy chcesz go nadpisać?\n").c_str(),
               (L"Variant " + name + L" already exists. Do you want to overwrite it?\n").c_str(),
               (L"Варіант " + name + L" вже існує. Бажаєте його перезаписати?\n").c_str()),
            QuestionCaption(), 0x4 | MESSAGE_BOX_ICON_QUESTION);
        if (answer != MESSAGE_BOX_ANSWER_YES)
            return false;
    }
    // Taken before the map is changed, so that an undo leads back to the variants as they were.
    PushEditUndoSnapshot(problem->m_pStartChessboard, true);
    problem->m_mapVariants[variant.m_sName] = variant;
    return true;
}

void StoreMainVariant()
{
    TChessProblem* problem = GetCurrentProblem();
    // At the start position no move has been made, so there is nothing to store.
    if (!problem || GetShownBoard() == problem->m_pStartChessboard)
        return;
    TVariant variant;
    variant.m_sName = GetMainVariantName(RelaxedLoad(g_ProgramOptions.LanguageId));
    BuildVariantFromDisplayedLine(variant);
    if (!variant.m_vMoves.empty() && StoreVariant(variant)) {
        UpdateMenusAndButtons();
        InvalidateMainWindow();
    }
}

// ---- Variant editor ----

std::wstring FindVariantToRename()
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* shown = GetShownBoard();
    if (!problem || !shown)
        return std::wstring();
    TRedoList redo;
    {
        CCriticalSectionGuard display(g_csDisplay);
        const auto it = g_mapRedoLists.find(problem->m_nNumber);
        if (it != g_mapRedoLists.end())
            redo = it->second;
    }
    // The variant that the shown moves follow further than the main variant.
    TVariant* best = nullptr;
    const uint16_t bestMatch = problem->FindBestMatchingVariant(shown, redo, &best);
    // Strictly further: if the best match and the main variant both follow the line for 4 moves
    // the result is empty, with 5 against 4 it is the name of the best match. Empty also means
    // that the rename item of the main-variant popup is disabled.
    return best && bestMatch > problem->GetMainVariantMatchLength(shown, redo) ? best->m_sName : std::wstring();
}

void OpenRenameVariantEditor()
{
    if (!GetCurrentProblem() || !GetShownBoard())
        return;
    // Set before the editor opens, since filling the editor puts this name into the field. If it
    // is empty the hint appears instead, and a commit then just closes the editor.
    g_sVariantToRename = FindVariantToRename();
    OpenVariantEditor(4);
}

bool FillVariantEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    const std::wstring mainName = GetMainVariantName(RelaxedLoad(g_ProgramOptions.LanguageId));
    // When storing, the main variant's name is offered first even if no such variant exists yet.
    // The loop below skips it in this mode, so that it is not listed twice.
    if (g_cVariantEditorMode == 0)
        g_pVariantEditor->Append(wxString(mainName));
    if (problem)
        for (const auto& [name, variant] : problem->m_mapVariants)
            if (g_cVariantEditorMode != 0 || name != mainName)
                g_pVariantEditor->Append(wxString(name));
    const bool bRename = g_cVariantEditorMode == 4 && !g_sVariantToRename.empty();
    g_pVariantEditor->SetValue(bRename ? wxString(g_sVariantToRename)
                                       : wxString(Tr(L"Wybierz/wpisz nazwę", L"Select/enter name", L"Виберіть/введіть назву")));
    // With everything selected, the first key typed replaces the hint or the old name.
    g_pVariantEditor->SelectAll();
    g_pVariantEditor->SetFocus();
    return true;
}

void OpenVariantEditor(uint8_t mode)
{
    // A second request while the editor is open is ignored, and its mode is not taken over.
    if (g_pVariantEditor || !g_pMainWindow.load(std::memory_order_relaxed) || !GetCurrentProblem())
        return;
    // Set before the filling, which chooses the entries and the field's text by it.
    g_cVariantEditorMode = mode;
    g_pVariantEditor = CreateComboEditor(ID_VARIANT_EDITOR, VARIANT_EDITOR_TOP);
    FillVariantEditor();
    // Only after the filling, because the font is fitted to the text the field now holds.
    FitComboText(g_pVariantEditor);
    g_pVariantEditor->Show();
}

void CloseVariantEditor()
{
    CloseComboEditor(g_pVariantEditor);
}

void CommitVariantEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!g_pVariantEditor || !problem)
        return;
    const std::wstring typed = EditorText(g_pVariantEditor);
    std::wstring name = typed;
    // Braces are removed first and blanks trimmed after that, so "{ a }" becomes "a". The text as
    // typed is kept for the deletion below.
    RemoveCharFromWideString(name, L'}');
    RemoveCharFromWideString(name, L'{');
    name = TrimBlanks(name);
    TVariantMap& variants = problem->m_mapVariants;
    switch (g_cVariantEditorMode) {
    case 0: {
        TVariant variant;
        variant.m_sName = name;
        BuildVariantFromDisplayedLine(variant);
        // If the user declines to overwrite, the editor stays open and another name can be
        // entered.
        if (StoreVariant(variant))
            CloseVariantEditor();
        return;
    }
    case 1:
    case 2: {
        const auto it = variants.find(name);
        CloseVariantEditor();
        if (it == variants.end())
            return;
        // Closing clears only the editor's pointer, so the mode can still be read here.
        if (g_cVariantEditorMode == 2) {
            // Must be set before the thread starts, since the thread reads it as its first step.
            g_pVariantToAnimate = std::make_shared<const TVariant>(it->second);
            StartPresentationThread(AnimateVariantThreadProc);
        } else {
            // Rewinds after the last move, so the start position is on the board at the end.
            ReplayVariant(it->second, true, false, true);
        }
        return;
    }
    case 3: {
        // The cleaned name is tried first: a variant really called "a{1}" is not found as "a1" and
        // is then looked up as typed.
        auto it = variants.find(name);
        if (it == variants.end()) // a name that really holds braces
            it = variants.find(TrimBlanks(typed));
        if (it == variants.end()) {
            ShowInformation(L"An error occurred");
        } else {
            const int answer = ShowWindowMessageBox(
                Tr((L"Czy na pewno usunąć wariant \"" + it->first + L"\"?").c_str(),
                   (L"Do you really want to delete variant \"" + it->first + L"\"?").c_str(),
                   (L"Ви дійсно бажаєте видалити варіант \"" + it->first + L"\"?").c_str()),
                QuestionCaption(), 0x4);
            if (answer == MESSAGE_BOX_ANSWER_YES) {
                PushEditUndoSnapshot(problem->m_pStartChessboard, true);
                variants.erase(it);
            }
        }
        CloseVariantEditor();
        return;
    }
    case 4: {
        const auto old = variants.find(g_sVariantToRename);
        // Nothing to rename, the variant gone since the editor opened, or the name unchanged: the
        // editor closes without an undo step.
        if (g_sVariantToRename.empty() || old == variants.end() || name == g_sVariantToRename) {
            CloseVariantEditor();
            return;
        }
        // A name already in use is refused, as the assignment below would silently replace the
        // other variant.
        if (variants.count(name)) {
            ShowInformation(Tr((L"Nie można zmienić nazwy wariantu \"" + g_sVariantToRename + L"\" na \"" + name + L"\" (taki wariant już istnieje)").c_str(),
                               (L"Cannot rename variant \"" + g_sVariantToRename + L"\" to \"" + name + L"\" (such variant already exists)").c_str(),
                               (L"Неможливо перейменувати варіант \"" + g_sVariantToRename + L"\" на \"" + name + L"\" (такий варіант вже існує)").c_str()));
            CloseVariantEditor();
            return;
        }
        PushEditUndoSnapshot(problem->m_pStartChessboard, true);
        // The name is also the map's key, which cannot be changed in place: the variant is copied,
        // the old entry erased and the copy put in under the new name. The copy has to come before
        // the erase, which ends the life of old->second.
        TVariant renamed = old->second;
        renamed.m_sName = name;
        variants.erase(old);
        variants[name] = std::move(renamed);
        g_sVariantToRename.clear();
        CloseVariantEditor();
        return;
    }
    default:
        CloseVariantEditor();
    }
}

// ---- Tag editor ----

bool FillTagEditor(bool bDelete)
{
    g_bTagEditorDeletes = bDelete;
    const TChessProblem* problem = GetCurrentProblem();
    int appended = 0;
    for (const std::wstring& tag : g_setAllTags) {
        const bool bCarried = problem && problem->m_setTags.count(tag);
        // Offers only tags that make sense for the action: for deletion those the problem carries,
        // for adding those it does not carry yet.
        if (bCarried == bDelete) {
            g_pTagEditor->Append(wxString(tag));
            ++appended;
        }
    }
    // Only a deletion gives up on an empty list; when adding, a new tag can still be typed in.
    if (bDelete && appended == 0) {
        ShowInformation(Tr(L"Ten problem nie ma przypisanych tagów", L"No tags are assigned to this problem",
                           L"Цій проблемі не призначено міток"));
        return false;
    }
    g_pTagEditor->SetValue(bDelete ? wxString(Tr(L"Wybierz tag do usunięcia", L"Select tag/label to remove", L"Виберіть мітку для видалення"))
                                   : wxString(Tr(L"Wybierz lub wpisz tag", L"Select or enter tag/label", L"Виберіть або введіть мітку")));
    g_pTagEditor->SelectAll();
    g_pTagEditor->SetFocus();
    return true;
}

void OpenTagEditor(bool bDelete)
{
    if (g_pTagEditor || !g_pMainWindow.load(std::memory_order_relaxed) || !GetCurrentProblem())
        return;
    g_pTagEditor = CreateComboEditor(ID_TAG_EDITOR, TAG_EDITOR_TOP);
    if (!FillTagEditor(bDelete)) {
        // This control was never shown and has no close handler yet, so it is destroyed directly
        // without the focus change and refresh that CloseTagEditor does.
        wxComboBox* editor = g_pTagEditor;
        g_pTagEditor = nullptr;
        editor->Destroy();
        return;
    }
    // The test compares with the pointer captured now, so it is true only while this very control
    // is the open editor, not for one opened later.
    CloseComboEditorWhenLeft(g_pTagEditor, [editor = g_pTagEditor] { return g_pTagEditor == editor; }, CloseTagEditor);
    FitComboText(g_pTagEditor);
    g_pTagEditor->Show();
}

void CloseTagEditor()
{
    CloseComboEditor(g_pTagEditor);
}

void CommitTagEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!g_pTagEditor || !problem)
        return;
    // The tag is the text exactly: case and blanks make other tags.
    const std::wstring tag = EditorText(g_pTagEditor);
    const bool bKnown = g_setAllTags.count(tag) != 0;
    if (!g_bTagEditorDeletes) {
        // Only a tag that no problem is known to carry needs the question; a known one is added at
        // once. A refusal leaves the editor open with its text.
        if (!bKnown) {
            const int answer = ShowWindowMessageBox(
                Tr((L"Czy na pewno utworzyć nowy tag:\n" + tag).c_str(), (L"Are you sure you want to create a new tag:\n" + tag).c_str(),
                   (L"Ви впевнені, що хочете створити нову мітку:\n" + tag).c_str()),
                QuestionCaption(), 0x1 | MESSAGE_BOX_ICON_QUESTION);
            if (answer != MESSAGE_BOX_ANSWER_OK)
                return;
        }
        PushEditUndoSnapshot(problem->m_pStartChessboard, true);
        problem->m_setTags.insert(tag);
        // Recorded here as well, so that the next tag editor offers the tag without collecting all
        // tags again.
        g_setAllTags.insert(tag);
        CloseTagEditor();
        return;
    }
    // For a deletion, text that is not a known tag, such as the untouched hint, is turned down and
    // the editor stays open.
    if (!bKnown) {
        ShowInformation(Tr(L"Wybierz z listy tag do usunięcia", L"Select the tag to delete from the list", L"Виберіть зі списку мітку для видалення"));
        return;
    }
    const int answer = ShowWindowMessageBox(
        Tr((L"Czy na pewno usunąć następujący tag z tego problemu?\n" + tag).c_str(),
           (L"Are you sure you want to delete the following tag from this problem?\n" + tag).c_str(),
           (L"Ви впевнені, що хочете видалити цю мітку з проблеми?\n" + tag).c_str()),
        QuestionCaption(), 0x1 | MESSAGE_BOX_ICON_QUESTION);
    if (answer != MESSAGE_BOX_ANSWER_OK)
        return;
    PushEditUndoSnapshot(problem->m_pStartChessboard, true);
    problem->m_setTags.erase(tag);
    // Runs after the tag has been taken from this problem. If another problem still carries it, it
    // stays in the list of all tags; after its last use it goes.
    bool bUsed = false;
    for (const auto& [number, other] : g_ProblemCollection.m_mapProblems)
        bUsed = bUsed || other->m_setTags.count(tag);
    if (!bUsed)
        g_setAllTags.erase(tag);
    CloseTagEditor();
}

void RecollectAllTags()
{
    // Started from empty, so that tags which no problem carries any more disappear.
    g_setAllTags.clear();
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        g_setAllTags.insert(problem->m_setTags.begin(), problem->m_setTags.end());
}

void ShowThreadsNote()
{
    ShowInformation(Tr(
        L"Kliknij przycisk z ikoną wątków u jego dołu, aby zmniejszyć liczbę wątków silnika, lub u jego góry, aby ją zwiększyć. Liczba wątków jest pomarańczowa, gdy równa się liczbie rdzeni procesora, a zielona, gdy jest mniejsza.\n\nOtwórz okno Opcje, aby zmienić także liczbę poziomów wielowątkowości (domyślnie równolegle analizowane są tylko różne możliwości pierwszego ruchu, chyba że procesor ma co najmniej 6 rdzeni - wtedy domyślnie wybrane są dwa poziomy wielowątkowości)",
        L"Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in order to increase number of engine threads.\n\nOpen Options dialog box to be able to change also number of levels of multithreading (by default only various possibilities of the first move are analyzed in parallel, unless your processor has at least 6 cores - in such case two levels of multithreading are selected by default)",
        L"Клацніть кнопку зі значком потоків унизу, щоб зменшити кількість потоків рушія, або вгорі, щоб збільшити її.\n\nВідкрийте вікно Параметри, щоб змінити також кількість рівнів багатопотоковості (типово паралельно аналізуються лише різні можливості першого ходу, якщо процесор не має щонайменше 6 ядер - тоді типово вибрано два рівні багатопотоковості)"));
}

// ---- Move comment editor ----

namespace {

constexpr int ID_COMMENT_EDITOR = 505;

wxTextCtrl* g_pCommentEditor = nullptr;
// Tested first when closing, so that of several closings queued for one editor only the first does
// anything.
bool g_bCommentEditorOpen = false;
// The commented move: its variant by name and its index, so that nothing dangles.
std::wstring g_sCommentedVariant;
size_t g_nCommentedMove = 0;
std::wstring g_sCommentBeforeEdit;
// Typing changes the comment in the problem itself, so this copy is the only record of the
// variants as they were before. It serves to detect a change and to make the undo step.
TVariantMap g_VariantsBeforeEdit;
// Remembered until the editor closes, so that a message box does not interrupt the typing.
bool g_bCommentBracketRemoved = false;

// Finds the move again at each call and gives null if the problem, the variant or the index no
// longer exists. The pointer must not be kept past a change of the variants.
TVariantMove* CommentedMove()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return nullptr;
    const auto it = problem->m_mapVariants.find(g_sCommentedVariant);
    if (it == problem->m_mapVariants.end() || g_nCommentedMove >= it->second.m_vMoves.size())
        return nullptr;
    return &it->second.m_vMoves[g_nCommentedMove];
}

} // namespace

bool IsCommentEditorOpen()
{
    return g_bCommentEditorOpen;
}

void OpenCommentEditor()
{
    TChessProblem* problem = GetCurrentProblem();
    // The move must have been chosen by SelectCommentedMove before; without a valid choice no
    // editor opens.
    TVariantMove* entry = CommentedMove();
    if (g_bCommentEditorOpen || !g_pMainWindow.load(std::memory_order_relaxed) || !problem || !entry)
        return;
    // Both copies are made before the text handler is bound, which writes into the same comment.
    g_sCommentBeforeEdit = entry->m_sComment;
    g_VariantsBeforeEdit = problem->m_mapVariants;
    g_pCommentEditor = new wxTextCtrl(g_pMainWindow.load(std::memory_order_relaxed), ID_COMMENT_EDITOR, wxString(entry->m_sComment),
                                      wxPoint(50, 470), wxSize(570, 23), wxBORDER_SIMPLE);
    g_pCommentEditor->Bind(wxEVT_TEXT, [](wxCommandEvent&) { UpdateCommentFromEditor(); });
    // Skip lets the control handle the loss of focus itself. The closing is queued because it gets
    // rid of the control whose event is being handled; if the editor is closed by then, it does
    // nothing.
    g_pCommentEditor->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent& event) {
        event.Skip();
        if (wxTheApp)
            wxTheApp->CallAfter([] { CloseCommentEditor(false); });
    });
    g_bCommentEditorOpen = true;
    g_pCommentEditor->SetFocus();
}

void EditLastMoveComment()
{
    const TChessboard* shown = GetShownBoard();
    if (!shown || shown->m_shPliesAtRoot == shown->m_shPliesLeft)
        return;
    // Index of the last move made, counted from 0: with 10 plies at the root and 7 left it is 2.
    if (SelectCommentedMove(shown->m_shPliesAtRoot - shown->m_shPliesLeft - 1))
        OpenCommentEditor();
}

bool SelectCommentedMove(int k)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* shown = GetShownBoard();
    if (!problem || !shown || k < 0)
        return false;
    TRedoList redo;
    {
        CCriticalSectionGuard display(g_csDisplay);
        const auto it = g_mapRedoLists.find(problem->m_nNumber);
        if (it != g_mapRedoLists.end())
            redo = it->second;
    }
    // The moves made and, listed after them, the redo moves can be commented.
    if (static_cast<size_t>(k) >= static_cast<size_t>(shown->m_shPliesAtRoot - shown->m_shPliesLeft) + redo.size())
        return false;
    // Both lengths count the redo moves too. With a main match of 2 and a best match of 4, moves 0
    // and 1 belong to the main variant, 2 and 3 to the best match, and 4 to neither, which brings
    // the message.
    const uint16_t m = problem->GetMainVariantMatchLength(shown, redo);
    TVariant* best = nullptr;
    const uint16_t b = problem->FindBestMatchingVariant(shown, redo, &best);
    if (k < m) {
        g_sCommentedVariant = problem->GetMainVariant()->m_sName;
    } else if (k >= b || !best) {
        ShowInformation(Tr(L"Komentarze można dodawać tylko do ruchów należących do wariantu",
                           L"You can add comments only to moves that belong to a variant",
                           L"Коментарі можна додавати лише до ходів, що належать до варіанту"));
        return false;
    } else {
        g_sCommentedVariant = best->m_sName;
    }
    g_nCommentedMove = static_cast<size_t>(k);
    return true;
}

void UpdateCommentFromEditor()
{
    // Set anew at each change. The field keeps a typed bracket, so the flag is raised again until
    // the user deletes it there.
    g_bCommentBracketRemoved = false;
    if (!g_pCommentEditor)
        return;
    std::wstring text = g_pCommentEditor->GetValue().ToStdWstring();
    if (TVariantMove* entry = CommentedMove()) {
        // A bracket would end the comment in the problem file.
        if (text.find(L']') != std::wstring::npos) {
            g_bCommentBracketRemoved = true;
            RemoveCharFromWideString(text, L']');
        }
        entry->m_sComment = text;
    }
    // The comment has already been changed in the variant, so the window follows the typing.
    InvalidateMainWindow();
}

// Ends the editing in one of three ways. A cancel puts the old comment back; a plain close keeps
// the new one and makes an undo step if the variants differ; with bAsIs the variants are neither
// restored nor compared.
void CloseCommentEditor(bool bCancel, bool bAsIs)
{
    if (!g_bCommentEditorOpen)
        return;
    // Flag and pointer are reset before the control is hidden and the focus moved: these steps can
    // raise the focus event that queues another closing, and that one must find the editor closed.
    g_bCommentEditorOpen = false;
    wxTextCtrl* editor = g_pCommentEditor;
    g_pCommentEditor = nullptr;
    if (editor) {
        editor->Hide();
        if (wxTheApp)
            wxTheApp->CallAfter([editor] { editor->Destroy(); });
        else
            editor->Destroy();
    }
    if (wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed))
        window->SetFocus();
    TChessProblem* problem = GetCurrentProblem();
    if (bCancel && !bAsIs) {
        if (TVariantMove* entry = CommentedMove())
            entry->m_sComment = g_sCommentBeforeEdit;
    } else if (!bAsIs && problem && !(problem->m_mapVariants.size() == g_VariantsBeforeEdit.size() &&
                            std::equal(problem->m_mapVariants.begin(), problem->m_mapVariants.end(), g_VariantsBeforeEdit.begin(),
                                       [](const auto& a, const auto& b) { return a.first == b.first && a.second.IsEqual(b.second); }))) {
        {
            CCriticalSectionGuard display(g_csDisplay);
            // A changed comment counts as an edit of the problem, so its redo moves are dropped
            // before the undo step is made.
            g_mapRedoLists[problem->m_nNumber].clear();
        }
        // The map already holds the new comment, so the variants as they were before the editing
        // are passed along for the undo step.
        PushEditUndoSnapshot(problem->m_pStartChessboard, true, nullptr, &g_VariantsBeforeEdit);
        UpdateMenusAndButtons();
    }
    InvalidateMainWindow();
    // Comes last, when the editor is gone and the comment stored, so the message box cannot
    // disturb the closing.
    if (g_bCommentBracketRemoved) {
        g_bCommentBracketRemoved = false;
        ShowInformation(L"Komentarze nie mogą zawierać znaku ']'");
    }
}

// Only forgets the pointers and destroys nothing: the controls are children of the main window,
// which deletes them together with itself.
void ForgetVariantAndTagEditors()
{
    g_pTagEditor = nullptr;
    g_pVariantEditor = nullptr;
    g_pCommentEditor = nullptr;
    g_bCommentEditorOpen = false;
}
