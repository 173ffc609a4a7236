// Measurements of the white king's walks inside the sea-snake king region: a step safe from the
// pendulum figure, steps within the region, a walk with a tempo-losing detour, the distance to
// the turn-back field after a black pawn advance, and the next black pawn the king can take.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/sea_snake_records.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Estimates how the white king can walk over a king region, whose field map and step map govern
// where it may stand and step. Regions come from the problem's cache and are looked up for the
// board as it stands, so two of the estimates first advance a black pawn on the board itself and
// let guards put it back. Counts travel as bytes, with 255 for a walk that does not exist or
// cannot be judged. The step test works on copies in the following board slots instead.
constexpr uint8_t NONE = 255;

// The bound of the turn-back searches: depths 1 .. limit - 1.
int TurnBackDepthLimit(const TChessboard& board) { return std::min(board.m_shPliesLeft / 2 + 1, 32); }

// Only looks the region up and builds nothing, so callers must be ready for null. The board is
// part of the lookup, which is why trial changes to its fields have to be made before the call.
const TKingRegion* FindRegion(TChessboard& board)
{
    const TAnalysisContext* context = board.m_pAnalysisContext;
    if (!context || !board.m_pProblem)
        return nullptr;
    return board.m_pProblem->Solving().m_KingRegionCache.Find(board, context->m_cSeaSnakePendulumField2,
                                                    context->m_cSeaSnakePendulumField1);
}

uint8_t RouteOverRegion(const TChessboard& board, int from, int to, const TKingRegion& region, uint8_t* route)
{
    if (from >= 64 || to >= 64)
        return NONE;
    return board.FindKingRoute(FileOf(from), RankOf(from), FileOf(to), RankOf(to), region.m_cFieldMap, route, 0,
                               &region.m_StepMap, NONE);
}

// Walking down the file from below the field, past black pawns (blocked ones too), the first other
// field is empty or holds the white king.
bool HasFreeWayDownFrom(const uint8_t* fields, int field)
{
    // A pawn on the lowest rank, or one with nothing but black pawns below it, runs out of fields
    // here and counts as not free.
    for (int below = field - 8; below >= 0; below -= 8) {
        if (IsBlackPawnFigure(fields[below]))
            continue;
        return fields[below] == 0 || fields[below] == WHITE_KING;
    }
    return false;
}

} // namespace

// Plays the pendulum swing on one copy and the king's step on the next, then asks whether White
// can answer the swung figure's moves toward the king. Where no swing can be tried, the step
// passes.
bool TChessboard::IsKingStepSafeFromPendulumFigure(int file, int rank)
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return true;
    const uint8_t f2 = context->m_cSeaSnakePendulumField2, f1 = context->m_cSeaSnakePendulumField1;
    const uint8_t figure = context->m_SeaSnake.m_cSeaSnakePendulumFigure;
    uint8_t s = NO_FIELD;
    if (f2 < 64 && m_cFields[f2] == figure)
        s = f2;
    else if (f1 < 64 && m_cFields[f1] == figure)
        s = f1;
    else {
        s = FindSeaSnakePendulumFigure(*this, context->SeaSnakeRecord());
        if (s >= 64)
            s = f2;
    }
    // The fallback to f2 may name an empty field or one with a white figure, so the colour is
    // checked before a swing is tried from it.
    if (s >= 64 || !(m_cFields[s] & FIGURE_BLACK))
        return true;
    // A figure found away from both pendulum fields has no partner field to swing to, and the step
    // passes.
    const uint8_t o = s == f2 ? f1 : s == f1 ? f2 : NO_FIELD;
    if (o >= 64 || (m_cFields[o] & FIGURE_BLACK))
        return true;
    const int df = FileOf(o) - FileOf(s), dr = RankOf(o) - RankOf(s);
    if (KingDistance(s, o) > 1 && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) {
        // The two signs combine into one field offset. From field 10 to field 37 both differences
        // are 3, the offset is 1 + 8 = 9, and fields 19 and 28 must be empty.
        const int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
        for (int x = s + step; x != o; x += step)
            if (m_cFields[x])
                return true;
    }
    const int target = FieldOf(file, rank);
    TChessboard* swung = CopyToNextSlot();
    TMove swing{s, o, 0, 0};
    const int8_t made = swung->MakeBlackMove(swing, false);
    if (made < 0)
        return false;
    if (made == 0)
        return true;
    if (swung->IsFieldAttackedByBlack(file, rank))
        return false;
    TMove toward[MAX_MOVES];
    // The moves are listed before the king steps and replayed after it, so they aim at the field
    // the king is about to enter.
    const uint8_t count = swung->GenerateBlackMovesTowardField(o, static_cast<uint8_t>(target), toward);
    if (count == 0)
        return true;
    TChessboard* stepped = swung->CopyToNextSlot();
    TMove king{static_cast<uint8_t>(swung->WhiteKingField()), static_cast<uint8_t>(target), 0, 0};
    if (!stepped->MakeWhiteMove(king))
        return false;
    // A negative result means that some reply left White without an answer. Zero, when none of the
    // listed moves could be made, still passes.
    return TestBlackReplies(*stepped, toward, count, [](TChessboard& after, const TMove&) {
               return after.ProbeWhiteMovesAfterQuickMateTest(after.m_LastMove);
           }) >= 0;
}

uint8_t TChessboard::CountKingStepsWithinRegion(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map)
{
    uint8_t attacked[64], allowed[64], path[64];
    for (int field = 0; field < 64; ++field) {
        // The path search takes the same map in two encodings: fields below 1 are marked 1 in
        // attacked, fields from 1 up are marked 1 in allowed.
        attacked[field] = map[field] < 1 ? 1 : NONE;
        allowed[field] = map[field] >= 1 ? 1 : 0;
    }
    // The scan below reads all 64 entries, so the unused ones need a value that cannot equal a
    // field number.
    std::memset(path, NONE, sizeof path);
    const uint8_t from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    if (!FindUnattackedKingPath(0, path, from, to, attacked, allowed))
        return NONE;
    for (int i = 0; i < 64; ++i)
        if (path[i] == to)
            return static_cast<uint8_t>(i);
    return NONE;
}

// Adds up a walk from the start to the pawn's field, a walk on to the target over the region after
// the pawn has gone, and the cheapest turn-back found from an inner field of the first walk.
uint8_t TChessboard::EstimateKingMovesWithTempoDetour(uint8_t from, uint8_t pawn, uint8_t target)
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context || !m_pProblem || from >= 64 || pawn >= 64 || target >= 64)
        return NONE;
    const TKingRegion* first = FindRegion(*this);
    if (!first)
        return NONE;
    uint8_t route[64];
    const uint8_t n = RouteOverRegion(*this, from, pawn, *first, route);
    if (n == NONE || n == 0)
        return NONE;
    // The second walk writes into route again, while the turn-back search still needs the fields
    // of the first one.
    uint8_t firstRoute[64];
    std::memcpy(firstRoute, route, sizeof route);

    const TKingRegion* second = nullptr;
    {
        const int below = pawn - 8;
        if (below < 0)
            return NONE;
        const bool bBelowEmpty = m_cFields[below] == 0;
        if (bBelowEmpty && pawn < 16)
            return NONE; // the advance would promote
        // This guard must save the field below before a pawn is put there. If that field is
        // occupied, the pawn is only lifted and nothing takes its place. Both fields are back at
        // the end of the block, so the later searches see the original position.
        TFieldRestore belowField(*this, static_cast<uint8_t>(below));
        TFieldRestore pawnField(*this, pawn, 0);
        if (bBelowEmpty)
            m_cFields[below] = BLACK_PAWN;
        second = m_pProblem->Solving().m_KingRegionCache.FindOrBuild(*this, context->m_cSeaSnakePendulumField2,
                                                           context->m_cSeaSnakePendulumField1);
    }
    if (!second)
        return NONE;
    const uint8_t m = RouteOverRegion(*this, pawn, target, *second, route);
    // The first walk needs an inner field to turn back from, so n must be at least 3; with n = 3
    // only firstRoute[1] is tried.
    if (m == NONE || n - 1 < 2)
        return NONE;

    const int limit = TurnBackDepthLimit(*this);
    int best = NONE;
    for (int i = 1; i <= n - 2; ++i)
        for (int e = 1; e < limit; ++e) {
            const TFieldSet visited{};
            if (LookUpFieldInSharedMap(static_cast<int16_t>(e), firstRoute[i], first, visited, target, nullptr) == NONE)
                continue;
            // With n = 5, m = 4 and a turn-back depth of 2 this gives 4 + 5 + 4 - 4 = 9.
            const int candidate = static_cast<int8_t>(static_cast<uint8_t>(2 * e + n + m - 4));
            if (best == NONE || candidate < best)
                best = candidate;
            // A greater depth only raises the sum for the same field, so the first hit is enough.
            break;
        }
    return static_cast<uint8_t>(best);
}

uint8_t TChessboard::EstimateKingStepsToTurnBackField(uint8_t from)
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context || !m_pProblem || from >= 64)
        return NONE;
    const uint8_t approach = context->m_cSeaSnakeApproachField;
    // With 10 plies left the limit is 6 and depths 1 to 5 are tried; the cap of 32 stops the
    // search at depth 31.
    const int limit = TurnBackDepthLimit(*this);
    bool bSet = false;
    uint8_t r = NONE;
    for (int i = 8; i <= 55; ++i) {
        if (m_cFields[i] != BLACK_PAWN || m_cFields[i - 8] != 0)
            continue;
        // The guards live for one pass of the loop, so each pawn is advanced alone, and every
        // continue also puts the board back.
        TFieldRestore below(*this, static_cast<uint8_t>(i - 8), BLACK_PAWN);
        TFieldRestore above(*this, static_cast<uint8_t>(i), 0);
        const TKingRegion* region = FindRegion(*this);
        if (!region)
            continue;
        for (int e = 1; e < limit; ++e) {
            const TFieldSet visited{};
            const uint8_t t = LookUpFieldInSharedMap(static_cast<int16_t>(e), approach, region, visited, approach, nullptr);
            if (t == NONE)
                continue;
            uint8_t route[64];
            const uint8_t s = RouteOverRegion(*this, from, t, *region, route);
            if (!bSet) {
                if (s != NONE) {
                    r = static_cast<uint8_t>(s - 1);
                    bSet = true;
                }
            } else if (s == NONE) {
                r = 254;
            } else if (s - 1 > static_cast<int8_t>(r)) {
                r = static_cast<uint8_t>(s - 1);
            }
            // The smallest depth that yields a field decides for this pawn, even if the king has
            // no route to that field.
            break;
        }
    }
    return bSet ? r : NONE;
}

// Searches square rings around the king from distance 1 to 5. The first pawn that passes wins, so
// nearness is king distance and not walking length: a pawn at distance 2 with a walk of 6 steps
// comes before one at distance 3 with a walk of 3.
uint8_t* TChessboard::FindNearestCapturableBlackPawnInRegion(uint8_t out[2], int kingFile, int kingRank)
{
    out[0] = NONE;
    out[1] = 127;
    const TKingRegion* region = FindRegion(*this);
    if (!region || !IsOnBoard(kingFile, kingRank))
        return out;
    const int k = FieldOf(kingFile, kingRank);
    for (int d = 1; d <= 5; ++d)
        for (int i = std::max(0, kingFile - d); i <= std::min(7, kingFile + d); ++i)
            for (int j = std::max(0, kingRank - d); j <= std::min(7, kingRank + d); ++j) {
                // Keeps only the border of the square, as the inner fields were examined with a
                // smaller d.
                if (std::abs(i - kingFile) != d && std::abs(j - kingRank) != d)
                    continue;
                const int p = FieldOf(i, j);
                if (m_cFields[p] != BLACK_PAWN || region->m_cFieldMap[p] <= 0 || !HasFreeWayDownFrom(m_cFields, p))
                    continue;
                if (j < 5) {
                    bool bCaught = false;
                    // Looks for a second black pawn at least two ranks higher on the file; for j =
                    // 2 these are ranks 4 to 6. One such pawn is enough to ask the island test,
                    // whose arguments do not depend on r.
                    for (int r = j + 2; r <= 6; ++r)
                        if (IsBlackPawnFigure(m_cFields[FieldOf(i, r)])) {
                            bCaught = CanWhiteKingBeCaughtOnAnIsland(*this, i, j);
                            break;
                        }
                    if (bCaught)
                        continue;
                }
                if (KingDistance(p, k) <= 1) {
                    out[0] = static_cast<uint8_t>(p);
                    out[1] = p == k ? 0 : 1;
                    return out;
                }
                const uint8_t s = CountKingStepsWithinRegion(kingFile, kingRank, i, j, region->m_cFieldMap);
                if (s != NONE) {
                    out[0] = static_cast<uint8_t>(p);
                    out[1] = s;
                    return out;
                }
            }
    return out;
}
