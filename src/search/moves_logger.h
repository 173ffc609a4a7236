// The moves logs, "MovesLogger_problem<number>_thread<thread>.log" in the user's data folder: one
// per problem and search thread; the board writes its lines (TChessboard::LogMove, LogText, LogResult).
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"

#include <cstdint>
#include <string>

// Serialises every write to any moves log and the opening of the files.
extern CCriticalSection g_csMovesLog;

// Opens the log of the context's thread unless it is open already; a file that cannot be
// opened leaves m_pMovesLog null.
void OpenMovesLog(TAnalysisContext& context);
// The text of a result line at ply index d (the tabs not included).
std::string FormatMovesLogResult(uint16_t d, int8_t code, int32_t doubtfulReason);
