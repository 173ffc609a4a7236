#include "search_template/multithreading_level_ffm.h"

#include "board/analysis_context.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/passes/multithreaded_pass.h"
#include "search/threads/multithreading_level.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>

namespace {

bool IsRunning(const TMultithreadingLevelParams& slot)
{
    return slot.m_cStatus.load(std::memory_order_acquire) > 0;
}

bool HasEnded(const TMultithreadingLevelParams& slot)
{
    return !IsRunning(slot) || (slot.m_hThread && HasSearchThreadEnded(slot.m_hThread));
}

void WaitUntilNoneRuns(const TMultithreadingLevelParamsDeque& slots)
{
    for (const TMultithreadingLevelParams& slot : slots)
        while (IsRunning(slot))
            YieldThread();
}

// Closes the stop of worker w after a mate: the engine runs again, or goes back to the pause
// or skip request that was pending before the stop or given while it held (saved).
void EndStopRelay(TChessProblem& P, int32_t w, const TEngineStateView& saved)
{
    TSchedulerLockGuard lock(&P);
    const TEngineStateView now = TEngineStateView::Read(P);
    // Only this launcher's stop (or what the worker's end left of it) is given back; a stop or
    // request somebody else wrote meanwhile stays.
    if (!((now.m_cState == SCHEDULER_STOP && now.m_nThread == w) || now.m_cState == SCHEDULER_RUN))
        return;
    TEngineStateView give = saved;
    // SCHEDULER_RUN over the stop may be the user's resume or what a worker's end left: the
    // user's own record of the pause of all threads tells, and it is newer than the fields.
    if (bool (*const pfnIsPaused)(const TChessProblem&) = P.Solving().m_pfnIsPauseRequested.load(std::memory_order_relaxed)) {
        const bool bPaused = pfnIsPaused(P);
        if (!bPaused && give.IsPauseOfAll())
            give = {SCHEDULER_RUN, now.m_nThread};
        else if (bPaused && give.m_cState == SCHEDULER_RUN)
            give = {SCHEDULER_WAIT, -1};
    }
    StoreEngineStateLocked(&P, give.m_cState, give.m_nThread);
}

// Stops the worker of one slot with a stop addressed to its thread and waits for its end.
// holder is the thread the stop is expected to be addressed to between two workers (the
// forwarding form); the mate form takes the free fields and gives them back afterwards.
TFanOutRelay RelayStopToWorker(TChessProblem& P, const TAnalysisContext& node, TMultithreadingLevelParams& slot,
                              bool bMateForm, int32_t& holder)
{
    const int32_t w = slot.m_nThreadNumber;
    int32_t h = bMateForm ? w : holder;
    TEngineStateView saved{SCHEDULER_RUN, w};
    for (;;) {
        // A stop for another single thread is somebody's hand-over: wait for it to pass.
        TEngineStateView v = TEngineStateView::Read(P);
        while (v.m_cState >= SCHEDULER_STOP && v.m_nThread != -1 && v.m_nThread != h) {
            // Only this thread's own end can serve a stop addressed to it, and whoever sent it
            // waits for that end: after a mate it goes first; while forwarding it is the stop
            // being handed down, posted again from above, and is taken over.
            if (v.m_nThread == node.m_Pass.m_shThreadNumber) {
                if (bMateForm)
                    return TFanOutRelay::OwnStop;
                break;
            }
            // A worker that ended meanwhile needs no stop, whoever holds the fields.
            if (HasEnded(slot))
                return TFanOutRelay::Done;
            YieldThread();
            v = TEngineStateView::Read(P);
        }
        if (v.IsStopOfAll())
            return TFanOutRelay::GaveUp;
        bool bRetry;
        {
            TSchedulerLockGuard lock(&P);
            const TEngineStateView now = TEngineStateView::Read(P);
            bRetry = bMateForm ? now.m_cState > SCHEDULER_STOP || (now.m_cState == SCHEDULER_STOP && now.m_nThread != w)
                               : now.IsStopOfAll();
            if (!bRetry) {
                // A pause or skip request, pending before the stop or given over it (only the
                // user writes them), is given back after it: the latest one.
                if (now.m_cState == SCHEDULER_WAIT || now.m_cState == SCHEDULER_SWITCH) {
                    // A skip given over the stop saved the stop as the pair to restore once it is
                    // served; by then the worker has ended, so it restores what the stop covered.
                    if (bMateForm && now.m_cState == SCHEDULER_SWITCH &&
                        P.Solving().m_nNextSchedulerStateAndThread.load(std::memory_order_relaxed) ==
                            PackEngineState(SCHEDULER_STOP, w))
                        P.Solving().m_nNextSchedulerStateAndThread.store(PackEngineState(saved.m_cState, saved.m_nThread),
                                                                         std::memory_order_relaxed);
                    saved = now;
                }
                StoreEngineStateLocked(&P, SCHEDULER_STOP, w);
            }
        }
        if (bRetry)
            continue;
        h = holder = w;
        // The worker may hand the stop on to its own workers and back: while it runs with the
        // fields addressed elsewhere, wait for them to come back to it. Its status is asked again
        // once the target has moved: a worker that ended meanwhile needs no second stop. After a
        // mate, SCHEDULER_RUN written over the stop (a resume, or a worker's end) would leave
        // the worker searching on: it is stopped again, and the resume told apart at the end.
        bool bReaddress = false;
        while (!HasEnded(slot)) {
            const TEngineStateView f = TEngineStateView::Read(P);
            if ((f.m_nThread != w || (bMateForm && f.m_cState == SCHEDULER_RUN)) && IsRunning(slot)) {
                bReaddress = true;
                break;
            }
            YieldThread();
        }
        if (bReaddress)
            continue;
        if (bMateForm)
            EndStopRelay(P, w, saved);
        return TFanOutRelay::Done;
    }
}

void ReportWorkersGone(const std::vector<const char*>& keys)
{
    for (const char* key : keys)
        if (const TSearchProgressCallback callback = g_pProgressCallback.load())
            callback(nullptr, key);
}

// Ends the workers' slots when the call ends: every worker that was never released is
// cancelled, so that the slots can join their threads; then the slots go from the last to the
// first, each with its worker's board and cloned context.
struct TTearDownSlots {
    TMultithreadingLevelParamsDeque& m_Slots;
    ~TTearDownSlots()
    {
        for (TMultithreadingLevelParams& slot : m_Slots) {
            int8_t waiting = THREAD_STATUS_WAIT;
            if (slot.m_cStatus.compare_exchange_strong(waiting, THREAD_STATUS_CANCEL))
                slot.m_cStatus.notify_all();
        }
        while (!m_Slots.empty())
            m_Slots.pop_back();
    }
};

// Gives a passed-on stop back to the launcher's own thread; a stop of all threads stays.
void ReaddressStopToLauncher(TChessProblem& P, int32_t launcherThread)
{
    TSchedulerLockGuard lock(&P);
    const TEngineStateView v = TEngineStateView::Read(P);
    if (v.m_nThread != -1)
        StoreEngineStateLocked(&P, v.m_cState, launcherThread);
}

} // namespace

bool IsWorkerAnswer(int8_t result)
{
    return result == RESULT_MATE || result == RESULT_NO_MATE || result == RESULT_DOUBTFUL || result == RESULT_REPETITION;
}

int CountFanOutWorkers(const TChessboard& node, uint8_t count)
{
    const uint32_t width = std::max<uint32_t>(node.GetFanOutWidth(), 1);
    return static_cast<int>(std::min<uint32_t>({count, width, static_cast<uint32_t>(FAN_OUT_MAX_WORKERS)}));
}

void TFanOutDeal::Deal(const TMove* moves, uint8_t count, int workers)
{
    m_nStride = (static_cast<size_t>(count) + workers - 1) / workers;
    m_vDealt.assign(static_cast<size_t>(workers) * m_nStride, TMove{});
    DealMoves(moves, count, workers, m_vDealt.data(), m_cCounts);
}

bool TFanOutCombination::Collect(TMultithreadingLevelParamsDeque& slots, size_t s)
{
    const TMultithreadingLevelParams& slot = slots[s];
    int8_t result = slot.m_cResult;
    if (result != RESULT_MATE)
        for (const TMultithreadingLevelParams& other : slots)
            if (other.m_cStatus.load(std::memory_order_acquire) == THREAD_STATUS_DONE && other.m_cResult == RESULT_MATE)
                result = RESULT_MATE;
    if (result == RESULT_MATE)
        return true;
    FoldResult(slot);
    if (slot.m_cResult == RESULT_REPETITION)
        m_shSmallestRepetitionPly = std::min(m_shSmallestRepetitionPly, slot.m_shRepetitionPly);
    return false;
}

void TFanOutCombination::FoldResult(const TMultithreadingLevelParams& slot)
{
    const int8_t result = slot.m_cResult;
    if (!IsWorkerAnswer(result)) {
        // Failed, or ended without a result (never released, cancelled): its moves count as
        // unsearched, never as "no mate".
        m_bFailed = true;
        if (m_sError.empty())
            m_sError = result == WORKER_RESULT_FAILED ? slot.m_sError : "the worker ended without a result";
        return;
    }
    m_cResult = std::min(m_cResult, result);
}

int8_t TFanOutCombination::Final(TMultithreadingLevelParamsDeque& slots)
{
    WaitUntilNoneRuns(slots);
    for (const TMultithreadingLevelParams& slot : slots)
        if (slot.m_cResult == RESULT_MATE)
            return RESULT_MATE;
    // Every worker's result once more, those the wait took included (their second fold changes
    // nothing); the plies handed on are those of the repetitions the wait took.
    for (const TMultithreadingLevelParams& slot : slots)
        FoldResult(slot);
    return m_bFailed ? RESULT_NOT_SPLIT : m_cResult;
}

void ForwardStopToWorkers(TChessProblem& P, const TAnalysisContext& node, TMultithreadingLevelParamsDeque& slots)
{
    int32_t holder = node.m_Pass.m_shThreadNumber;
    for (TMultithreadingLevelParams& slot : slots)
        if (IsRunning(slot) && RelayStopToWorker(P, node, slot, false, holder) == TFanOutRelay::GaveUp)
            break;
    ReaddressStopToLauncher(P, node.m_Pass.m_shThreadNumber);
    WaitUntilNoneRuns(slots);
}

TFanOutRelay StopOtherWorkersAfterMate(TChessProblem& P, const TAnalysisContext& node, TMultithreadingLevelParamsDeque& slots,
                                       size_t collected)
{
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i == collected || !IsRunning(slots[i]))
            continue;
        int32_t holder = slots[i].m_nThreadNumber;
        const TFanOutRelay relay = RelayStopToWorker(P, node, slots[i], true, holder);
        if (relay != TFanOutRelay::Done)
            return relay;
    }
    return TFanOutRelay::Done;
}

int8_t RunFanOutFFM(TChessboard* node, uint8_t count, const TMove* moves, const TFanOutTuple& tuple)
{
    TAnalysisContext& C = *node->m_pAnalysisContext;
    TChessProblem& P = *node->m_pProblem;
    const uint16_t p = node->m_shPliesLeft;

    if (count == 0)
        return RESULT_NO_MATE;
    if (TEngineStateView::Read(P).StopsThread(C.m_Pass.m_shThreadNumber))
        return RESULT_NO_MATE;
    // Each worker starts on its clone's copy of the node: the node must stand where the search
    // makes it (slot p + 1), or the workers' own moves would overwrite it.
    const ptrdiff_t index = node - C.m_pBoards;
    if (p < 1 || p + 1 >= POSITION_STACK_SLOTS || index != p + 1 || !C.m_Pass.m_pOwnerBoard)
        return RESULT_NOT_SPLIT;

    const int n = CountFanOutWorkers(*node, count);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    if (first + n - 1 > std::numeric_limits<int32_t>::max())
        return RESULT_NOT_SPLIT;

    // Destroyed in reverse order: the keys and lists, the workers (after every thread has
    // ended), last the dealt moves the workers read.
    TFanOutDeal deal;
    TMultithreadingLevelParamsDeque slots;
    TTearDownSlots tearDown{slots};
    // All slots before anything else: no thread exists yet, so a lack of memory here goes to
    // the caller like any other of the search.
    slots.resize(static_cast<size_t>(n));
    std::vector<CSearchThread*> waitList;
    std::vector<uint8_t> slotIndex;
    std::vector<const char*> keys;
    try {
        deal.Deal(moves, count, n);
        waitList.reserve(n);
        slotIndex.reserve(n);
        keys.reserve(n);
    } catch (const std::bad_alloc&) {
        return RESULT_NOT_SPLIT;
    }

    // Workers 0..k-1 exist: they are cancelled and joined; the slots of the others have no
    // thread (the teardown frees their boards).
    auto startFailure = [&](int k) {
        for (int i = 0; i < k; ++i)
            SignalWorkerStatus(slots[static_cast<size_t>(i)].m_cStatus, THREAD_STATUS_CANCEL);
        WaitForAllSearchThreads(waitList.data(), waitList.size(), WAIT_NO_TIME_LIMIT);
        return RESULT_NOT_SPLIT;
    };
    for (int k = 0; k < n; ++k) {
        try {
            TMultithreadingLevelParams& slot = slots[static_cast<size_t>(k)];
            // The record of the board that owns the thread's context, with a clone of it.
            slot.m_pOwnBoard = new TChessboard(*C.m_Pass.m_pOwnerBoard, C);
            TAnalysisContext& clone = *slot.m_pOwnBoard->m_pAnalysisContext;
            clone.m_Control.m_pParentSearchData = &C;
            clone.m_Control.m_pParentBoards = C.m_pBoards;
            clone.m_Pass.m_shThreadNumber = static_cast<int32_t>(first + k);
            // The clone keeps the parent's file until its first move line opens the worker's own:
            // a result line written before that goes to the parent's file.
            slot.m_nThreadNumber = clone.m_Pass.m_shThreadNumber;
            // The display forgets this thread's plies above the node once worker 0 has them. Once
            // is enough: nothing writes them again while the clones are taken.
            if (k == 0)
                C.ForgetPlyListsAbove(p);
            slot.m_pStartBoard = &clone.m_pBoards[index];
            slot.m_bLogMoves = tuple.m_bLogMoves;
            slot.m_cFindForcedMateKind = tuple.m_cFindForcedMateKind;
            slot.m_bLimitDepthAfterQueenMove = tuple.m_bLimitDepthAfterQueenMove;
            slot.m_bUseTemporaryRegister = tuple.m_bUseTemporaryRegister;
            slot.m_cVerifyHeuristics = tuple.m_cVerifyHeuristics;
            slot.m_shLookForQuickerMateDepth = tuple.m_shLookForQuickerMateDepth;
            slot.m_cMoveCount = deal.m_cCounts[k];
            slot.m_pMoves = const_cast<TMove*>(deal.Slice(k));
            keys.push_back(reinterpret_cast<const char*>(clone.m_pBoards));
            slot.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProcFFM, &slot,
                                                SearchThreadStackSize(node->m_shPliesAtRoot), P.m_nThreadPriority,
                                                nullptr); // the worker records its id
            if (!slot.m_hThread)
                return startFailure(k);
        } catch (const std::exception&) {
            // No memory for the worker's board or its clone.
            return startFailure(k);
        }
        waitList.push_back(slots[static_cast<size_t>(k)].m_hThread);
        slotIndex.push_back(static_cast<uint8_t>(k));
    }

    for (TMultithreadingLevelParams& slot : slots)
        SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_RUN);

    TFanOutCombination combination;
    bool bMate = false;
    size_t collected = 0;
    while (!waitList.empty()) {
        if (WaitForAllSearchThreads(waitList.data(), waitList.size(), 0))
            break;
        int ended = WaitForWorkerOrOwnStop(P, C.m_Pass.m_shThreadNumber, waitList.data(), waitList.size());
        while (ended == WAIT_TIMED_OUT) {
            const TEngineStateView v = TEngineStateView::Read(P);
            if (v.m_cState >= SCHEDULER_STOP && v.m_nThread == C.m_Pass.m_shThreadNumber) {
                ForwardStopToWorkers(P, C, slots);
                ReportWorkersGone(keys);
                return RESULT_NO_MATE;
            }
            ended = WaitForWorkerOrOwnStop(P, C.m_Pass.m_shThreadNumber, waitList.data(), waitList.size());
        }
        if (ended < 0 || static_cast<size_t>(ended) >= waitList.size())
            continue;
        const size_t s = slotIndex[static_cast<size_t>(ended)];
        if (combination.Collect(slots, s)) {
            bMate = true;
            collected = s;
            break;
        }
        waitList.erase(waitList.begin() + ended);
        slotIndex.erase(slotIndex.begin() + ended);
    }

    if (bMate) {
        if (StopOtherWorkersAfterMate(P, C, slots, collected) == TFanOutRelay::OwnStop)
            ForwardStopToWorkers(P, C, slots);
        WaitUntilNoneRuns(slots);
        ReportWorkersGone(keys);
        return RESULT_MATE;
    }

    const int8_t result = combination.Final(slots);
    ReportWorkersGone(keys);
    if (result == RESULT_NOT_SPLIT) {
        // Some dealt moves were never searched: the node searches them itself, and the reason
        // is told (a lack of memory ends the solve instead, with its own error).
        if (!P.m_bOutOfMemory.load())
            std::fprintf(stderr, "\nA worker thread failed (%s); its node is searched again without splitting.\n",
                         combination.m_sError.c_str());
        return RESULT_NOT_SPLIT;
    }
    // The launcher stands in for the node's children, whose repetition reports go to this entry.
    if (result == RESULT_REPETITION)
        C.m_Pass.m_shRepetitionPlies[p - 1] = combination.RepetitionPlyToHandOn();
    return result;
}

template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t StartMultithreadingLevelFFM(TChessboard* node, uint8_t count, const TMove* moves, uint16_t)
{
    static constexpr TFanOutTuple tuple{bLogMoves, nQuickerMateDepth, bUseTemporaryRegister,
                                        nKind, nVerifyHeuristics, bLimitDepthAfterQueenMove};
    return RunFanOutFFM(node, count, moves, tuple);
}

#define VELMORA_FAN_OUT_KIND0_INSTANCE(LOG, DEPTH, REG, VH, QUEEN) \
    template int8_t StartMultithreadingLevelFFM<0, LOG, VH, REG, QUEEN, DEPTH>(TChessboard*, uint8_t, const TMove*, uint16_t);
VELMORA_FOR_EACH_FAN_OUT_KIND0(VELMORA_FAN_OUT_KIND0_INSTANCE)
#undef VELMORA_FAN_OUT_KIND0_INSTANCE

#define VELMORA_FAN_OUT_INSTANCE(K, LOG, VH, REG, CLAMP, DEPTH) \
    template int8_t StartMultithreadingLevelFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint8_t, const TMove*, uint16_t);
VELMORA_FOR_EACH_FAN_OUT_ABOVE_KIND0(VELMORA_FAN_OUT_INSTANCE)
#undef VELMORA_FAN_OUT_INSTANCE
