/*
 * Defines the shared slot pool and the lock-free lookup in a slot's published moves.
 */
#include "problems/solving_slots.h"

#include <atomic>

constinit TSolvingSlotPool g_SolvingSlots{};

bool ContainsMove(const TSolvingSlot* slot, const TMove* move)
{
    // A single acquire load fixes the loop's bound, even if more moves are published meanwhile.
    const uint8_t published = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(slot->m_cPublishedCount)).load(std::memory_order_acquire);
    for (int i = 0; i < published; ++i)
        if (AreMovesEqual(slot->m_Moves[i], *move))
            return true;
    return false;
}
