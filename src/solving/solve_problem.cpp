#include "solving/solve_problem.h"

#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/interface_moves.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"
#include "search/engine_control.h"
#include "search/passes/multithreaded_pass.h"
#include "search/passes/solving_pass.h"
#include "solving/console_texts.h"
#include "solving/lichess_wait.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_slot_guard.h"
#include "solving/time_limit_watchdog.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ---- The pass runner: the one place where the pass driver of a solve is chosen ----
// Multithreaded start board or not, with or without a window, with or without the moves log.
TPassResult RunSolvingPassOfProblem(TChessProblem& problem, TChessboard& root, TUniqueMoveVector<TMove>& keys, bool bWindow,
                                    bool bMayProposeThreads, bool bClearRegister)
{
    const bool bLogMoves = g_ProgramOptions.LogMoves;
    if (problem.m_cThreads > 1 && problem.m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT && &root == problem.m_pStartChessboard) {
        TMultithreadedChessboard& board = static_cast<TMultithreadedChessboard&>(root);
        if (bWindow)
            return bLogMoves ? RunSolvingPassMultithreaded<true, true>(board, problem.m_shPlies, keys, bMayProposeThreads)
                             : RunSolvingPassMultithreaded<false, true>(board, problem.m_shPlies, keys, bMayProposeThreads);
        return bLogMoves ? RunSolvingPassMultithreaded<true, false>(board, problem.m_shPlies, keys, bMayProposeThreads)
                         : RunSolvingPassMultithreaded<false, false>(board, problem.m_shPlies, keys, bMayProposeThreads);
    }
    const TSolvingPassOptions options{
        .m_bMayProposeThreads = bMayProposeThreads, .m_bClearRegister = bClearRegister, .m_bFinalReport = true};
    return bLogMoves ? RunSolvingPass<true>(root, problem.m_shPlies, &keys, options)
                     : RunSolvingPass<false>(root, problem.m_shPlies, &keys, options);
}
// ---- end of the pass runner ----

// Restores a field of the problem on every way out of the solve.
template <class T>
class TRestoreScope {
public:
    TRestoreScope(T& field, T value) : m_Field(field), m_Saved(field) { m_Field = value; }
    ~TRestoreScope() { m_Field = m_Saved; }
    TRestoreScope(const TRestoreScope&) = delete;
    TRestoreScope& operator=(const TRestoreScope&) = delete;

private:
    T& m_Field;
    T m_Saved;
};

// Holds the engine busy for the run and gives the flag back as it was.
class TEngineIdleScope {
public:
    explicit TEngineIdleScope(TChessProblem& problem) : m_Problem(problem), m_cSaved(problem.m_bEngineIdle.exchange(0)) {}
    ~TEngineIdleScope() { m_Problem.m_bEngineIdle.store(m_cSaved); }
    TEngineIdleScope(const TEngineIdleScope&) = delete;
    TEngineIdleScope& operator=(const TEngineIdleScope&) = delete;

private:
    TChessProblem& m_Problem;
    const uint8_t m_cSaved;
};

bool IsStoppedForAllThreads(const TChessProblem& problem)
{
    const TEngineStateView view = TEngineStateView::Read(problem);
    return view.IsStopOfAll();
}

// A stop of any thread still in force: some search of the run was cut.
bool IsAnyThreadStopped(const TChessProblem& problem)
{
    return TEngineStateView::Read(problem).m_cState >= SCHEDULER_STOP;
}

const TVariant* FindMainVariant(const TChessProblem& problem)
{
    for (int language : {0, 1, 2}) {
        const auto it = problem.m_mapVariants.find(GetMainVariantName(language));
        if (it != problem.m_mapVariants.end())
            return &it->second;
    }
    return nullptr;
}

TMove MoveOfWord(uint32_t word)
{
    TMove move;
    std::memcpy(&move, &word, sizeof(move));
    return move;
}

char PromotionLetter(uint8_t promotion)
{
    switch (promotion & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 'K';
    case FIGURE_BISHOP: return 'B';
    case FIGURE_ROOK: return 'R';
    case FIGURE_QUEEN: return 'Q';
    case FIGURE_KNIGHT: return 'N';
    default: return 0;
    }
}

// A line break, then "n. " and the move from-to for each move, each on a line of its own.
std::string FormatMoveListOneLinePerMove(const std::vector<TMove>& moves)
{
    std::string out = "\n";
    for (size_t i = 0; i < moves.size(); ++i) {
        const TMove& m = moves[i];
        char text[48];
        std::snprintf(text, sizeof(text), "%zu. %c%d-%c%d", i + 1, 'a' + FileOf(m.m_cFrom), RankOf(m.m_cFrom) + 1,
                      'a' + FileOf(m.m_cTo), RankOf(m.m_cTo) + 1);
        out += text;
        if (const char letter = PromotionLetter(m.m_cPromotion))
            out += letter;
        out += '\n';
    }
    return out;
}

// The key move as the problem line writes it: moving figure and capture flag from the board.
std::string KeyMoveText(const TChessboard& board, const TMove& move)
{
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return std::string();
    const uint8_t figure = board.m_cFields[move.m_cFrom];
    const bool bCapture = (board.m_cFields[move.m_cTo] & FIGURE_BLACK) != 0 ||
                          ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    char text[MOVE_TEXT_SIZE + 1] = {};
    Move2String(move, text, figure, bCapture);
    return text;
}

// A long problem with few men and no usable precalculated data asks the online tablebase about
// its start position (its cache file is read first) and waits at most 1.5 s for the answer.
// Returns the milliseconds spent, which do not count as solving time.
uint64_t AskTablebaseForStartPosition(TChessProblem& problem, TChessboard& root)
{
    if (problem.m_shPlies < 15 || CountLiChessMen(root) > 7)
        return 0;
    root.ProbeGlobalRegisterAfterMaterialChange<true>();
    if (root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)
        return 0;
    LoadLiChessCacheFile(root);
    const uint64_t begin = GetTickCount64();
    {
        std::lock_guard<std::mutex> lock(g_mtxPendingLiChessProblems);
        g_PendingLiChessProblems.push_back(&problem);
    }
    const int16_t nBefore = problem.m_shPendingLiChessQueries.fetch_add(1);
    uint8_t started = 0;
    try {
        started = StartLiChessQueryThread(root, OnLiChessQueryDone);
    } catch (const std::exception&) {
        started = 0; // no thread: the solve goes on without the answer
    }
    // A query of its own, or one in flight that holds the turn (255): an answer for this
    // position from either ends the wait.
    if (started != 0)
        problem.WaitForLiChessAnswer(1500, nBefore);
    // Whatever came of it, the problem waits no longer; an answer that comes later stays in
    // the cache and finds no problem record that may be gone by then.
    ForgetPendingLiChessProblem(&problem);
    return GetTickCount64() - begin;
}

// A run that did not finish: stopped by the user or cut by the solving-time limit.
bool IsUnfinishedRun(const TChessProblem& problem, uint64_t elapsedMs, bool bTimeLimitHit)
{
    // The multithreaded pass keeps the limit itself and may stop before the watchdog sees it.
    const int32_t limit = g_nSolvingTimeLimit.load();
    return bTimeLimitHit || problem.m_bStoppedByUser.load() != 0 ||
           (limit >= 0 && elapsedMs >= static_cast<uint64_t>(limit) * 1000);
}

} // namespace

std::atomic<uint32_t> g_nConsoleProblemNumber{0};
std::atomic<bool> g_bMirroredRun{false};
std::atomic<int32_t> g_nConsoleSeconds{0};

bool AreSameMoveSets(const std::vector<TMove>& found, const std::vector<TMove>& expected)
{
    if (found.size() != expected.size())
        return false;
    for (const TMove& move : found) {
        bool bFound = false;
        for (const TMove& candidate : expected)
            bFound = bFound || AreMovesEqual(move, candidate);
        if (!bFound)
            return false;
    }
    return true;
}

std::string RegressionLogPath()
{
    return GetUserDataFolder() + "/RegressionTest.log";
}

void AppendToRegressionLog(const std::string& text)
{
    if (std::FILE* file = std::fopen(RegressionLogPath().c_str(), "a")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}

bool TChessProblem::ConfirmUnusualMaterial(bool bWindow)
{
    const TChessboard& board = *m_pStartChessboard;
    int white = 0, black = 0;
    for (const uint8_t figure : board.m_cFields) {
        const uint8_t type = figure & FIGURE_TYPE_MASK;
        if (type != FIGURE_QUEEN && type != FIGURE_PAWN)
            continue;
        if (figure & FIGURE_WHITE)
            ++white;
        else if (figure & FIGURE_BLACK)
            ++black;
    }
    if (white <= 9 && black <= 9)
        return true;
    const std::string note =
        "Note: There are more than 9 queens and pawns of the same color. Program is able to properly handle only legal "
        "positions (in which no more than 218 moves are possible); otherwise its behaviour may be unpredictable.";
    if (!bWindow) {
        std::printf("\n%s\n", note.c_str());
        return true;
    }
    return ShowMessageBox(note + "\nDo you want to continue anyway?", "Question",
                          MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES;
}

std::string FormatRegressionResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                       int mirrorMarker)
{
    std::string mode;
    FormatSolveTag(mode, problem.m_cSolutionMode, problem.m_cBoardThreadCount);
    char head[160];
    std::snprintf(head, sizeof(head), "[%s] Test #%u M%d", mode.c_str(), problem.m_nNumber, mirrorMarker);
    const std::string time = " (" + std::to_string(milliseconds) + " msec)";
    const TVariant* mainVariant = FindMainVariant(problem);

    if (problem.m_shOptions & OPTION_EXPECTED_SORT_GIVEN) {
        const std::string failure = problem.CheckExpectedSortWhiteMoves();
        if (!failure.empty())
            return std::string(head) + " failed: " + failure + "\n";
    }
    if ((problem.m_shOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY) == OPTION_EXPECTEDSORTWHITEMOVESONLY)
        return std::string(head) + " ok" + time + " - ExpectedSortWhiteMovesOnly.\n";
    const bool bAnswerGiven = (problem.m_shOptions & OPTION_ANSWER_GIVEN) != 0;
    if (bAnswerGiven || mainVariant) {
        bool bOk;
        if (bAnswerGiven)
            bOk = AreSameMoveSets(keys, std::vector<TMove>(problem.m_vAnswer.begin(), problem.m_vAnswer.end()));
        else
            bOk = mainVariant->m_vMoves.empty() ||
                  (keys.size() == 1 && AreMovesEqual(keys[0], mainVariant->m_vMoves[0].m_Move));
        if (bOk)
            return std::string(head) + " ok" + time + ".\n";
        return std::string(head) + " failed:\n\tfound:\n" + FormatMoveListOneLinePerMove(keys) + "\tshould be:\n" +
               FormatMoveListOneLinePerMove(std::vector<TMove>(problem.m_vAnswer.begin(), problem.m_vAnswer.end()));
    }
    std::string found;
    for (const TMove& key : keys)
        found += (found.empty() ? "" : ", ") + KeyMoveText(*problem.m_pStartChessboard, key);
    if (keys.empty())
        found = "No solution";
    char line[200];
    std::snprintf(line, sizeof(line), "[%s] Prob.#%u M%d ", mode.c_str(), problem.m_nNumber, mirrorMarker);
    return std::string(line) + found + time + ".\n";
}

std::string FormatStoppedResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                    int mirrorMarker)
{
    std::string mode;
    FormatSolveTag(mode, problem.m_cSolutionMode, problem.m_cBoardThreadCount);
    char line[200];
    std::snprintf(line, sizeof(line), "[%s] Prob.#%u M%d stopped (%llu msec)", mode.c_str(), problem.m_nNumber,
                  mirrorMarker, static_cast<unsigned long long>(milliseconds));
    std::string found;
    for (const TMove& key : keys)
        found += (found.empty() ? "" : ", ") + KeyMoveText(*problem.m_pStartChessboard, key);
    return std::string(line) + (found.empty() ? "" : ", keys found so far: " + found) + ".\n";
}

std::string FormatConsoleResultLine(TChessProblem& problem, const TSolveResult& result)
{
    const std::vector<TMove> keys(result.m_vKeys.begin(), result.m_vKeys.end());
    // A run cut short is no verdict: the console says so instead of "failed" or a key list.
    if (result.m_Verdict == TSolveVerdict::Stopped)
        return FormatStoppedResultLine(problem, keys, result.m_nMilliseconds, result.m_nMirrorMarker);
    return FormatRegressionResultLine(problem, keys, result.m_nMilliseconds, result.m_nMirrorMarker);
}

TSolveResult SolveProblem(TChessProblem& p, const TSolveRequest& request)
{
    const bool bWindow = request.m_bWindow;
    const bool bRegression = request.m_bRegression;
    uint64_t* const pDialogMs = request.m_pDialogMs;
    TSolveResult answer;
    TUniqueMoveVector<TMove>& keys = answer.m_vKeys;
    keys.m_bUnique = true;
    std::atomic<bool> bTimeLimitHit{false};
    // The stop the multithreaded pass leaves behind after a search that ran to its end.
    bool bClosingStop = false;
    // Whether the run finished is decided here once, for every front end.
    const auto settle = [&](uint64_t elapsed) {
        answer.m_nMilliseconds = elapsed;
        answer.m_bTimeLimitHit = bTimeLimitHit.load();
        const bool bUnfinished = IsUnfinishedRun(p, elapsed, answer.m_bTimeLimitHit) ||
                                 (keys.empty() && !bClosingStop && TEngineStateView::Read(p).IsStopOfAll());
        answer.m_Verdict = bUnfinished ? TSolveVerdict::Stopped : !keys.empty() ? TSolveVerdict::Mate : TSolveVerdict::NoMate;
        answer.m_nNodes = p.Solving().m_nNodeCount.load(std::memory_order_relaxed);
        answer.m_nFindMateRootFFMCalls = p.Solving().m_nFindMateRootFFMCalls.load(std::memory_order_relaxed);
        answer.m_sSaveError = p.Solving().m_sResultSaveError;
    };
    TRestoreScope<uint32_t> requiredParams(p.m_nRequiredHeuristicParams, request.m_nRequiredHeuristicParams);
    // Kept after the solve: the window's searches after it (the threats) report there as well.
    SetSearchProgressCallback(request.m_pfnProgress);

    // Per-run state.
    p.m_bStoppedByUser.store(0);
    p.m_bOutOfMemory.store(0);
    p.m_bHeuristicsPromptCancelled = 0;
    p.m_bThreadCountProposed = 0;
    p.m_bRelaxationStopped = 0;
    p.m_bDynamicMarchSeen = 0;
    p.m_nProgressDone.store(0);
    RelaxedStore(p.m_nProgressTotal, uint64_t{1});
    p.ClearAnalysedPositions();
    // The window's pause or stop, or the program's end, may have come before this run got here
    // (its thread was only starting): the reset must not lose them, a stop is final for the run.
    ResetEngineStateForSolve(&p, bWindow ? IsPauseRequested : nullptr);
    if ((bWindow && g_setStopRequests.Contains(static_cast<int32_t>(p.m_nNumber))) || g_bStopEverySolve.load()) {
        p.m_bStoppedByUser.store(1);
        WriteEngineState(&p, SCHEDULER_STOP, -1);
    }

    // Temporary register sized for the stipulation, its items kept.
    p.Solving().m_TemporaryRegister.SetBucketCount(RegisterBucketCountForPlies(p.m_shPlies));

    // The memory quota of precalculated data; the last solve started sets it for all.
    if (p.m_shOptions & OPTION_NOGLOBREG)
        g_nPrecalcQuota.store(0);
    else if (p.m_nGlobRegMB >= 0)
        g_nPrecalcQuota.store(static_cast<uint64_t>(p.m_nGlobRegMB) << 20);
    else
        g_nPrecalcQuota.store(ComputeDefaultPrecalcQuota());

    // MIRRORONLY only tells the regression test which orientations to compare; any other solve
    // solves the position as it stands, so that its answer is the search's and names the moves
    // of the board shown.

    // A solving slot for an all-solutions run.
    TSolvingSlotGuard slot;
    if (p.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) {
        AcquireSolvingSlot(slot, &p.m_pSolvingSlot);
        if (!slot.m_pSlot && bWindow)
            ShowMessageBox("Too many problems being solved at the same time.", "Warning",
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    }
    p.m_bSafeMode = p.IsSafeModeRun(p.RequestedSolutionMode() & SOLVE_ALL_SOLUTIONS) ? 1 : 0;
    uint8_t forced = 0;
    const int mirrorMarker = bRegression && p.m_bMirrored ? 1 : 0;
    p.m_bMirrored = 0;
    uint64_t start = GetTickCount64();
    // The user's pauses of the whole solve are no solving time, as on the window's clock.
    const int32_t number = static_cast<int32_t>(p.m_nNumber);
    uint64_t pausedAtStart = PausedMilliseconds(number);
    TEngineIdleScope idle(p);
    TPassResult result;
    bool bAnsweredFromFile = false;
    TChessboard* root = p.m_pStartChessboard;

    for (bool bPrepareAgain = true; bPrepareAgain;) {
        bPrepareAgain = false;
        // Preparation (a windowed solve was prepared by its thread).
        if (!bWindow || forced != 0 || bRegression) {
            p.PrepareForSolving(forced);
            if (!request.m_pfnProgress)
                SetSearchProgressCallback(ReportProgressToConsole);
            // The window follows the new start board.
            if (bWindow && p.m_pfnShowBoardChange)
                p.m_pfnShowBoardChange(&p, forced);
        }
        root = p.m_pStartChessboard;
        p.m_pSolveRootChessboard = root;
        root->m_pProblem = &p;
        root->m_pPrevious = nullptr;
        // The console progress line of this run: its problem, no mirror marker (the result line
        // carries the run's), and its seconds.
        g_nConsoleProblemNumber.store(p.m_nNumber);
        g_bMirroredRun.store(false);
        g_nConsoleSeconds.store(0);
        root->PrepareTask(p.m_shPlies, true, nullptr);
        start += AskTablebaseForStartPosition(p, *root);
        // Scheduler levels allowed for the start board.
        const int16_t setting = p.m_shSchedulerLevelsOption >= 0 ? p.m_shSchedulerLevelsOption : g_ProgramOptions.SchedulerLevels;
        p.m_cSchedulerLevels = static_cast<uint8_t>(root->LimitSchedulerLevels(setting) & 0xFF);
        if (p.m_cSchedulerLevels == 0)
            p.m_bCustomScheduler = 0;
        p.m_bUseMainVariantAsSortIndications =
            (g_ProgramOptions.UseMainVariantAsSortIndications || (p.m_shOptions & OPTION_USEMAINVARIANTASSORTINDICATIONS)) ? 1 : 0;
        if (!bRegression && !p.ConfirmUnusualMaterial(bWindow)) {
            keys.clear();
            settle(0);
            return answer;
        }
        // Sort indications of the run.
        const TVariant* mainVariant = FindMainVariant(p);
        if (p.m_bUseMainVariantAsSortIndications && mainVariant) {
            TSortIndicationMap fromVariant;
            const std::string text = mainVariant->ToSortIndicationText(*root);
            try {
                if (!text.empty())
                    ParseSortIndications(fromVariant, text);
            } catch (const std::string&) {
                fromVariant.clear(); // a variant that gives no indications orders nothing
            }
            p.Solving().m_mapActiveSortIndications = fromVariant;
        } else {
            p.Solving().m_mapActiveSortIndications = p.m_mapSortIndications;
        }

        // A stored result answers without a pass.
        if (request.m_bUseStoredResults) {
            TChessboardRegister<bool>& stored = p.Solving().m_SolvedProblemsRegister;
            stored.LoadSolvedProblems(*root);
            const TSolvedProblemHeader& h = *stored.GetStoredResultHeader();
            const int16_t plies = static_cast<int16_t>(root->m_shPliesAtRoot);
            // A stored move the start board does not have makes the stored answer worthless.
            const bool bSolutionsLegal = std::all_of(stored.m_vSolutionMoves.begin(), stored.m_vSolutionMoves.end(),
                                                     [root](uint32_t word) { return root->IsMoveLegal(MoveOfWord(word)); });
            const TMove storedKey{h.m_cKeyMove[0], h.m_cKeyMove[1], h.m_cKeyMove[2], 0};
            if (stored.HasStoredSolutions(plies) && bSolutionsLegal) {
                for (uint32_t word : stored.m_vSolutionMoves)
                    keys.PushUnique(MoveOfWord(word));
                answer.m_StoredStats = {static_cast<int32_t>(h.m_nSolutionsDate), static_cast<int32_t>(h.m_nSolutionsTime),
                                     static_cast<int32_t>(h.m_nSolutionsVersion), static_cast<int32_t>(h.m_nSolutionsMilliseconds)};
                bAnsweredFromFile = true;
            } else if (stored.HasStoredResult(plies) && (!h.m_nKeyMoveStored || root->IsMoveLegal(storedKey))) {
                if (h.m_nKeyMoveStored)
                    keys.PushUnique(storedKey);
                answer.m_StoredStats = {static_cast<int32_t>(h.m_nResultDate), static_cast<int32_t>(h.m_nResultTime),
                                     static_cast<int32_t>(h.m_nResultVersion), static_cast<int32_t>(h.m_nResultMilliseconds)};
                bAnsweredFromFile = true;
            }
        }
        if (bAnsweredFromFile)
            break;
        // The start board learns whether precalculated data of its material is usable: the
        // root's own preparation (the answer counts of its moves) asks it before any pass does.
        root->ProbeGlobalRegisterAfterMaterialChange<true>();

        // Pass, watchdog and the thread-count question.
        bool bMayProposeThreads = p.m_cThreadsOption == NO_HEADER_VALUE;
        for (;;) {
            // A heuristics prompt asked for once is owed to the pass that runs again for another
            // thread count as well: the first pass has used it up.
            const bool bPromptHeuristicsOnce = g_bPromptHeuristicsOnce.load(std::memory_order_relaxed);
            p.m_nSolveStartTick = p.m_nPassStartTick = start;
            p.m_pDialogMilliseconds = pDialogMs;
            {
                TTimeLimitWatchdogThread watchdog(root, bWindow, &bTimeLimitHit);
                result = RunSolvingPassOfProblem(p, *root, keys, bWindow, bMayProposeThreads,
                                                 g_ProgramOptions.ClearRegisterOnStartSolving);
            }
            bClosingStop = result.m_bClosingStop;
            if (result.m_Verdict != TPassVerdict::ThreadsProposed || IsStoppedForAllThreads(p))
                break;
            // The time limit runs on while the user answers, and on through a declined rerun.
            TTimeLimitWatchdogThread watchdog(root, bWindow, &bTimeLimitHit);
            const int threads = result.m_nProposedThreads;
            const std::string question =
                "Engine wants to force a different number of threads (" + std::to_string(threads) + "). Do you accept it?";
            const uint64_t dialogStart = GetTickCount64();
            g_bPromptHeuristicsOnce.store(bPromptHeuristicsOnce, std::memory_order_relaxed);
            const bool bAccepted = !bWindow || bRegression ||
                                   ShowMessageBox(question, "Question", MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) ==
                                       MESSAGE_BOX_ANSWER_YES;
            if (bAccepted) {
                if (pDialogMs)
                    *pDialogMs += GetTickCount64() - dialogStart;
                forced = static_cast<uint8_t>(std::min(threads, 255));
                if (p.m_cThreads > 1 && p.m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT) {
                    // The multithreaded start board takes the forced count in place; the pass runs
                    // again with it. The threads wanted stay: the next preparation builds the
                    // board they ask for.
                    static_cast<TMultithreadedChessboard&>(*root).ForceThreadCount(forced);
                    p.m_cBoardThreadCount = forced;
                    bMayProposeThreads = false;
                    continue;
                }
                if (pDialogMs)
                    *pDialogMs = 0;
                keys.clear();
                bPrepareAgain = true; // prepared again for the forced count; the start tick stays
                break;
            }
            // Declined: the start board's context no longer lets the engine ask for another
            // thread count, and the pass runs again from a clean register with the clock anew.
            if (root->m_pAnalysisContext)
                root->m_pAnalysisContext->m_Pass.m_bNoThreadProposal = 1;
            start = GetTickCount64();
            // The heuristics' relaxation times the new run, not the one the user declined.
            p.m_nSolveStartTick = p.m_nPassStartTick = start;
            pausedAtStart = PausedMilliseconds(number);
            if (pDialogMs)
                *pDialogMs = 0;
            // The limit ran out while the user answered: the run ends there (a single-threaded
            // pass would start its engine anew, with no watchdog left to stop it).
            if (!IsStoppedForAllThreads(p))
                result = RunSolvingPassOfProblem(p, *root, keys, bWindow, false, true);
            bClosingStop = result.m_bClosingStop;
            break;
        }
    }

    // End of the run. A search thread that ran out of memory left moves unsearched: the run
    // proves nothing, and nothing of it is stored.
    if (p.m_bOutOfMemory.load())
        throw ChessException(TEXT_CANNOT_ALLOCATE_MEMORY);
    uint64_t end = GetTickCount64();
    // A refused heuristics prompt ends the run before it searched anything: no result at all.
    if (p.m_bHeuristicsPromptCancelled && keys.empty()) {
        settle(0);
        return answer;
    }
    p.Solving().m_vLastSolutions = keys;
    // A root without a heuristic parameter the run requires searched nothing: no result at all.
    if (result.m_Verdict == TPassVerdict::MissingRequiredHeuristicParams) {
        keys.clear();
        settle(0);
        answer.m_Verdict = TSolveVerdict::Stopped;
        return answer;
    }
    if (pDialogMs)
        end -= std::min(*pDialogMs, end - start);
    end -= std::min(PausedMilliseconds(number) - pausedAtStart, end - start);
    const uint64_t elapsed = end - start;

    // Storing: a run stopped before its end (a stop of all threads, or of one worker) is stored
    // only when a multithreaded first-solution run has its key.
    const bool bStopped = IsAnyThreadStopped(p) && !bClosingStop;
    p.Solving().m_sResultSaveError.clear();
    if (!bAnsweredFromFile &&
        (!bStopped || (p.m_cThreads > 1 && !keys.empty() && (p.m_cSolutionMode & SOLVE_FIRST_SOLUTION))) &&
        root->m_shPliesAtRoot >= 13) {
        TChessboardRegister<bool>& stored = p.Solving().m_SolvedProblemsRegister;
        stored.LoadSolvedProblems(*root);
        const int16_t plies = static_cast<int16_t>(root->m_shPliesAtRoot);
        if (p.m_cSolutionMode & SOLVE_FIRST_SOLUTION)
            p.Solving().m_sResultSaveError =
                stored.SaveSingleSolutionResult(keys.empty() ? nullptr : &keys[0], plies, static_cast<uint32_t>(elapsed));
        else
            p.Solving().m_sResultSaveError = stored.SaveAllSolutionsResult(std::vector<TMove>(keys.begin(), keys.end()), plies, static_cast<uint32_t>(elapsed));
    }

    // The first key move played on the position stack.
    p.m_pBoardAfterKeyMove = nullptr;
    if (!keys.empty()) {
        if (request.m_bUseStoredResults)
            root->m_nHeuristicParams = root->ComputeHeuristicParams();
        TMove key = keys[0];
        TChessboard* after = CopyToStackSlot(*root);
        if (after && after->MakeWhiteMove<true>(key))
            p.m_pBoardAfterKeyMove = after;
    }
    answer.m_nMirrorMarker = mirrorMarker;
    answer.m_bEnded = true;
    if (!bWindow || bRegression) {
        ClearLiChessCache();
        // Without a window the run's memory goes back.
        if (!bWindow) {
            p.Solving().m_TemporaryRegister.Clear(0, true);
            if (TGlobalRegisterContainer* container = g_pGlobalRegisterContainer)
                container->Unload(false);
        }
    }
    settle(elapsed);
    return answer;
}
