/*
 * Holds the single slot pool, zeroed at compile time by constinit.
 */
#include "search/solving_slots.h"

constinit TSolvingSlotPool g_SolvingSlots{};
