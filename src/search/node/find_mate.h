// The single-thread core of the mate search: the attacker's step FindMate (White to move) and
// the defender's step FindMateDefence (Black to move), with the node tests they share.
#pragma once

#include "board/chessboard.h"
#include "board/search_results.h"
#include "search/probe_searches.h"
#include "search/threads/worker_searches.h"

#include <cstdint>
#include <vector>

// Each routine has a member that also writes the moves log (bLogMoves); it decides exactly as
// the other and calls the logging members of the others.
//
// nVariant: 0 serves the solving passes; 2 is the attacker's step of the best-defence
// analysis, which keeps the problem's m_nNodeCount2 as the size of White's proof (the counter
// grows at the nodes near the leaves, a mating node is charged with its mating move's subtree
// only, and every stored result records its growth in the map of analysed positions); 1 is
// variant 0 with the companions of variant 1. Every variant calls its companions' instances
// of the same variant.

// FindMateDefence and its edge-heuristic form are declared in search/threads/worker_searches.h,
// where the workers of the levels find them too.

// FindMate run once under the edge heuristic; its positive result, else 0.
template <bool bLogMoves = false, int nVariant = 0>
int8_t FindMateWithEdgeHeuristicFirst(TChessboard* node);
// One-colour play: is the node mated whatever square of the other colour a black bishop is
// added on? The node is left as it was.
template <bool bLogMoves = false, int nVariant = 0>
bool FindMateAgainstAddedBlackBishop(TChessboard* node);

