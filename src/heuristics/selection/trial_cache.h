// The heuristic selection's cache of trial searches: one entry per (SH set, parameters key) of a
// trial, kept for one selection so that no set is searched twice to the same depth.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

struct THeuristicTrialEntry {
    bool m_bFailed = false; // the trial search answered something other than "no mate"
    uint8_t m_cDepth = 0;   // the deepest trial depth stored for the pair
};

struct THeuristicTrialCache {
    std::map<std::pair<uint32_t, uint32_t>, THeuristicTrialEntry> m_Entries;
};
