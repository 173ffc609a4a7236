// The problem record's search bookkeeping beyond its member functions: the locks of the found
// solutions and of the heuristics snapshot.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication.h"
#include "problems/sort_indication_lines.h"

#include <cstdint>
#include <vector>

extern CCriticalSection g_csFoundSolutions;
extern CCriticalSection g_csSolutionHeuristics;
