// The start board of a multithreaded problem: a plain board followed by the solving front
// end's thread bookkeeping.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "platform/processor_count.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TMultithreadedChessboard : public TChessboard {
public:
    // The machine's logical processors when the board was built.
    uint16_t m_shProcessorCount;
    uint16_t m_shThreadCount;
    std::vector<TChessboard*> m_vThreadBoards;
    uint64_t m_nCounters[2] = {0, 0};
    CCriticalSection m_csThreads{64000};
    // The thread count in force before the engine last forced another one; 0 until then.
    uint32_t m_nPreviousThreadCount = 0;

    explicit TMultithreadedChessboard(uint16_t threads, bool bNewAnalysisContext = true)
        : TChessboard(bNewAnalysisContext),
          m_shProcessorCount(static_cast<uint16_t>(std::min<uint64_t>(GetProcessorCount(true, true), UINT16_MAX))),
          m_shThreadCount(threads)
    {
    }
    TMultithreadedChessboard(const TMultithreadedChessboard&) = delete;
    TMultithreadedChessboard& operator=(const TMultithreadedChessboard&) = delete;

    // The engine's count replaces the current one, which is kept as the previous count.
    void ForceThreadCount(uint16_t threads)
    {
        m_nPreviousThreadCount = m_shThreadCount;
        m_shThreadCount = threads;
    }
};
