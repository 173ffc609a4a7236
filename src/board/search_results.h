// The results of the mate searches.
#pragma once

#include <cstdint>

constexpr int8_t RESULT_MATE = 1;
constexpr int8_t RESULT_NO_MATE = 0;
constexpr int8_t RESULT_DOUBTFUL = -1;       // a special heuristic kept some moves from being searched
constexpr int8_t RESULT_REFUTED = -2;        // a defence step's "no mate": a reply refutes the White move
constexpr int8_t RESULT_REPETITION = -3;     // the earlier occurrence's plies left travel in m_shRepetitionPlies
// For the moves log only: a FindForcedMate line ended by its move budget, not by the stipulation.
constexpr int8_t RESULT_END_OF_FFM_DEPTH = -4;
constexpr int8_t RESULT_NOT_SPLIT = -128;    // a launcher that started no worker
