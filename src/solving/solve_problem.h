// The solve of one problem from its start position: the task is prepared and the solving
// passes run until the problem is decided or stopped. The program's solve command and the
// solve_file benchmark both go through it.
#pragma once

#include "board/figures.h"

#include <cstdint>
#include <string>
#include <vector>

class TChessProblem;

enum class TSolveVerdict { Mate, NoMate, Stopped, Error };

struct TSolveOutcome {
    TSolveVerdict m_Verdict = TSolveVerdict::NoMate;
    std::vector<TMove> m_vKeys;           // in the order found
    std::vector<std::string> m_vKeyTexts; // the keys as the user interface shows them
    std::string m_sError;                 // with TSolveVerdict::Error
    uint64_t m_nMilliseconds = 0;
    uint64_t m_nNodes = 0;
};

struct TSolveRequest {
    bool m_bAllSolutions = false;    // every key, whatever the problem's options say
    bool m_bReportProgress = false;  // the console progress line on standard output
    int m_nThreads = 0;              // threads per level, fixed for the solve; 0: the problem's own
    int m_nLevels = 0;               // multithreading levels; 0: the problem's own
};

// Never throws: a fault of the problem or inside the search is the outcome's error.
TSolveOutcome SolveProblem(TChessProblem& problem, const TSolveRequest& request);
