// Globals of the solving front end that are not built yet; the pass drivers read them.
#include "board/chessboard.h"

// STAND-IN: the solving front end publishes these for each run; the progress line shows them.
std::atomic<uint32_t> g_nConsoleProblemNumber{0};
std::atomic<bool> g_bMirroredRun{false};
std::atomic<int32_t> g_nConsoleSeconds{0};
