// Process-wide tables and values built before any thread starts and read without locks.
#pragma once

#include "platform/system_info.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Field-pair lines, indexed [to * 64 + from]: FIELD_PAIR_NEAR for the same or neighbouring
// fields, else the offset of the pair's list in g_pFieldPairLineData, plus FIELD_PAIR_ALIGNED
// when from and to share a rank, file or diagonal. A list is a count byte and that many fields:
// the fields on the rays from `from` (the ray towards `to` and the opposite ray left out for an
// aligned pair) that share a rank, file or diagonal with `to`, the first of each ray with
// FIELD_PAIR_RAY_START added.
constexpr uint16_t FIELD_PAIR_NEAR = 0xFFFF;
constexpr uint16_t FIELD_PAIR_ALIGNED = 0x8000;
constexpr uint8_t FIELD_PAIR_RAY_START = 64;
constexpr std::size_t FIELD_PAIR_LINE_DATA_SIZE = 25924;

extern const std::array<uint16_t, 64 * 64> g_FieldPairLines;
extern const uint8_t* const g_pFieldPairLineData;

// Figure code of a letter (KQRBNP white, kqrbnp black), 0 for every other byte.
extern const std::array<uint8_t, 256> g_FigureCodeOfLetter;

// Taken from the machine by an initialiser that runs ahead of the ordinary static
// initialisers, so those may read them too.
extern TMemoryStatus g_MemoryStatusAtStart;
extern unsigned g_nPhysicalCores;
extern unsigned g_nLogicalProcessors;
extern unsigned g_nThreadsPerLevel; // the default; the shell and the settings change it later
// Tick (ms) of the last progress repaint; starts 3.6 s in the past so the first report repaints.
extern std::atomic<uint64_t> g_nLastProgressPaintTick;
