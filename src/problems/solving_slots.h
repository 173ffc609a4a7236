// The pool of solving slots that bounds the problems solved at the same time in
// multithreaded mode.
#pragma once

#include "board/figures.h"

#include <atomic>
#include <cstdint>

constexpr int SOLVING_SLOT_COUNT = 4;

// A slot with the key moves found so far: searches read the list without a lock up to the
// published count, so an entry is written before the count covers it.
struct TSolvingSlot {
    uint8_t m_cNextEntry;      // write index of the next key move, taken by atomic increment
    uint8_t m_cPublishedCount; // key moves recorded
    uint8_t m_cInUse;          // changed only by atomic exchange
    uint8_t m_cSpare;
    TMove m_Moves[255];
};

// The slot's published list holds the move (from, to and promotion type).
bool ContainsMove(const TSolvingSlot* slot, const TMove* move);

struct TSolvingSlotPool {
    TSolvingSlot m_Slots[SOLVING_SLOT_COUNT];
    std::atomic<uint64_t> m_nUsedCount;
};

// Cleared before any thread starts.
extern TSolvingSlotPool g_SolvingSlots;
