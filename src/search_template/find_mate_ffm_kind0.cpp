// The FindMateFFM instances of kind 0.
#include "search_template/find_mate_ffm_node.h"

#define VELMORA_FFM_INSTANCE(K, LOG, VH, REG, CLAMP, DEPTH) \
    template int8_t FindMateFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint16_t);
VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_FFM_INSTANCE, 0)
// The save-queen probe of the doubt test (budget 10, queen clamp, no pre-check).
template int8_t FindMateFFM<0, false, 0, true, true, 0>(TChessboard*, uint16_t);
