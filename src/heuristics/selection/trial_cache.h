// The heuristic selection's cache of trial searches: one entry per set and parameter key, so
// that the trials of one pass never search the same set twice to the same depth.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

struct THeuristicTrialCacheEntry {
    bool m_bFailed = false; // the trial search's answer was not RESULT_NO_MATE
    uint8_t m_cDepth = 0;   // the deepest trial stored for the key pair; 0 for a new entry
};

struct THeuristicTrialCache {
    // Keyed by (SH set, heuristic-parameters key), both unsigned.
    std::map<std::pair<uint32_t, uint32_t>, THeuristicTrialCacheEntry> m_mapEntries;

    // The entry of the pair, or null.
    const THeuristicTrialCacheEntry* Find(uint32_t nSet, uint32_t nKey) const
    {
        const auto it = m_mapEntries.find({nSet, nKey});
        return it == m_mapEntries.end() ? nullptr : &it->second;
    }
    // Creates the entry when missing; a deeper trial overwrites answer and depth.
    void Store(uint32_t nSet, uint32_t nKey, uint8_t depth, bool bFailed)
    {
        THeuristicTrialCacheEntry& entry = m_mapEntries[{nSet, nKey}];
        if (depth > entry.m_cDepth) {
            entry.m_bFailed = bFailed;
            entry.m_cDepth = depth;
        }
    }
    void Clear() { m_mapEntries.clear(); }
};
