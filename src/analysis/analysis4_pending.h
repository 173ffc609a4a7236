// Types that other work of this session provides; here until the real ones land.
#pragma once

#include "board/field_sets.h"
#include "board/locks.h"

#include <cstdint>
#include <map>

// The fields a king on a field may step to (no entry: no restriction), shared by the search
// threads of a problem: look-ups hold the lock shared, assignment exclusively.
class TKingStepMap {
public:
    void Set(uint8_t field, const TSmallFieldSet& steps)
    {
        CSharedSpinLock::LockExclusive lock(m_Lock);
        m_Map[field] = steps;
    }
    // The restriction of the field, copied out under the lock; false when there is none.
    bool Find(uint8_t field, TSmallFieldSet& steps) const
    {
        CSharedSpinLock::LockShared lock(m_Lock);
        const auto entry = m_Map.find(field);
        if (entry == m_Map.end())
            return false;
        steps = entry->second;
        return true;
    }

private:
    mutable CSharedSpinLock m_Lock;
    std::map<uint8_t, TSmallFieldSet> m_Map;
};
