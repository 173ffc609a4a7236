// The start board of a multithreaded problem: a plain board followed by the solving front
// end's thread bookkeeping.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"

#include <cstdint>
#include <vector>

class TSolvingRootBoard : public TChessboard {
public:
    uint16_t m_shThreadCount;
    uint32_t m_nCoreCount;
    std::vector<TChessboard*> m_vThreadBoards;
    uint64_t m_nCounters[2] = {0, 0};
    CCriticalSection m_csThreads{64000};
    // The thread count in force before the engine last forced another one; 0 until then.
    uint32_t m_nPreviousThreadCount = 0;

    TSolvingRootBoard(uint16_t threads, uint32_t cores, bool bNewAnalysisContext = true)
        : TChessboard(bNewAnalysisContext), m_shThreadCount(threads), m_nCoreCount(cores)
    {
    }
    TSolvingRootBoard(const TSolvingRootBoard&) = delete;
    TSolvingRootBoard& operator=(const TSolvingRootBoard&) = delete;
};
