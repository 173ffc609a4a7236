#include "solving/solve_problem.h"

#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/multithreaded_pass.h"
#include "search/processor_count.h"
#include "search/solving_pass.h"
#include "solving/solving_root_board.h"
#include "search/task_preparation.h"
#include "board/text.h"
#include "solving/program_options.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Restores the progress callback the solve replaced.
class TProgressCallbackScope {
public:
    explicit TProgressCallbackScope(bool bInstall)
        : m_pPrevious(g_pProgressCallback.load(std::memory_order_relaxed)), m_bInstalled(bInstall)
    {
        if (bInstall)
            g_pProgressCallback.store(ReportProgressToConsole, std::memory_order_relaxed);
    }
    ~TProgressCallbackScope()
    {
        if (m_bInstalled)
            g_pProgressCallback.store(m_pPrevious, std::memory_order_relaxed);
    }
    TProgressCallbackScope(const TProgressCallbackScope&) = delete;
    TProgressCallbackScope& operator=(const TProgressCallbackScope&) = delete;

private:
    TSearchProgressCallback m_pPrevious;
    bool m_bInstalled;
};

// The pass runner of the solve: the multithreaded pass when the solve runs more than one thread
// (the request's count, else the problem's THREADS clause, else its own count) on a start board
// built for threads; else the single-threaded pass. A proposal of another thread count is taken
// (no window asks the user) unless the count is fixed.
int8_t RunPass(TChessProblem& problem, TChessboard& root, uint16_t plies, TUniqueMoveVector<TMove>& keys,
               const TSolveRequest& request)
{
    bool bFixedThreads = request.m_nThreads > 0 || problem.m_cThreadsOption != 0xFF;
    int threads = problem.m_cThreads;
    if (request.m_nThreads > 0)
        threads = request.m_nThreads;
    else if (problem.m_cThreadsOption != 0xFF)
        threads = problem.m_cThreadsOption != 0 ? problem.m_cThreadsOption : static_cast<int>(GetProcessorCount(true, true));
    threads = std::clamp(threads, 1, 255);
    if (request.m_nLevels > 0)
        problem.m_cMultithreadingLevels = static_cast<uint8_t>(std::min(request.m_nLevels, 255));
    else if (problem.m_cThreadsOption2 != 0xFF)
        problem.m_cMultithreadingLevels = problem.m_cThreadsOption2;
    problem.m_cThreads = static_cast<uint8_t>(threads);
    if (threads > 1 && problem.m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT && &root == problem.m_pStartChessboard) {
        TSolvingRootBoard& board = static_cast<TSolvingRootBoard&>(root);
        board.m_shThreadCount = static_cast<uint16_t>(threads);
        for (;;) {
            const int8_t result = g_ProgramOptions.LogMoves
                                      ? RunSolvingPassMultithreaded<true, false>(board, plies, keys, !bFixedThreads)
                                      : RunSolvingPassMultithreaded<false, false>(board, plies, keys, !bFixedThreads);
            if (result >= 0 || TEngineStateView::Read(problem).IsStopOfAll())
                return result;
            board.m_nPreviousThreadCount = board.m_shThreadCount;
            board.m_shThreadCount = static_cast<uint16_t>(-result);
            problem.m_cThreads = static_cast<uint8_t>(-result);
            bFixedThreads = true;
        }
    }
    problem.m_cMultithreadingLevels = 1;
    if (g_ProgramOptions.LogMoves)
        return RunSolvingPass<true>(root, plies, &keys, false, false, true, false, true);
    return RunSolvingPass<false>(root, plies, &keys, false, false, true, false, true);
}

} // namespace

TSolveOutcome SolveProblem(TChessProblem& problem, const TSolveRequest& request)
{
    TSolveOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    TProgressCallbackScope progress(request.m_bReportProgress);
    try {
        if (problem.GetProblemType() != PROBLEM_MATE)
            throw std::string("Only mate problems (type=1) supported currently.");
        TChessboard& root = *problem.m_pStartChessboard;
        root.m_pProblem = &problem;
        root.m_pPrevious = nullptr;
        root.PrepareTask(problem.m_shPlies, true, nullptr);
        problem.m_cSolutionMode = (request.m_bAllSolutions || (problem.m_shOptions & OPTION_ALLSOLUTIONS)) ? 2 : 1;
        problem.m_bThreadCountProposed = 0;
        problem.m_bRelaxationStopped = 0;
        problem.m_nProgressDone.store(0);
        ResetEngineStateForSolve(&problem);
        TUniqueMoveVector<TMove> keys;
        keys.m_bUnique = true;
        RunPass(problem, root, problem.m_shPlies, keys, request);
        outcome.m_vKeys.assign(keys.begin(), keys.end());
        for (const TMove& key : keys) {
            char text[MOVE_TEXT_SIZE + 1];
            FormatRootMove(root, key, text);
            outcome.m_vKeyTexts.emplace_back(text);
        }
        const bool bStopped = TEngineStateView::Read(problem).IsStopOfAll();
        outcome.m_Verdict = !keys.empty() ? TSolveVerdict::Mate : bStopped ? TSolveVerdict::Stopped : TSolveVerdict::NoMate;
    } catch (const std::exception& e) {
        outcome.m_Verdict = TSolveVerdict::Error;
        outcome.m_sError = e.what();
    } catch (const std::string& text) {
        outcome.m_Verdict = TSolveVerdict::Error;
        outcome.m_sError = text;
    } catch (const char* text) {
        outcome.m_Verdict = TSolveVerdict::Error;
        outcome.m_sError = text ? text : "";
    } catch (...) {
        outcome.m_Verdict = TSolveVerdict::Error;
        outcome.m_sError = "unknown error";
    }
    if (outcome.m_Verdict == TSolveVerdict::Error) {
        outcome.m_vKeys.clear();
        outcome.m_vKeyTexts.clear();
    }
    outcome.m_nMilliseconds = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    outcome.m_nNodes = problem.m_nNodeCount.load(std::memory_order_relaxed);
    return outcome;
}
