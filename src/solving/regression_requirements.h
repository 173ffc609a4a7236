// What a problem of a regression test needs before it is solved.
#pragma once

class TChessProblem;

// The tablebase clauses (RequiresSyzygy, AllSolutionsRequiresSyzygy): met when the start
// position has usable precalculated data, or when it has at most seven men and the tablebase
// answer about it is at hand in its answer file (".lichess"), read now. A problem solved without
// that answer would be tested against a solve that could not have the data its answer comes
// from. Call while no tablebase query runs, on the window's thread.
bool IsTablebaseRequirementMet(TChessProblem& problem);

// The two halves of that check, so that a caller can wait for the running tablebase queries
// only when the answer file is to be read.
enum class ETablebaseRequirement { Met, NotMet, AskCache };
ETablebaseRequirement CheckTablebaseRequirementWithoutCache(TChessProblem& problem);
// The answer about the start position from its answer file: call while no query runs.
bool IsTablebaseAnswerCached(TChessProblem& problem);
