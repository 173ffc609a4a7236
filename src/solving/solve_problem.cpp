#include "solving/solve_problem.h"

#include "board/chessboard.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/solving_pass.h"
#include "search/task_preparation.h"
#include "board/text.h"
#include "solving/program_options.h"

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

int8_t RunPass(TChessboard& root, uint16_t plies, TUniqueMoveVector<TMove>& keys)
{
    // STAND-IN: the multithreaded pass and its thread-count proposals come with the pass
    // workers; every solve runs the single-threaded pass, which may not propose threads.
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
        RunPass(root, problem.m_shPlies, keys);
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
