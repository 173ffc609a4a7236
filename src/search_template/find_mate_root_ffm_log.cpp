// The FindForcedMate root-move loops that write the moves log.
#include "search_template/find_mate_root_ffm_loop.h"

#define VELMORA_ROOT_FFM_COPY(kind, vh, log) template uint8_t FindMateRootFFM<kind, vh, log>(TChessboard*, uint16_t);
VELMORA_ROOT_FFM_COPIES(VELMORA_ROOT_FFM_COPY, true)
