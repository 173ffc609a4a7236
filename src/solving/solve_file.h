// Solving every problem of a problem file in turn, one result line per problem:
// number, stipulation, result ("mate", "nomate", "stopped" or "error: " and the text), the keys
// sorted and joined by commas, milliseconds, nodes; tab-separated. "stopped" is a run that did
// not finish (stopped, or cut by the time limit): its keys are those found so far. A result
// of quick mode that quick mode may have got wrong (beyond one ply: a key list of all solutions,
// a "nomate") carries " (quick mode)".
#pragma once

#include "problems/chess_problem.h"
#include "solving/solve_problem.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class TChessProblem;

// One problem solved by SolveProblem without a window, in the solution mode the request asks
// for; its console line goes to standard output. Never throws: a fault of the problem or inside
// the search is the result's error.
TSolveResult SolveProblemOfFile(TChessProblem& problem, const TSolveRequest& request);

struct TSolveFileOptions {
    bool m_bAllSolutions = false;
    bool m_bQuickMode = false;
    int m_nThreads = 0;                // threads per level; 0: the problem's own count
    int m_nLevels = 0;                 // multithreading levels; 0: the problem's own
    int m_nSchedulerLevels = -1;       // scheduler levels (0 off); -1: the problem's own or the setting
    // The layout where neither the options above nor the problem's THREADS clause give one;
    // 0: the problem's own default (a thread per core) and the levels setting.
    int m_nDefaultThreads = 0;
    int m_nDefaultLevels = 0;
    std::set<uint32_t> m_setNumbers;   // empty: every problem
    bool m_bFFMCount = false;          // a seventh column: the FindForcedMate root-loop calls
    TSearchProgressCallback m_pfnProgress = nullptr; // null: the console's progress line
};

// One problem of a file as read: the problem, or the text of the error that kept it from being
// read (with the number it would have had).
struct TReadProblem {
    std::unique_ptr<TChessProblem> m_pProblem;
    uint32_t m_nNumber = 0;
    std::string m_sError;
};

// Sets the default layout of the options to the machine's (DefaultThreadLayout), as the window
// solves without a THREADS clause.
void UseMachineThreadLayout(TSolveFileOptions& options);

// Reads the problems of a .cp file in the order of their numbers; false with the reason when the
// file cannot be read at all.
bool ReadProblemsForSolving(const std::string& path, std::vector<TReadProblem>& out, std::string& error);

// The numbers asked for that the file does not have (a problem that failed to read counts as
// there, under the number its error names), ascending.
std::vector<uint32_t> FindMissingNumbers(const std::vector<TReadProblem>& problems, const std::set<uint32_t>& numbers);

std::string FormatSolveLine(uint32_t number, const std::string& stipulation, const TSolveResult& result);
// Solves the selected problems in file order and writes one line each; a result that could not
// be stored is a line of its own in notes. Returns the number of problems that ended with an
// error.
int SolveProblems(std::vector<TReadProblem>& problems, const TSolveFileOptions& options, std::ostream& out,
                  std::ostream& notes = std::cerr);
// Ends SolveProblems as the user's stop ends a solve: the solve under way stops ("stopped"), and
// every problem after it gets a "stopped" line without being solved; for good, within the
// process. From any thread, but not from a signal handler.
void StopSolvingProblems();
