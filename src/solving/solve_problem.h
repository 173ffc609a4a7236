// The engine driver of one main solve: the problem is prepared, solved from its start position
// pass after pass (within a solving slot and the time limit), and its result stored and placed
// on the position stack. The program's solving thread and the solve_file program both go
// through it, and each writes the result lines of its own.
#pragma once

#include "board/field_sets.h"
#include "board/figures.h"
#include "problems/chess_problem.h"

#include <cstdint>
#include <string>
#include <vector>


// What a stored result of the solved-result file says of itself.
struct TStoredResultStats {
    int32_t m_nDate = 0; // year x 10000 + month x 100 + day; 0: the solve was not answered from the file
    int32_t m_nTime = 0; // hour x 10000 + minute x 100 + second
    int32_t m_nVersion = 0;
    int32_t m_nMilliseconds = 0;
};

// What a solve is asked.
struct TSolveRequest {
    // Under the main window: its questions and warnings are shown; without it none are asked.
    bool m_bWindow = false;
    bool m_bUseStoredResults = false; // a result of the solved-result file answers without a pass
    bool m_bRegression = false;       // a problem of the regression test
    uint32_t m_nRequiredHeuristicParams = 0;
    // The window's dialog time during the solve, added to and taken off the solving time.
    uint64_t* m_pDialogMs = nullptr;
    // Where the searches report progress; null: the console's progress line, unless the solve
    // runs under the window unprepared (the window then shows none).
    TSearchProgressCallback m_pfnProgress = nullptr;
    // The solution mode a problem-file solve asks for, in place of the problem's own options;
    // applied by SolveProblemOfFile (the window sets the problem's mode itself).
    bool m_bAllSolutions = false; // every key, whatever the problem's options say
    bool m_bQuickMode = false;    // quick mode also for all solutions (a problem's SAFEMODE still wins)
};

enum class TSolveVerdict { Mate, NoMate, Stopped, Error };

// What a solve answers.
struct TSolveResult {
    // Stopped: a run that did not finish (stopped, or cut by the time limit); its keys are those
    // found so far. Error only from SolveProblemOfFile, which catches what the solve throws.
    TSolveVerdict m_Verdict = TSolveVerdict::NoMate;
    bool m_bTimeLimitHit = false; // the watchdog of the last pass stopped it
    // The run got to its end: false when it was refused before a search (the heuristics prompt
    // cancelled, unusual material declined), which has no result line.
    bool m_bEnded = false;
    int m_nMirrorMarker = 0;              // 1: a mirrored regression run; for the result lines
    TUniqueMoveVector<TMove> m_vKeys;     // in the order found
    std::vector<std::string> m_vKeyTexts; // the keys as the user interface shows them
    std::string m_sError;                 // with TSolveVerdict::Error
    uint64_t m_nMilliseconds = 0;
    uint64_t m_nNodes = 0;
    uint64_t m_nFindMateRootFFMCalls = 0; // root moves a FindForcedMate root loop decided
    TStoredResultStats m_StoredStats;     // of the stored result that answered
    std::string m_sSaveError;             // why the result was not stored; empty when it was
    bool m_bQuickModeResult = false;      // a quick-mode answer that may lack a key
};

// Throws what the preparation throws for a position that cannot be solved (ChessException); the
// slot and the saved fields are given back on every way out. Prints nothing: the front ends write
// the result lines.
TSolveResult SolveProblem(TChessProblem& problem, const TSolveRequest& request);

// True when both lists have the same length and every found move is among the expected ones.
bool AreSameMoveSets(const std::vector<TMove>& found, const std::vector<TMove>& expected);
// "RegressionTest.log" in the user's data folder.
std::string RegressionLogPath();
// Appends the text to that log; a file that cannot be opened loses it.
void AppendToRegressionLog(const std::string& text);
// The result line of a solve in the format of "RegressionTest.log" (the mirror marker given).
std::string FormatRegressionResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                       int mirrorMarker);
// The console line of a run: the regression test's line, or for an unfinished run "stopped" with
// the keys found so far.
std::string FormatConsoleResultLine(TChessProblem& problem, const TSolveResult& result);
// The console line of an unfinished run: "stopped", with the keys found so far.
std::string FormatStoppedResultLine(TChessProblem& problem, const std::vector<TMove>& keys, uint64_t milliseconds,
                                    int mirrorMarker);
