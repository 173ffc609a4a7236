// Scheduler levels: a White node of the plain mate search below the multithreading levels runs
// each candidate move on a worker thread of its own, but lets only one of them run at a time,
// switching between them by time quanta, so that moves sorted just behind the best one also get
// time. Pausing a candidate pauses everything its worker started below it.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "platform/threads.h"

#include <atomic>
#include <cstdint>
#include <set>

constexpr int SCHEDULER_SLOTS = 248;          // more than the moves of any legal position
constexpr int MAX_THREAD_SCHEDULER_LEVELS = 12; // a line with this many open levels makes no more
constexpr int8_t SCHEDULER_NO_RESULT = -2;    // a candidate without a result (yet)

// Scheduler workers running in the process (shown by the progress display as "+n"); the cap is
// TProgramOptions::SchedulerWorkerLimit (platform/program_options.h).
extern std::atomic<uint32_t> g_nSchedulerWorkers;
// Scheduler workers started since the program began: a worker may end before anyone sees it run.
extern std::atomic<uint64_t> g_nSchedulerWorkersStarted;

// One step down the Windows priority scale (time-critical 15, highest 2 ... lowest -2, idle
// -15); idle stays idle, any other value is returned unchanged.
int32_t LowerThreadPriority(int32_t priority);

class TSchedulerLevel {
public:
    // The level of node (White to move, in its thread's position stack) below parent (null:
    // the first level of the line); nMarked: the node's marked candidates.
    TSchedulerLevel(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked);
    // A custom-scheduler level below the scheduler band.
    TSchedulerLevel(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked, uint8_t nCustomMarked);
    // Cancels every worker still running (and the levels they opened) and waits for them.
    ~TSchedulerLevel();
    TSchedulerLevel(const TSchedulerLevel&) = delete;
    TSchedulerLevel& operator=(const TSchedulerLevel&) = delete;

    void Init(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked);

    // Starts the worker of candidate i (the position after its move, just made in the node's
    // stack); n is the node's candidate count. Null when no worker can be started.
    CSearchThread* StartWorkerThread(TChessboard* candidate, uint8_t i, uint8_t n);
    // The candidate's result, or SCHEDULER_NO_RESULT when its quantum ran out (it is paused).
    int8_t WaitForCandidateResult(uint8_t i);
    // The next candidate to collect or to wait for; -1: none now (with bMayGiveUp: the node
    // should start its next candidate).
    int16_t TakeFinishedCandidate(bool bMayGiveUp);
    // The first started candidate that has not finished; -1 when none.
    int16_t FindUnfinishedCandidate() const;
    // Whether the node must give up.
    bool GetStopRequest() const;

    // ---- Internal operations (public for the tests) ----
    bool SetCandidatePaused(uint8_t i, bool bPause, bool bFromAncestor = false);
    bool SetLevelPaused(bool bPause);
    void PauseRunningCandidates();
    void StopAllWorkers();
    // The quantum as a signed number: q > 0 seconds, 0 for 300 ms, < 0 for 100 ms.
    int16_t GetTimeQuantum(uint8_t i) const;
    uint64_t GetActiveTimeSince(uint64_t t0, uint64_t quantum, uint8_t workerControl) const;
    bool GetCandidateStopRequest(uint8_t i) const;
    bool IsOnUnpausedPath() const;
    TChessboard* MakeWorkerBoard(TChessboard* candidate, uint8_t i);
    uintptr_t GetChildLevelsFingerprint() const;
    void RegisterChildLevel(TSchedulerLevel* child);
    // The long quantum of this level, in seconds.
    int16_t GetLongQuantum() const;
    bool IsStarted(uint8_t i) const { return m_abNotStarted[i].load(std::memory_order_acquire) == 0; }
    bool IsFinished(uint8_t i) const { return m_abFinished[i].load(std::memory_order_acquire) != 0; }
    bool IsOpen(uint8_t i) const { return IsStarted(i) && !IsFinished(i); }
    bool IsRunning(uint8_t i) const { return IsOpen(i) && m_abPaused[i].load(std::memory_order_acquire) == 0; }

    CCriticalSection m_csLevel{4000};
    TChessboard* m_pBoard = nullptr;
    TSchedulerLevel* m_pParentLevel = nullptr;
    std::set<TSchedulerLevel*> m_setChildLevels;
    CCriticalSection m_csChildLevels;
    uint16_t m_shPliesLeft = 0;
    uint16_t m_shPliesAtRoot = 0;
    std::atomic<uint8_t> m_cCandidateCount{0};
    std::atomic<uint8_t> m_cRunningWorkers{0};
    std::atomic<uint8_t> m_cMateCandidate{0};
    uint8_t m_cSchedulerLevels = 0;
    uint8_t m_cCustomMarkedCount = 0;
    uint8_t m_cMultithreadingLevels = 0;
    bool m_bWithinBand = false;
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bBusy{false};
    uint8_t m_cLeadingCheckCandidates = 0;
    uint8_t m_cMarkedCandidates = 0;
    uint64_t m_tPauseTimes[8] = {};
    uint64_t m_tResumeTimes[8] = {};
    std::set<uint8_t> m_setWaiting;
    TChessboard* m_apWorkerBoards[SCHEDULER_SLOTS] = {};
    std::atomic<CSearchThread*> m_ahThreads[SCHEDULER_SLOTS];
    std::atomic<uint8_t> m_abNotStarted[SCHEDULER_SLOTS];
    std::atomic<uint8_t> m_abPaused[SCHEDULER_SLOTS];
    std::atomic<uint8_t> m_abFinished[SCHEDULER_SLOTS];
    uint8_t m_abSavedPaused[SCHEDULER_SLOTS] = {};
    std::atomic<TChessboard*> m_apStartBoards[SCHEDULER_SLOTS];
    TChessboard* m_apCandidateBoards[SCHEDULER_SLOTS] = {};
    std::atomic<int8_t> m_acResults[SCHEDULER_SLOTS];
    uint32_t m_anTimeGiven[SCHEDULER_SLOTS] = {};
    std::atomic<uint16_t> m_ashRepetitionPly[SCHEDULER_SLOTS];
    // The workers run the logging defence step (the node is the logging FindMate).
    bool m_bLogMoves = false;

private:
    TAnalysisContext& NodeContext() const { return *m_pBoard->m_pAnalysisContext; }
    TAnalysisContext* WorkerContext(uint8_t i) const;
    bool StopRequestFor(uint8_t control, int32_t thread, bool bWithStopping) const;
    void ServeSkipRequest(uint8_t i);
    void PassDownLine(uint8_t i, bool bPause);
    void StampTime(uint64_t* history, uint64_t now);
    void FixResult(uint8_t i, int8_t result);
};

// The worker thread procedure of a scheduler level; returns 0.
uint32_t SchedulerLevelThreadProc(void* parameter);

// The level under the smallest key above plies in the context's level map; null when none.
TSchedulerLevel* FindThreadLevel(TAnalysisContext& context, uint16_t plies);

// Opens the scheduler level of a FindMate node with nMarked marked candidates when the problem's
// settings and the node's place in the line call for one (the search's own further conditions
// are the caller's). Null without a level; *pStop is set to RESULT_NO_MATE when the node must
// give up instead (a cancel, a stop or a skip above it arrived while it waited).
TSchedulerLevel* OpenSchedulerLevel(TChessboard* node, uint8_t nMarked, bool bLogMoves, int8_t* pStop);
