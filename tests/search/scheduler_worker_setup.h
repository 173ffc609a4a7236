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
    void SetUpWorker(int16_t schedulerNodePlies)
    {
        SetUpFen(QUEEN_BISHOP, 7);
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Control.m_cThreadsPerLevel = 2;
        context.m_Pass.m_nThreadNumber = 3;
        context.m_Pass.m_shSchedulerNodePlies = schedulerNodePlies;
        list[0] = ParseMove("f5d3");
        list[1] = ParseMove("f5b1");
        ClearRegister();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
};
