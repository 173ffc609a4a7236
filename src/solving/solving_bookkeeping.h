// Which problems are being solved, which have a stop request, and the activity icons of the
// main window (animated while any solving activity runs, paused, idle).
#pragma once

#include "board/locks.h"
#include "platform/critical_section.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class TChessProblem;

// An ordered set of problem numbers with its own lock; inserting a present number changes
// nothing.
class TProblemNumberSet {
public:
    void Insert(int32_t number);
    // The number of entries removed (0 or 1).
    size_t Erase(int32_t number);
    bool Contains(int32_t number) const;
    bool IsEmpty() const;
    void Clear();
    std::vector<int32_t> Numbers() const;

private:
    std::set<int32_t> m_setNumbers;
    mutable CSharedSpinLock m_Lock;
};

extern TProblemNumberSet g_setProblemsBeingSolved;
extern TProblemNumberSet g_setStopRequests;
// Problems whose solve the user paused as a whole (all threads), until the resume.
extern TProblemNumberSet g_setPauseRequests;
// Taken around every change of the two sets together, always before a set's lock.
extern CCriticalSection g_csSolvingState;
// The shown problem is marked as being solved.
extern std::atomic<bool> g_bSolveInProgress;
// Set once for good when the program is to end (solve_file on a signal): a solve starting
// afterwards starts stopped, as by the user.
extern std::atomic<bool> g_bStopEverySolve;

// The shown problem (the one of the displayed board) marked or unmarked; unmarking also drops
// its stop request. Then the menus are refreshed.
void SetCurrentProblemSolving(bool bSolving);
void SetProblemSolving(bool bSolving, int32_t number);
// The problem is no longer being solved; its stop request stays until the solve has served it.
void UnmarkProblemBeingSolved(int32_t number);
// No problem is being solved any more; the stop requests stay.
void UnmarkEveryProblemBeingSolved();
// With bRequestStop a problem being solved also gets a stop request.
bool IsProblemBeingSolved(int32_t number, bool bRequestStop);
// Records or drops the pause of all threads of a problem's solve; recorded before the pause is
// written to the engine state, so a solve that is only starting keeps it.
void RecordPauseRequest(int32_t number, bool bPaused);
bool IsPauseRequested(const TChessProblem& problem);
// The milliseconds the problem's solves have been paused as a whole so far, a pause that goes
// on counted up to now; it only grows, so a solve leaves out the difference over its run.
uint64_t PausedMilliseconds(int32_t number);
bool IsCurrentProblemBeingSolved();
bool IsAnyProblemBeingSolved();
bool IsNoProblemBeingSolved();

// Decrements the counter when the scope ends.
class TCounterDecrementGuard {
public:
    explicit TCounterDecrementGuard(std::atomic<uint64_t>& counter) : m_Counter(counter) {}
    ~TCounterDecrementGuard() { m_Counter.fetch_sub(1); }
    TCounterDecrementGuard(const TCounterDecrementGuard&) = delete;
    TCounterDecrementGuard& operator=(const TCounterDecrementGuard&) = delete;

private:
    std::atomic<uint64_t>& m_Counter;
};

// ---- Activity icons ----
// Icon resources of the main window.
constexpr int ICON_IDLE_BIG = 300;
constexpr int ICON_IDLE_SMALL = 301;
constexpr int ICON_RUNNING_BIG = 302;
constexpr int ICON_PAUSED_BIG = 303;
// The small icon's running animation, one frame per timer tick.
constexpr int ACTIVITY_ICON_FRAMES[8] = {311, 312, 313, 314, 315, 316, 317, 318};
constexpr int ICON_PAUSED_SMALL = ACTIVITY_ICON_FRAMES[1];
// The animation timer of the main window (the problems' clock timers never use this id).
constexpr unsigned ACTIVITY_TIMER_ID = 1;
constexpr unsigned ACTIVITY_TIMER_MILLISECONDS = 100;

constexpr int ACTIVITY_STARTED = 1;
constexpr int ACTIVITY_ENDED = 0;
constexpr int ACTIVITY_PAUSED = -1;
constexpr int ACTIVITY_RESUMED = 2;

extern std::atomic<uint32_t> g_nRunningActivities;
extern std::atomic<uint32_t> g_nPausedActivities;
extern CCriticalSection g_csActivity;
// The thread of the main window's message loop; 0 while there is none.
extern std::atomic<uint32_t> g_nGuiThreadId;

// An activity started (1), ended (0), was paused (-1) or resumed (2).
void UpdateActivityIcons(int change);
// The animation timer's procedure: the next frame of the small icon.
void ActivityIconTimerProc(unsigned timerId);
