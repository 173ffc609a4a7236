/*
 * Reads the root-task table under its lock for the margin query, and turns one reply's start
 * values into a statistics entry by subtracting them from the current counts.
 */
#include "search/search_support.h"
#include "board/locks.h"

#include <algorithm>
#include <chrono>

uint8_t GetMinimumRunningThreadMargin(TPassRootTasks* tasks)
{
    CCriticalSectionGuard guard(tasks->m_csTasks);
    uint8_t result = 255;
    // The shortest of the four vectors bounds the loop, so an index stays valid in each of them.
    const size_t count = std::min({tasks->m_vTasks.size(), tasks->m_vTaskStates.size(), tasks->m_vTaskWorkers.size(),
                                   tasks->m_vTaskLevels.size()});
    for (size_t i = 0; i < count; ++i) {
        if (!(tasks->m_vTaskStates[i] & 0x80))
            continue;
        const uint8_t level = tasks->m_vTaskLevels[i];
        if (level < result)
            result = static_cast<uint8_t>(level - tasks->m_vTaskWorkers[i]);
    }
    return result;
}

uint32_t GetTickCount32()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RecordFindMateMoveStatistics(TReplyTimingRecord* record)
{
    if (!record)
        return;
    if (!record->m_bCancelled && record->m_pList) {
        // Unsigned subtraction stays right across one wrap of the 32-bit tick: from 4294967290 to
        // 10 gives 16.
        const uint32_t elapsed = GetTickCount32() - record->m_nStartTick;
        const uint64_t nodes = record->m_pProblem->Solving().m_nNodeCount2.load(std::memory_order_relaxed) - record->m_nStartNodeCount;
        TMoveStatistics& list = *record->m_pList;
        // Just a list with m_bUnique set drops a repeated move; the entry already there stays.
        const bool bListed = list.m_bUnique && std::any_of(list.m_vEntries.begin(), list.m_vEntries.end(), [&](const TMoveStatisticsEntry& e) {
                                 return AreMovesEqual(e.m_Move, record->m_Move);
                             });
        if (!bListed)
            list.m_vEntries.push_back({record->m_Move, static_cast<int64_t>(nodes), elapsed, record->m_bQuickMate});
    }
    // Cancelled records are released too, so the caller must not touch the pointer afterwards.
    delete record;
}
