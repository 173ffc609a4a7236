// Stand-ins for routines and globals that other work of this session builds; each keeps the
// searches sound until the real one lands.
#include "board/chessboard.h"

// STAND-IN: the solving front end's watchdog sets the limit from the problem and the
// regression settings; with none set no pass is cut short.
std::atomic<int32_t> g_nSolvingTimeLimit{-1};
// STAND-IN: the solving front end publishes these for each run; the progress line shows them.
std::atomic<uint32_t> g_nConsoleProblemNumber{0};
std::atomic<bool> g_bMirroredRun{false};
std::atomic<int32_t> g_nConsoleSeconds{0};
