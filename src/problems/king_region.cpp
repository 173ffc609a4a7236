// King regions of the sea-snake heuristic and their per-problem cache.
#include "problems/king_region.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstring>

CCriticalSection g_csKingRegionCache(4000);

namespace {

// Holds the cache lock for a scope, so that early returns release it too. It can't be copied,
// because a second destructor would leave the lock once more than it was entered.
class TCacheSection {
public:
    TCacheSection() { g_csKingRegionCache.Enter(); }
    TCacheSection(const TCacheSection&) = delete;
    TCacheSection& operator=(const TCacheSection&) = delete;
    ~TCacheSection() { g_csKingRegionCache.Leave(); }
};

} // namespace

void TKingStepMap::Set(uint8_t field, const TSmallFieldSet& steps)
{
    CSharedSpinLock::LockExclusive guard(m_Lock);
    m_Map[field] = steps;
}

// When the field has no entry, steps keeps what the caller had in it.
bool TKingStepMap::Find(uint8_t field, TSmallFieldSet& steps) const
{
    CSharedSpinLock::LockShared guard(m_Lock);
    const auto it = m_Map.find(field);
    if (it == m_Map.end())
        return false;
    steps = it->second;
    return true;
}

bool TKingStepMap::HasKey(uint8_t field) const
{
    CSharedSpinLock::LockShared guard(m_Lock);
    return m_Map.count(field) != 0;
}

bool TKingStepMap::IsEmpty() const
{
    CSharedSpinLock::LockShared guard(m_Lock);
    return m_Map.empty();
}

void TKingStepMap::Assign(const TKingStepMap& other)
{
    // The source is copied under its own lock and swapped in under ours, so the two locks are
    // never held together and crosswise assignments can't deadlock. After the swap this local
    // holds the old map, which is freed once the exclusive lock is released.
    std::map<uint8_t, TSmallFieldSet> copy;
    {
        CSharedSpinLock::LockShared guard(other.m_Lock);
        copy = other.m_Map;
    }
    CSharedSpinLock::LockExclusive guard(m_Lock);
    m_Map.swap(copy);
}

void TKingRegion::Init()
{
    std::memset(m_cFieldMap, 0, sizeof m_cFieldMap);
    // Filling with 0xFF bytes gives -1 in the signed array and 255 in the unsigned ones, the
    // values that mean none.
    std::memset(m_cRouteLength, -1, sizeof m_cRouteLength);
    std::memset(m_cFirstStep, 0xFF, sizeof m_cFirstStep);
    std::memset(m_cRegionFields, 0xFF, sizeof m_cRegionFields);
    m_cRegionFieldCount = 0;
    m_bProvisional = 0;
    m_StepMap = TKingStepMap();
}

// Find and CopyFrom call this on a new record without Init, so a field added to the struct must be
// copied here as well as set in Init.
void TKingRegion::Assign(const TKingRegion& source)
{
    std::memcpy(m_cFieldMap, source.m_cFieldMap, 64);
    std::memcpy(m_cRouteLength, source.m_cRouteLength, 64);
    std::memcpy(m_cFirstStep, source.m_cFirstStep, 64);
    std::memcpy(m_cRegionFields, source.m_cRegionFields, 64);
    m_cRegionFieldCount = source.m_cRegionFieldCount;
    m_bProvisional = source.m_bProvisional;
    m_StepMap = source.m_StepMap;
}

bool TKingRegion::IsRegionField(uint8_t field) const
{
    return std::find(m_cRegionFields, m_cRegionFields + m_cRegionFieldCount, field) != m_cRegionFields + m_cRegionFieldCount;
}

// Depth-first walk from field; set must be empty at the first call. It holds all fields reached so
// far, while path holds just the chain from the start to the current field. Every level adds a new
// field to set, so depth stays below 64 and path can't overflow.
void TKingRegion::FloodFill(const TChessboard& board, TFieldSet& set, uint8_t field, const int8_t* map, uint8_t* path,
                            int depth)
{
    set.Add(field);
    path[depth] = field;
    // A black pawn no longer guards once the path has crossed its field, as the king would have
    // captured it there.
    auto onPath = [&](int pawn) { return std::find(path, path + depth + 1, static_cast<uint8_t>(pawn)) != path + depth + 1; };
    for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const uint8_t next = static_cast<uint8_t>(f + 8 * r);
        if (set.Contains(next))
            continue;
        // A refused field isn't added to set, so a later path that has captured the guarding pawn
        // may still enter it.
        if (map[next] == KING_MAP_BEHIND_PAWNS) {
            bool bGuarded = false;
            // Black pawns capture towards lower ranks, so the guards stand one rank up on the
            // neighbouring files: e5 (36) is guarded from d6 (43) and f6 (45). The board test
            // stops the index from wrapping round at the edge files.
            for (int side : {-1, 1})
                if (IsOnBoard(f + side, r + 1) && board.m_cFields[next + 8 + side] == BLACK_PAWN && !onPath(next + 8 + side))
                    bGuarded = true;
            if (bGuarded)
                continue;
        } else if (map[next] < KING_MAP_OPEN)
            continue;
        FloodFill(board, set, next, map, path, depth + 1);
    }
}

// Needs the field map and step map filled beforehand, and changes the field map by marking
// triangles. It may run again on a filled record: the new region is added to the old one.
void TKingRegion::Compute(TChessboard& board, uint8_t approachField)
{
    TFieldSet set;
    uint8_t path[64];
    FloodFill(board, set, static_cast<uint8_t>(board.WhiteKingField()), m_cFieldMap, path, 0);
    for (int i = 0; i < set.m_cCount; ++i)
        if (!IsRegionField(set.m_cFields[i]) && m_cRegionFieldCount < 64)
            m_cRegionFields[m_cRegionFieldCount++] = set.m_cFields[i];

    // With no approach field the loop doesn't run, and route lengths and first steps stay as they
    // were.
    for (int i = 0; i < set.m_cCount && approachField < 64; ++i) {
        const uint8_t b = set.m_cFields[i];
        uint8_t route[64];
        const uint8_t length = board.CanKingWalkTo(FileOf(b), RankOf(b), FileOf(approachField), RankOf(approachField),
                                                   m_cFieldMap, route, &m_StepMap);
        m_cRouteLength[b] = length == 255 ? -1 : static_cast<int8_t>(length);
        // A one-step route goes straight to the approach field; a longer one takes its first step
        // from route[1]. Length 0 leaves the entry unchanged.
        if (length != 255 && length >= 1)
            m_cFirstStep[b] = length == 1 ? approachField : route[1];
    }

    // Tempo triangles: three mutually adjacent fields; the fields farther from the approach field
    // than the nearest of the three are marked.
    for (int F = 0; F < 64; ++F) {
        // Swaps file and rank, so F = 1 visits a2 (8) before b1. The order matters because marks
        // set during the scan affect later pairs.
        const int field = FileOf(F) * 8 + RankOf(F); // file-major order
        if (m_cFieldMap[field] < KING_MAP_OPEN)
            continue;
        const int ff = FileOf(field), fr = RankOf(field);
        for (const int neighbour : KING_NEIGHBOURS[field]) {
            const int df = FileOf(neighbour) - ff, dr = RankOf(neighbour) - fr;
            // A neighbour already marked as a triangle field is passed over here, though it can
            // still serve as the first or third field.
            if (m_cFieldMap[neighbour] != KING_MAP_OPEN)
                continue;
            // The candidates are the fields adjacent to both. A straight pair has up to four,
            // fewer at an edge; a diagonal pair has two, such as a2 and b1 for a1 and b2. The
            // first open one is taken.
            int candidates[4], n = 0;
            if (df == 0) {
                if (ff > 0) {
                    candidates[n++] = field - 1;
                    candidates[n++] = neighbour - 1;
                }
                if (ff < 7) {
                    candidates[n++] = field + 1;
                    candidates[n++] = neighbour + 1;
                }
            } else if (dr == 0) {
                if (fr > 0) {
                    candidates[n++] = field - 8;
                    candidates[n++] = neighbour - 8;
                }
                if (fr < 7) {
                    candidates[n++] = field + 8;
                    candidates[n++] = neighbour + 8;
                }
            } else {
                candidates[n++] = ff + 8 * RankOf(neighbour);
                candidates[n++] = FileOf(neighbour) + 8 * fr;
            }
            int third = -1;
            for (int i = 0; i < n && third < 0; ++i)
                if (m_cFieldMap[candidates[i]] >= KING_MAP_OPEN)
                    third = candidates[i];
            if (third < 0)
                continue;
            const int triangle[3] = {field, neighbour, third};
            const int8_t least = std::min({m_cRouteLength[field], m_cRouteLength[neighbour], m_cRouteLength[third]});
            // Lengths 2, 3 and 3 mark the two fields with 3; three equal lengths mark all of them.
            // Without any routes all lengths are -1 and so equal.
            const bool bEqual = m_cRouteLength[field] == m_cRouteLength[neighbour] &&
                                m_cRouteLength[neighbour] == m_cRouteLength[third];
            for (int x : triangle)
                if (bEqual || m_cRouteLength[x] > least)
                    m_cFieldMap[x] = KING_MAP_TRIANGLE;
        }
    }
}

// The key is the board's 64 fields with the white king and at most one further figure blanked, so
// positions differing just in where these two stand share a record. The figure is sought through
// the context's pendulum fields if set, then on the two given fields, then beside them.
TKingRegionCache::TKey TKingRegionCache::MakeKey(const TChessboard& board, uint8_t fieldA, uint8_t fieldB)
{
    TKey key;
    std::memcpy(key.data(), board.m_cFields, 64);
    for (int i = 0; i < 64; ++i)
        if (key[i] == WHITE_KING) {
            key[i] = 0;
            break;
        }
    const TAnalysisContext* context = board.m_pAnalysisContext;
    if (context && context->m_cSeaSnakePendulumField2 != NO_FIELD) {
        const uint8_t figure = context->m_SeaSnake.m_cSeaSnakePendulumFigure;
        const uint8_t f2 = context->m_cSeaSnakePendulumField2, f1 = context->m_cSeaSnakePendulumField1;
        uint8_t at = NO_FIELD;
        if (f2 < 64 && board.m_cFields[f2] == figure)
            at = f2;
        else if (f1 < 64 && board.m_cFields[f1] == figure)
            at = f1;
        else {
            // The figure stands on neither pendulum field, so the board is searched for it. If
            // that fails too, the key keeps all figures except the white king.
            TSeaSnakeRecord record = context->SeaSnakeRecord();
            record.m_cFigure = figure;
            at = FindSeaSnakePendulumFigure(board, record);
        }
        if (at < 64)
            key[at] = 0;
        return key;
    }
    for (uint8_t field : {fieldA, fieldB})
        if (field < 64 && (board.m_cFields[field] & FIGURE_BLACK) && board.m_cFields[field] != BLACK_PAWN) {
            key[field] = 0;
            return key;
        }
    // A black line figure beside one field that could swing to the other.
    for (auto [field, other] : {std::pair{fieldB, fieldA}, {fieldA, fieldB}}) {
        if (field >= 64 || other >= 64)
            continue;
        for (const int z : KING_NEIGHBOURS[field]) {
            const int df = FileOf(z) - FileOf(field), dr = RankOf(z) - RankOf(field);
            const uint8_t code = board.m_cFields[z];
            if (!(code & FIGURE_BLACK))
                continue;
            const bool sharesLine = FileOf(z) == FileOf(other) || RankOf(z) == RankOf(other);
            // Example with field d4 and other e3: a bishop on e5 touches d4 diagonally and shares
            // the e-file with e3, and a rook on d5 touches d4 straight and shares no line with e3.
            // Either is blanked.
            if (((code & FIGURE_BISHOP) && df && dr && sharesLine) || ((code & FIGURE_ROOK) && (!df || !dr) && !sharesLine)) {
                key[z] = 0;
                return key;
            }
        }
    }
    return key;
}

// A lookup that may also publish: the key ignores the white king, so the stored region may not
// contain his present field. The pointer returned stays valid as long as the cache, since m_Owned
// keeps replaced records.
const TKingRegion* TKingRegionCache::Find(TChessboard& board, uint8_t fieldA, uint8_t fieldB)
{
    const TKey key = MakeKey(board, fieldA, fieldB);
    TCacheSection section;
    const auto it = m_Records.find(key);
    if (it == m_Records.end())
        return nullptr;
    const TKingRegion* record = it->second;
    const uint8_t king = static_cast<uint8_t>(board.WhiteKingField());
    if (record->m_cRegionFieldCount == 0 || !record->IsRegionField(king)) {
        // Extend a copy and publish it: readers of the old record keep a whole one.
        auto extended = std::make_unique<TKingRegion>();
        // The provisional mark is copied too, so an extended provisional record can still be
        // replaced by Add.
        extended->Assign(*record);
        const uint8_t approach = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_cSeaSnakeApproachField : NO_FIELD;
        extended->Compute(board, approach);
        record = extended.get();
        it->second = record;
        m_Owned.push_back(std::move(extended));
    }
    return record;
}

// With bAlways false a finished record is kept and a provisional one replaced; with true whatever
// is there is replaced.
template <bool bAlways>
void TKingRegionCache::Store(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB,
                             uint8_t approachField, const TKingStepMap& stepMap)
{
    const TKey key = MakeKey(board, fieldA, fieldB);
    if constexpr (!bAlways) {
        TCacheSection section;
        const auto it = m_Records.find(key);
        // The lock is released after this check, so two threads may both compute the same key. The
        // later one's record stays in the map, and the other remains owned.
        if (it != m_Records.end() && !it->second->m_bProvisional)
            return;
    }
    // The computation runs outside the lock.
    auto record = std::make_unique<TKingRegion>();
    record->Init();
    // Must follow Init, which clears the map. Compute marks triangles in this copy, so the
    // caller's map is unchanged.
    std::memcpy(record->m_cFieldMap, fieldMap, 64);
    record->m_StepMap = stepMap;
    record->Compute(board, approachField);
    // With 8 plies left the record is provisional, with 9 it is final.
    record->m_bProvisional = board.m_shPliesLeft < 9;
    TCacheSection section;
    m_Records[key] = record.get();
    m_Owned.push_back(std::move(record));
}

void TKingRegionCache::Add(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB,
                           uint8_t approachField, const TKingStepMap& stepMap)
{
    Store<false>(board, fieldMap, fieldA, fieldB, approachField, stepMap);
}

void TKingRegionCache::Replace(TChessboard& board, const int8_t* fieldMap, uint8_t fieldA, uint8_t fieldB,
                               uint8_t approachField, const TKingStepMap& stepMap)
{
    Store<true>(board, fieldMap, fieldA, fieldB, approachField, stepMap);
}

const TKingRegion* TKingRegionCache::FindOrBuild(TChessboard& board, uint8_t pendulumField2, uint8_t pendulumField1)
{
    // Held throughout: one probe at a time in the process, and no half-built cache seen.
    TCacheSection section;
    // Find and Add enter the same lock again, which works because it is re-entrant. Add's
    // computation therefore runs under the lock when called from here.
    if (const TKingRegion* record = Find(board, pendulumField2, pendulumField1))
        return record;
    TAnalysisContext* context = board.m_pAnalysisContext;
    if (!context)
        return nullptr;
    TKingStepMap stepMap;
    TKingRegionProbe probe;
    board.GetKingRegionProbeByKind(probe, context->SeaSnakeRecord(), stepMap);
    // Nothing is stored in this case, so the next call for the position probes again.
    if (context->m_cSeaSnakeTurnBackField == NO_FIELD)
        return nullptr;
    Add(board, probe.m_cFieldMap, pendulumField2, pendulumField1, context->m_cSeaSnakeApproachField, stepMap);
    return Find(board, pendulumField2, pendulumField1);
}

size_t TKingRegionCache::Size() const
{
    // Counts the keys in use; m_Owned may hold more records, as replaced and cleared ones stay
    // there.
    TCacheSection section;
    return m_Records.size();
}

void TKingRegionCache::Clear()
{
    TCacheSection section;
    m_Records.clear();
}

void TKingRegionCache::CopyFrom(const TKingRegionCache& source)
{
    // Copying onto itself would clear the map about to be read.
    if (&source == this)
        return;
    // The one lock covers the source as well, since all caches share it.
    TCacheSection section;
    m_Records.clear();
    for (const auto& [key, record] : source.m_Records) {
        // Cloned rather than shared, because the source's records are freed with the source.
        auto copy = std::make_unique<TKingRegion>();
        copy->Assign(*record);
        m_Records[key] = copy.get();
        m_Owned.push_back(std::move(copy));
    }
}
