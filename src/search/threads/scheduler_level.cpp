/*
 * Searches the candidate moves of a node in worker threads that take turns. OpenSchedulerLevel
 * builds a level and enters it, by plies left, in the map of the node's context; StartWorkerThread
 * gives a candidate a cloned context and a thread, and WaitForCandidateResult lets it run for a
 * quantum and then pauses it. Pauses and stops are cooperative: they are written to the control
 * byte of the worker's context and passed on to the levels opened further down the line. Results
 * come back through atomic slots, with the result stored before the finished flag. The destructor
 * unregisters the level, ends its workers and deletes their boards, so it must run before the
 * node's context goes.
 */
#include "search/threads/scheduler_level.h"

#include "board/analysis_context.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/worker_searches.h"

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

// Workers of all levels that hold a place under SchedulerWorkerLimit. The starter raises it before
// the thread exists; the worker gives its place back at its end, or the starter does so when no
// thread could be created.
std::atomic<uint32_t> g_nSchedulerWorkers{0};
std::atomic<uint64_t> g_nSchedulerWorkersStarted{0};

namespace {

// Every change of a pause state, every worker start and every time accounting of all levels of
// all problems. Taken before a level's own lock.
CCriticalSection g_csSchedulerLevel{2000};

// The section is entered again by a thread that already holds it (SetLevelPaused calls
// SetCandidatePaused, which calls SetLevelPaused of a lower level), so it has to stay re-entrant.
class TGlobalGuard {
public:
    TGlobalGuard() { g_csSchedulerLevel.Enter(); }
    ~TGlobalGuard() { g_csSchedulerLevel.Leave(); }
    TGlobalGuard(const TGlobalGuard&) = delete;
    TGlobalGuard& operator=(const TGlobalGuard&) = delete;
};

class TSectionGuard {
public:
    explicit TSectionGuard(CCriticalSection& section) : m_Section(section) { m_Section.Enter(); }
    ~TSectionGuard() { m_Section.Leave(); }
    TSectionGuard(const TSectionGuard&) = delete;
    TSectionGuard& operator=(const TSectionGuard&) = delete;

private:
    CCriticalSection& m_Section;
};

// Quanta by the height above the deepest scheduler level: long A (s), short B (signed: > 0 s,
// 0 for 300 ms, < 0 for 100 ms), factor C of a preferred candidate.
struct TQuantumRow {
    int16_t m_shLong;
    int16_t m_shShort;
    int16_t m_shFactor;
};
// Row 0 is the deepest scheduler level. Row 3, for example, gives 17 s as the long quantum, 2 s as
// the short one and 2 * 2 = 4 s to a preferred candidate.
constexpr TQuantumRow QUANTA[9] = {{3, -1, 10}, {5, 0, 7}, {11, 1, 3}, {17, 2, 2}, {21, 3, 2},
                                   {25, 5, 2},  {35, 8, 2}, {55, 13, 2}, {83, 21, 2}};

// Positive values are seconds, so 3 gives 3000; 0 and negative values are codes for 300 and 100
// ms, not durations.
uint64_t QuantumMilliseconds(int16_t q)
{
    return q > 0 ? 1000u * static_cast<uint64_t>(q) : q == 0 ? 300 : 100;
}

// The same quantum in tenths of a second, the unit of m_anTimeGiven: 3 s counts 30, 300 ms counts
// 3 and 100 ms counts 1.
uint32_t QuantumUnits(int16_t q)
{
    return q > 0 ? 10u * static_cast<uint32_t>(q) : q == 0 ? 3 : 1;
}

// 0 lets the search run, 1 pauses it, 2 or more ends it.
uint8_t Control(const TAnalysisContext& c)
{
    return RelaxedLoad(c.m_Control.m_cThreadControl);
}

// The callers here hold g_csSchedulerLevel, so a pause and a stop cannot overwrite each other half
// way through a cascade.
void SetControl(TAnalysisContext& c, uint8_t value)
{
    RelaxedStore(c.m_Control.m_cThreadControl, value);
}

// Raised before the control byte is set to 2. An atomic addition, because the worker's own thread
// may use the counter at the same time.
void RaiseCancelCount(TAnalysisContext& c)
{
    std::atomic_ref<uint8_t>(c.m_Control.m_cSchedulerStopCount).fetch_add(1, std::memory_order_relaxed);
}

// Allocated by the starter and deleted by the new thread; the starter deletes it only when no
// thread was created.
struct TWorkerStart {
    TSchedulerLevel* m_pLevel;
    uint8_t m_cCandidate;
    uint8_t m_cCount;
};

template <bool bLogMoves>
int8_t RunDefenceStep(TChessboard* start)
{
    // The edge-first defence is counted on the start board, Black to move.
    const TChessboard* node = start->m_pPrevious;
    const TAnalysisContext& c = *start->m_pAnalysisContext;
    const bool bStrictEdge = (node->m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove;
    const bool bBlackKingOnEdge = (node->m_shState & STATE_EDGE_DISTANCE) == 0;
    // The edge-first defence needs at least 17 plies left and at most 9 played: 27 at the root
    // with 18 left passes (9 played), 29 with 18 left does not (11 played). The king's distance to
    // the edge is read from the node, before the candidate move, while the plies are those of the
    // start board.
    if (start->m_shPliesLeft >= 17 && start->m_shPliesAtRoot - start->m_shPliesLeft <= 9 && !bStrictEdge &&
        bBlackKingOnEdge && start->IsEdgeHeuristicFirstPromisingAfterWhiteMove())
        return FindMateDefenceWithEdgeHeuristicFirst<bLogMoves, 0>(start);
    return FindMateDefence<bLogMoves>(start);
}

} // namespace

// One step down a ladder whose ends are uneven (15 to 2, -2 to -15), so subtracting 1 would not
// do. -15 stays where it is, and a value outside the ladder comes back unchanged. Applied twice, 0
// becomes -2.
int32_t LowerThreadPriority(int32_t priority)
{
    switch (priority) {
    case 15: return 2;
    case 2: return 1;
    case 1: return 0;
    case 0: return -1;
    case -1: return -2;
    case -2: return -15;
    case -15: return -15;
    default: return priority;
    }
}

// The nearest level above in the line: ancestors have more plies left, and upper_bound skips an
// entry at plies itself. With levels at 20 and 24, plies 20 gives the level at 24 and plies 24
// gives null. The map must not change meanwhile, so the caller holds the context's
// m_csThreadLevels.
TSchedulerLevel* FindThreadLevel(TAnalysisContext& context, uint16_t plies)
{
    const auto it = context.m_mapThreadLevels.upper_bound(plies);
    return it == context.m_mapThreadLevels.end() ? nullptr : it->second;
}

// ---- Construction ----

TSchedulerLevel::TSchedulerLevel(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked)
{
    Init(node, parent, nMarked);
}

TSchedulerLevel::TSchedulerLevel(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked, uint8_t nCustomMarked)
{
    Init(node, parent, nMarked);
    m_cCustomMarkedCount = nCustomMarked;
    // Init has found the node below the band; setting the flag all the same lets
    // TakeFinishedCandidate give up here as it does within the band.
    m_bWithinBand = true;
}

void TSchedulerLevel::Init(TChessboard* node, TSchedulerLevel* parent, uint8_t nMarked)
{
    const TChessProblem& P = *node->m_pProblem;
    m_pBoard = node;
    m_pParentLevel = parent;
    m_shPliesLeft = node->m_shPliesLeft;
    m_shPliesAtRoot = node->m_shPliesAtRoot;
    m_cSchedulerLevels = P.m_cSchedulerLevels;
    m_cMultithreadingLevels = P.m_cMultithreadingLevels;
    const int played = m_shPliesAtRoot - m_shPliesLeft;
    const int ML = m_cMultithreadingLevels;
    // With ML = 1 and one to three scheduler levels, the lower bound is 0 plies played; the upper
    // bound is 2 * (1 + 3) - 2 = 6 for three levels. Played 2, 4 and 6 are then the levels d = 1,
    // 2 and 3 of GetLongQuantum.
    m_bWithinBand = played > 2 * ML - 2 && played <= 2 * (ML + m_cSchedulerLevels) - 2;
    m_cMarkedCandidates = nMarked;
    m_cCustomMarkedCount = 0;
    m_cLeadingCheckCandidates = 0;
    for (int i = 0; i < SCHEDULER_SLOTS; ++i) {
        m_ahThreads[i].store(nullptr, std::memory_order_relaxed);
        m_abNotStarted[i].store(1, std::memory_order_relaxed);
        m_abPaused[i].store(0, std::memory_order_relaxed);
        m_abFinished[i].store(0, std::memory_order_relaxed);
        m_apStartBoards[i].store(nullptr, std::memory_order_relaxed);
        m_acResults[i].store(SCHEDULER_NO_RESULT, std::memory_order_relaxed);
        m_ashRepetitionPly[i].store(0, std::memory_order_relaxed);
    }
    // Both histories start with the same past stamps, newest first. Equal newest stamps mean
    // "never paused or resumed yet", and GetActiveTimeSince then decides by the worker's control
    // byte, so a level that was not paused is credited with its full quantum.
    const uint64_t now = GetTickCount64();
    for (int i = 0; i < 8; ++i)
        m_tPauseTimes[i] = m_tResumeTimes[i] = now - 500 - static_cast<uint64_t>(i);
    // Registered after the slots are set: from here on a pause passed down by the parent can reach
    // this level from another thread.
    if (parent)
        parent->RegisterChildLevel(this);
}

void TSchedulerLevel::RegisterChildLevel(TSchedulerLevel* child)
{
    TSectionGuard guard(m_csChildLevels);
    m_setChildLevels.insert(child);
}

// A sum of addresses, so it does not depend on the order of the set. Together with the size it
// tells PassDownLine whether the set changed while its lock was released. The caller holds
// m_csChildLevels.
uintptr_t TSchedulerLevel::GetChildLevelsFingerprint() const
{
    uintptr_t sum = 0;
    for (TSchedulerLevel* child : m_setChildLevels)
        sum += reinterpret_cast<uintptr_t>(child);
    return sum;
}

TAnalysisContext* TSchedulerLevel::WorkerContext(uint8_t i) const
{
    // Null until MakeWorkerBoard has published the start board. The acquire pairs with its release
    // store, so whoever gets the context also sees the fields set before it.
    TChessboard* start = m_apStartBoards[i].load(std::memory_order_acquire);
    return start ? start->m_pAnalysisContext : nullptr;
}

// ---- Stop requests ----

bool TSchedulerLevel::StopRequestFor(uint8_t control, int32_t thread, bool bWithStopping) const
{
    // Left out for GetCandidateStopRequest, which asks about the engine and the control bytes, not
    // about the level's own tear-down.
    if (bWithStopping && m_bStopping.load(std::memory_order_acquire))
        return true;
    if (control >= 2)
        return true;
    const TChessProblem& P = *m_pBoard->m_pProblem;
    const TEngineStateView v = TEngineStateView::Read(P);
    if (!v.IsForThread(thread))
        return false;
    if (v.m_cState >= SCHEDULER_STOP)
        return true;
    // A skip counts as a stop only when its ply lies above the problem's plies: with 21 plies, a
    // skip to ply 23 stops and one to ply 21 does not. The latter is left to ServeSkipRequest.
    return v.m_cState == SCHEDULER_SWITCH && P.m_shPlies < P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
}

bool TSchedulerLevel::GetStopRequest() const
{
    const TAnalysisContext& c = NodeContext();
    return StopRequestFor(Control(c), c.m_Pass.m_shThreadNumber, true);
}

// True when either the worker or the node is asked to stop. The worker's own control byte matters
// because FixResult and StopAllWorkers set it to 2 without touching the node's.
bool TSchedulerLevel::GetCandidateStopRequest(uint8_t i) const
{
    if (const TAnalysisContext* w = WorkerContext(i))
        if (StopRequestFor(Control(*w), w->m_Pass.m_shThreadNumber, false))
            return true;
    const TAnalysisContext& c = NodeContext();
    return StopRequestFor(Control(c), c.m_Pass.m_shThreadNumber, false);
}

// ---- Quanta ----

int16_t TSchedulerLevel::GetLongQuantum() const
{
    const int played = m_shPliesAtRoot - m_shPliesLeft;
    // The place of the level within the band, 1 for the topmost. With ML = 1 and SL = 3, played 2
    // gives d = 1 and row 2 (11 s), and played 6 gives d = 3 and row 0 (3 s).
    const int d = (played - 2 * m_cMultithreadingLevels + 2) / 2;
    if (d > m_cSchedulerLevels)
        return 6;
    // More levels than the table has rows (a problem's own option): the top row.
    const int h = std::clamp(m_cSchedulerLevels - d, 0, 8);
    return QUANTA[h].m_shLong;
}

int16_t TSchedulerLevel::GetTimeQuantum(uint8_t i) const
{
    const int played = m_shPliesAtRoot - m_shPliesLeft;
    const int d = (played - 2 * m_cMultithreadingLevels + 2) / 2;
    // Paused workers are counted too: the number falls when a worker ends, not when it is paused.
    const int running = m_cRunningWorkers.load(std::memory_order_acquire);
    int16_t A, B, C;
    if (d > m_cSchedulerLevels) {
        A = 6;
        C = 1;
        // Below the band there is no table row: the first m_cCustomMarkedCount candidates get 2 s,
        // the others 100 ms while more than one worker is left.
        B = (i < m_cCustomMarkedCount || running <= 1) ? 2 : -1;
    } else {
        const TQuantumRow& row = QUANTA[std::clamp(m_cSchedulerLevels - d, 0, 8)];
        A = row.m_shLong;
        B = row.m_shShort;
        C = row.m_shFactor;
    }
    bool bEarlierOpen = false;
    for (int j = 0; j < i && !bEarlierOpen; ++j)
        bEarlierOpen = IsOpen(static_cast<uint8_t>(j));
    // The long quantum goes to the first candidate still open, or to the sole worker left, since
    // there is nobody to share the time with.
    if (running == 1 || i == 0 || !bEarlierOpen)
        return A;
    if (i >= m_cLeadingCheckCandidates && i >= m_cMarkedCandidates)
        return B;
    // A preferred candidate gets C times the short quantum. The codes 0 and -1 cannot be
    // multiplied, so they become 2 s and 1 s: in row 1 a preferred candidate gets 2 s where
    // another gets 300 ms.
    return B > 0 ? static_cast<int16_t>(C * B) : B == 0 ? 2 : 1;
}

// How many milliseconds since t0 the level was not paused, from the stamps of its pauses and
// resumes. WaitForCandidateResult subtracts this, not the time it waited, from the quantum. With
// t0 = 1000, resumes at 500 and 2500, a pause at 1800 and now = 3000, the result is 500 + 800 =
// 1300.
uint64_t TSchedulerLevel::GetActiveTimeSince(uint64_t t0, uint64_t quantum, uint8_t workerControl) const
{
    TGlobalGuard global;
    const uint64_t now = GetTickCount64();
    const uint64_t pause = m_tPauseTimes[0];
    const uint64_t resume = m_tResumeTimes[0];
    // No resume since t0: the level has either run throughout, or run until its last pause. With
    // t0 = 1000, a resume at 900 and a pause at 1800, it was active for 800 ms.
    if (resume <= t0) {
        if (pause < resume)
            return quantum;
        if (pause > resume)
            return pause > t0 ? pause - t0 : 0;
        return workerControl == 0 ? quantum : 0;
    }
    // While the level runs, its newest resume has no pause yet. That open stretch is counted up to
    // now, and the pairs then start one resume further back.
    const bool bRunsNow = resume > pause || (resume == pause && workerControl == 0);
    uint64_t active = 0;
    int k = 0; // the pause that followed resume k is pause k - 1 (newest first)
    if (bRunsNow) {
        active += now - std::max(resume, t0);
        if (resume <= t0)
            return active;
        k = 1;
    } else {
        k = 0;
    }
    // [resume k, the pause after it], newest first.
    for (int r = k, q = 0; r < 8 && q < 8; ++r, ++q) {
        const uint64_t start = m_tResumeTimes[r];
        uint64_t end = m_tPauseTimes[q];
        // The stamps no longer form a pair of a resume and a later pause, so nothing older can be
        // counted.
        if (end < start)
            break;
        if (end <= t0)
            break;
        active += end - std::max(start, t0);
        if (start <= t0)
            break;
    }
    return active;
}

// ---- Starting workers ----

bool TSchedulerLevel::IsOnUnpausedPath() const
{
    // The scan of a level ends at its first slot that was not started, so slots have to be filled
    // from 0 upwards for the answer to cover them all. A paused sibling of the line counts as much
    // as a paused ancestor.
    for (const TSchedulerLevel* level = m_pParentLevel; level; level = level->m_pParentLevel)
        for (int i = 0; i < SCHEDULER_SLOTS && level->IsStarted(static_cast<uint8_t>(i)); ++i)
            if (level->m_abPaused[i].load(std::memory_order_acquire) && !level->IsFinished(static_cast<uint8_t>(i)))
                return false;
    return true;
}

TChessboard* TSchedulerLevel::MakeWorkerBoard(TChessboard* candidate, uint8_t i)
{
    TAnalysisContext& C = NodeContext();
    // The candidate must lie in the position stack of the node's context, because its index picks
    // the same position in the clone's stack. A board from elsewhere is refused before anything is
    // allocated.
    const ptrdiff_t index = candidate - C.m_pBoards;
    if (index < 0 || index >= POSITION_STACK_SLOTS)
        return nullptr;
    TChessboard* board = nullptr;
    try {
        // The map the clone inherits is read by ancestors' pause cascades under this lock.
        TSectionGuard map(C.m_csThreadLevels);
        // The record of the board that owns the node thread's context, as a fan-out worker's:
        // the tests that judge a line against where the thread began see that board, not the
        // node. A context that no board owns leaves the node's record.
        board = C.m_Pass.m_pOwnerBoard ? new TChessboard(*C.m_Pass.m_pOwnerBoard, C) : new TChessboard(*m_pBoard);
    } catch (const std::exception&) {
        return nullptr;
    }
    TAnalysisContext& W = *board->m_pAnalysisContext;
    // Also marks the clone as the context of a scheduler worker: SchedulerLevelThreadProc tests
    // this field of the node's context for nonzero to see whether the node itself runs in a
    // worker.
    W.m_Pass.m_shSchedulerNodePlies = static_cast<int16_t>(m_shPliesLeft);
    W.m_Control.m_pParentSearchData = &C;
    W.m_Control.m_pParentBoards = C.m_pBoards;
    // The worker answers to its node thread's number: stops, pauses and skips addressed to that
    // thread reach it too.
    W.m_Pass.m_shThreadNumber = C.m_Pass.m_shThreadNumber;
    // The clone may have been taken from a context that was just being paused. It starts as
    // running, and StartWorkerThread looks at the node's state again before it creates the thread.
    W.m_Control.m_cThreadControl = 0;
    for (int q = m_shPliesLeft; q < POSITION_STACK_SLOTS; ++q) {
        // These are the tables of the node's context C, not of the clone W, cleared from the
        // node's ply to the end.
        RelaxedStore(C.m_Pass.m_cPlyMoveCount[q], uint8_t{0});
        RelaxedStore(C.m_Pass.m_pPlyMoveList[q], static_cast<TMove*>(nullptr));
    }
    m_apWorkerBoards[i] = board;
    // Publishes the clone: from this store on, a pause cascade finds its context through
    // WorkerContext, so the fields above have to be set first.
    m_apStartBoards[i].store(&W.m_pBoards[index], std::memory_order_release);
    m_apCandidateBoards[i] = candidate;
    return board;
}

// Returns null when the worker limit is reached, the slot is taken, a stop came, or the board or
// the thread could not be made. While the node is paused it waits instead. The loop usually runs
// twice: the first pass makes the board, the second repeats the checks and goes on to the thread.
CSearchThread* TSchedulerLevel::StartWorkerThread(TChessboard* candidate, uint8_t i, uint8_t n)
{
    if (g_nSchedulerWorkers.load(std::memory_order_acquire) >= std::atomic_ref<uint32_t>(g_ProgramOptions.SchedulerWorkerLimit).load(std::memory_order_relaxed))
        return nullptr;
    if (IsStarted(i) || m_apWorkerBoards[i])
        return nullptr; // a candidate has one worker at most
    const TChessProblem& P = *m_pBoard->m_pProblem;
    TAnalysisContext& C = NodeContext();
    // A board made and then not used goes again while the global lock is held: an ancestor's
    // pause may be setting the control byte of its context.
    auto dropBoard = [this, i] {
        delete m_apWorkerBoards[i];
        m_apWorkerBoards[i] = nullptr;
        m_apStartBoards[i].store(nullptr, std::memory_order_release);
    };
    for (;;) {
        g_csSchedulerLevel.Enter();
        if (m_bStopping.load()) {
            if (m_apWorkerBoards[i])
                dropBoard();
            g_csSchedulerLevel.Leave();
            return nullptr;
        }
        if (m_bBusy.load()) {
            g_csSchedulerLevel.Leave();
            SleepMilliseconds(1);
            continue;
        }
        const uint8_t control = Control(C);
        if (control != 0 || m_bPaused.load()) {
            const TEngineStateView v = TEngineStateView::Read(P);
            // A stop, or a skip to a ply above the problem's, ends the attempt; any other pause is
            // waited out.
            const bool bGiveUp = control >= 2 || v.StopsThread(C.m_Pass.m_shThreadNumber) ||
                                 (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(C.m_Pass.m_shThreadNumber) &&
                                  P.m_shPlies < P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed));
            if (bGiveUp && m_apWorkerBoards[i])
                dropBoard();
            g_csSchedulerLevel.Leave();
            if (bGiveUp)
                return nullptr;
            // Slept without the global lock, which the thread that resumes the level needs.
            SleepMilliseconds(10);
            continue;
        }
        // Leaves the loop with the global lock still held. Checks and start are thus one step, and
        // no pause or stop can fall between them and miss the new worker.
        if (m_apWorkerBoards[i])
            break;
        // The worker's board copies the node's whole context: made outside the global lock,
        // which every level of every thread takes to start, pause and time its workers, and
        // the checks above are made again once it exists.
        g_csSchedulerLevel.Leave();
        TSectionGuard level(m_csLevel);
        if (!MakeWorkerBoard(candidate, i))
            return nullptr;
    }
    // Held: g_csSchedulerLevel.
    if (i == m_cLeadingCheckCandidates && candidate->m_cBlackKingCheck != -1) {
        const uint8_t king = static_cast<uint8_t>(candidate->BlackKingField());
        // Counts an unbroken run from candidate 0: if 0 and 1 qualify and 2 does not, the count
        // stays 2 whatever candidate 3 is. Unless m_cBlackKingCheck is 64, a check does not
        // qualify when the king attacks the field the move went to.
        if (candidate->m_cBlackKingCheck == 64 || !candidate->DoesFigureAttackField(king, candidate->m_LastMove.m_cTo))
            ++m_cLeadingCheckCandidates;
    }
    CSearchThread* thread = nullptr;
    // Raised before the thread exists, because the worker lowers both counters itself at its end
    // and a quick one would otherwise take them below zero.
    m_cRunningWorkers.fetch_add(1);
    g_nSchedulerWorkers.fetch_add(1);
    g_nSchedulerWorkersStarted.fetch_add(1, std::memory_order_relaxed);
    m_cCandidateCount.store(n);
    // Only the first candidate on a line without paused workers above keeps the problem's
    // priority. The others run two steps lower, for instance at -2 instead of 0.
    const int32_t priority =
        i == 0 && IsOnUnpausedPath() ? P.m_nThreadPriority : LowerThreadPriority(LowerThreadPriority(P.m_nThreadPriority));
    TWorkerStart* block = new (std::nothrow) TWorkerStart{this, i, n};
    if (block) {
        // The worker may end before the handle is stored: the handle slot is what the node waits on.
        m_abNotStarted[i].store(0, std::memory_order_release);
        thread = CreateSearchThread(SchedulerLevelThreadProc, block, SearchThreadStackSize(candidate->m_shPliesAtRoot),
                                    priority, nullptr);
    }
    if (!thread) {
        // Undoes the start completely, so that the slot counts as never started and the destructor
        // does not wait for a worker that does not exist.
        delete block;
        m_abNotStarted[i].store(1, std::memory_order_release);
        m_cRunningWorkers.fetch_sub(1);
        g_nSchedulerWorkers.fetch_sub(1);
        // The slot may take a worker later.
        dropBoard();
    } else {
        m_ahThreads[i].store(thread, std::memory_order_release);
    }
    g_csSchedulerLevel.Leave();
    return thread;
}

// Searches one candidate on the worker's own board and reports to the level. The order of the
// report matters: result first, then the repetition ply, then the finished flag, and the running
// counters last, since the destructor deletes this worker's board once they reach zero.
uint32_t SchedulerLevelThreadProc(void* parameter)
{
    TWorkerStart* block = static_cast<TWorkerStart*>(parameter);
    TSchedulerLevel& L = *block->m_pLevel;
    const uint8_t i = block->m_cCandidate;
    delete block;

    TChessboard* start = L.m_apStartBoards[i].load(std::memory_order_acquire);
    TAnalysisContext& W = *start->m_pAnalysisContext;
    TChessProblem& P = *start->m_pProblem;
    const TChessboard* root = start;
    while (root->m_pPrevious)
        root = root->m_pPrevious;
    W.m_Pass.m_pRootBoard = const_cast<TChessboard*>(root);

    int8_t result;
    // An exception that left the thread's procedure would end the whole program, so each one is
    // turned into a failed result here.
    try {
        result = L.m_bLogMoves ? RunDefenceStep<true>(start) : RunDefenceStep<false>(start);
    } catch (...) {
        // Not "no mate": the node searches the candidate again itself.
        NoteSearchThreadFailure(P, nullptr);
        result = WORKER_RESULT_FAILED;
    }
    FlushNodeCount(W, P);

    // A result the node has fixed meanwhile (a skip) stays.
    int8_t none = SCHEDULER_NO_RESULT;
    L.m_acResults[i].compare_exchange_strong(none, result, std::memory_order_acq_rel);
    if (result == RESULT_MATE)
        L.m_cMateCandidate.store(static_cast<uint8_t>(i + 1), std::memory_order_release);

    TAnalysisContext& C = *L.m_pBoard->m_pAnalysisContext;
    {
        TSectionGuard level(L.m_csLevel);
        // Stored before the finished flag, whose release store makes it visible to a node thread
        // that sees the flag.
        L.m_ashRepetitionPly[i].exchange(W.m_Pass.m_shRepetitionPlies[start->m_shPliesLeft - 1]);
        L.m_abFinished[i].store(1, std::memory_order_release);
        // The display that showed this worker goes on with the node's data (none when the
        // node is itself a worker, whose data goes with its own level).
        if (TReplaceReportedSearchData replace = g_pfnReplaceReportedSearchData.load())
            replace(&W, RelaxedLoad(C.m_Pass.m_shSchedulerNodePlies) != 0 ? nullptr : &C);
        // The display has been moved to other data just above, so it no longer reads these tables
        // when they are cleared.
        W.ResetPlyTables();
        YieldThread();
        L.m_cRunningWorkers.fetch_sub(1);
        g_nSchedulerWorkers.fetch_sub(1);
        // A stop the worker raised itself is handed to the node's context, because the worker's
        // own copy goes with its board.
        if (W.m_Control.m_bSelfStopRaised)
            RelaxedStore(C.m_Control.m_bSelfStopRaised, uint8_t{1});
    }
    return 0;
}

// ---- Waiting for candidates ----

void TSchedulerLevel::FixResult(uint8_t i, int8_t result)
{
    // A result the worker has already stored wins over the fixed one. The finished flag is set
    // before the control byte: SetCandidatePaused refuses finished candidates, so a later pause or
    // resume does not replace the 2 written below.
    int8_t none = SCHEDULER_NO_RESULT;
    m_acResults[i].compare_exchange_strong(none, result, std::memory_order_acq_rel);
    m_abFinished[i].store(1, std::memory_order_release);
    // Its worker's search no longer counts: let it end.
    if (TAnalysisContext* w = WorkerContext(i)) {
        TGlobalGuard global;
        RaiseCancelCount(*w);
        SetControl(*w, 2);
    }
}

void TSchedulerLevel::ServeSkipRequest(uint8_t i)
{
    TChessProblem& P = *m_pBoard->m_pProblem;
    const TEngineStateView v = TEngineStateView::Read(P);
    const int32_t thread = NodeContext().m_Pass.m_shThreadNumber;
    // The skip is meant for this node when its ply equals the plies left with the lowest bit set:
    // both 20 and 21 plies left answer to a skip at ply 21.
    if (v.m_cState != SCHEDULER_SWITCH || !v.IsForThread(thread) ||
        P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed) != (m_shPliesLeft | 1))
        return;
    if (!IsFinished(i))
        FixResult(i, RESULT_DOUBTFUL);
    // Puts the engine back into the state saved before the skip, which uses the request up;
    // otherwise the next wait would serve it again.
    const TEngineStateView saved = TEngineStateView::ReadSaved(P);
    SetEngineState(&P, saved.m_cState, saved.m_nThread);
}

// Gives candidate i one quantum. Returns its result once it has one, or SCHEDULER_NO_RESULT when
// the quantum is used up; the candidate then stays in m_setWaiting, where TakeFinishedCandidate
// can find it later. The candidate's thread must have been started.
int8_t TSchedulerLevel::WaitForCandidateResult(uint8_t i)
{
    if (IsFinished(i))
        return m_acResults[i].load(std::memory_order_acquire);
    m_setWaiting.insert(i);
    CSearchThread* thread = m_ahThreads[i].load(std::memory_order_acquire);
    const TAnalysisContext& C = NodeContext();
    auto waitWhilePaused = [&] {
        while ((m_bPaused.load() || Control(C) == 1) && !GetCandidateStopRequest(i) && !IsFinished(i))
            SleepMilliseconds(10);
    };
    // Within a quantum only a pause of the level stops the clock: a pause of the node's thread
    // alone lets the quantum run out, so the candidate is paused too.
    auto waitWhileLevelPaused = [&] {
        while (m_bPaused.load() && !GetCandidateStopRequest(i) && !IsFinished(i))
            SleepMilliseconds(10);
    };
    auto finished = [&]() -> int8_t {
        // The worker's own end report (result, repetition ply) is complete before it is read.
        if (!IsFinished(i) || m_acResults[i].load() == SCHEDULER_NO_RESULT)
            WaitForAnySearchThread(&thread, 1, WAIT_NO_TIME_LIMIT);
        PauseRunningCandidates();
        ServeSkipRequest(i);
        m_setWaiting.erase(i);
        return m_acResults[i].load(std::memory_order_acquire);
    };
    for (;;) {
        waitWhilePaused();
        const int16_t q = GetTimeQuantum(i);
        if (m_abPaused[i].load() && !IsFinished(i)) {
            // The others have to be paused first, because SetCandidatePaused refuses to resume a
            // candidate while another one of the level runs.
            PauseRunningCandidates();
            TGlobalGuard global;
            // Tested again under the global lock, since a pause may have come after
            // waitWhilePaused returned. A stop resumes the candidate as well: a paused worker
            // could not react to it.
            if ((!m_bPaused.load() && Control(C) != 1) || GetCandidateStopRequest(i))
                SetCandidatePaused(i, false);
            else
                continue;
        }
        uint64_t quantum = QuantumMilliseconds(q);
        uint64_t t0 = GetTickCount64();
        for (;;) {
            // Many workers end within microseconds: looked for before the node sleeps.
            if (IsFinished(i) || AwaitSearchThreadEndBriefly(thread) ||
                WaitForAnySearchThread(&thread, 1, static_cast<uint32_t>(quantum)) != WAIT_TIMED_OUT)
                return finished();
            if (m_acResults[i].load() != SCHEDULER_NO_RESULT)
                return finished();
            const uint64_t active = GetActiveTimeSince(t0, quantum, Control(*WorkerContext(i)));
            waitWhileLevelPaused();
            // Only active time uses up the quantum, with 30 ms of tolerance. If the level was
            // paused for 1000 of 3000 ms, active is 2000 and the candidate gets another 1000; with
            // 2980 ms the quantum counts as used.
            if (active + 30 >= quantum)
                break;
            quantum -= active;
            if (IsFinished(i))
                return finished();
            t0 = GetTickCount64();
        }
        // The quantum is used up.
        SetCandidatePaused(i, true);
        {
            TGlobalGuard global;
            m_anTimeGiven[i] += QuantumUnits(q);
        }
        // The worker may have ended between the timeout and the pause; its result is then taken
        // now and not a turn later.
        if (IsFinished(i) || m_acResults[i].load() != SCHEDULER_NO_RESULT)
            return finished();
        PauseRunningCandidates();
        ServeSkipRequest(i);
        // The skip served just above may have fixed this candidate as doubtful.
        if (IsFinished(i)) {
            m_setWaiting.erase(i);
            return m_acResults[i].load(std::memory_order_acquire);
        }
        return SCHEDULER_NO_RESULT;
    }
}

// Picks the candidate to deal with next: a waiting one that has finished, otherwise the open one
// that is most behind in its share of time. -1 means that none is open or, with bMayGiveUp, that
// every open one has had its long quantum.
int16_t TSchedulerLevel::TakeFinishedCandidate(bool bMayGiveUp)
{
    for (auto it = m_setWaiting.begin(); it != m_setWaiting.end(); ++it)
        if (IsFinished(*it)) {
            const uint8_t i = *it;
            m_setWaiting.erase(it);
            return i;
        }
    if (bMayGiveUp && m_bWithinBand) {
        if (m_cRunningWorkers.load() == 0)
            return -1;
        uint32_t least = UINT32_MAX;
        for (int j = 0; j < SCHEDULER_SLOTS; ++j)
            if (IsOpen(static_cast<uint8_t>(j)))
                least = std::min(least, m_anTimeGiven[j]);
        // Both sides are in tenths of a second: with a long quantum of 11 s, each open candidate
        // must have had at least 110 units.
        if (least != UINT32_MAX && least >= 10u * static_cast<uint32_t>(GetLongQuantum()))
            return -1;
    }
    TSectionGuard level(m_csLevel);
    int best = -1;
    int open = 0;
    for (int j = 0; j < SCHEDULER_SLOTS; ++j) {
        if (!IsOpen(static_cast<uint8_t>(j)))
            continue;
        ++open;
        if (best < 0) {
            best = j;
            continue;
        }
        // A later candidate takes over once the best so far has had more than weight times its
        // time. If candidate 0 has 60 units and candidate 1 has 10, the weight of 5 gives 50 and
        // candidate 1 is taken; with 12 units it is not. A preferred candidate has the smaller
        // weight of 3 there and so gets its turn sooner.
        const uint32_t weight = static_cast<uint32_t>(
            j < m_cLeadingCheckCandidates || j < m_cMarkedCandidates ? j - best + 2 : j - best + 4);
        if (m_anTimeGiven[best] > m_anTimeGiven[j] * weight)
            best = j;
    }
    return static_cast<int16_t>(best);
}

int16_t TSchedulerLevel::FindUnfinishedCandidate() const
{
    if (m_cRunningWorkers.load() == 0)
        return -1;
    for (int j = 0; j < SCHEDULER_SLOTS; ++j)
        if (IsOpen(static_cast<uint8_t>(j)))
            return static_cast<int16_t>(j);
    return -1;
}

// ---- Pausing and resuming ----

void TSchedulerLevel::StampTime(uint64_t* history, uint64_t now)
{
    // Shifts from the old end, so that no stamp is overwritten before it has been copied; the
    // oldest one drops out.
    for (int k = 7; k > 0; --k)
        history[k] = history[k - 1];
    // Equal stamps of a pause and a resume are told apart by the worker's control byte.
    history[0] = now;
}

// Pauses or resumes one candidate and passes the change down its line; true only when the
// candidate was resumed. A call from an ancestor's cascade also saves or restores the candidate's
// own pause state, so that it does not wake a candidate this level had paused itself.
bool TSchedulerLevel::SetCandidatePaused(uint8_t i, bool bPause, bool bFromAncestor)
{
    TGlobalGuard global;
    if (IsFinished(i))
        return false;
    // A call from SetLevelPaused comes while that method has m_bBusy set, so waiting here would
    // never end; hence the exception for bFromAncestor.
    if (!bFromAncestor)
        while (m_bBusy.load())
            YieldThread();
    TSectionGuard level(m_csLevel);
    // The worker sets its finished flag under m_csLevel, so this second look is the one that
    // holds.
    if (IsFinished(i))
        return false;
    TAnalysisContext* w = WorkerContext(i);
    bool bResumed = false;
    auto anotherRunning = [&] {
        for (int j = 0; j < SCHEDULER_SLOTS; ++j)
            if (j != i && IsRunning(static_cast<uint8_t>(j)))
                return true;
        return false;
    };
    if (bFromAncestor && !bPause) {
        // If candidate 0 was paused and candidate 1 running when the ancestor paused the level,
        // the saved states are 1 and 0: the resume leaves 0 paused and wakes 1.
        const uint8_t stay = m_abSavedPaused[i] || anotherRunning() ? 1 : 0;
        m_abPaused[i].store(stay);
        if (m_bStopping.load())
            return false;
        if (w)
            SetControl(*w, stay && !IsFinished(i) ? 1 : 0);
        bResumed = stay == 0;
    } else {
        // Saved before the flag is overwritten below, or the state to restore would be lost.
        if (bPause && bFromAncestor)
            m_abSavedPaused[i] = m_abPaused[i].load();
        if (m_bStopping.load())
            return false;
        if (!bPause && anotherRunning())
            return false;
        m_abPaused[i].store(bPause ? 1 : 0);
        if (w)
            SetControl(*w, bPause ? 1 : 0);
        bResumed = !bPause;
    }
    if (w)
        PassDownLine(i, bPause);
    return bResumed;
}

// Carries a pause or resume of candidate i to the levels its worker has opened. A resume goes only
// to the nearest one, which passes it on through its own candidates; a pause also goes to every
// registered child.
void TSchedulerLevel::PassDownLine(uint8_t i, bool bPause)
{
    // Held: g_csSchedulerLevel and m_csLevel. The worker's context lock is only tried: its own
    // thread may hold it for a moment, and it never waits for us while it does.
    TAnalysisContext& W = *WorkerContext(i);
    TSchedulerLevel* first = nullptr;
    for (int tries = 0;; ++tries) {
        if (W.m_csThreadLevels.TryEnter())
            break;
        // The wait must not outlast a tear-down of the level.
        if (m_bStopping.load())
            return;
        if (tries >= 4000)
            YieldThread();
    }
    // The worker's map is looked up at this level's own key, and the entry before it is the
    // nearest deeper level, which has fewer plies left: with 16, 20 and 24 in the map, the level
    // at 20 finds the one at 16.
    const auto own = W.m_mapThreadLevels.find(m_shPliesLeft);
    if (own != W.m_mapThreadLevels.end() && own != W.m_mapThreadLevels.begin())
        first = std::prev(own)->second;
    // The level found stays alive without this lock, because a destructor needs the global lock,
    // held here, before it can unregister.
    W.m_csThreadLevels.Leave();
    if (first)
        first->SetLevelPaused(bPause);
    if (!bPause)
        return;
    // Every other level opened below this one is paused too.
    m_csChildLevels.Enter();
    for (bool bRestart = true; bRestart;) {
        bRestart = false;
        const size_t size = m_setChildLevels.size();
        const uintptr_t fingerprint = GetChildLevelsFingerprint();
        for (TSchedulerLevel* child : m_setChildLevels) {
            if (child == first)
                continue;
            m_csChildLevels.Leave();
            child->SetLevelPaused(true);
            m_csChildLevels.Enter();
            // The child's lock was released during the call, and a new child can register without
            // the global lock. After a change the loop starts over; children already paused return
            // at once, so the repetition does no harm.
            if (m_setChildLevels.size() != size || GetChildLevelsFingerprint() != fingerprint) {
                bRestart = true;
                break;
            }
        }
    }
    m_csChildLevels.Leave();
}

// Pauses or resumes all open candidates of the level and records the time; true when a candidate
// runs again. A request for the state the level is already in does nothing, so the histories hold
// real changes only.
bool TSchedulerLevel::SetLevelPaused(bool bPause)
{
    TGlobalGuard global;
    if (m_bPaused.load() == bPause)
        return false;
    m_bBusy.store(true);
    // Set before the candidates are paused, but cleared only after the resume is complete and
    // stamped: a waiting node thread that sees the flag cleared also finds the stamp for its
    // clock.
    if (bPause)
        m_bPaused.store(true);
    bool bResumed = false;
    for (int j = 0; j < SCHEDULER_SLOTS; ++j) {
        const uint8_t i = static_cast<uint8_t>(j);
        if (IsOpen(i)) {
            if (SetCandidatePaused(i, bPause, true) && !bPause) {
                // One candidate of a level runs at a time, so the first one resumed ends the walk.
                bResumed = true;
                break;
            }
        } else if (!IsStarted(i)) {
            // A board whose thread has not been started yet gets the state too, so that its worker
            // begins with it.
            if (TAnalysisContext* w = WorkerContext(i))
                SetControl(*w, bPause ? 1 : 0);
        }
    }
    {
        TSectionGuard level(m_csLevel);
        if (bPause) {
            StampTime(m_tPauseTimes, GetTickCount64());
        } else {
            StampTime(m_tResumeTimes, GetTickCount64());
            m_bPaused.store(false);
        }
    }
    m_bBusy.store(false);
    return bResumed;
}

void TSchedulerLevel::PauseRunningCandidates()
{
    TGlobalGuard global;
    // No slot from this count up has been started, and with a count of 0 there is nothing to
    // pause.
    const int n = m_cCandidateCount.load();
    for (int j = 0; j < n; ++j)
        if (IsRunning(static_cast<uint8_t>(j)))
            SetCandidatePaused(static_cast<uint8_t>(j), true);
}

// ---- Tear-down ----

void TSchedulerLevel::StopAllWorkers()
{
    // Held: g_csSchedulerLevel (no level below can be torn down meanwhile).
    m_bStopping.store(true);
    for (int j = 0; j < SCHEDULER_SLOTS; ++j) {
        const uint8_t i = static_cast<uint8_t>(j);
        TAnalysisContext* w = WorkerContext(i);
        if (!w || !IsOpen(i))
            continue;
        RaiseCancelCount(*w);
        SetControl(*w, 2);
        TSectionGuard map(w->m_csThreadLevels);
        const auto own = w->m_mapThreadLevels.find(m_shPliesLeft);
        if (own != w->m_mapThreadLevels.end()) {
            // Walks towards smaller keys, the levels opened below this one: with 12, 16 and 20 in
            // the map and this level at 20, it stops 16 and then 12.
            for (auto it = own; it != w->m_mapThreadLevels.begin();) {
                --it;
                it->second->StopAllWorkers();
            }
            // Without this entry a repeated call does not descend again; the destructor calls this
            // method until the last worker has ended.
            w->m_mapThreadLevels.erase(m_shPliesLeft);
        }
    }
    for (int j = 0; j < SCHEDULER_SLOTS; ++j) {
        const uint8_t i = static_cast<uint8_t>(j);
        if (TAnalysisContext* w = WorkerContext(i); w && IsOpen(i)) {
            RaiseCancelCount(*w);
            SetControl(*w, 2);
        }
    }
}

TSchedulerLevel::~TSchedulerLevel()
{
    {
        // Under the global lock: a pause cascade that found this level is over before it goes.
        TGlobalGuard global;
        m_bStopping.store(true);
        TAnalysisContext& C = NodeContext();
        {
            TSectionGuard map(C.m_csThreadLevels);
            // The entry is removed only if it is this level, since another one may have been
            // entered under the same plies.
            const auto it = C.m_mapThreadLevels.find(m_shPliesLeft);
            if (it != C.m_mapThreadLevels.end() && it->second == this)
                C.m_mapThreadLevels.erase(it);
        }
        if (m_pParentLevel) {
            TSectionGuard children(m_pParentLevel->m_csChildLevels);
            m_pParentLevel->m_setChildLevels.erase(this);
        }
    }
    while (m_bBusy.load())
        YieldThread();
    while (m_cRunningWorkers.load() != 0) {
        {
            // Held only while the stops are sent. The wait below must be without it, because
            // ending workers need the lock to tear down their own levels.
            TGlobalGuard global;
            StopAllWorkers();
        }
        std::vector<CSearchThread*> open;
        for (int j = 0; j < SCHEDULER_SLOTS; ++j)
            if (CSearchThread* t = m_ahThreads[j].load(); t && !HasSearchThreadEnded(t))
                open.push_back(t);
        if (!open.empty())
            WaitForAllSearchThreads(open.data(), open.size(), WAIT_NO_TIME_LIMIT);
        // A worker may still be counted when no open thread is left to wait for; a short sleep
        // avoids a busy loop.
        if (m_cRunningWorkers.load() != 0)
            SleepMilliseconds(1);
    }
    TAnalysisContext& C = NodeContext();
    for (int j = 0; j < SCHEDULER_SLOTS; ++j) {
        CloseSearchThread(m_ahThreads[j].exchange(nullptr));
        if (TChessboard* board = m_apWorkerBoards[j]) {
            // The display is moved to the node's data first, so that it does not go on reading a
            // context that is about to be deleted.
            if (TReplaceReportedSearchData replace = g_pfnReplaceReportedSearchData.load())
                replace(board->m_pAnalysisContext, &C);
            delete board;
            m_apWorkerBoards[j] = nullptr;
        }
    }
}

// ---- The node's side ----

TSchedulerLevel* OpenSchedulerLevel(TChessboard* node, uint8_t nMarked, bool bLogMoves, int8_t* pStop)
{
    *pStop = -1;
    // Null has two meanings, told apart by pStop: with -1 the node is searched without a level,
    // with RESULT_NO_MATE a stop came and the search should end.
    TChessProblem& P = *node->m_pProblem;
    TAnalysisContext& C = *node->m_pAnalysisContext;
    const int SL = P.m_cSchedulerLevels;
    const int ML = P.m_cMultithreadingLevels;
    const int p = node->m_shPliesLeft;
    const int R = node->m_shPliesAtRoot;
    const int played = R - p;
    if (SL == 0 || RelaxedLoad(P.m_bSchedulingDisabled))
        return nullptr;
    // Small nodes are not worth a level: more than 16 plies must be left, or more than 14 when bit
    // 2 of the node's flags is clear. A node with 16 left thus gets one only without that bit.
    if (!(p > 16 || (p > 14 && !(node->m_shNodeFlags & 2))))
        return nullptr;
    if (played <= 2 * ML - 2)
        return nullptr;
    // Deeper than the band a level is opened only for a problem with the custom scheduler and at
    // least two marked candidates.
    const bool bBeyond = played > 2 * (ML + SL) - 2;
    if (bBeyond && !(P.m_bCustomScheduler && nMarked > 1))
        return nullptr;

    const int32_t thread = C.m_Pass.m_shThreadNumber;
    // Paused by its level above or by the engine: no level (nor its worker clones) while it holds.
    for (;;) {
        const uint8_t control = Control(C);
        const TEngineStateView v = TEngineStateView::Read(P);
        const bool bForThread = v.m_cState != SCHEDULER_RUN && v.IsForThread(thread);
        if (control == 0 && !bForThread)
            break;
        const bool bSkipAbove = v.m_cState == SCHEDULER_SWITCH && bForThread &&
                                P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed) > p;
        if (control >= 2 || v.StopsThread(thread) || bSkipAbove) {
            *pStop = RESULT_NO_MATE;
            return nullptr;
        }
        // A skip for this thread at the node's ply or below is served by the node's own move
        // loop: no other thread ends it, so waiting for it would never end.
        if (control == 0 && v.m_cState == SCHEDULER_SWITCH)
            break;
        SleepMilliseconds(10);
    }
    TSchedulerLevel* parent = nullptr;
    {
        TSectionGuard map(C.m_csThreadLevels);
        // A stop may have arrived after the loop above; this look is made under the map's lock.
        if (Control(C) >= 2 || TEngineStateView::Read(P).StopsThread(thread)) {
            *pStop = RESULT_NO_MATE;
            return nullptr;
        }
        if (C.m_mapThreadLevels.size() >= MAX_THREAD_SCHEDULER_LEVELS)
            return nullptr;
        // Without an entry at p - 2, the nearest level with more plies left becomes the parent.
        // The first ply of the band has none: ML = 1 and R = 25 give p = 23.
        if (const auto below = C.m_mapThreadLevels.find(static_cast<uint16_t>(p - 2)); below != C.m_mapThreadLevels.end())
            parent = below->second;
        else if (p != R - 2 * ML)
            parent = FindThreadLevel(C, static_cast<uint16_t>(p));
    }
    TSchedulerLevel* level = nullptr;
    try {
        level = bBeyond ? new TSchedulerLevel(node, parent, nMarked, nMarked) : new TSchedulerLevel(node, parent, nMarked);
    } catch (const std::bad_alloc&) {
        // Too little memory is no stop: pStop is still -1, and the node can be searched without a
        // level.
        return nullptr;
    }
    level->m_bLogMoves = bLogMoves;
    TSectionGuard map(C.m_csThreadLevels);
    // Entered last, when the level is complete, because pause cascades find it through this map.
    // The caller gets the level to delete; its destructor takes the entry out again.
    C.m_mapThreadLevels[static_cast<uint16_t>(p)] = level;
    return level;
}
