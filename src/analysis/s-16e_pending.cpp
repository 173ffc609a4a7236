// Answers of searches that are not built yet, for the probes that rely on them.
#include "board/chessboard.h"

// STAND-IN: FindMateNearLeaves is still a stand-in, so its "no mate" is not taken as proven
// and no probe built on it stores a "no mate" in the temporary register; with the real search
// (whose "no mate" is proven) this answers true.
bool IsNearLeavesNoMateProven() { return false; }
