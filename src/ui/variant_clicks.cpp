/*
 * Turns the stored variants that branch off the shown line into clickable marks beside the move
 * list and answers the clicks on them. Painting works out the marks and keeps them under
 * g_csDisplay with their problem's number; hit tests read that kept set, so a point is tested
 * against what was painted last. A hit records the clicked item and the candidates, which the
 * left-click handler compares with the previous click to pick the first or the next variant. The
 * right-click popup keeps its entries in a list that the command id indexes. Between these steps
 * variants are held by name and looked up again, since they can change meanwhile.
 */
#include "ui/variant_clicks.h"

#include "ui/board_mouse.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/move_list.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// The marks as painted last (under g_csDisplay) and the problem they belong to.
std::vector<TVariantMarker> g_vVariantMarkers;
// Compared with the current problem's number before a mark is used, so that marks painted for one
// problem are not hit in another.
uint32_t g_nMarkersProblem = 0;
bool g_bMainVariantMarkShown = false;
// Not used before the first painting: until then g_bMainVariantMarkShown is false and no point
// counts as on the mark.
int32_t g_nMainVariantMarkTop = MOVE_LIST_TOP + 1;

// What the last hit test selected: the clicked item (-1: a mark of several points), the variants
// and the candidates reaching the clicked move.
int32_t g_pClickedVariantItem = -1;
TVariantNameSet g_SelectedVariants;
TVariantNameSet g_setVariantCandidates;
// The item of the last variant click, its problem and the number of its candidates: a click on
// the same item with as many candidates goes on to the next variant.
int32_t g_pLastClickedVariantItem = -1;
uint32_t g_nLastClickedProblem = 0;
size_t g_nLastCandidateCount = 0;

// The popup built last: its entries by command id - 1900, and its problem.
std::vector<TVariantMenuEntry> g_vVariantMenuEntries;
uint32_t g_nVariantMenuProblem = 0;

// The result points into g_vVariantMarkers, which every painting clears: the caller holds
// g_csDisplay for as long as it uses the pointer.
const TVariantMarker* MarkerAt(int x, int y)
{
    for (const TVariantMarker& marker : g_vVariantMarkers)
        if (marker.Contains(x, y))
            return &marker;
    return nullptr;
}

// Names no longer in the map are left out, so the result may be shorter than the set, or empty.
// The pointers refer to the problem's own variants and hold only until those are erased.
std::vector<const TVariant*> ResolveNames(const TChessProblem& problem, const TVariantNameSet& names)
{
    std::vector<const TVariant*> variants;
    for (const std::wstring& name : names) {
        const auto it = problem.m_mapVariants.find(name);
        if (it != problem.m_mapVariants.end())
            variants.push_back(&it->second);
    }
    return variants;
}

void ShowVariant(const std::wstring& name)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    const auto it = problem->m_mapVariants.find(name);
    if (it == problem->m_mapVariants.end())
        return;
    // A copy: the replay's message boxes may let the variants change meanwhile.
    const TVariant variant = it->second;
    // The replay clears the status text when it starts, so the name can be set only after it.
    if (ReplayVariant(variant, false, false, true))
        SetStatusText(variant.m_sName);
    // Also after a failed replay: the line may have been taken back before the invalid move was
    // found.
    InvalidateMainWindow();
}

// While a solve, the replay of the whole main variant or a presentation plays on the shown line
// the marks offer nothing.
bool IsLineBusy()
{
    // A paused presentation is busy too, its state being above 1 rather than 0.
    return IsCurrentProblemBeingSolved() || g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0;
}

} // namespace

TVariantMarker MarkerOfCell(const TMoveListLayout& layout, int ply)
{
    const TMoveListRect cell = layout.DrawnRect(ply);
    TVariantMarker marker;
    // With a cell whose left edge is 100 the mark gets left 87 and right 99, so it ends just
    // before the cell.
    marker.m_nLeft = cell.m_nLeft - VARIANT_MARK_WIDTH;
    marker.m_nTop = cell.m_nTop;
    marker.m_nRight = cell.m_nLeft - 1;
    marker.m_nBottom = cell.m_nBottom;
    return marker;
}

// Works in two steps: the marks are computed and stored under g_csDisplay, then drawn from a local
// copy after the lock is released, so the drawing does not hold up the threads that need the
// board.
void DrawVariantMarkers(wxDC& dc, TChessProblem& problem, bool bListHidden, const TMoveListLayout& layout)
{
    std::vector<TVariantMarker> marks;
    bool bStart = true, bMain = false;
    {
        CCriticalSectionGuard display(g_csDisplay);
        // Cleared before any condition is looked at: with a hidden list or a busy line no mark of
        // an earlier painting can still be hit.
        g_vVariantMarkers.clear();
        g_nMarkersProblem = problem.m_nNumber;
        const TChessboard* shown = g_pDisplayedChessboard;
        // While solving, the solving thread owns the line; the list shows no marks then.
        const bool bLineFree = !IsLineBusy() && shown;
        if (!bListHidden && bLineFree && IsPlayMode()) {
            for (TVariantBranchPoint& point : FindVariantBranchPoints(problem, shown)) {
                // Only in the rows shown; a mark may stand at the cell after the list.
                if (!layout.IsCellVisible(point.m_nPly) || point.m_nPly > layout.m_nPlies)
                    continue;
                // The cell is worked out first because point is moved into a mark below and must
                // not be read after that.
                TVariantMarker cell = MarkerOfCell(layout, point.m_nPly);
                // Branch points that land on the same cell share one mark. Two points with equal
                // left and top give a single fork with two entries in m_vPoints, not two forks
                // drawn over each other.
                auto same = std::find_if(g_vVariantMarkers.begin(), g_vVariantMarkers.end(), [&](const TVariantMarker& m) {
                    return m.m_nLeft == cell.m_nLeft && m.m_nTop == cell.m_nTop;
                });
                if (same == g_vVariantMarkers.end()) {
                    cell.m_vPoints.push_back(std::move(point));
                    g_vVariantMarkers.push_back(std::move(cell));
                } else {
                    same->m_vPoints.push_back(std::move(point));
                }
            }
        }
        // The mark stands after the list whatever the list shows; its face tells the line only
        // while nothing else owns it.
        bStart = shown == problem.m_pStartChessboard;
        // On a busy line bMain stays false without asking the problem, so the mark is then white,
        // or grey at the start position.
        bMain = bLineFree && !bStart && problem.IsCurrentLineMainVariant();
        g_bMainVariantMarkShown = true;
        g_nMainVariantMarkTop = layout.MainVariantMarkTop();
        marks = g_vVariantMarkers;
    }
    // A fork: a stem from the left that splits in two.
    dc.SetPen(wxPen(wxColour(0, 0, 160)));
    for (const TVariantMarker& m : marks) {
        // For a mark with left 87, right 99, top 20 and bottom 36, y is 28: the stem runs from x
        // 88 to 93, and the prongs end at (98, 23) and (98, 33).
        const int y = (m.m_nTop + m.m_nBottom) / 2;
        dc.DrawLine(m.m_nLeft + 1, y, m.m_nLeft + 6, y);
        dc.DrawLine(m.m_nLeft + 6, y, m.m_nRight - 1, m.m_nTop + 3);
        dc.DrawLine(m.m_nLeft + 6, y, m.m_nRight - 1, m.m_nBottom - 3);
    }
    if (!g_bMainVariantMarkShown)
        return;
    // The main-variant mark: grey at the start position, green while the line is the main
    // variant, white for any other line.
    const wxRect rect(MAIN_VARIANT_MARK_LEFT, layout.MainVariantMarkTop(), MAIN_VARIANT_MARK_SIZE, MAIN_VARIANT_MARK_SIZE);
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    dc.SetBrush(wxBrush(bStart ? wxColour(200, 200, 200) : bMain ? wxColour(120, 210, 120) : *wxWHITE));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(*wxBLACK);
    const wxSize size = dc.GetTextExtent("M");
    // Centres the letter: a text 10 wide in the square of 16 starts 3 to the right of its left
    // edge.
    dc.DrawText("M", rect.x + (rect.width - size.GetWidth()) / 2, rect.y + (rect.height - size.GetHeight()) / 2);
}

bool FindVariantMarkerAt(int x, int y, std::vector<const TVariant*>& variants)
{
    variants.clear();
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || IsLineBusy())
        return false;
    CCriticalSectionGuard display(g_csDisplay);
    // The lock is held from here to the end, as marker points into the shared vector. A miss
    // leaves the selection of the former hit untouched.
    const TVariantMarker* marker = g_nMarkersProblem == problem->m_nNumber ? MarkerAt(x, y) : nullptr;
    if (!marker)
        return false;
    TVariantMarkerChoice choice = ChooseMarkerVariants(*problem, *marker, MoveListIndexFromPoint(x, y));
    g_pClickedVariantItem = choice.m_nItem;
    g_SelectedVariants = std::move(choice.m_Variants);
    g_setVariantCandidates = std::move(choice.m_Candidates);
    variants = ResolveNames(*problem, g_SelectedVariants);
    // A mark whose variants are gone since it was painted stands for nothing.
    return !variants.empty();
}

void ResetVariantChoice()
{
    g_pClickedVariantItem = -1;
    g_SelectedVariants.clear();
    g_setVariantCandidates.clear();
    // With -1 here the next click cannot count as repeated, whatever item it hits.
    g_pLastClickedVariantItem = -1;
    g_nLastClickedProblem = 0;
    g_nLastCandidateCount = 0;
}

bool HandleVariantMarkerClick(int x, int y)
{
    std::vector<const TVariant*> variants;
    if (!FindVariantMarkerAt(x, y, variants))
        return false;
    TChessProblem* problem = GetCurrentProblem();
    // A first click on item 4 with three candidates shows the first variant and records 4 and 3. A
    // second click there goes on to the next variant; if there are four candidates by then, the
    // cycle starts over. Item -1 never counts as repeated, so such a mark shows its first variant
    // at each click.
    const bool bRepeated = g_pClickedVariantItem != -1 && g_pClickedVariantItem == g_pLastClickedVariantItem &&
                           problem->m_nNumber == g_nLastClickedProblem && g_setVariantCandidates.size() == g_nLastCandidateCount;
    const TVariant* shown;
    if (bRepeated) {
        shown = NextVariantToShow(variants);
    } else {
        // There is a first one: FindVariantMarkerAt returns true only with a non-empty list.
        shown = variants.front();
        StartShownVariantsCycle(*shown);
        g_pLastClickedVariantItem = g_pClickedVariantItem;
        g_nLastClickedProblem = problem->m_nNumber;
        g_nLastCandidateCount = g_setVariantCandidates.size();
    }
    ShowVariant(shown->m_sName);
    return true;
}

bool ShowVariantBranchMenuAt(wxWindow* window, const wxPoint& point)
{
    std::vector<const TVariant*> variants;
    if (!FindVariantMarkerAt(point.x, point.y, variants))
        return false;
    TChessProblem* problem = GetCurrentProblem();
    TVariantNameSet names;
    for (const TVariant* v : variants)
        names.insert(v->m_sName);
    // A negative index is raised to 0, since the cast to uint16_t below would turn -1 into 65535.
    const int index = std::max(0, MoveListIndexFromPoint(point.x, point.y));
    g_vVariantMenuEntries = BuildVariantMenuEntries(*problem, names, static_cast<uint16_t>(index), RelaxedLoad(g_ProgramOptions.LanguageId));
    g_nVariantMenuProblem = problem->m_nNumber;
    wxMenu menu;
    for (size_t i = 0; i < g_vVariantMenuEntries.size(); ++i) {
        // A nameless entry becomes a separator but still uses up its index. With a variant, a
        // separator and a variant the ids are 1900 and 1902, so the id minus the base always finds
        // the right entry.
        const TVariantMenuEntry& entry = g_vVariantMenuEntries[i];
        if (entry.m_sName.empty())
            menu.AppendSeparator();
        else
            menu.Append(VARIANT_MENU_FIRST_ID + static_cast<int>(i), MenuLabelForToolkit(entry.m_sText));
    }
    // A dismissed popup gives wxID_NONE, which lies outside the range; the click still counts as
    // handled.
    const int command = window->GetPopupMenuSelectionFromUser(menu, point);
    if (command >= VARIANT_MENU_FIRST_ID && command <= VARIANT_MENU_LAST_ID)
        ExecuteVariantMenuCommand(command);
    return true;
}

void ExecuteVariantMenuCommand(int id)
{
    const size_t i = static_cast<size_t>(id - VARIANT_MENU_FIRST_ID);
    TChessProblem* problem = GetCurrentProblem();
    // The popup list outlives the popup, so the problem shown and the state of the line are
    // checked again here and not taken over from the time it was built.
    if (id < VARIANT_MENU_FIRST_ID || i >= g_vVariantMenuEntries.size() || !problem || problem->m_nNumber != g_nVariantMenuProblem ||
        IsLineBusy())
        return;
    // A copy: the replay can open a message box, and a popup built meanwhile would replace the
    // list.
    const TVariantMenuEntry entry = g_vVariantMenuEntries[i];
    if (entry.m_sName.empty())
        return;
    const auto it = problem->m_mapVariants.find(entry.m_sName);
    if (it == problem->m_mapVariants.end())
        return;
    const TVariant variant = it->second;
    if (!ReplayVariant(variant, false, false, true))
        return;
    if (!entry.m_sMoveMark.empty()) {
        // Back to the position right after the continuation's move.
        for (;;) {
            const TChessboard* board = GetShownBoard();
            if (!board || board == problem->m_pStartChessboard)
                break;
            // m_shPliesLeft rises as moves are taken back. With 10 plies at the root and a variant
            // of 6, the board has 4 left; for a target of 7 three moves are taken back and the
            // third move stays.
            const int32_t target = PliesLeftAfterMoveMark(entry.m_sMoveMark, board->m_shPliesAtRoot);
            if (board->m_shPliesLeft >= target)
                break;
            TakeBackMove(false, false);
            // A take-back that changed nothing would repeat forever, so it ends the loop.
            if (GetShownBoard() == board)
                break;
        }
    }
    SetStatusText(variant.m_sName);
    InvalidateMainWindow();
}

bool ShowMainVariantMenuAt(TMainWindow* window, const wxPoint& point)
{
    TChessProblem* problem = GetCurrentProblem();
    const TChessboard* shown = GetShownBoard();
    if (!IsPointOnMainVariantMark(point.x, point.y) || !problem || !shown)
        return false;
    const bool bAnimating = g_cVariantAnimationState.load() != 0;
    // At the start position there are no moves to store, so both save items are disabled.
    const bool bMoved = shown != problem->m_pStartChessboard;
    const bool bHasVariants = !problem->m_mapVariants.empty();
    const bool bHasMain = problem->m_mapVariants.count(GetMainVariantName(RelaxedLoad(g_ProgramOptions.LanguageId))) != 0;
    wxMenu menu;
    const auto item = [&menu](int id, bool bEnabled, const wchar_t* pl, const wchar_t* en, const wchar_t* uk) {
        menu.Append(id, Tr(pl, en, uk));
        menu.Enable(id, bEnabled);
    };
    item(CMD_SAVE_MAIN_VARIANT, bMoved && !bAnimating, L"Zapisz jako wariant główny", L"Save as main variant", L"Зберегти як головний варіант");
    item(CMD_SAVE_VARIANT, bMoved && !bAnimating, L"Zapisz wariant jako...", L"Save variant as...", L"Зберегти варіант як...");
    menu.AppendSeparator();
    item(CMD_SHOW_MAIN_VARIANT, bHasMain && !bAnimating, L"Pokaż wariant główny", L"Show main variant", L"Показати головний варіант");
    item(CMD_SHOW_VARIANT, bHasVariants && !bAnimating, L"Pokaż wariant...", L"Show variant...", L"Показати варіант...");
    menu.AppendSeparator();
    item(CMD_ANIMATE_MAIN_VARIANT, bHasMain && !bAnimating, L"Animuj wariant główny (ruch po ruchu)", L"Animate main variant (move by move)",
         L"Анімувати головний варіант (хід за ходом)");
    item(CMD_ANIMATE_VARIANT, bHasVariants && !bAnimating, L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант...");
    item(CMD_STOP_VARIANT_ANIMATION, bAnimating, L"Zatrzymaj animację wariantu", L"Stop animating variant", L"Зупинити анімацію варіанту");
    menu.AppendSeparator();
    item(CMD_RENAME_VARIANT, !FindVariantToRename().empty(), L"Zmień nazwę tego wariantu...", L"Rename this variant...",
         L"Перейменувати цей варіант...");
    item(CMD_REMOVE_VARIANT, bHasVariants && !bAnimating, L"Usuń wariant...", L"Remove variant...", L"Видалити варіант...");
    const int command = window->GetPopupMenuSelectionFromUser(menu, point);
    // This call returns the chosen id and sends no menu event, so the command has to be run by
    // hand.
    if (command != wxID_NONE)
        window->ExecuteCommand(command);
    return true;
}

const std::vector<TVariantMenuEntry>& GetVariantMenuEntries()
{
    return g_vVariantMenuEntries;
}

bool IsPointOnMainVariantMark(int x, int y)
{
    CCriticalSectionGuard display(g_csDisplay);
    // The right and bottom edges are exclusive: x 607 to 622 hits the mark, 623 does not.
    return g_bMainVariantMarkShown && x >= MAIN_VARIANT_MARK_LEFT && x < MAIN_VARIANT_MARK_LEFT + MAIN_VARIANT_MARK_SIZE &&
           y >= g_nMainVariantMarkTop && y < g_nMainVariantMarkTop + MAIN_VARIANT_MARK_SIZE;
}

std::wstring VariantMarkerToolTipAt(int x, int y)
{
    TChessProblem* problem = GetCurrentProblem();
    CCriticalSectionGuard display(g_csDisplay);
    // Uses MarkerAt and not FindVariantMarkerAt, so that moving the mouse over a mark leaves the
    // selection of the last click as it is.
    if (!problem || g_nMarkersProblem != problem->m_nNumber || !MarkerAt(x, y))
        return std::wstring();
    return Tr(L"Kliknij prawym przyciskiem, aby wyświetlić menu kontekstowe z wariantami/odgałęzieniami",
              L"Right click to display context menu with variants/branches",
              L"Клацніть правою кнопкою, щоб показати контекстне меню з варіантами/відгалуженнями");
}
