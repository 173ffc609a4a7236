// Small services around a solve: the tag of result lines, the figure-code test, the progress
// texts of a position and the thread-peek line.
#pragma once

#include "board/chessboard.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Display texts that could not be built whole because memory ran out.
extern std::atomic<uint64_t> g_nAllocationFailures;

// "SnglSolution," (modes 1 and 5) or "AllSolutions," (2 and 6) before the thread part.
void FormatSolveTag(std::string& out, uint8_t solveMode, uint64_t threads);
bool IsValidFigureCode(uint8_t code);
// The progress callback of solves without a window: the board's progress line on stdout.
void ReportProgressToConsole(TChessboard* board, const char* text);

// One move of the line of the peeked thread.
struct TPeekLineItem {
    TMove m_Move;
    std::string m_sText;
    uint16_t m_shSkipPly;      // plies left before the move
    uint16_t m_shPliesPlayed;  // plies played from the root when it was made
    int32_t m_nThreadNumber;
    uint8_t m_cFields[64];     // after the move
    int32_t m_rcItem[4];       // screen rectangle, filled by the drawing code
};

// Guarded by the progress display's lock.
extern std::vector<TPeekLineItem> g_vPeekLine;
