// Searches of the mate-search subsystem that are not built yet.
#include "board/chessboard.h"
#include "search/results.h"

// STAND-IN: the real sequential search runs FindMate's steps on one thread with the node
// counters and leaves the mating move in m_MatingMove; this one finds no mate.
int8_t FindMateSequentialWithCounters(TChessboard*, bool) { return RESULT_NO_MATE; }

// STAND-IN: the real defence step answers every Black reply with the global register's
// precalculated results and the search within the budget; this one proves no mate.
int8_t TChessboard::SearchDefenceWithGlobalRegister(uint16_t) { return RESULT_NO_MATE; }
