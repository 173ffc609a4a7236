// The pool of solving slots that bounds the problems solved at the same time in
// multithreaded mode.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int SOLVING_SLOT_COUNT = 4;

// The leading bytes of a slot; the solve drivers add the list of key moves found so far.
struct TSolvingSlot {
    uint8_t m_cNextEntry;      // write index of the next key move, taken by atomic increment
    uint8_t m_cPublishedCount; // key moves recorded
    uint8_t m_cInUse;          // changed only by atomic exchange
    uint8_t m_cSpare;
};

struct TSolvingSlotPool {
    TSolvingSlot m_Slots[SOLVING_SLOT_COUNT];
    std::atomic<uint64_t> m_nUsedCount;
};

// Cleared before any thread starts.
extern TSolvingSlotPool g_SolvingSlots;
