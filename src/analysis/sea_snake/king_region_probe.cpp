// The king-region probe of the sea-snake heuristic: which fields the white king may stand on
// while the pendulum figure swings, the region stored in the problem's cache, and the turn-back
// field found by deepening a king-step search bounded in time.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/sea_snake_records.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// A depth that took this long (ms), at 16 king steps or more, ends the deepening.
constexpr uint64_t SLOW_DEPTH_MS = 500;
constexpr int SLOW_DEPTH_FROM = 16;
constexpr int MAX_TURN_BACK_DEPTH = 32;

} // namespace

uint8_t TChessboard::SearchSeaSnakeTurnBackField(const TKingRegion& region, uint8_t approachField)
{
    int limit = m_shPliesLeft / 2 + 1;
    limit = std::min(limit, MAX_TURN_BACK_DEPTH);
    uint8_t field = NO_FIELD;
    for (int e = 1; e < limit; ++e) {
        const uint64_t start = GetTickCount64();
        const TFieldSet visited{};
        field = LookUpFieldInSharedMap(static_cast<int16_t>(e), approachField, &region, visited, approachField, nullptr);
        const uint64_t spent = GetTickCount64() - start;
        if (field != NO_FIELD || (e >= SLOW_DEPTH_FROM && spent >= SLOW_DEPTH_MS))
            break;
    }
    return field;
}

template <int nVariant, bool bListedFields>
void TChessboard::BuildKingRegion(int8_t* map, TSeaSnakeRecord& record, TKingStepMap& stepMap)
{
    static_assert(nVariant >= 1 && nVariant <= 3);
    const uint8_t approach = record.m_cSeaSnakeApproachField;
    const uint8_t pendulum2 = record.m_cSeaSnakePendulumField2, pendulum1 = record.m_cSeaSnakePendulumField1;
    std::memset(map, KING_MAP_BEHIND_PAWNS, 64);
    auto isField = [](uint8_t field) { return field < 64; };
    if (isField(approach))
        map[approach] = KING_MAP_OPEN;
    if (isField(pendulum2))
        map[pendulum2] = KING_MAP_CLOSED;
    if (isField(pendulum1))
        map[pendulum1] = KING_MAP_CLOSED;

    // The fields where the tied white figures stand now are open whatever the tester says, even
    // a pendulum field.
    TSmallFieldSet listed;
    if constexpr (bListedFields)
        if (m_pProblem && !m_pProblem->Solving().m_mapSeaSnakeTiedFigures.empty())
            ListPresentFieldsOfTiedFigures(listed);

    std::map<uint8_t, TSmallFieldSet> waiting;
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const uint8_t field = FieldOf(file, rank);
            if constexpr (bListedFields)
                if (listed.Contains(field)) {
                    map[field] = KING_MAP_OPEN;
                    continue;
                }
            if (field == approach || field == pendulum2 || field == pendulum1)
                continue;
            TSmallFieldSet next;
            uint8_t flag = 0;
            const uint8_t result =
                TestFieldWithWhiteKingLifted<nVariant>(static_cast<int8_t>(file), static_cast<int8_t>(rank), &record, &next, &flag) ? 1 : 0;
            if (result != 1)
                map[field] = flag ? KING_MAP_BEHIND_PAWNS : static_cast<int8_t>(result);
            else if (next.m_cCount == 0)
                map[field] = KING_MAP_OPEN;
            else {
                map[field] = KING_MAP_CLOSED;
                waiting[field] = next;
            }
        }

    // A field admitted on condition needs one of its continuation fields to lead on to the
    // approach field; each admission may open routes for the others, so the walk starts again.
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            const TSmallFieldSet& next = it->second;
            bool bAdmitted = false;
            for (int i = 0; i < next.m_cCount && !bAdmitted; ++i) {
                const uint8_t d = next.m_cFields[i];
                if (!isField(approach)) {
                    bAdmitted = true;
                    break;
                }
                uint8_t route[64];
                bAdmitted = d < 64 && FindKingRoute(FileOf(d), RankOf(d), FileOf(approach), RankOf(approach), map, route, 0,
                                                    nullptr, 255) != 255;
            }
            if (bAdmitted) {
                map[it->first] = KING_MAP_OPEN;
                stepMap.Set(it->first, next);
                waiting.erase(it);
                bChanged = true;
                break;
            }
        }
    }

    if (!m_pProblem)
        return;
    // The first build keeps a settled record of the key; the rebuild with the listed fields
    // must overwrite the region the first build stored.
    TKingRegionCache& cache = m_pProblem->Solving().m_KingRegionCache;
    if constexpr (bListedFields)
        cache.Replace(*this, map, pendulum2, pendulum1, approach, stepMap);
    else
        cache.Add(*this, map, pendulum2, pendulum1, approach, stepMap);
    const TKingRegion* region = cache.Find(*this, pendulum2, pendulum1);
    if (!region)
        record.m_cSeaSnakeTurnBackField = NO_FIELD;
    else if (std::min(m_shPliesLeft / 2 + 1, MAX_TURN_BACK_DEPTH) > 1)
        record.m_cSeaSnakeTurnBackField = SearchSeaSnakeTurnBackField(*region, approach);
}

template void TChessboard::BuildKingRegion<1, false>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);
template void TChessboard::BuildKingRegion<2, false>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);
template void TChessboard::BuildKingRegion<3, false>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);
template void TChessboard::BuildKingRegion<1, true>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);
template void TChessboard::BuildKingRegion<2, true>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);
template void TChessboard::BuildKingRegion<3, true>(int8_t*, TSeaSnakeRecord&, TKingStepMap&);

template <int nVariant>
TKingRegionProbe& TChessboard::GetKingRegionProbe(TKingRegionProbe& out, TSeaSnakeRecord& record, TKingStepMap& stepMap)
{
    // A turn-back field left over from an earlier pattern must not pass for this region's.
    record.m_cSeaSnakeTurnBackField = NO_FIELD;
    int8_t map[64];
    BuildKingRegion<nVariant, false>(map, record, stepMap);
    out.m_cRouteLength = 0;
    if (record.m_cSeaSnakeTurnBackField == NO_FIELD && m_pProblem && !m_pProblem->Solving().m_mapSeaSnakeTiedFigures.empty()) {
        TSeaSnakeRegion region;
        RebuildSeaSnakeKingRegion<nVariant>(region, &record, stepMap);
        std::memcpy(out.m_cFieldMap, region.m_cFieldMap, sizeof out.m_cFieldMap);
        return out;
    }
    std::memcpy(out.m_cFieldMap, map, sizeof map);
    return out;
}

template TKingRegionProbe& TChessboard::GetKingRegionProbe<1>(TKingRegionProbe&, TSeaSnakeRecord&, TKingStepMap&);
template TKingRegionProbe& TChessboard::GetKingRegionProbe<2>(TKingRegionProbe&, TSeaSnakeRecord&, TKingStepMap&);
template TKingRegionProbe& TChessboard::GetKingRegionProbe<3>(TKingRegionProbe&, TSeaSnakeRecord&, TKingStepMap&);

TKingRegionProbe& TChessboard::GetKingRegionProbeByKind(TKingRegionProbe& out, TSeaSnakeRecord& record,
                                                        TKingStepMap& stepMap)
{
    const int8_t kind = m_pAnalysisContext ? m_pAnalysisContext->m_SeaSnake.m_cSeaSnakeAfterMoves : 0;
    if (kind >= 2)
        return GetKingRegionProbe<1>(out, record, stepMap);
    if (kind == 0)
        return GetKingRegionProbe<3>(out, record, stepMap);
    return GetKingRegionProbe<2>(out, record, stepMap);
}
