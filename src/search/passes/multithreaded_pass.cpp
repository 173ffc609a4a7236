#include "search/passes/multithreaded_pass.h"

#include "board/chess_exception.h"
#include "board/geometry.h"
#include "board/locks.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/passes/root_pass.h"
#include "search/node/search_internal.h"
#include "search/passes/solving_pass.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int MAX_PASS_WORKERS = 64;

constexpr uint32_t PRECHECK_BITS = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                   SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED |
                                   SH_DONTLETPROMOTEDFIGUREMOVE;

// Serialises the count of the workers of a pass that have ended.
CCriticalSection g_csPassWorkers{2000};

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int8_t TaskState(const TPassRootTasks& tasks, size_t k) { return static_cast<int8_t>(tasks.m_vTaskStates[k]); }
bool IsTaskOpen(const TPassRootTasks& tasks, size_t k) { return TaskState(tasks, k) < 0; }

} // namespace

void SetTaskOutcome(TPassRootTasks& tasks, size_t k, int8_t state)
{
    CCriticalSectionGuard guard(tasks.m_csTasks);
    if (!IsTaskOpen(tasks, k))
        return;
    // The progress area reads the table without the lock.
    RelaxedStore(tasks.m_vTaskStates[k], static_cast<uint8_t>(state));
    if (tasks.m_vTaskWorkers[k] > 0)
        RelaxedStore(tasks.m_vTaskWorkers[k], static_cast<uint8_t>(tasks.m_vTaskWorkers[k] - 1));
}

bool TakePassTask(TPassRootTasks& tasks, uint8_t level, bool bTwoWorkers, size_t& k, uint8_t& taskLevel, uint8_t& workers)
{
    CCriticalSectionGuard guard(tasks.m_csTasks);
    taskLevel = 255;
    for (size_t i = 0; i < tasks.m_vTasks.size(); ++i) {
        const uint8_t l = tasks.m_vTaskLevels[i];
        if (l < taskLevel && l >= level && IsTaskOpen(tasks, i) && (bTwoWorkers || tasks.m_vTaskWorkers[i] == 0)) {
            taskLevel = l;
            k = i;
            if (l == 0)
                break;
        }
    }
    if (taskLevel == 255)
        return false;
    RelaxedStore(tasks.m_vTaskLevels[k], static_cast<uint8_t>(tasks.m_vTaskLevels[k] + 1));
    workers = static_cast<uint8_t>(tasks.m_vTaskWorkers[k] + 1);
    RelaxedStore(tasks.m_vTaskWorkers[k], workers);
    return true;
}

bool GivePassTaskBack(TPassRootTasks& tasks, size_t k, uint8_t level)
{
    CCriticalSectionGuard guard(tasks.m_csTasks);
    // The count now, not the one of the take: the worker that shared the task then may have
    // given it back or ended it meanwhile.
    if (tasks.m_vTaskWorkers[k] <= 1)
        return false;
    // The other holders' takes had raised the level the giver caught up to: one step back could
    // leave the task below the giver, which could then never take it again, and a last holder
    // ended with the task unsearched. Every level from the giver's on runs without heuristics.
    const uint8_t back = static_cast<uint8_t>(tasks.m_vTaskLevels[k] - 1);
    RelaxedStore(tasks.m_vTaskLevels[k], std::max(back, level));
    RelaxedStore(tasks.m_vTaskWorkers[k], static_cast<uint8_t>(tasks.m_vTaskWorkers[k] - 1));
    return true;
}

namespace {

void CountHeuristicsKeyUse(TChessProblem& problem, const TChessboard& board)
{
    const uint64_t key = board.m_nSpecialHeuristics + (static_cast<uint64_t>(board.m_nHeuristicParams) << 32);
    CSharedSpinLock::LockExclusive guard(problem.Solving().m_lockHeuristicsKeyUses);
    ++problem.Solving().m_mapHeuristicsKeyUses[key];
}

// A worker that starts searching under the board's heuristics key keeps that key's doubtful
// results until it drops the key itself, as the single-thread pass keeps them for its pass:
// the drop of a worker moving on then only takes back its own skip, and the results stay for
// the workers still searching under the key. Without it the first worker to move on emptied
// them under the others, which then searched the same positions again.
void HoldDoubtfulResults(TAggregatedTemporaryChessboardRegister& reg, const TChessboard& board)
{
    if (board.m_nSpecialHeuristics != 0)
        reg.SkipNextRemoveDoubtful(board.m_nSpecialHeuristics, board.m_nHeuristicParams);
}

// Reports the board; the time of the report goes to the reporting thread's own context (the
// root board's context is shared by every worker).
void ReportProgress(TChessboard& board, TAnalysisContext& reporter)
{
    if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed)) {
        callback(&board, nullptr);
        reporter.m_Control.m_nLastProgressTick = GetTickCount64();
    }
}

// What the engine state tells a worker between two tasks.
enum class TTaskPoll { Go, End };

TTaskPoll PollBetweenTasks(TChessProblem& problem, const TAnalysisContext& c)
{
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    TEngineStateView v = TEngineStateView::Read(problem);
    if (v.m_cState == SCHEDULER_RUN || !v.IsForThread(thread))
        return TTaskPoll::Go;
    if (v.m_cState >= SCHEDULER_STOP)
        return TTaskPoll::End;
    if (v.m_cState == SCHEDULER_SWITCH) {
        if (v.m_nThread == -1)
            Sleep(500);
        for (;;) {
            {
                TSchedulerLockGuard guard(&problem);
                if (TEngineStateView::Read(problem).m_cState < SCHEDULER_STOP) {
                    problem.Solving().m_nSchedulerStateAndThread.store(problem.Solving().m_nNextSchedulerStateAndThread.load(std::memory_order_relaxed),
                                                             std::memory_order_relaxed);
                    return TTaskPoll::Go;
                }
            }
            // A stop arrived meanwhile: the search of the task sees it and ends at once.
            if (TEngineStateView::Read(problem).StopsThread(thread) || RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
                return TTaskPoll::Go;
            YieldThread();
        }
    }
    // A pause.
    for (;;) {
        v = TEngineStateView::Read(problem);
        if (v.m_cState != SCHEDULER_WAIT || !v.IsForThread(thread))
            break;
        Sleep(100);
    }
    return TEngineStateView::Read(problem).StopsThread(thread) ? TTaskPoll::End : TTaskPoll::Go;
}

} // namespace

void AddPassHeuristicsKey(TChessProblem& problem, uint32_t specialHeuristics, uint32_t heuristicParams)
{
    CCriticalSectionGuard guard(problem.Solving().m_csProblem);
    if (problem.Solving().m_setPassHeuristicsKeys.insert({specialHeuristics, heuristicParams}).second)
        ++problem.m_nPassCount;
}

namespace {

// White has its queen alone, and of Black's figures only one rook is not among those White
// cannot shut in (the root analysis counts those per kind).
bool IsLoneBlockableBlackRook(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    const uint8_t* unblockable = board.m_pAnalysisContext->m_Control.m_cUnblockedBlackFigureCounts; // Q, R, B, N
    if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 0)
        return false;
    // 0xFF: the root analysis has not counted them.
    for (int i = 0; i < 4; ++i)
        if (unblockable[i] == 0xFF)
            return false;
    const int rooks = n[COUNT_BLACK_ROOKS] - unblockable[1];
    const int figures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] -
                        (unblockable[0] + unblockable[1] + unblockable[2] + unblockable[3]);
    return rooks == 1 && figures == 1;
}

} // namespace

TSolvingPassWorker& CopyBoardForPass(TSolvingPassWorker& worker, const TChessboard& board)
{
    worker.m_vSolutions.clear();
    worker.m_vSolutions.m_bUnique = false;
    worker.m_pBoard = new TChessboard(board); // clones the context, owned by the new board
    worker.m_nResult.store(PASS_WORKER_RUNNING);
    return worker;
}

uint8_t CountForcingRootMoves(TChessboard& board, uint8_t count, const TMove* moves)
{
    uint8_t forcing = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard* child = board.CopyToNextSlot();
        TMove made = moves[i];
        if (!child->MakeWhiteMove(made))
            continue;
        if (child->m_cBlackKingCheck != -1 || child->ThreatensMateInOne() || child->ThreatensMateInTwo())
            ++forcing;
    }
    return forcing;
}

template <bool bLogMoves>
bool TSolvingPassWorker::RunTasks()
{
    TChessboard& W = *m_pBoard;
    TChessProblem& P = *W.m_pProblem;
    TAnalysisContext& c = *W.m_pAnalysisContext;
    TPassRootTasks& T = *m_pTasks;
    TAggregatedTemporaryChessboardRegister& reg = P.Solving().m_TemporaryRegister;
    struct TCloseLog {
        TAnalysisContext& m_Context;
        ~TCloseLog()
        {
            if constexpr (bLogMoves) {
                if (m_Context.m_Pass.m_pMovesLog)
                    std::fclose(m_Context.m_Pass.m_pMovesLog);
                m_Context.m_Pass.m_pMovesLog = nullptr;
            }
        }
    } closeLog{c};

    // Start.
    if (W.m_shPliesLeft == W.m_shPliesAtRoot)
        c.m_Pass.m_pRootBoard = &W;
    m_nResult.store(PASS_WORKER_RUNNING);
    W.UpdateGlobalRegisterFlag(false);
    const uint32_t S0 = W.m_nSpecialHeuristics;
    c.m_Control.m_nPassSpecialHeuristics = S0;
    // Under the single-queen mate the worker first searches its share of the root moves field
    // by field; a mate found there ends the worker, which then takes no task.
    if ((S0 & SH_SINGLEQUEENMATE) && !(W.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) {
        CountHeuristicsKeyUse(P, W);
        W.m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
        W.m_nHeuristicParams = W.ComputeHeuristicParams();
        for (uint8_t i = 0; i < 4; ++i) {
            if (c.m_Control.m_cSingleQueenMateFields[i] == NO_FIELD && c.m_Heuristics.m_bSingleQueenMateOneRound == 0)
                break;
            c.m_Heuristics.m_cSingleQueenMateFieldIndex = i;
            W.m_nHeuristicParams = W.ComputeHeuristicParams();
            HoldDoubtfulResults(reg, W); // the other workers search this field too
            const int8_t r = W.SearchSingleQueenMateField(i);
            reg.RemoveDoubtful(W.m_nSpecialHeuristics, W.m_nHeuristicParams);
            if (r == RESULT_MATE) {
                for (const TMove& move : c.m_vUniqueMoves)
                    m_vSolutions.push_back(move);
                m_nResult.store(PASS_WORKER_SOLVED);
                if (P.m_cSolutionMode & 2) {
                    if (P.m_bStopRelaxHeuristicsOnFirstSolution)
                        RelaxedStore(P.m_bRelaxationStopped, uint8_t{1}); // read by the other workers
                    for (const TMove& move : m_vSolutions)
                        ReportRootSolution(P, W, move, &P.m_sDescription);
                }
                return true;
            }
            if (c.m_Heuristics.m_bSingleQueenMateOneRound)
                break;
        }
        W.m_nSpecialHeuristics = S0;
        W.m_nHeuristicParams = W.ComputeHeuristicParams();
        W.m_nSpecialHeuristics &= ~SH_SINGLEQUEENMATE;
        W.m_nHeuristicParams = W.ComputeHeuristicParams();
    }
    if (W.m_nSpecialHeuristics != 0) {
        CountHeuristicsKeyUse(P, W);
        HoldDoubtfulResults(reg, W);
    }
    // The progress counts the root moves of the pass as tasks (a solve from the shown position
    // counts its legal root moves itself).
    if (!P.m_bSolvingFromPosition) {
        CCriticalSectionGuard guard(T.m_csTasks);
        RelaxedStore(P.m_nProgressTotal, static_cast<uint64_t>(static_cast<uint8_t>(T.m_vTasks.size())));
    }

    const uint16_t plies = W.m_shPliesLeft;
    uint8_t level = 0; // relaxation steps made since the pass started
    bool bFound = false;
    for (;;) {
        // Choose a task: the open one of the lowest level not below this worker's own.
        bool bTwoWorkers = g_ProgramOptions.LetAnalyzeTheSameMoveInTwoThreads;
        size_t k = 0;
        uint8_t taskLevel = 255;
        uint8_t workers = 0;
        TMove move{};
        for (bool bChosen = false; !bChosen;) {
            if (!TakePassTask(T, level, bTwoWorkers, k, taskLevel, workers))
                break;
            move = T.m_vTasks[k];
            // Catch up to the task's level.
            bChosen = true;
            while (taskLevel > level) {
                reg.RemoveDoubtful(W.m_nSpecialHeuristics, W.m_nHeuristicParams);
                ++level;
                if (c.m_Control.m_bLetRelaxHeuristics && (S0 & SH_SEASNAKE)) {
                    while (GetMinimumRunningThreadMargin(&T) == 0) {
                        const TEngineStateView v = TEngineStateView::Read(P);
                        if (v.StopsThread(static_cast<int32_t>(m_nIndex)) ||
                            (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(static_cast<int32_t>(m_nIndex)) &&
                             P.m_shPlies < P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed)))
                            break;
                        Sleep(100);
                    }
                }
                if (RelaxedLoad(P.m_bRelaxationStopped)) {
                    HoldDoubtfulResults(reg, W); // the same key again, for this level
                    continue;
                }
                const uint8_t code = W.TryRelaxSpecialHeuristics();
                if (code != 0) {
                    if (code & 0x80)
                        AddPassHeuristicsKey(P, W.m_nSpecialHeuristics, W.m_nHeuristicParams);
                    c.m_Control.m_nPassSpecialHeuristics = W.m_nSpecialHeuristics;
                    W.m_cPass = 1;
                    CountHeuristicsKeyUse(P, W);
                    HoldDoubtfulResults(reg, W);
                } else {
                    W.m_cPass = 2;
                    HoldDoubtfulResults(reg, W); // nothing when the step has cleared the heuristics
                    if (workers > 1 && GivePassTaskBack(T, k, level)) {
                        // Another worker has the task: give it back and take one nobody analyses.
                        bTwoWorkers = false;
                        bChosen = false;
                        break;
                    }
                }
            }
        }
        if (taskLevel == 255)
            break;
        if (W.m_cPass == 2 && !c.m_Control.m_bRunPassWithoutHeuristics)
            break;
        if (PollBetweenTasks(P, c) == TTaskPoll::End)
            break;

        // Search the task.
        int8_t r = RESULT_NO_MATE;
        bool bFailed = false; // refused by a heuristic before any search
        if ((W.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && plies > 1) {
            // The FindForcedMate root loop decides the task; anything but a mate marks it failed:
            // doubtful, or no mate in the pass without heuristics.
            if (SearchRootMoveFFM<bLogMoves>(W, move, static_cast<int>(k)))
                r = RESULT_MATE;
            else
                bFailed = true;
        } else if ((W.m_nSpecialHeuristics & SH_ZUGZWANG) && !P.HasRootEntryForMove(move) && !P.HasPassRootEntry()) {
            bFailed = true;
        } else {
            TChessboard* child = W.CopyToNextSlot();
            TMove made = move;
            if (!child->MakeWhiteMove(made)) {
                SetTaskOutcome(T, k, RESULT_NO_MATE);
                P.AdvanceProgress();
                continue;
            }
            c.m_Control.m_RootMove = move;
            c.m_Pass.StartPlyMove(plies, static_cast<uint8_t>(k));
            if constexpr (bLogMoves)
                child->LogMove(&move, true);
            uint32_t reason = 0;
            if ((W.m_nSpecialHeuristics & PRECHECK_BITS) && W.m_cPass == 1 && child->FailsHeuristicPreChecks(&reason)) {
                c.m_Control.m_nDoubtfulReason = static_cast<int32_t>(reason);
                bFailed = true;
            } else if (child->m_nSpecialHeuristics & SH_SEASNAKE) {
                child->ClearKeyWhiteFigureAndFindForcedMate();
                bFailed = !P.Solving().m_setMoves.empty() && !P.Solving().m_setMoves.count(move);
            }
            if (!bFailed) {
                r = FindMateDefence<bLogMoves>(child);
            }
        }

        if (bFailed) {
            SetTaskOutcome(T, k, W.m_cPass == 2 ? RESULT_NO_MATE : RESULT_DOUBTFUL);
        } else if (r == RESULT_MATE) {
            bFound = true;
            m_vSolutions.push_back(move);
            SetTaskOutcome(T, k, RESULT_MATE);
            P.RecordSolutionHeuristics(W);
            if (P.m_cSolutionMode & 1) {
                m_nResult.store(PASS_WORKER_SOLVED);
                return true;
            }
            if (P.m_bStopRelaxHeuristicsOnFirstSolution)
                RelaxedStore(P.m_bRelaxationStopped, uint8_t{1}); // read by the other workers
            ReportRootSolution(P, W, move, &P.m_sDescription);
            P.AddFoundSolution(move);
            ReportProgress(*m_pRoot, *m_pBoard->m_pAnalysisContext);
        } else {
            SetTaskOutcome(T, k, r < 0 && W.m_cPass == 2 ? RESULT_NO_MATE : r);
            ReportProgress(*m_pRoot, *m_pBoard->m_pAnalysisContext);
        }
        P.AdvanceProgress();
    }
    m_nResult.store(bFound ? PASS_WORKER_SOLVED : PASS_WORKER_NO_SOLUTION);
    return bFound;
}

uint32_t SolvingPassWorkerThreadProc(void* parameter)
{
    TSolvingPassWorker& worker = *static_cast<TSolvingPassWorker*>(parameter);
    // The driver gives the start signal once every worker exists, or cancels them all.
    const int8_t status = WaitForStartSignal(worker.m_cStatus);
    if (status == THREAD_STATUS_CANCEL)
        return 1;
    TChessboard& board = *worker.m_pBoard;
    TChessProblem& problem = *board.m_pProblem;
    TAnalysisContext& c = *board.m_pAnalysisContext;
    try {
        if (g_ProgramOptions.LogMoves)
            worker.RunTasks<true>();
        else
            worker.RunTasks<false>();
    } catch (...) {
        // A failed search must not pass for "no mate": the driver turns this into an error of
        // the solve, and the other workers are stopped.
        NoteSearchThreadFailure(problem, &worker.m_sError);
        worker.m_nResult.store(PASS_WORKER_FAILED);
        WriteEngineState(&problem, SCHEDULER_STOP, -1);
    }
    FlushNodeCount(c, problem);
    c.ResetPlyTables();
    c.m_Control.m_pRootTaskOpen = c.m_Control.m_pRootTaskWorkers = c.m_Control.m_pRootTaskLevel = nullptr;
    {
        CCriticalSectionGuard guard(g_csPassWorkers);
        RelaxedStore(problem.m_cFinishedPassWorkers, static_cast<uint8_t>(RelaxedLoad(problem.m_cFinishedPassWorkers) + 1));
    }
    if (c.m_Control.m_bSelfStopRaised) {
        TSchedulerLockGuard guard(&problem);
        // Only this worker's own stop is lifted: the user's stop or pause of all stays.
        const TEngineStateView v = TEngineStateView::Read(problem);
        if (!v.IsStopOfAll() && !v.IsPauseOfAll())
            StoreEngineStateLocked(&problem, SCHEDULER_RUN, v.m_nThread);
        c.m_Control.m_bSelfStopRaised = 0;
    }
    YieldThread();
    return 1;
}

template <bool bLogMoves, bool bWindow>
TPassResult RunSolvingPassMultithreaded(TMultithreadedChessboard& board, uint16_t plies, TUniqueMoveVector<TMove>& solutions,
                                        bool bMayProposeThreads)
{
    TChessboard& B = board;
    const TPassRecordCheck recordCheck(B);
    TChessProblem& P = *B.m_pProblem;
    TAnalysisContext& context = *B.m_pAnalysisContext;
    TAggregatedTemporaryChessboardRegister& reg = P.Solving().m_TemporaryRegister;

    // 1-5. Set-up. A stop of all threads given before the pass began stays: it ends the run; so
    // does a pause of all threads, which only the user's resume or stop ends.
    {
        TSchedulerLockGuard guard(&P);
        const TEngineStateView before = TEngineStateView::Read(P);
        if (!before.IsStopOfAll() && !before.IsPauseOfAll())
            StoreEngineStateLocked(&P, SCHEDULER_RUN, -1);
    }
    if (B.m_shPliesLeft == B.m_shPliesAtRoot) {
        if (!P.m_bSolvingFromPosition)
            ResetAnalysisContextForPass(context, true);
        context.m_Pass.m_pRootBoard = &B;
    }
    if (g_ProgramOptions.ClearRegisterOnStartSolving)
        reg.Clear(0, true);
    reg.SetBucketCount(P.m_pStartChessboard && P.m_pStartChessboard->m_shPliesAtRoot < 15 ? 0x4000 : 0x80000);
    P.ClearPassMoves();
    P.StoreKnownMatesInTemporaryRegister(B);
    context.m_Pass.m_bRelaxSwapPending = 0;
    const uint64_t startTick = GetTickCount64();
    const int32_t timeLimit = g_nSolvingTimeLimit.load();
    const bool bTimeLimited = timeLimit != -1;
    RelaxedStore(context.m_Pass.m_shThreadNumber, int32_t{0});

    // A search of hundreds of plies would only prove what the material says.
    if (IsMateOutOfReachByMaterial(B))
        return {};

    // 6-7. The root list.
    TMove list[MAX_MOVES];
    uint8_t count = GeneratePassRootMoves(B, list);
    B.m_cPass = 1;

    // On every way out the root list on this stack is withdrawn from the per-ply tables.
    struct TWithdrawList {
        TAnalysisContext& m_Context;
        uint16_t m_shPlies;
        ~TWithdrawList()
        {
            if (m_shPlies < POSITION_STACK_SLOTS) {
                RelaxedStore(m_Context.m_Pass.m_cPlyMoveCount[m_shPlies], uint8_t{0});
                RelaxedStore(m_Context.m_Pass.m_pPlyMoveList[m_shPlies], static_cast<TMove*>(nullptr));
            }
            m_Context.m_Control.m_pRootTaskOpen = m_Context.m_Control.m_pRootTaskWorkers = m_Context.m_Control.m_pRootTaskLevel = nullptr;
        }
    } withdraw{context, B.m_shPliesLeft};

    // 8. Preparation.
    if (plies > 3) {
        int settled = 0;
        count = PrepareRootMoveList(B, count, list, settled);
        // Refused heuristics: the preparation stopped the solve and left nothing to search.
        if (count == 0 && TEngineStateView::Read(P).IsStopOfAll())
            return {};
        if (LacksRequiredHeuristicParams(B))
            return {TPassVerdict::MissingRequiredHeuristicParams};
        // A solve from the shown position counts its passes over all its depths itself.
        if (!P.m_bSolvingFromPosition) {
            TRelaxationPassCount passes;
            B.CountRelaxationPasses(passes, false);
            P.m_nPassCount = passes.m_nSteps - passes.m_nStepsApart + (context.m_Control.m_bRunPassWithoutHeuristics ? 1u : 0u) +
                             (B.m_nSpecialHeuristics ? 1u : 0u);
        }
        if (settled > 0) {
            for (int i = 0; i < settled; ++i)
                solutions.PushUnique(list[i]);
            const size_t held = solutions.size();
            if ((P.m_cSolutionMode & 1) || IsStopDueToSolutionCount(P, held))
                return {TPassVerdict::Solution};
            if (P.m_pfnSolutionsText)
                for (const TMove& s : solutions) {
                    P.AddFoundSolution(s);
                    ReportRootSolution(P, B, s, nullptr);
                }
            count = RemoveListedMoves(count, list, solutions);
        }
        // The forced-move estimate: strong candidates of the preparation, and forcing moves.
        int marked = CountMarkedMoves(count, list);
        const int forcing = CountForcingRootMoves(B, count, list);
        if (forcing > marked)
            marked += 2 * (forcing - marked) / 3;
        if (MayProposeThreadCount(P, context, plies, bMayProposeThreads)) {
            const int t = board.m_shThreadCount;
            const int c = count;
            const int cores = static_cast<int>(GetProcessorCount(false, true));
            if (t < c && c <= 2 * t && 2 * cores > t)
                return ProposeThreadCount(P, std::min({2 * t, c, 2 * cores, 127}));
            if (marked > t) {
                // Against a lone movable black rook or queen with the king held, more threads.
                const int e = B.IsOnlyMovableBlackFigureHeavyWithKingBoxed() ? 1 : 0;
                return ProposeThreadCount(P, std::min({marked, std::min(255, (2 + e) * t), 127}));
            }
            if (marked == 0 && c > 8 * t)
                return ProposeThreadCount(P, t + t / 2);
        }
        P.m_nPassStartTick = GetTickCount64();
        // 8.7 One level only against a lone blockable rook: the splits below the root gain
        // nothing there.
        if (P.m_cMultithreadingLevels > 1 && !P.m_bSafeMode && IsLoneBlockableBlackRook(B))
            P.m_cMultithreadingLevels = 1;
        // 8.8 The preliminary edge pass of the forced-mate search keeps the king within the
        // extended edge instead of on it.
        B.ApplyPreliminaryPassHeuristics();
        // 8.9 The prepared list in the root's per-ply tables (the workers get it in their own).
        if (B.m_shPliesLeft < POSITION_STACK_SLOTS) {
            RelaxedStore(context.m_Pass.m_cPlyMoveCount[B.m_shPliesLeft], count);
            RelaxedStore(context.m_Pass.m_pPlyMoveList[B.m_shPliesLeft], static_cast<TMove*>(list));
        }
    } else if (LacksRequiredHeuristicParams(B)) {
        return {TPassVerdict::MissingRequiredHeuristicParams};
    }
    // 8.10 A queen-triangle zugzwang proves its key before any task runs; afterwards the root
    // context leaves the thread-peek display.
    if (plies > 3 && B.m_shPliesLeft > 20) {
        TMove key{};
        if (B.ProbeQueenTriangleZugzwang(&key)) {
            solutions.PushUnique(key);
            if (P.m_cSolutionMode & 1)
                return {TPassVerdict::Solution};
            count = RemoveListedMoves(count, list, solutions);
            if (B.m_shPliesLeft < POSITION_STACK_SLOTS)
                RelaxedStore(context.m_Pass.m_cPlyMoveCount[B.m_shPliesLeft], count);
        }
        if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed))
            callback(nullptr, reinterpret_cast<const char*>(context.m_pBoards));
    }

    // 9-11. The progress starts again; no move or a stop ends the pass.
    P.m_fProgressPercent.exchange(0.0f);
    if (!P.m_bSolvingFromPosition)
        RelaxedStore(P.m_nProgressTotal, static_cast<uint64_t>(count));
    ReportProgress(B, *B.m_pAnalysisContext);
    if (count == 0 || TEngineStateView::Read(P).m_cState >= SCHEDULER_STOP)
        return {};
    int t = board.m_shThreadCount;
    if (t > MAX_PASS_WORKERS) {
        t = MAX_PASS_WORKERS;
        board.m_shThreadCount = MAX_PASS_WORKERS;
    }
    if (t <= 1) {
        P.m_cMultithreadingLevels = 1;
        t = 1;
    }

    // The time-dependent relaxation measures from the first pass of the solve.
    if (P.Solving().m_nPassDriverStartTick <= P.m_nSolveStartTick)
        P.Solving().m_nPassDriverStartTick = GetTickCount64();

    // 12. The task table of the pass; it lives until every worker has ended.
    TPassRootTasks* tasks = new (std::nothrow) TPassRootTasks;
    if (!tasks)
        throw ChessException("Out of memory.");
    std::unique_ptr<TPassRootTasks> tasksOwner(tasks);
    for (int i = 0; i < count; ++i) {
        if (std::any_of(tasks->m_vTasks.begin(), tasks->m_vTasks.end(), [&](const TMove& m) { return AreMovesEqual(m, list[i]); }))
            continue;
        tasks->m_vTasks.push_back(list[i]);
        tasks->m_vTaskStates.push_back(static_cast<uint8_t>(TASK_NEW));
        tasks->m_vTaskWorkers.push_back(0);
        tasks->m_vTaskLevels.push_back(0);
    }
    context.m_Control.m_pRootTaskOpen = tasks->m_vTaskStates.data();
    context.m_Control.m_pRootTaskWorkers = tasks->m_vTaskWorkers.data();
    context.m_Control.m_pRootTaskLevel = tasks->m_vTaskLevels.data();

    // 13-14. The workers: all are made before any starts, so that a failure cancels them all.
    std::vector<std::unique_ptr<TSolvingPassWorker>> workers;
    std::vector<CSearchThread*> threads;
    workers.reserve(t);
    threads.reserve(t);
    RelaxedStore(P.m_cFinishedPassWorkers, uint8_t{0});
    auto cancelStarted = [&] {
        for (auto& worker : workers)
            SignalWorkerStatus(worker->m_cStatus, THREAD_STATUS_CANCEL);
        for (CSearchThread* thread : threads)
            CloseSearchThread(thread);
        threads.clear();
    };
    for (int i = 0; i < t; ++i) {
        bool bMade = false;
        try {
            workers.push_back(std::make_unique<TSolvingPassWorker>());
            TSolvingPassWorker* worker = workers.back().get();
            CopyBoardForPass(*worker, B);
            worker->m_nIndex = static_cast<uint64_t>(i);
            worker->m_pRoot = &board;
            worker->m_pTasks = tasks;
            TAnalysisContext& wc = *worker->m_pBoard->m_pAnalysisContext;
            wc.m_Pass.m_shThreadNumber = i;
            wc.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(t);
            wc.m_Pass.m_pMovesLog = nullptr; // each worker writes a log of its own
            if (B.m_shPliesLeft < POSITION_STACK_SLOTS) {
                wc.m_Pass.m_cPlyMoveCount[B.m_shPliesLeft] = count;
                wc.m_Pass.m_pPlyMoveList[B.m_shPliesLeft] = list; // shared, read only
            }
            worker->m_pBoard->m_pProblem = &P;
            CSearchThread* thread = CreateSearchThread(SolvingPassWorkerThreadProc, worker,
                                                       SearchThreadStackSize(B.m_shPliesAtRoot), P.m_nThreadPriority, nullptr);
            if (thread) {
                threads.push_back(thread);
                bMade = true;
            }
        } catch (const std::bad_alloc&) {
        } catch (const std::runtime_error&) {
            // The clone's position stack could not be had.
        }
        if (!bMade) {
            cancelStarted();
            for (auto& worker : workers)
                delete worker->m_pBoard;
            throw ChessException("Cannot start the solving threads (thread " + std::to_string(i + 1) + " of " +
                                 std::to_string(t) + ").");
        }
    }
    for (auto& worker : workers)
        SignalWorkerStatus(worker->m_cStatus, THREAD_STATUS_RUN);

    // 15. Wait.
    const uint32_t slice = bWindow && !bTimeLimited ? WAIT_NO_TIME_LIMIT : 1000;
    auto progressLine = [&] {
        const int32_t seconds = g_nConsoleSeconds.fetch_add(1) + 1;
        std::fprintf(stderr, "%u%s... %d sec(s)...     \r", g_nConsoleProblemNumber.load(), g_bMirroredRun.load() ? "(m)" : "",
                     seconds);
    };
    auto timeIsUp = [&] {
        return bTimeLimited && GetTickCount64() - startTick > static_cast<uint64_t>(timeLimit) * 1000;
    };
    TPassVerdict result = TPassVerdict::NoSolution;
    bool bClosingStop = false;
    bool bRanToItsEnd = false; // every worker ended by itself, nothing stopped them
    const bool bAllSolutions = P.m_cSolutionMode == 2 || P.m_cSolutionMode == 6;
    if (bAllSolutions) {
        bool bTimeUp = false;
        while (!WaitForAllSearchThreads(threads.data(), threads.size(), slice)) {
            progressLine();
            if (timeIsUp()) {
                bTimeUp = true;
                WriteEngineState(&P, SCHEDULER_STOP, -1);
                WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT);
                break;
            }
        }
        bRanToItsEnd = !bTimeUp && TEngineStateView::Read(P).m_cState < SCHEDULER_STOP;
    } else {
        std::vector<CSearchThread*> pending = threads;
        std::vector<size_t> owner(threads.size());
        for (size_t i = 0; i < owner.size(); ++i)
            owner[i] = i;
        while (!pending.empty()) {
            const int ended = WaitForAnySearchThread(pending.data(), pending.size(), slice);
            if (ended == WAIT_TIMED_OUT) {
                progressLine();
                if (timeIsUp())
                    break;
                continue;
            }
            const int32_t workerResult = workers[owner[ended]]->m_nResult.load();
            pending.erase(pending.begin() + ended);
            owner.erase(owner.begin() + ended);
            if (workerResult == PASS_WORKER_SOLVED || workerResult == PASS_WORKER_FAILED || timeIsUp())
                break;
        }
        // Every thread is stopped, also when all workers have ended: the stop stays behind. A
        // stop made only here, after a search that ran to its end, the caller does not take for
        // a stopped run.
        {
            TSchedulerLockGuard guard(&P);
            bClosingStop = pending.empty() && TEngineStateView::Read(P).m_cState < SCHEDULER_STOP;
            StoreEngineStateLocked(&P, SCHEDULER_STOP, -1);
        }
        bRanToItsEnd = bClosingStop;
        WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT);
        for (auto& worker : workers)
            if (worker->m_nResult.load() == PASS_WORKER_SOLVED && !worker->m_vSolutions.empty()) {
                solutions.PushUnique(worker->m_vSolutions[0]);
                break;
            }
    }
    for (CSearchThread* thread : threads)
        CloseSearchThread(thread);
    threads.clear();

    // Merge, and the failures of the workers.
    std::string failure;
    if (bAllSolutions) {
        std::set<TMove, MoveIdentityLess> seen(solutions.begin(), solutions.end());
        for (auto& worker : workers)
            for (const TMove& s : worker->m_vSolutions)
                if (seen.insert(s).second)
                    solutions.PushUnique(s);
        for (auto& worker : workers)
            if (!worker->m_vSolutions.empty())
                result = TPassVerdict::Solution;
    }
    for (auto& worker : workers)
        if (worker->m_nResult.load() == PASS_WORKER_FAILED && failure.empty())
            failure = worker->m_sError;

    // 16-17. Clean-up.
    for (auto& worker : workers) {
        delete worker->m_pBoard;
        worker->m_pBoard = nullptr;
    }
    ReportPassEnd(P, &list[0]);
    if (P.m_bOutOfMemory.load())
        throw ChessException(TEXT_CANNOT_ALLOCATE_MEMORY);
    // A worker whose search failed may have missed a key: unless the first solution wanted is
    // there, the pass cannot be trusted.
    if (!failure.empty() && (bAllSolutions || solutions.empty()))
        throw ChessException("A solving thread failed: " + failure);
    // A worker ends only when no task it may take is left; with the pass without heuristics to
    // come, a task still open after every worker ended by itself was never searched to its end,
    // and "no mate" would be unproven.
    if (solutions.empty() && bRanToItsEnd && context.m_Control.m_bRunPassWithoutHeuristics &&
        !RelaxedLoad(P.m_bRelaxationStopped))
        for (size_t k = 0; k < tasks->m_vTasks.size(); ++k)
            if (IsTaskOpen(*tasks, k))
                throw ChessException("A root move was left unsearched.");
    return {result, 0, bClosingStop};
}

template bool TSolvingPassWorker::RunTasks<false>();
template bool TSolvingPassWorker::RunTasks<true>();
template TPassResult RunSolvingPassMultithreaded<false, false>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
template TPassResult RunSolvingPassMultithreaded<true, false>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
template TPassResult RunSolvingPassMultithreaded<false, true>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
template TPassResult RunSolvingPassMultithreaded<true, true>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
