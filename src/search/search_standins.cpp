#include "search/search_standins.h"

#include "search/results.h"
#include "search/search_internal.h"

int EvaluateCandidateMoves(TChessboard*, int count, TMove*, int* settled, uint8_t* marked, uint8_t, bool* rerun)
{
    // STAND-IN: the real evaluation probes the registers and short mates, drops the moves the
    // special heuristics forbid and orders the rest; this keeps the list as it is.
    *settled = 0;
    *marked = 0;
    if (rerun)
        *rerun = false;
    return count;
}

