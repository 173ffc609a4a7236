// The search of the open collection by the criteria of problems/problem_search.h: one scan (and a
// similarity scan for a FEN that no start board has), the engine's choice of heuristics for each
// problem when the criteria ask for one, and the logs "SearchProblems.log" and
// "SearchHeuristics.log" in the user's data folder.
#pragma once

#include "problems/problem_search.h"

#include <cstdint>

// What the window does during and after a search (GUI thread): the progress text and the
// refresh of its menus. Both may be null.
struct TProblemSearchHooks {
    void (*m_pfnShowProgress)(double fraction, int32_t found) = nullptr;
    void (*m_pfnSearchEnded)() = nullptr;
};
extern TProblemSearchHooks g_ProblemSearchHooks;

// Fills g_ProblemSearchResults. Throws std::regex_error for an illegal pattern; failures of the
// engine routines of the heuristics stage pass through (the results stay cleared).
void SearchProblems(TProblemSearchCriteria criteria);

struct TProblemHeuristicsAnalysis {
    uint32_t m_nSpecialHeuristics = 0; // the pass-1 set
    uint8_t m_bSafeMode = 0;
};
// Prepares the problem's start board as a pass would and lets the engine choose its pass-1
// heuristics; V and E get the FFM value and the king-move parameter (0, 1, 2).
TProblemHeuristicsAnalysis AnalyseProblemHeuristics(int32_t number, bool bNotCurrent, int8_t& V, uint8_t& E);
// One relaxation step of the start board: the set after it (0: nothing relaxed) and whether the
// step was a time-dependent one.
uint32_t RelaxProblemHeuristics(int32_t number, int8_t& V, bool& bTimeDependent);
