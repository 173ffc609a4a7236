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

int8_t StartMultithreadingLevel(TChessboard*, uint8_t, TMove*, uint8_t)
{
    // STAND-IN: the real launcher deals the moves to worker threads on cloned contexts and
    // combines their results; this starts none, so the node searches its moves itself.
    return RESULT_NOT_SPLIT;
}
