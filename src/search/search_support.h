// Support routines of the solving passes and the best-defence analysis: the root-task table of
// the multithreaded pass driver and the per-reply statistics of the root defence step.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "problems/chess_problem.h"

#include <cstdint>
#include <vector>

// The multithreaded pass driver's root record: the root board and one task per root move.
struct TPassRootTasks {
    TChessboard m_RootBoard;
    std::vector<TMove> m_vTasks;
    std::vector<uint8_t> m_vTaskStates;    // 254 at pass start; open while the sign bit is set
    std::vector<uint8_t> m_vTaskWorkers; // workers on the task
    std::vector<uint8_t> m_vTaskLevels;   // pass level the task has reached
    CCriticalSection m_csTasks;
};

// For the open task of the lowest level: that level less its workers; 255 when none is open.
uint8_t GetMinimumRunningThreadMargin(TPassRootTasks* tasks);

// Kept by the root defence step of the best-defence analysis while it searches one reply.
struct TReplyTimingRecord {
    TMove m_Move;
    TChessProblem* m_pProblem;
    TMoveStatistics* m_pList;
    uint64_t m_nStartNodeCount; // the problem's m_nNodeCount2 when the reply was made
    uint32_t m_nStartTick;      // milliseconds
    uint8_t m_bQuickMate;
    uint8_t m_bCancelled;       // the reply refuted the line at once: no entry
};

// Milliseconds of a 32-bit tick count.
uint32_t GetTickCount32();

// Turns the record into a statistics entry of its list (nodes and milliseconds spent on the
// reply) and releases it; a null record is accepted.
void RecordFindMateMoveStatistics(TReplyTimingRecord* record);
