// The FindMateFFM instances of kind 3.
#include "search_template/find_mate_ffm_node.h"

#define VELMORA_FFM_INSTANCE(K, LOG, VH, REG, CLAMP, DEPTH) \
    template int8_t FindMateFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint16_t);
VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_FFM_INSTANCE, 3)
// The blocked-figure probe (budget 4, pre-check of depth 3) and the save-queen probe's retry.
template int8_t FindMateFFM<3, false, 0, true, false, 3>(TChessboard*, uint16_t);
template int8_t FindMateFFM<3, false, 0, true, true, 0>(TChessboard*, uint16_t);
