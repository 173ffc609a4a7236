/*
 * Keeps track of the problem numbers being solved, asked to stop or asked to pause, adds up each
 * problem's pause time, and sets the main window's icons from two activity counters. Changes that
 * span several sets are made under g_csSolvingState, with a set's own lock taken inside it. A
 * question about one set, such as IsPauseRequested, needs only that set's lock. The icon half
 * shares nothing with this state and has its own lock, g_csActivity.
 */
#include "solving/solving_bookkeeping.h"

#include "board/locks.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <algorithm>
#include <map>

TProblemNumberSet g_setProblemsBeingSolved;
TProblemNumberSet g_setStopRequests;
TProblemNumberSet g_setPauseRequests;
CCriticalSection g_csSolvingState{4000};
std::atomic<bool> g_bSolveInProgress{false};
std::atomic<bool> g_bStopEverySolve{false};

std::atomic<uint32_t> g_nRunningActivities{0};
std::atomic<uint32_t> g_nPausedActivities{0};
CCriticalSection g_csActivity{2000};
std::atomic<uint32_t> g_nGuiThreadId{0};

namespace {

std::atomic<uint32_t> g_nActivityFrame{0};

// The pause time of each problem, under g_csSolvingState.
struct TPauseTime {
    uint64_t m_nPausedSince = 0; // tick of the pause going on, 0 none
    // The sum of finished pauses only; PausedMilliseconds adds the one still going on.
    uint64_t m_nMilliseconds = 0;
};
std::map<int32_t, TPauseTime> g_mapPauseTimes;

// The caller holds g_csSolvingState. Only a change of state counts: a repeated pause keeps the
// first start tick, and a resume without a pause adds nothing. Paused at tick 1000, paused again
// at 1200 and resumed at 1500, the total grows by 500.
void NotePauseLocked(int32_t number, bool bPaused)
{
    TPauseTime& pause = g_mapPauseTimes[number];
    const uint64_t now = GetTickCount64();
    if (bPaused && pause.m_nPausedSince == 0) {
        // A tick of 0 is stored as 1, because 0 would read as no pause.
        pause.m_nPausedSince = std::max<uint64_t>(now, 1);
    } else if (!bPaused && pause.m_nPausedSince != 0) {
        // The min keeps the unsigned difference from wrapping to a huge value if the stored tick
        // is later than now.
        pause.m_nMilliseconds += now - std::min(now, pause.m_nPausedSince);
        pause.m_nPausedSince = 0;
    }
}

// The number of the shown problem; false when none is shown.
bool ShownProblemNumber(int32_t& number)
{
    // A solving thread may free the shown board: it is read under the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    if (!board || !board->m_pProblem)
        return false;
    number = static_cast<int32_t>(board->m_pProblem->GetNumber());
    return true;
}

void MarkProblem(bool bSolving, int32_t number)
{
    {
        CCriticalSectionGuard guard(g_csSolvingState);
        g_bSolveInProgress.store(bSolving);
        if (bSolving) {
            // A new solve starts without the stop and pause requests of an earlier one.
            g_setStopRequests.Erase(number);
            g_setPauseRequests.Erase(number);
            g_setProblemsBeingSolved.Insert(number);
        } else {
            g_setProblemsBeingSolved.Erase(number);
            g_setStopRequests.Erase(number);
            g_setPauseRequests.Erase(number);
        }
        // Closes a pause that is still open, so that its time stops growing. The total is kept
        // from solve to solve.
        NotePauseLocked(number, false);
    }
    // Runs after the guard's scope has ended, so this function does not hold g_csSolvingState
    // during the refresh.
    RefreshMenusAndButtons();
}

} // namespace

void TProblemNumberSet::Insert(int32_t number)
{
    CSharedSpinLock::LockExclusive lock(m_Lock);
    m_setNumbers.insert(number);
}

size_t TProblemNumberSet::Erase(int32_t number)
{
    CSharedSpinLock::LockExclusive lock(m_Lock);
    return m_setNumbers.erase(number);
}

bool TProblemNumberSet::Contains(int32_t number) const
{
    CSharedSpinLock::LockShared lock(m_Lock);
    return m_setNumbers.count(number) != 0;
}

bool TProblemNumberSet::IsEmpty() const
{
    CSharedSpinLock::LockShared lock(m_Lock);
    return m_setNumbers.empty();
}

void TProblemNumberSet::Clear()
{
    CSharedSpinLock::LockExclusive lock(m_Lock);
    m_setNumbers.clear();
}

std::vector<int32_t> TProblemNumberSet::Numbers() const
{
    CSharedSpinLock::LockShared lock(m_Lock);
    // A copy in ascending order, which the caller can walk without the lock while the set changes.
    return std::vector<int32_t>(m_setNumbers.begin(), m_setNumbers.end());
}

void SetCurrentProblemSolving(bool bSolving)
{
    int32_t number = 0;
    if (ShownProblemNumber(number))
        MarkProblem(bSolving, number);
}

void SetProblemSolving(bool bSolving, int32_t number)
{
    MarkProblem(bSolving, number);
}

void UnmarkProblemBeingSolved(int32_t number)
{
    CCriticalSectionGuard guard(g_csSolvingState);
    g_bSolveInProgress.store(false);
    g_setProblemsBeingSolved.Erase(number);
}

void UnmarkEveryProblemBeingSolved()
{
    CCriticalSectionGuard guard(g_csSolvingState);
    g_setProblemsBeingSolved.Clear();
}

bool IsProblemBeingSolved(int32_t number, bool bRequestStop)
{
    CCriticalSectionGuard guard(g_csSolvingState);
    const bool bFound = g_setProblemsBeingSolved.Contains(number);
    // Lookup and insert share one hold of the lock, so the problem cannot be unmarked between them
    // and left with a late stop request.
    if (bFound && bRequestStop)
        g_setStopRequests.Insert(number);
    return bFound;
}

void RecordPauseRequest(int32_t number, bool bPaused)
{
    CCriticalSectionGuard guard(g_csSolvingState);
    if (bPaused)
        g_setPauseRequests.Insert(number);
    else
        g_setPauseRequests.Erase(number);
    NotePauseLocked(number, bPaused);
}

uint64_t PausedMilliseconds(int32_t number)
{
    CCriticalSectionGuard guard(g_csSolvingState);
    const auto it = g_mapPauseTimes.find(number);
    if (it == g_mapPauseTimes.end())
        return 0;
    const uint64_t now = GetTickCount64();
    const TPauseTime& pause = it->second;
    // With 500 ms stored and a pause open since tick 2000, a call at tick 2300 gives 800; the
    // stored total is not changed.
    return pause.m_nMilliseconds + (pause.m_nPausedSince != 0 ? now - std::min(now, pause.m_nPausedSince) : 0);
}

bool IsPauseRequested(const TChessProblem& problem)
{
    return g_setPauseRequests.Contains(static_cast<int32_t>(problem.m_nNumber));
}

bool IsCurrentProblemBeingSolved()
{
    // The display lock is taken and left first: it is never held around g_csSolvingState.
    int32_t number = 0;
    if (!ShownProblemNumber(number))
        return false;
    CCriticalSectionGuard guard(g_csSolvingState);
    return g_setProblemsBeingSolved.Contains(number);
}

bool IsAnyProblemBeingSolved()
{
    CCriticalSectionGuard guard(g_csSolvingState);
    return !g_setProblemsBeingSolved.IsEmpty();
}

bool IsNoProblemBeingSolved()
{
    return g_setProblemsBeingSolved.IsEmpty();
}

void UpdateActivityIcons(int change)
{
    // The window's thread never blocks here: threads holding the lock may wait for it.
    if (g_nGuiThreadId.load() != 0 && GetCurrentThreadId() == g_nGuiThreadId.load()) {
        while (!g_csActivity.TryEnter()) {
            // Handling messages between tries lets a lock holder that waits for this thread finish
            // and leave the lock.
            PumpMainWindowMessages();
            YieldThread();
        }
    } else {
        g_csActivity.Enter();
    }
    // The paused count is updated before the running count, because the last running activity to
    // stop reads it below to choose the icons.
    if (change == ACTIVITY_RESUMED)
        g_nPausedActivities.fetch_sub(1);
    if (change == ACTIVITY_PAUSED)
        g_nPausedActivities.fetch_add(1);
    if (change == ACTIVITY_STARTED || change == ACTIVITY_RESUMED) {
        // fetch_add gives the count before the change, so only the step from 0 to 1 starts the
        // animation.
        if (g_nRunningActivities.fetch_add(1) == 0) {
            SetMainWindowIcons(ICON_RUNNING_BIG, 0);
            SetMainWindowTimer(ACTIVITY_TIMER_ID, ACTIVITY_TIMER_MILLISECONDS);
        }
    } else if (change == ACTIVITY_ENDED || change == ACTIVITY_PAUSED) {
        // Only the step from 1 to 0 stops the timer. If the sole activity is paused, the paused
        // count is already 1 and the paused icons are shown.
        if (g_nRunningActivities.fetch_sub(1) == 1) {
            SetMainWindowTimer(ACTIVITY_TIMER_ID, 0);
            if (g_nPausedActivities.load() != 0)
                SetMainWindowIcons(ICON_PAUSED_BIG, ICON_PAUSED_SMALL);
            else
                SetMainWindowIcons(ICON_IDLE_BIG, ICON_IDLE_SMALL);
        }
    }
    g_csActivity.Leave();
}

void ActivityIconTimerProc(unsigned timerId)
{
    if (timerId != ACTIVITY_TIMER_ID)
        return;
    const uint32_t frame = g_nActivityFrame.fetch_add(1);
    // Frame 9 shows entry 1. The counter is not reset between runs, and its wrap to 0 follows
    // entry 7, so the cycle has no jump.
    SetMainWindowIcons(0, ACTIVITY_ICON_FRAMES[frame % 8]);
}
