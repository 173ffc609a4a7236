// A node searched as a scheduler worker of thread 3 has it (two threads per level), with two
// candidates for a split, one per worker: the tests of splits under scheduler workers share it.
#pragma once

#include "search/engine_control.h"
#include "search/search_setup.h"

#include <cstdint>

// The queen and bishop mate in 4 with the quiet Qd3 only; Qb1+ gives the queen away (Kxb1, and
// a lone bishop never mates).
inline const char* const QUEEN_BISHOP = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";

struct TSchedulerWorkerSetup : TSearchSetup {
    TChessboard* node = nullptr;
    TMove list[255];

    // The candidates are the key and the queen sacrifice.
    void SetUpWorker(int16_t schedulerNodePlies) { SetUpWorker(schedulerNodePlies, QUEEN_BISHOP, 7, "f5d3", "f5b1"); }

    // Another position, with its plies left and its two candidates.
    void SetUpWorker(int16_t schedulerNodePlies, const char* fen, uint16_t plies, const char* first, const char* second)
    {
        SetUpFen(fen, plies);
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Control.m_cThreadsPerLevel = 2;
        context.m_Pass.m_shThreadNumber = 3;
        context.m_Pass.m_shSchedulerNodePlies = schedulerNodePlies;
        list[0] = ParseMove(first);
        list[1] = ParseMove(second);
        ClearRegister();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
};
