// The FindMateFFM instances of kind 6.
#include "search_template/find_mate_ffm_node.h"

// Compiles all 48 regular kind-6 instances, entry and thread tuples alike, with no extra probes.
#define VELMORA_FFM_INSTANCE(K, LOG, VH, REG, CLAMP, DEPTH) \
    template int8_t FindMateFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint16_t);
VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(VELMORA_FFM_INSTANCE, 6)

