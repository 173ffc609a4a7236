// The bounded forced-mate probes of the special-heuristic tests: the template's members that
// only the cut-off rules run, on the calling thread and without the moves log. Quicker-mate
// depths 3 and 0 are theirs alone.
#include "search_template/find_mate_ffm.h"

// The blocked-figure probe (budget 4): kind 3, with the quicker-mate pre-check of depth 3.
template int8_t FindMateFFM<3, false, 0, true, false, 3>(TChessboard*, uint16_t);
// The save-queen probe (budget 10): kind 0 with the depth clamp after a white queen move, no
// pre-check, no candidate evaluation, no progress entries.
template int8_t FindMateFFM<0, false, 0, true, true, 0>(TChessboard*, uint16_t);
// Its kind-3 retry of a refuted reply, at the probe's budget for that reply.
template int8_t FindMateFFM<3, false, 0, true, true, 0>(TChessboard*, uint16_t);
