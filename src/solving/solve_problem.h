// The engine driver of one main solve: the problem is prepared, solved from its start position
// pass after pass (within a solving slot and the time limit), and its result stored, placed on
// the position stack and, without a window or in a regression test, written as a result line.
// The program's solving thread and the solve_file program both go through it.
#pragma once

#include "board/field_sets.h"
#include "board/figures.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TChessProblem;

// What a stored result of the solved-result file says of itself.
struct TStoredResultStats {
    int32_t m_nDate = 0; // year x 10000 + month x 100 + day; 0: the solve was not answered from the file
    int32_t m_nTime = 0; // hour x 10000 + minute x 100 + second
    int32_t m_nVersion = 0;
    int32_t m_nMilliseconds = 0;
};

// Resets the problem's clock; answers whether the regression test is still on.
using TRegressionStillOnCallback = bool (*)(uint32_t problemNumber);

// bWindow: the solve runs under the main window (its questions and warnings are shown; without
// it none are asked and the result line is printed to standard output). Throws what the
// preparation throws for a position that cannot be solved (ChessException); the slot and the
// saved fields are given back on every way out.
TUniqueMoveVector<TMove> SolveProblem(TChessProblem* problem, bool bWindow, uint64_t* pElapsedMs, bool bUseSolvedResults,
                                      TStoredResultStats* pStoredStats, uint64_t* pDialogMs,
                                      uint32_t nRequiredHeuristicParams, bool bRegression,
                                      TRegressionStillOnCallback pfnRegressionStillOn, std::atomic<bool>* pTimeLimitHit);

// True when both lists have the same length and every found move is among the expected ones.
bool AreSameMoveSets(const std::vector<TMove>& found, const std::vector<TMove>& expected);
// "RegressionTest.log" in the user's data folder.
std::string RegressionLogPath();
// Appends the text to that log; a file that cannot be opened loses it.
void AppendToRegressionLog(const std::string& text);
// The result line of a solve in the format of "RegressionTest.log" (the mirror marker given).
std::string FormatRegressionResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                       int mirrorMarker);
// A run that did not finish: stopped by the user or cut by the solving-time limit. Its keys are
// those found so far, and it has no verdict.
bool IsUnfinishedRun(const TChessProblem& problem, uint64_t elapsedMs, bool bTimeLimitHit);
// The console line of an unfinished run: "stopped", with the keys found so far.
std::string FormatStoppedResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                    int mirrorMarker);
