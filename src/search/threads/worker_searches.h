// What the workers of the thread levels run and count of the mate search, declared below it so
// that the levels need none of its headers: the defence steps (defined with the mate search)
// and the node count each thread keeps on its own context. FindMate itself is declared in
// search/probe_searches.h.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <atomic>
#include <cstdint>

// Black to move after a White move: is every reply mated? As FindMate, with 0 for a stalemate,
// a refuted line or a stop.
template <bool bLogMoves = false, int nVariant = 0>
int8_t FindMateDefence(TChessboard* board);
// The defence step run first under the edge heuristic, then as it is when that gave no mate.
template <bool bLogMoves = false, int nVariant = 0>
int8_t FindMateDefenceWithEdgeHeuristicFirst(TChessboard* board);

// Node counting on the thread's own context; the problem's counter gets the sum now and then.
constexpr uint64_t NODE_COUNT_FLUSH = 4096;
inline void FlushNodeCount(TAnalysisContext& context, TChessProblem& problem)
{
    if (context.m_Control.m_nNodeCount != 0) {
        problem.Solving().m_nNodeCount.fetch_add(context.m_Control.m_nNodeCount, std::memory_order_relaxed);
        context.m_Control.m_nNodeCount = 0;
    }
}
inline void AddNodeToCount(TAnalysisContext& context, TChessProblem& problem)
{
    if (++context.m_Control.m_nNodeCount >= NODE_COUNT_FLUSH)
        FlushNodeCount(context, problem);
}
