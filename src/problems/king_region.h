// The king-region machinery of the sea-snake heuristic: the step map of king routes, the region
// record of one position class, and the per-problem cache of those records.
#pragma once

#include "board/field_sets.h"
#include "board/locks.h"
#include "platform/critical_section.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TChessboard;

// Per field, the fields a king standing there may step to; absent fields are unrestricted.
// Route searches read it under the shared side of its lock.
class TKingStepMap {
public:
    TKingStepMap() = default;
    TKingStepMap(const TKingStepMap& other) { Assign(other); }
    TKingStepMap& operator=(const TKingStepMap& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    void Set(uint8_t field, const TSmallFieldSet& steps);
    // The restriction of the field, copied out under the lock; false when there is none.
    bool Find(uint8_t field, TSmallFieldSet& steps) const;
    bool HasKey(uint8_t field) const;
    bool IsEmpty() const;

private:
    void Assign(const TKingStepMap& other);

    mutable CSharedSpinLock m_Lock;
    std::map<uint8_t, TSmallFieldSet> m_Map;
};

// Field-map values of the king-region machinery.
constexpr int8_t KING_MAP_CLOSED = 0;
constexpr int8_t KING_MAP_BEHIND_PAWNS = -1; // enterable only past the guarding black pawns
constexpr int8_t KING_MAP_OPEN = 1;
constexpr int8_t KING_MAP_TRIANGLE = 2; // open and part of a tempo triangle

struct TKingRegion {
    int8_t m_cFieldMap[64];
    int8_t m_cRouteLength[64]; // -1 none
    uint8_t m_cFirstStep[64];  // 255 none
    uint8_t m_cRegionFields[64];
    uint8_t m_cRegionFieldCount;
    uint8_t m_bProvisional;
    TKingStepMap m_StepMap;

    void Init();
    void Assign(const TKingRegion& source);
    bool IsRegionField(uint8_t field) const;
    // Fills the region from the white king's field, the routes to the approach field and the
    // tempo triangles.
    void Compute(TChessboard& board, uint8_t approachField);
    static void FloodFill(const TChessboard& board, TFieldSet& set, uint8_t field, const int8_t* map, uint8_t* path,
                          int depth);
};

// The records of one problem, keyed by the position without the white king and the pendulum
// figure. A published record never changes: a recomputation publishes a new record and the old
// one stays alive with the cache, so a reader holding a pointer never sees a half-written record.
class TKingRegionCache {
public:
    using TKey = std::array<uint8_t, 64>;

    static TKey MakeKey(const TChessboard& board, uint8_t fieldA, uint8_t fieldB);

    const TKingRegion* Find(TChessboard& board, uint8_t fieldA, uint8_t fieldB);
    void Add(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB, uint8_t approachField,
             const TKingStepMap& stepMap);
    void Replace(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB, uint8_t approachField,
                 const TKingStepMap& stepMap);
    const TKingRegion* FindOrBuild(TChessboard& board, uint8_t pendulumField2, uint8_t pendulumField1);
    size_t Size() const;
    // Forgets the records for a new run; the published ones stay alive with the cache.
    void Clear();
    // The records of another problem's cache, each as a record of this cache's own (a trial
    // pass on a problem's copy starts from what the problem's solve has learnt).
    void CopyFrom(const TKingRegionCache& source);

private:
    template <bool bAlways>
    void Store(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB, uint8_t approachField,
               const TKingStepMap& stepMap);

    std::map<TKey, const TKingRegion*> m_Records;
    std::vector<std::unique_ptr<TKingRegion>> m_Owned; // every record ever published
};

// The result of a king-region probe: the field map of the white king's region (values as in
// TKingRegion) and a route that callers may fill.
struct TKingRegionProbe {
    int8_t m_cFieldMap[64];
    uint8_t m_cRoute[64];
    uint8_t m_cRouteLength;
    uint16_t m_shWord;
};

// One lock for the caches of all problems; re-entrant.
extern CCriticalSection g_csKingRegionCache;
