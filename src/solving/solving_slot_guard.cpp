/*
 * Claims a solving slot through an atomic exchange on its in-use byte and gives it back on release
 * or in the guard's destructor. The guard writes to the owner's pointer on release, so that
 * pointer must outlive it.
 */
#include "solving/solving_slot_guard.h"

#include <atomic>

namespace {

std::atomic_ref<uint8_t> Byte(uint8_t& byte)
{
    return std::atomic_ref<uint8_t>(byte);
}

} // namespace

TSolvingSlotGuard::~TSolvingSlotGuard()
{
    ReleaseSolvingSlot(*this);
}

void AcquireSolvingSlot(TSolvingSlotGuard& guard, TSolvingSlot** pOwnerSlot)
{
    guard.m_pOwnerSlot = pOwnerSlot;
    guard.m_pSlot = nullptr;
    if (pOwnerSlot)
        *pOwnerSlot = nullptr;
    TSolvingSlotPool& pool = *guard.m_pPool;
    while (pool.m_nUsedCount.load() < SOLVING_SLOT_COUNT) {
        for (TSolvingSlot& slot : pool.m_Slots) {
            // Only the thread that reads back 0 has taken the slot, so two threads cannot get the
            // same one.
            if (Byte(slot.m_cInUse).exchange(1) != 0)
                continue;
            Byte(slot.m_cNextEntry).exchange(0);
            Byte(slot.m_cPublishedCount).exchange(0);
            pool.m_nUsedCount.fetch_add(1);
            guard.m_pSlot = &slot;
            if (pOwnerSlot)
                *pOwnerSlot = &slot;
            return;
        }
        // Another thread is between taking a flag and counting it: read the count again.
    }
}

void ReleaseSolvingSlot(TSolvingSlotGuard& guard)
{
    if (!guard.m_pSlot)
        return;
    // Cleared before the flag drops, so the owner's pointer does not name a slot another thread
    // has taken.
    if (guard.m_pOwnerSlot)
        *guard.m_pOwnerSlot = nullptr;
    Byte(guard.m_pSlot->m_cInUse).exchange(0);
    guard.m_pPool->m_nUsedCount.fetch_sub(1);
    guard.m_pSlot = nullptr;
}
