// State the progress display shares with the rest of the program.
#pragma once

#include <atomic>
#include <cstdint>

// The special-heuristic bits of the board the progress display showed last; written by the
// display from a solving thread, read anywhere.
extern std::atomic<uint32_t> g_nShownSpecialHeuristics;
