// What both solving-pass drivers do at the root: report a solution or the end of a pass through
// the problem's callback, and propose a solve with another thread count.
#pragma once

#include "board/chessboard.h"
#include "board/analysis_context.h"
#include "problems/chess_problem.h"
#include "search/passes/solving_pass.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reports a root solution (its move text formatted on the root board) with the description
// when one is given; nothing without a solution callback.
void ReportRootSolution(TChessProblem& problem, const TChessboard& root, const TMove& move, const std::wstring* description);

// Tells the solution callback that the pass has ended: the key of the given root move (0 when
// none is given) and no text.
void ReportPassEnd(TChessProblem& problem, const TMove* first);

// White's material can never mate here, whatever the plies: the bare king, or a lone bishop or
// knight against the bare king. The pass answers "no mate" without a search.
bool IsMateOutOfReachByMaterial(const TChessboard& root);

// The stop-on-dual and stop-on-three-solutions options end the solve with `held` solutions.
bool IsStopDueToSolutionCount(const TChessProblem& problem, size_t held);

// A pass of more than 13 plies may propose another thread count once per problem, unless the
// caller or the context forbids it.
bool MayProposeThreadCount(const TChessProblem& problem, const TAnalysisContext& context, uint16_t plies,
                           bool bMayProposeThreads);

// Marks the proposal made and answers the pass result that asks for a solve with `threads`
// threads (the caller keeps it within 127).
TPassResult ProposeThreadCount(TChessProblem& problem, int threads);
