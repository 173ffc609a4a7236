// What the heuristics prompt keeps between the root preparations of one solve: the selection
// confirmed with OK, and the claim that lets only one heuristics dialog be open at a time.
#pragma once

#include "problems/chess_problem.h"

#include <atomic>

// The selection last confirmed with OK during the current solve (m_cKind 0: none). Written
// only by the thread that holds g_bHeuristicsDialogOpen.
extern THeuristicsSnapshot g_RememberedHeuristics;
extern std::atomic<bool> g_bHeuristicsDialogOpen;

// A solve starts: nothing is remembered, and the problem's prompt is the window's (if any).
void PrepareHeuristicsPrompt(TChessProblem& problem);
