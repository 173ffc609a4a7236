// Undo and redo of the edits of the shown problem: its stipulation, start position,
// description, variants and tags. Every edit records the problem first; moves played on the
// board are no edits (they have their own take-back and redo).
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"

#include <algorithm>
#include <iterator>

std::deque<std::unique_ptr<TEditUndoSnapshot>> g_EditUndoStack;
std::deque<std::unique_ptr<TEditUndoSnapshot>> g_EditRedoStack;

namespace {

std::unique_ptr<TEditUndoSnapshot> SnapshotOf(const TChessProblem& problem, const TChessboard& start)
{
    auto snapshot = std::make_unique<TEditUndoSnapshot>();
    // Made odd: a mate in n keeps 2n - 1 plies, a selfmate 2n + 1.
    snapshot->m_shPlies = static_cast<int16_t>(((problem.m_shPlies + 1) / 2) * 2 - 1);
    std::copy(std::begin(start.m_cFields), std::end(start.m_cFields), snapshot->m_cFields);
    snapshot->m_sDescription = problem.m_sDescription;
    snapshot->m_Variants = problem.m_mapVariants;
    snapshot->m_Tags = problem.m_setTags;
    return snapshot;
}

// The snapshot leaves the position, the stipulation and the variants alone: a solve of the
// problem may go on while it is restored.
bool IsRestorableWhileSolving(const std::deque<std::unique_ptr<TEditUndoSnapshot>>& stack)
{
    const TChessProblem* problem = GetCurrentProblem();
    if (!problem || stack.empty())
        return false;
    const TEditUndoSnapshot& s = *stack.back();
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* start = problem->m_pStartChessboard;
    return start && (problem->m_shPlies + 1) / 2 == s.m_shPlies / 2 + 1 &&
           std::equal(std::begin(s.m_cFields), std::end(s.m_cFields), start->m_cFields) &&
           AreVariantsEqual(s.m_Variants, problem->m_mapVariants) &&
           (s.m_sDescription != problem->m_sDescription || s.m_Tags != problem->m_setTags);
}

// bRedo: a redo refreshes the menus once the current state is kept; an undo waits for its end.
void RestoreSnapshot(std::deque<std::unique_ptr<TEditUndoSnapshot>>& from, std::deque<std::unique_ptr<TEditUndoSnapshot>>& to,
                     bool bRedo)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || from.empty())
        return;
    const bool bSolving = IsCurrentProblemBeingSolved();
    if (bSolving && !IsRestorableWhileSolving(from))
        return;
    to.push_back(SnapshotOf(*problem, *problem->m_pStartChessboard));
    if (bRedo)
        UpdateMenusAndButtons();
    const TEditUndoSnapshot& s = *from.back();
    const bool bVariantsDiffer = !AreVariantsEqual(s.m_Variants, problem->m_mapVariants);
    if (!bSolving) {
        // The moves played go first, then the start position takes the snapshot's.
        for (int guard = 0; guard < 10000 && GetShownBoard() != problem->m_pStartChessboard; ++guard) {
            TChessboard* before = GetShownBoard();
            // Only the last step repaints.
            TakeBackMove(true, before->m_shPliesAtRoot - before->m_shPliesLeft > 1 && before->m_pPrevious);
            if (GetShownBoard() == before)
                break;
        }
        g_mapRedoLists[problem->m_nNumber].clear();
        TChessboard& start = *problem->m_pStartChessboard;
        start.m_shPliesLeft = start.m_shPliesAtRoot = static_cast<uint16_t>(s.m_shPlies);
        problem->m_shPlies = static_cast<uint16_t>(s.m_shPlies | 1);
        problem->m_shSolvePlies = static_cast<int16_t>(s.m_shPlies | 1);
        std::copy(std::begin(s.m_cFields), std::end(s.m_cFields), start.m_cFields);
        start.TryRecountAndValidate(true);
    }
    if (problem->m_sDescription != s.m_sDescription)
        problem->m_sDescription = s.m_sDescription;
    if (problem->m_setTags != s.m_Tags)
        problem->m_setTags = s.m_Tags;
    if (bVariantsDiffer) {
        problem->m_mapVariants = s.m_Variants;
        // The main variant that came back is offered again, as when the problem is shown.
        if (!bSolving && g_ProgramOptions.ShowMainVariant && problem->m_pStartChessboard->TryRecountAndValidate(true))
            ReplayMainVariant(false, true, false, true);
    }
    from.pop_back();
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

} // namespace

void PushEditUndoSnapshot(TChessboard* start, bool bClearRedo, const std::wstring* description, const TVariantMap* variants)
{
    TChessProblem* problem = start && start->m_pProblem ? start->m_pProblem : GetCurrentProblem();
    if (!problem)
        return;
    if (!start)
        start = problem->m_pStartChessboard;
    if (bClearRedo)
        g_EditRedoStack.clear();
    g_EditUndoStack.push_back(SnapshotOf(*problem, *start));
    if (description)
        g_EditUndoStack.back()->m_sDescription = *description;
    if (variants)
        g_EditUndoStack.back()->m_Variants = *variants;
    UpdateMenusAndButtons();
}

void DiscardLastEditUndoSnapshot()
{
    if (g_EditUndoStack.empty())
        return;
    g_EditUndoStack.pop_back();
    UpdateMenusAndButtons();
}

void ClearEditUndoStacks()
{
    g_EditUndoStack.clear();
    g_EditRedoStack.clear();
}

bool CanUndoWhileSolving()
{
    return IsRestorableWhileSolving(g_EditUndoStack);
}

bool CanRedoWhileSolving()
{
    return IsRestorableWhileSolving(g_EditRedoStack);
}

void UndoLastEdit()
{
    RestoreSnapshot(g_EditUndoStack, g_EditRedoStack, false);
}

void RedoLastEdit()
{
    RestoreSnapshot(g_EditRedoStack, g_EditUndoStack, true);
}
