#include "search/threads/multithreading_level.h"

#include "board/search_results.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/probe_searches.h"
#include "search/threads/result_combination.h"
#include "search/threads/split_worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr int MAX_LEVEL_WORKERS = 64;

// A wait for another thread's stop to be done: yields first, then sleeps a millisecond between
// looks, so that pools queued behind a long stop leave the cores to the threads being stopped.
class TBackOff {
public:
    void Pause()
    {
        if (m_nYields < 64) {
            ++m_nYields;
            YieldThread();
        } else {
            SleepMilliseconds(1);
        }
    }

private:
    int m_nYields = 0;
};

// Serialises, over all pools of all problems, the stopping of one worker after a mate: one pool
// at a time holds the thread-addressed stop. Taken before the engine's spin lock. A waiter wakes
// when the holder leaves, not at its next look: pools queue behind one another here, and a
// sleep between looks would add up along the queue.
class TMateStopSection {
public:
    // Gives up (false) as soon as a stop addressed to this thread or to all threads arrives,
    // since whoever holds the section may be waiting for this thread to end.
    bool Enter(const TChessProblem& problem, int32_t self)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (m_bHeld) {
            const TEngineStateView v = TEngineStateView::Read(problem);
            if (v.IsStopOfAll() || (v.m_cState >= SCHEDULER_STOP && v.m_nThread == self)) {
                lock.unlock();
                // The wake this waiter may have taken goes on to the next one.
                m_Wake.notify_one();
                return false;
            }
            // The engine state has no wake of its own: looked at again every millisecond.
            m_Wake.wait_for(lock, std::chrono::milliseconds(1));
        }
        m_bHeld = true;
        return true;
    }
    void Leave()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bHeld = false;
        }
        m_Wake.notify_one();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bHeld = false;
};

TMateStopSection g_csFindMateLevel;

// Waits a little for a stopped worker: wakes at the thread's end, or after a millisecond to look
// at the engine state again.
void AwaitWorkerEnd(TFindMateMultithreadingLevelParams& slot)
{
    WaitForAnySearchThread(&slot.m_hThread, 1, 1);
}

class TLevelSectionGuard {
public:
    bool Enter(const TChessProblem& problem, int32_t self)
    {
        m_bHeld = g_csFindMateLevel.Enter(problem, self);
        return m_bHeld;
    }
    void Leave()
    {
        if (m_bHeld)
            g_csFindMateLevel.Leave();
        m_bHeld = false;
    }
    ~TLevelSectionGuard() { Leave(); }

private:
    bool m_bHeld = false;
};

bool IsRunning(const TFindMateMultithreadingLevelParams& slot)
{
    return slot.m_cStatus.load(std::memory_order_acquire) > 0 && !HasSearchThreadEnded(slot.m_hThread);
}

} // namespace

// After a mate: stops every other running worker in turn with a stop addressed to its thread,
// waits for it, and frees the stop again.
TStopOutcome StopWorkersAfterMate(TChessProblem& P, int32_t self, TFindMateMultithreadingLevelParamsDeque& slots)
{
    for (TFindMateMultithreadingLevelParams& slot : slots) {
        const int32_t w = slot.m_nThreadNumber;
        for (bool bServed = false; !bServed && IsRunning(slot);) {
            TLevelSectionGuard section;
            if (!section.Enter(P, self))
                return TEngineStateView::Read(P).IsStopOfAll() ? TStopOutcome::StopOfAll : TStopOutcome::OwnStop;
            // Wait for the stop slot: a stop addressed to another single thread is somebody's.
            bool bRetry = false;
            TBackOff backOff;
            for (;;) {
                const TEngineStateView v = TEngineStateView::Read(P);
                if (v.IsStopOfAll())
                    return TStopOutcome::StopOfAll;
                if (v.m_cState >= SCHEDULER_STOP && v.m_nThread == self)
                    return TStopOutcome::OwnStop;
                if (v.m_cState >= SCHEDULER_STOP && v.m_nThread != w && IsRunning(slot))
                    backOff.Pause();
                else
                    break;
            }
            if (!IsRunning(slot))
                break;
            {
                TSchedulerLockGuard lock(&P);
                const TEngineStateView v = TEngineStateView::Read(P);
                if (v.m_cState > SCHEDULER_STOP || (v.m_cState == SCHEDULER_STOP && v.m_nThread != w))
                    bRetry = true;
                else
                    StoreEngineStateLocked(&P, SCHEDULER_STOP, w);
            }
            if (bRetry)
                continue;
            // The worker passes the stop down to its own workers and takes it back before it
            // ends. The section stays held until that end: left while the stop is handed down,
            // another pool could take it and wait for a slot that only this pool frees, once the
            // worker has ended with the stop addressed to it.
            while (IsRunning(slot)) {
                const TEngineStateView v = TEngineStateView::Read(P);
                if (v.IsStopOfAll())
                    return TStopOutcome::StopOfAll;
                if (v.m_cState >= SCHEDULER_STOP && v.m_nThread == self)
                    return TStopOutcome::OwnStop;
                AwaitWorkerEnd(slot);
            }
            {
                TSchedulerLockGuard lock(&P);
                const TEngineStateView v = TEngineStateView::Read(P);
                // Only this pool's stop is freed; a stop somebody raised for itself meanwhile stays.
                if (v.m_cState == SCHEDULER_STOP && v.m_nThread == w)
                    StoreEngineStateLocked(&P, SCHEDULER_RUN, w);
            }
            bServed = true;
        }
    }
    return TStopOutcome::Done;
}

// A stop addressed to this thread: passed down to every running worker in turn, then addressed
// back to this thread, whose own search ends on it. The pool that addressed it holds the
// section, so this path does without it.
void PassStopDown(TChessProblem& P, int32_t self, TFindMateMultithreadingLevelParamsDeque& slots)
{
    int32_t lastAddressed = self;
    bool bAllStopped = false;
    for (TFindMateMultithreadingLevelParams& slot : slots) {
        while (!bAllStopped && IsRunning(slot)) {
            const TEngineStateView v = TEngineStateView::Read(P);
            if (v.IsStopOfAll()) {
                bAllStopped = true;
                break;
            }
            if (v.m_cState >= SCHEDULER_STOP && v.m_nThread != lastAddressed) {
                // Handed on below the worker, or somebody's own stop: either ends with a thread's
                // end, so the wait sleeps on the worker's.
                AwaitWorkerEnd(slot);
                continue;
            }
            {
                TSchedulerLockGuard lock(&P);
                if (TEngineStateView::Read(P).IsStopOfAll())
                    continue;
                StoreEngineStateLocked(&P, SCHEDULER_STOP, slot.m_nThreadNumber);
            }
            lastAddressed = slot.m_nThreadNumber;
            while (IsRunning(slot) && TEngineStateView::Read(P).m_nThread == slot.m_nThreadNumber)
                AwaitWorkerEnd(slot);
        }
    }
    TSchedulerLockGuard lock(&P);
    const TEngineStateView v = TEngineStateView::Read(P);
    if (v.m_nThread != -1)
        StoreEngineStateLocked(&P, v.m_cState, self);
}

namespace {

void WaitForAllSlots(TFindMateMultithreadingLevelParamsDeque& slots)
{
    std::vector<CSearchThread*> threads;
    for (TFindMateMultithreadingLevelParams& slot : slots)
        if (slot.m_hThread)
            threads.push_back(slot.m_hThread);
    WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT);
}

template <bool bLogMoves>
int8_t RunWorkerSearch(TChessboard* start, int32_t variant)
{
    switch (variant) {
    case 0: return FindMate<bLogMoves>(start, true);
    case 1: return FindMate<bLogMoves, 1>(start, true);
    case 2: return FindMate<bLogMoves, 2>(start, true);
    default: return RESULT_NO_MATE;
    }
}

} // namespace

TFindMateMultithreadingLevelParams::~TFindMateMultithreadingLevelParams()
{
    CloseSearchThread(m_hThread);
    m_hThread = nullptr;
    delete m_pOwnBoard;
    m_pOwnBoard = nullptr;
    m_pStartBoard = nullptr;
}

void DealMoves(const TMove* moves, int n, int w, TMove* dealt, uint8_t* sizes)
{
    const int slice = (n + w - 1) / w;
    for (int k = 0; k < w; ++k)
        sizes[k] = 0;
    for (int i = 0; i < n; ++i) {
        const int k = i % w;
        dealt[k * slice + i / w] = moves[i];
        ++sizes[k];
    }
}

uint32_t FindMateMultithreadingLevelThreadProc(void* parameter)
{
    TFindMateMultithreadingLevelParams& slot = *static_cast<TFindMateMultithreadingLevelParams*>(parameter);
    return RunSplitWorker(slot, [&slot](TChessboard* start) {
        return slot.m_bLogMoves ? RunWorkerSearch<true>(start, slot.m_nFindMateVariant)
                                : RunWorkerSearch<false>(start, slot.m_nFindMateVariant);
    });
}

template <int nVariant, bool bLogMoves>
int8_t StartMultithreadingLevel(TChessboard* node, uint8_t n, const TMove* moves)
{
    TAnalysisContext& C = *node->m_pAnalysisContext;
    TChessProblem& P = *node->m_pProblem;
    const int32_t self = C.m_Pass.m_shThreadNumber;
    const uint16_t p = node->m_shPliesLeft;

    // 1. Entry.
    if (n == 0)
        return RESULT_NO_MATE;
    if (TEngineStateView::Read(P).StopsThread(self))
        return RESULT_NO_MATE;
    // The node's place in its stack, where each clone finds its copy.
    const ptrdiff_t index = node - C.m_pBoards;
    // The workers' copies of the line must not be overwritten by their own moves: a node
    // anywhere but where the search makes it is not split.
    // A context that no board owns gives its workers no record to start from.
    if (p < 1 || p + 1 >= POSITION_STACK_SLOTS || index != p + 1 || !C.m_Pass.m_pOwnerBoard)
        return RESULT_NOT_SPLIT;

    // 2. Worker count and numbers; a fan-out whose numbers would not fit is not made.
    const int w = std::min<int>({n, static_cast<int>(node->GetFanOutWidth()), MAX_LEVEL_WORKERS});
    const int64_t first = node->GetFirstThreadOfNextLevel();
    if (first + w - 1 > std::numeric_limits<int32_t>::max())
        return RESULT_NOT_SPLIT;

    // 3. Dealing: at most 255 moves, w slices of ceil(n / w) each.
    const int slice = (n + w - 1) / w;
    std::vector<TMove> dealt;
    std::vector<uint8_t> sizes;
    TFindMateMultithreadingLevelParamsDeque slots;
    std::vector<CSearchThread*> running;
    std::vector<size_t> owner;
    std::vector<const char*> keys; // the workers' position stacks, as the progress display knows them
    try {
        dealt.resize(static_cast<size_t>(w) * slice);
        sizes.resize(static_cast<size_t>(w));
        running.reserve(w);
        owner.reserve(w);
        keys.reserve(w);
    } catch (const std::bad_alloc&) {
        return RESULT_NOT_SPLIT;
    }
    DealMoves(moves, n, w, dealt.data(), sizes.data());

    // 4-5. The workers.
    auto cancelStarted = [&] {
        for (TFindMateMultithreadingLevelParams& slot : slots)
            SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_CANCEL);
        WaitForAllSlots(slots);
        slots.clear();
    };
    for (int k = 0; k < w; ++k) {
        try {
            TFindMateMultithreadingLevelParams& slot = slots.emplace_back();
            // The record of the board that owns the thread's context, with a clone of it: the
            // tests that judge a line against where the thread began see that board, not the node.
            slot.m_pOwnBoard = new TChessboard(*C.m_Pass.m_pOwnerBoard, C);
            TAnalysisContext& clone = *slot.m_pOwnBoard->m_pAnalysisContext;
            clone.m_Control.m_pParentSearchData = &C;
            clone.m_Control.m_pParentBoards = C.m_pBoards;
            clone.m_Pass.m_shThreadNumber = static_cast<int32_t>(first + k);
            // The clone keeps the node thread's moves log until its first move line opens
            // the worker's own file (which then tells where the next level starts).
            slot.m_nThreadNumber = clone.m_Pass.m_shThreadNumber;
            // The display forgets this thread's plies above the node once worker 0 has them. Once
            // is enough: nothing writes them again while the clones are taken.
            if (k == 0)
                C.ForgetPlyListsAbove(p);
            slot.m_pStartBoard = &clone.m_pBoards[index];
            slot.m_bLogMoves = bLogMoves;
            slot.m_nFindMateVariant = nVariant;
            slot.m_cMoveCount = sizes[k];
            slot.m_pMoves = dealt.data() + static_cast<size_t>(k) * slice;
            keys.push_back(reinterpret_cast<const char*>(clone.m_pBoards));
            // The worker runs at once and waits for the start signal on its status word.
            slot.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProc, &slot,
                                                SearchThreadStackSize(node->m_shPliesAtRoot), P.m_nThreadPriority,
                                                &slot.m_nThreadId);
            if (!slot.m_hThread) {
                cancelStarted();
                return RESULT_NOT_SPLIT;
            }
        } catch (const std::bad_alloc&) {
            cancelStarted();
            return RESULT_NOT_SPLIT;
        } catch (const std::runtime_error&) {
            // A clone's position stack could not be had.
            cancelStarted();
            return RESULT_NOT_SPLIT;
        }
        running.push_back(slots.back().m_hThread);
        owner.push_back(static_cast<size_t>(k));
    }

    // 6. Start signal. On every way out from here, once the workers have ended, the progress
    // display forgets them.
    struct TForgetWorkers {
        const std::vector<const char*>& m_vKeys;
        ~TForgetWorkers()
        {
            for (const char* key : m_vKeys)
                if (const TSearchProgressCallback callback = g_pProgressCallback.load())
                    callback(nullptr, key);
        }
    } forget{keys};
    for (TFindMateMultithreadingLevelParams& slot : slots)
        SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_RUN);

    // 7. Collection.
    TCombinedResult combined;
    bool bMate = false;
    bool bOwnStop = false;
    while (!running.empty()) {
        const int ended = WaitForWorkerOrOwnStop(P, self, running.data(), running.size());
        if (ended == WAIT_TIMED_OUT) {
            const TEngineStateView v = TEngineStateView::Read(P);
            if (v.m_cState == SCHEDULER_STOP && v.m_nThread == self) {
                bOwnStop = true;
                break;
            }
            continue;
        }
        TFindMateMultithreadingLevelParams& slot = slots[owner[ended]];
        int8_t result = slot.m_cResult;
        if (result != RESULT_MATE)
            for (TFindMateMultithreadingLevelParams& other : slots)
                if (other.m_cStatus.load(std::memory_order_acquire) == THREAD_STATUS_DONE && other.m_cResult == RESULT_MATE)
                    result = RESULT_MATE;
        if (result == RESULT_MATE) {
            bMate = true;
            break;
        }
        if (result != WORKER_RESULT_FAILED)
            combined.Add(result, slot.m_shRepetitionPly.load());
        running.erase(running.begin() + ended);
        owner.erase(owner.begin() + ended);
    }

    // 8. A mate: the other workers are stopped one by one.
    if (bMate) {
        if (StopWorkersAfterMate(P, self, slots) == TStopOutcome::OwnStop)
            PassStopDown(P, self, slots);
        WaitForAllSlots(slots);
        return RESULT_MATE;
    }
    // 10. A stop addressed to this thread.
    if (bOwnStop) {
        PassStopDown(P, self, slots);
        WaitForAllSlots(slots);
        return RESULT_NO_MATE;
    }

    // 9. Every worker has ended.
    WaitForAllSlots(slots);
    // A failure whose reason could not be written down (no memory for it) fails all the same.
    const TFindMateMultithreadingLevelParams* failed = nullptr;
    for (TFindMateMultithreadingLevelParams& slot : slots) {
        if (slot.m_cResult == WORKER_RESULT_FAILED) {
            failed = &slot;
            continue;
        }
        if (combined.Add(slot.m_cResult, slot.m_shRepetitionPly.load()))
            return RESULT_MATE;
    }
    if (failed) {
        // A worker's moves were not all searched: the node is searched again on this thread,
        // and the user is told why the split did not count (a lack of memory ends the solve
        // instead, with its own error).
        if (!P.m_bOutOfMemory.load())
            std::fprintf(stderr, "\nA worker thread failed (%s); its node is searched again without splitting.\n",
                         failed->m_sError.c_str());
        return RESULT_NOT_SPLIT;
    }
    if (combined.m_cResult == RESULT_REPETITION)
        C.m_Pass.m_shRepetitionPlies[p - 1] = combined.m_shRepetitionPly == 0xFFFF ? 0 : combined.m_shRepetitionPly;
    return combined.m_cResult;
}

template int8_t StartMultithreadingLevel<0, false>(TChessboard*, uint8_t, const TMove*);
template int8_t StartMultithreadingLevel<0, true>(TChessboard*, uint8_t, const TMove*);
template int8_t StartMultithreadingLevel<1, false>(TChessboard*, uint8_t, const TMove*);
template int8_t StartMultithreadingLevel<1, true>(TChessboard*, uint8_t, const TMove*);
template int8_t StartMultithreadingLevel<2, false>(TChessboard*, uint8_t, const TMove*);
template int8_t StartMultithreadingLevel<2, true>(TChessboard*, uint8_t, const TMove*);
