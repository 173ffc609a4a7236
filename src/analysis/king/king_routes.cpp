// The shortest king walk over a map of permitted fields: a depth-first branch and bound that
// tries the steps toward the target first and stops when the engine is told to stop.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t NO_ROUTE = 255;

// The engine's word for this search: true to go on, false when it must give up. Waits while the
// engine is paused for this thread.
bool MayGoOn(const TChessboard& board)
{
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return true;
    const TChessProblem& problem = *board.m_pProblem;
    for (;;) {
        const TEngineStateView view = TEngineStateView::Read(problem);
        if (view.m_cState == SCHEDULER_RUN || !view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber))
            return true;
        if (view.m_cState > SCHEDULER_SWITCH)
            return false;
        if (view.m_cState == SCHEDULER_SWITCH)
            return board.m_shPliesLeft >= problem.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
        SleepMilliseconds(100);
    }
}

bool IsStopPending(const TChessboard& board)
{
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    const TEngineStateView view = TEngineStateView::Read(*board.m_pProblem);
    return view.m_cState > SCHEDULER_SWITCH && view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

} // namespace

uint8_t TChessboard::FindKingRoute(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map,
                                   uint8_t* route, uint8_t depth, const TKingStepMap* stepMap, uint8_t best) const
{
    const int from = fromFile + 8 * fromRank, to = toFile + 8 * toRank;
    // A route holds every field at most once, so no route is longer than the board.
    if (depth >= 64)
        return NO_ROUTE;
    route[depth] = static_cast<uint8_t>(from);
    const int n = depth + 1;
    // The moves left bound the route, its last field included: with 4 plies left two king steps.
    const int limit = m_shPliesLeft / 2 + 1;
    if (n > limit) {
        const TAnalysisContext* context = m_pAnalysisContext;
        if (!context || context->m_Heuristics.m_cQuickerMateNesting == 0 || n > limit + context->m_Heuristics.m_shQuickerMateMovesCut)
            return NO_ROUTE;
    }
    if (from == to)
        return static_cast<uint8_t>(n);
    // A long route that comes back next to itself is no shortest walk, unless a step map forced
    // the detour.
    if (n >= 12)
        for (int i = 0; i + 2 < n; ++i)
            for (int j = i + 2; j < n; ++j)
                if (KingDistance(route[i], route[j]) <= 1 && !(stepMap && stepMap->HasKey(route[i])))
                    return NO_ROUTE;

    TSmallFieldSet allowed;
    const bool bRestricted = stepMap && stepMap->Find(static_cast<uint8_t>(from), allowed);
    if (!MayGoOn(*this))
        return NO_ROUTE;

    const int sf = toFile >= fromFile ? 1 : -1, sr = toRank >= fromRank ? 1 : -1;
    const int byFile[8][2] = {{sf, sr}, {sf, 0}, {sf, -sr}, {0, sr}, {0, -sr}, {-sf, sr}, {-sf, 0}, {-sf, -sr}};
    const int byRank[8][2] = {{sf, sr}, {0, sr}, {-sf, sr}, {sf, 0}, {-sf, 0}, {sf, -sr}, {0, -sr}, {-sf, -sr}};
    const int(*steps)[2] = fromFile != toFile ? byFile : byRank;

    uint8_t saved[64];
    bool bImproved = false;
    auto onRoute = [&](int field) { return std::find(route, route + n, static_cast<uint8_t>(field)) != route + n; };
    for (int i = 0; i < 8; ++i) {
        const int f = fromFile + steps[i][0], r = fromRank + steps[i][1];
        if (f < 0 || f > 7 || r < 0 || r > 7)
            continue;
        const int field = f + 8 * r;
        if (best != NO_ROUTE && n + KingDistance(field, to) > best)
            continue;
        if (bRestricted && !allowed.Contains(static_cast<uint8_t>(field)))
            continue;
        if (map[field] == 0)
            continue;
        if (map[field] == -1 && r < 7) {
            // Past a guarding black pawn only when the walk has already taken it.
            if (f > 0 && m_cFields[field + 7] == BLACK_PAWN && !onRoute(field + 7))
                continue;
            if (f < 7 && m_cFields[field + 9] == BLACK_PAWN && !onRoute(field + 9))
                continue;
        }
        if (onRoute(field))
            continue;
        const uint8_t length = FindKingRoute(f, r, toFile, toRank, map, route, static_cast<uint8_t>(n), stepMap, best);
        if (length != NO_ROUTE && (best == NO_ROUTE || length < best)) {
            best = length;
            std::memcpy(saved, route, length);
            bImproved = true;
        }
        // A stop ends the whole search at once, not only the level that saw it.
        if (IsStopPending(*this))
            return NO_ROUTE;
    }
    if (bImproved)
        std::memcpy(route, saved, best);
    return best;
}

uint8_t TChessboard::GetWhiteKingRouteLength(int fromFile, int fromRank, int toFile, int toRank, const uint8_t* map) const
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank))
        return NO_ROUTE;
    int8_t open[64];
    for (int s = 0; s < 64; ++s)
        open[s] = map[s] ? 1 : 0;
    uint8_t route[64];
    const uint8_t fields = FindKingRoute(fromFile, fromRank, toFile, toRank, open, route, 0, nullptr, NO_ROUTE);
    // The route counts its fields, the first one included.
    return fields == NO_ROUTE || fields == 0 ? NO_ROUTE : static_cast<uint8_t>(fields - 1);
}
