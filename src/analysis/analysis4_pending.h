// Types that other work of this session provides; here until the real ones land.
#pragma once

#include "board/field_sets.h"
#include "board/locks.h"

#include <cstdint>
#include <map>

// The fields a king on a field may step to (no entry: no restriction), shared by the search
// threads of a problem: look-ups hold the lock shared, assignment exclusively.
struct TKingStepMap {
    mutable CSharedSpinLock m_Lock;
    std::map<uint8_t, TSmallFieldSet> m_mapSteps;
};
