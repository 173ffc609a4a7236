/*
 * Scans the problem collection for matches to the given criteria and publishes the numbers found,
 * their descriptions and a log. SearchProblems drives the scan. When a special heuristic or forced
 * safe mode is asked for, it has AnalyseProblemHeuristics set up the start board of each match
 * much as a solve would, without searching. RelaxProblemHeuristics then steps the same board on to
 * its next weaker set, so it must come after the analysis. Both work on the problem's own start
 * board and its analysis context, which therefore keep the changed state afterwards.
 */
#include "solving/problem_search.h"

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "heuristics/special_heuristics.h"
#include "platform/program_options.h"
#include "platform/threads.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "search/passes/solving_pass.h"
#include "solving/shown_board.h"

#include <cstdio>
#include <memory>

// Either function pointer may be null; each is tested before its call.
TProblemSearchHooks g_ProblemSearchHooks;

namespace {

TChessProblem* FindProblem(int32_t number)
{
    auto it = g_ProblemCollection.m_mapProblems.find(number);
    return it == g_ProblemCollection.m_mapProblems.end() ? nullptr : it->second;
}

// Folds two flags into one number: 0 when the king restriction is off, otherwise 1 plus the
// exceptions flag, so 1 without exceptions and 2 with them. The board must already have its
// analysis context.
uint8_t KingMoveParameter(const TChessboard& board)
{
    const TAnalysisContext& context = *board.m_pAnalysisContext;
    return context.m_Heuristics.m_bDontLetBlackKingMove ? static_cast<uint8_t>(1 + context.m_Heuristics.m_bDontLetBlackKingMoveExceptions) : 0;
}

// Gives QuickMode back and closes the log on every way out of the search.
struct TSearchScope {
    bool m_bQuickModeChanged = false;
    // Holds a value only while m_bQuickModeChanged is set.
    bool m_bSavedQuickMode = false;
    std::FILE* m_pLog = nullptr;
    ~TSearchScope()
    {
        if (m_pLog)
            std::fclose(m_pLog);
        if (m_bQuickModeChanged)
            g_ProgramOptions.QuickMode = m_bSavedQuickMode;
    }
};

std::string SearchLogPath(const char* name)
{
    return GetUserDataFolder() + "/" + name;
}

// Opens and closes the file for each number, so the entry is written out before the analysis
// starts. If the program dies during an analysis, the last line names the problem concerned.
void AppendHeuristicsLog(int32_t number)
{
    if (std::FILE* file = std::fopen(SearchLogPath("SearchHeuristics.log").c_str(), "a")) {
        std::fprintf(file, "%d\n", number);
        std::fclose(file);
    }
}

} // namespace

// Leaves V and E untouched when the number is unknown or the problem has no start board, so the
// caller must initialise them.
TProblemHeuristicsAnalysis AnalyseProblemHeuristics(int32_t number, bool bNotCurrent, int8_t& V, uint8_t& E)
{
    TProblemHeuristicsAnalysis result;
    TChessProblem* problem = FindProblem(number);
    if (!problem || !problem->m_pStartChessboard)
        return result;
    g_mapRedoLists.erase(problem->m_nNumber);
    TChessboard& B = *problem->m_pStartChessboard;
    TAnalysisContext& context = B.EnsureAnalysisContext();
    // When this test fails, the set-up is skipped and result keeps its defaults, but V and E are
    // still read below from whatever the context holds.
    if (B.m_cBlackKingCheck < 0) {
        SetEngineState(problem, SCHEDULER_RUN, -1);
        problem->Solving().m_TemporaryRegister.SetBucketCount(B.m_shPliesAtRoot < 15 ? 16384 : 524288);
        problem->ClearPassMoves();
        problem->m_pCurrentChessboard = problem->m_pSolveRootChessboard = &B;
        TMove list[MAX_MOVES];
        const int count = GenerateRootMoves(B, B.m_shPliesLeft, list);
        B.m_cPass = 1;
        if (B.m_shPliesLeft > 3) {
            // Only the choice of heuristics is wanted: the root register check and quick-mate probe
            // are left out.
            int settled = 0;
            context.m_Control.m_bSkipRootGlobalRegisterProbe = 1;
            try {
                PrepareRootMoveList(B, static_cast<uint8_t>(count), list, settled);
            } catch (...) {
                // The context outlives this call, so a flag left set by an exception would also
                // make a later solve skip the probe.
                context.m_Control.m_bSkipRootGlobalRegisterProbe = 0;
                throw;
            }
            context.m_Control.m_bSkipRootGlobalRegisterProbe = 0;
        }
        // For the current problem the registers stay as they are; for any other one its temporary
        // register is emptied and the shared global register unloaded.
        if (bNotCurrent) {
            problem->Solving().m_TemporaryRegister.Clear(0, false);
            if (g_pGlobalRegisterContainer)
                g_pGlobalRegisterContainer->Unload(false);
        }
        result.m_nSpecialHeuristics = B.m_nSpecialHeuristics;
        result.m_bSafeMode = problem->m_bSafeMode;
    }
    V = B.m_pAnalysisContext->m_Heuristics.m_cFFMWithOtherHeuristics;
    E = KingMoveParameter(B);
    return result;
}

// Each call takes the board one step further, so repeated calls walk the whole chain. A result of
// 0 ends it, with V unchanged. The high bit 0x80 of the step's code only marks it as
// time-dependent.
uint32_t RelaxProblemHeuristics(int32_t number, int8_t& V, bool& bTimeDependent)
{
    bTimeDependent = false;
    TChessProblem* problem = FindProblem(number);
    if (!problem || !problem->m_pStartChessboard)
        return 0;
    TChessboard& B = *problem->m_pStartChessboard;
    B.EnsureAnalysisContext();
    const uint8_t code = B.TryRelaxSpecialHeuristics();
    if (code == 0)
        return 0;
    V = B.m_pAnalysisContext->m_Heuristics.m_cFFMWithOtherHeuristics;
    bTimeDependent = (code & 0x80) != 0;
    return B.m_nSpecialHeuristics;
}

void SearchProblems(TProblemSearchCriteria criteria)
{
    TSearchScope scope;
    if (criteria.m_bOnlyForcedSafeMode) {
        scope.m_bSavedQuickMode = g_ProgramOptions.QuickMode;
        scope.m_bQuickModeChanged = true;
        // While QuickMode is off, IsSafeModeRun is true for every problem; switching it on leaves
        // only those with a reason of their own.
        g_ProgramOptions.QuickMode = true;
    }
    // Empties the file, since AppendHeuristicsLog only appends.
    if (std::FILE* file = std::fopen(SearchLogPath("SearchHeuristics.log").c_str(), "w"))
        std::fclose(file);
    scope.m_pLog = std::fopen(SearchLogPath("SearchProblems.log").c_str(), "w");
    g_ProblemSearchResults.Clear();

    auto text = std::make_unique<TPreparedSearchText>();
    PrepareSearchText(criteria, *text);
    std::vector<std::wstring> criteriaTexts;
    if (criteria.m_bSimilarPositions) {
        // Without a problem to describe, the list still says what kind of search it was.
        TProblemSearchCriteria similar;
        similar.m_bSimilarPositions = true;
        criteriaTexts = BuildSearchCriteriaTexts(similar);
    }

    const bool bHeuristicsStage = criteria.m_nSpecialHeuristic != 0 || criteria.m_bOnlyForcedSafeMode;
    const uint32_t wanted = criteria.m_nSpecialHeuristic;
    // One common bit is enough, and a wanted set of 0 never matches. The parameter is compared
    // only when exactly that one heuristic is wanted.
    auto satisfies = [&](uint32_t set, int8_t V, uint8_t E) {
        if ((set & wanted) == 0)
            return false;
        if (wanted == SH_FINDFORCEDMATE)
            return V == criteria.m_cFFMWithOtherHeuristics;
        if (wanted == SH_KEEPKINGONTHEEDGE)
            return E == criteria.m_cDontLetKingMove;
        return true;
    };

    std::set<uint32_t> found;
    uint64_t visits = 0;
    bool bDescribed = false;
    uint8_t tolerance = 0;
    const std::size_t problemCount = g_ProblemCollection.m_mapProblems.size();
    for (int scan = 0; scan < 2; ++scan) {
        for (auto& [number, problem] : g_ProblemCollection.m_mapProblems) {
            if (!bDescribed) {
                // The description pass: the first visit of the first problem only.
                bDescribed = true;
                ++visits;
                criteriaTexts = BuildSearchCriteriaTexts(criteria);
            }
            ++visits;
            // After a stop the loop runs on without testing anything, so the results found so far
            // are still published and the end hook is still called.
            if (!g_bProblemSearchRunning)
                continue;
            if (!MatchesSearchCriteria(*problem, criteria, *text, tolerance))
                continue;
            std::string heuristicsText;
            if (bHeuristicsStage) {
                AppendHeuristicsLog(number);
                // The description pass counts as a visit too: the tenth problem has visits 11 and
                // is the first that can report progress, provided it passed the criteria.
                if (visits % 10 == 1 && g_ProblemSearchHooks.m_pfnShowProgress)
                    g_ProblemSearchHooks.m_pfnShowProgress(static_cast<double>(visits) / static_cast<double>(problemCount),
                                                           static_cast<int32_t>(found.size()));
                // The dialog's Stop may have been pressed in the progress function.
                const bool bNotCurrent = g_itCurrentProblem == g_ProblemCollection.m_mapProblems.end() ||
                                         g_itCurrentProblem->first != number;
                int8_t V = 0;
                uint8_t E = 0;
                const TProblemHeuristicsAnalysis analysis = AnalyseProblemHeuristics(number, bNotCurrent, V, E);
                uint32_t S = analysis.m_nSpecialHeuristics;
                if (criteria.m_bOnlyForcedSafeMode && analysis.m_bSafeMode == 0)
                    continue;
                TChessboard& start = *problem->m_pStartChessboard;
                if (criteria.m_bInclRelaxedHeuristics) {
                    if (start.ApplyPreliminaryPassHeuristics())
                        S = start.m_nSpecialHeuristics;
                    heuristicsText.push_back('\t');
                    heuristicsText.append(GetSpecialHeuristicsText(&start));
                }
                if (wanted != 0) {
                    problem->m_nSolveStartTick = GetTickCount64();
                    problem->m_nPassStartTick = problem->m_nSolveStartTick;
                    bool bFound = satisfies(S, V, E);
                    if (!bFound && !criteria.m_bInclRelaxedHeuristics)
                        continue;
                    if (criteria.m_bInclRelaxedHeuristics) {
                        // A found problem still runs its whole relaxation chain into the log.
                        for (;;) {
                            bool bTimeDependent = false;
                            S = RelaxProblemHeuristics(number, V, bTimeDependent);
                            if (S == 0)
                                break;
                            // V was refreshed by the relaxation, but E has to be derived again,
                            // and counts as 0 once the king heuristic has left the set.
                            E = (S & SH_KEEPKINGONTHEEDGE) ? KingMoveParameter(start) : 0;
                            heuristicsText.append("\n\t").append(GetSpecialHeuristicsText(&start));
                            if (bTimeDependent)
                                heuristicsText += "* (time-dependent relaxation)";
                            bFound = bFound || satisfies(S, V, E);
                        }
                    }
                    if (!bFound)
                        continue;
                }
            }
            if (scope.m_pLog) {
                std::fprintf(scope.m_pLog, "%d\n", number);
                if (!heuristicsText.empty())
                    std::fprintf(scope.m_pLog, "%s\n", heuristicsText.c_str());
                std::fflush(scope.m_pLog);
            }
            found.insert(static_cast<uint32_t>(number));
        }
        // A second scan follows only when the exact one found nothing, the text is a position and
        // no special heuristic is wanted.
        if ((!found.empty() && tolerance == 0) || !text->m_bFEN || criteria.m_nSpecialHeuristic != 0 || tolerance != 0 ||
            criteria.m_sText.empty())
            break;
        // The tolerance grows with the number of men and is never 0: 4 men give 1, 12 men give 3.
        // Being nonzero, it also ends the loop after the second scan.
        tolerance = static_cast<uint8_t>(text->m_cMen / 5 + 1);
    }

    g_ProblemSearchResults.m_setFoundNumbers = std::move(found);
    g_ProblemSearchResults.m_vCriteriaTexts = std::move(criteriaTexts);
    g_ProblemSearchResults.m_nCurrentIndex = 0;
    // Set only when the matches come from the tolerant scan; an empty result leaves it 0.
    g_ProblemSearchResults.m_cSimilarOnly = !g_ProblemSearchResults.m_setFoundNumbers.empty() && tolerance != 0 ? 1 : 0;
    if (scope.m_pLog) {
        // Closed before the end hook runs, so the log is complete by then; the null pointer keeps
        // the destructor from closing it twice.
        std::fclose(scope.m_pLog);
        scope.m_pLog = nullptr;
    }
    if (g_ProblemSearchHooks.m_pfnSearchEnded)
        g_ProblemSearchHooks.m_pfnSearchEnded();
}
