#include "solving/heuristics_prompt.h"

#include "solving/solving_window.h"

THeuristicsSnapshot g_RememberedHeuristics{};
std::atomic<bool> g_bHeuristicsDialogOpen{false};

void PrepareHeuristicsPrompt(TChessProblem& problem)
{
    // Another solve may be in its dialog: its selection is simply no longer remembered.
    g_RememberedHeuristics.m_cKind = 0;
    problem.m_pfnHeuristicsDialog = HeuristicsDialogCallback();
}
