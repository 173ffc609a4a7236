// The problem record's search bookkeeping beyond its member functions: the locks of the found
// solutions and of the heuristics snapshot, and the matching of lines to sort indications.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication.h"

#include <cstdint>
#include <vector>

extern CCriticalSection g_csFoundSolutions;
extern CCriticalSection g_csSolutionHeuristics;

// Applies the snapshot to the board when it was taken on the problem's start position; true
// when it applied.
bool ApplyHeuristicsSnapshot(const THeuristicsSnapshot& snapshot, TChessboard& board);
// Does the line that led to the board match the sort indications below move number m?
bool DoesLineMatchSortIndications(const TSortIndicationMap& map, int16_t moveNumber, const TChessboard* board);
// The items stored under exactly that move number, null when none.
const std::vector<TSortIndication>* FindSortIndicationsForMove(const TSortIndicationMap& map, int16_t number);
