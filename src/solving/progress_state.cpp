/*
 * Holds the one shared atomic, which starts with no bits set.
 */
#include "solving/progress_state.h"

std::atomic<uint32_t> g_nShownSpecialHeuristics{0};
