// What a problem of a regression test needs before it is solved.
#pragma once

class TChessProblem;

// The tablebase clauses (RequiresSyzygy, AllSolutionsRequiresSyzygy): met when the start
// position has usable precalculated data, or when it has at most seven men and the tablebase
// answer about it is at hand in its answer file (".lichess"), read now. A problem solved without
// that answer would be tested against a solve that could not have the data its answer comes
// from. Call while no tablebase query runs, on the window's thread.
bool IsTablebaseRequirementMet(TChessProblem& problem);
