// The thread of a main solve (the shown problem from its start position) and the presentation
// of its result: the status text, the line in the program log, the boxes and the key move
// played on the board.
#pragma once

#include "board/field_sets.h"
#include "board/figures.h"
#include "solving/solve_problem.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TChessboard;
class TChessProblem;

// 1 while a main solve's thread lives.
extern std::atomic<bool> g_bMainSolveRunning;
// Milliseconds spent in dialogs during the main solve, subtracted from its solving time.
extern uint64_t g_nDialogMilliseconds;
// The key moves of the last main solve of the shown problem.
extern TUniqueMoveVector<TMove> g_vLastSolutions;

// Body of the main solving thread; solves g_pSolvedProblem.
void SolveProblemThreadProc();

// The move made on the board's next stack slot: 0 refused or no mate, 1 mate, 2 model mate,
// 3 ideal mate.
uint8_t GetMateKindOfMove(TChessboard& board, const TMove& move);
// The moves joined by ", ", each with its mark on the shown board ("+", "++", "x" mate, "="
// stalemate) and, with kinds, the mate-kind suffix.
std::wstring FormatMovesWithMarks(const std::vector<TMove>& moves, const std::vector<uint8_t>* kinds);
// The solving time as shown: "0.345", "12.34", "123.4", "700".
std::string FormatSolvingTime(uint64_t milliseconds);
// The result text of a solve: the key moves with their marks (without any, the verdict: no
// solution in moveCount, or stopped), the time in seconds, the threat text and, stopped with keys,
// a note that it stopped. The shown text names the seconds in the user's language; the logged one
// keeps " sec.", which readers of the log look for.
std::wstring FormatSolveResultText(const std::wstring& keysText, int moveCount, uint64_t milliseconds,
                                   const std::wstring& threatText, bool bStopped, bool bForLog);

void ShowStoredResult(const std::vector<TMove>& moves, const TStoredResultStats& stats, const std::wstring& threatText,
                      bool bStopped, TChessboard& startBoard, bool bAllSolutions);
// The box of a solve whose problem is no longer shown. Its log line is logText, the line the solve
// writes while its problem is shown; without one, the box's text.
void ShowBackgroundSolveResult(TChessProblem& problem, const std::vector<TMove>& moves, TChessboard* afterBoard,
                               const std::wstring& logText = std::wstring());
void ShowBackgroundSolveError(TChessProblem& problem, const std::string& message);
