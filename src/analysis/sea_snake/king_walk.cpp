// The top level of the White king's walk between two fields over a field map, with the step map
// of a king region as its route cache, and the black pawns that can still give tempo moves.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "problems/king_region.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// No route, or a walk given up.
constexpr uint8_t NO_ROUTE = 255;
// A paused walk looks at the engine state again after each of these sleeps.
constexpr auto PAUSE_STEP = std::chrono::milliseconds(100);

int Sign(int n) { return (n > 0) - (n < 0); }

// False: the walk must give up (a stop, or a skip request above this board's ply).
bool WaitForEngine(const TChessboard& board)
{
    const TChessProblem* problem = board.m_pProblem;
    if (!problem || !board.m_pAnalysisContext)
        return true;
    const int16_t thread = board.m_pAnalysisContext->m_Pass.m_shThreadNumber;
    for (;;) {
        const TEngineStateView view = TEngineStateView::Read(*problem);
        if (view.m_cState == SCHEDULER_RUN || !view.IsForThread(thread))
            return true;
        if (view.m_cState >= SCHEDULER_STOP)
            return false;
        if (view.m_cState == SCHEDULER_SWITCH)
            return board.m_shPliesLeft >= problem->Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
        std::this_thread::sleep_for(PAUSE_STEP);
    }
}

// A black pawn on the rank above that attacks the field, unless it stands on the route; a
// blocked pawn still attacks.
bool IsGuardedByBlackPawnOffRoute(const TChessboard& board, int field, const uint8_t* route, int routeLength)
{
    if (RankOf(field) == 7)
        return false;
    for (int df : {-1, 1}) {
        const int f = FileOf(field) + df;
        if (f < 0 || f > 7)
            continue;
        const int pawn = FieldOf(f, RankOf(field) + 1);
        if (IsBlackPawnFigure(board.m_cFields[pawn]) &&
            std::find(route, route + routeLength, pawn) == route + routeLength)
            return true;
    }
    return false;
}

// Walking down the file from below the field past black pawns ends on an empty field or the
// White king.
bool HasFreeWayDown(const TChessboard& board, int field)
{
    for (int s = field - 8; s >= 0; s -= 8) {
        const uint8_t code = board.m_cFields[s];
        if (IsBlackPawnFigure(code))
            continue;
        return code == 0 || code == WHITE_KING;
    }
    return false;
}

} // namespace

void ListRouteDetourFields(TSmallFieldSet& out, const uint8_t* route, const int8_t* map)
{
    out.Clear();
    const int first = route[0], third = route[2];
    for (const uint8_t neighbour : KING_NEIGHBOURS[first]) {
        const uint8_t field = neighbour;
        if (map[field] > 0 && KingDistance(field, third) == 1)
            out.Add(field);
    }
}

uint8_t TChessboard::CanKingWalkTo(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map, uint8_t* route,
                                   const TKingStepMap* stepMap) const
{
    const uint8_t start = FieldOf(fromFile, fromRank), target = FieldOf(toFile, toRank);
    route[0] = start;
    if (start == target)
        return 1;

    TSmallFieldSet allowed;
    const bool bRestricted = stepMap && stepMap->Find(start, allowed);

    if (!WaitForEngine(*this))
        return NO_ROUTE;

    // Steps toward the target first.
    const int dxSign = Sign(toFile - fromFile), dySign = Sign(toRank - fromRank);
    const int dx = dxSign != 0 ? dxSign : 1, dy = dySign != 0 ? dySign : 1;
    int steps[8][2];
    int stepCount = 0;
    for (int outer : {1, 0, -1})
        for (int inner : {1, 0, -1}) {
            if (outer == 0 && inner == 0)
                continue;
            if (dxSign != 0) {
                steps[stepCount][0] = outer * dx;
                steps[stepCount][1] = inner * dy;
            } else {
                steps[stepCount][0] = inner;
                steps[stepCount][1] = outer * dy;
            }
            ++stepCount;
        }

    uint8_t best = NO_ROUTE;
    uint8_t bestRoute[64];
    for (int i = 0; i < stepCount; ++i) {
        const int f = fromFile + steps[i][0], r = fromRank + steps[i][1];
        if (f < 0 || f > 7 || r < 0 || r > 7)
            continue;
        const uint8_t next = FieldOf(f, r);
        if (best != NO_ROUTE && KingDistance(next, target) >= best)
            continue;
        if (bRestricted && !allowed.Contains(next))
            continue;
        if (map[next] == 0 || (map[next] == KING_MAP_BEHIND_PAWNS && IsGuardedByBlackPawnOffRoute(*this, next, route, 1)))
            continue;
        if (next == start)
            continue;
        const uint8_t length = FindKingRoute(f, r, toFile, toRank, map, route, 1, stepMap, best);
        if (length < best) {
            best = length;
            std::memcpy(bestRoute, route, sizeof(bestRoute));
        }
    }
    if (best == NO_ROUTE)
        return NO_ROUTE;
    std::memcpy(route, bestRoute, sizeof(bestRoute));
    if (best <= 2)
        return best;

    // Another second field when the route's may let Black check the White king.
    if ((m_cFields[start] != 0 && m_cFields[start] != WHITE_KING) || !m_pAnalysisContext)
        return best;
    TSmallFieldSet detours;
    ListRouteDetourFields(detours, route, map);
    if (detours.m_cCount < 2)
        return best;
    // The king stands on the start for the test only; every field is put back below.
    TChessboard& board = const_cast<TChessboard&>(*this);
    const uint8_t kingField = static_cast<uint8_t>(WhiteKingField());
    const bool bMoved = start != kingField;
    if (bMoved) {
        board.m_cFields[kingField] = 0;
        board.PlaceFigure(start, WHITE_KING);
    }
    for (int i = 0; i < detours.m_cCount; ++i) {
        TChessboard* next = CopyToNextSlot();
        if (!IsWhiteToMove()) {
            if (m_cBlackKingCheck != -1 || !next->MakeBlackPass())
                break;
            next = next->CopyToNextSlot();
        }
        TMove step{start, detours.m_cFields[i], 0, 0};
        if (next->MakeWhiteMove(step) && !next->CanBlackGiveCheck()) {
            route[1] = detours.m_cFields[i];
            break;
        }
    }
    if (bMoved) {
        board.m_cFields[start] = 0;
        board.PlaceFigure(kingField, WHITE_KING);
    }
    return best;
}

bool ListBlackPawnsWithFreeWayDown(const TChessboard& board, uint8_t count, const uint8_t* fields, const int8_t* map,
                                   TSmallFieldSet& out)
{
    for (int i = 0; i < count; ++i) {
        const int field = fields[i];
        if (map[field] != 0 && IsBlackPawnFigure(board.m_cFields[field]) && HasFreeWayDown(board, field))
            out.Add(static_cast<uint8_t>(field));
        for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
            const uint8_t near = neighbour;
            if (IsBlackPawnFigure(board.m_cFields[near]) && map[near] != 0 && HasFreeWayDown(board, near))
                out.Add(near);
        }
    }
    return out.m_cCount > 0;
}
