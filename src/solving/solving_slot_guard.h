// Taking and giving back one of the four solving slots of g_SolvingSlots.
#pragma once

#include "problems/solving_slots.h"

// The slot an all-solutions solve holds; the destructor gives it back.
struct TSolvingSlotGuard {
    TSolvingSlotPool* m_pPool = &g_SolvingSlots;
    TSolvingSlot* m_pSlot = nullptr;
    TSolvingSlot** m_pOwnerSlot = nullptr;

    TSolvingSlotGuard() = default;
    ~TSolvingSlotGuard();
    TSolvingSlotGuard(const TSolvingSlotGuard&) = delete;
    TSolvingSlotGuard& operator=(const TSolvingSlotGuard&) = delete;
};

// Takes a free slot into the guard and *pOwnerSlot; null in both when all four are in use.
void AcquireSolvingSlot(TSolvingSlotGuard& guard, TSolvingSlot** pOwnerSlot);
// Gives the guard's slot back (nothing when it holds none).
void ReleaseSolvingSlot(TSolvingSlotGuard& guard);
