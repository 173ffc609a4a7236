// The White king's walks over a shared king-region record under the sea-snake heuristic, the
// tempo test that chooses its next field, and the fallbacks that choose pattern fields.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstdlib>

using namespace sea_snake;

namespace {

// Works out where the white king should step next in a king-region record so that its arrival fits
// the parity of the plies left. The tempo test compares the route length with that parity and,
// when they disagree, probes walks of growing length through the recursive lookup, whose last step
// changes field colour. The analysis context supplies the pattern's fields and must be set before
// the tempo test runs. The other methods choose pattern fields from lines or king neighbourhoods
// and map tied figures from root to present fields. Colour is the parity of file plus rank: field
// 0 gives 0, field 8 gives 1.
int Colour(int field) { return (FileOf(field) + RankOf(field)) & 1; }

// The engine asks this thread to skip or stop.
bool IsSkipOrStopRequested(const TChessboard& board)
{
    // Without a problem or context there is no engine state to read, so the walk simply goes on.
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    const TEngineStateView view = TEngineStateView::Read(*board.m_pProblem);
    return view.m_cState >= SCHEDULER_SWITCH && view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

// The stepping field of an orthogonal or diagonal neighbour for the last step of a walk; -1 none.
int FindSteppingField(const int8_t* map, int field, int neighbour)
{
    const int cf = FileOf(field), cr = RankOf(field), nf = FileOf(neighbour), nr = RankOf(neighbour);
    auto open = [&](int f, int r) { return IsOnBoard(f, r) && map[FieldOf(f, r)] > 0; };
    // A diagonal step has two corner fields touching both ends. From 0 to 9 these are 8 and then
    // 1, and the first open one wins.
    if (cf != nf && cr != nr) {
        if (open(cf, nr))
            return FieldOf(cf, nr);
        if (open(nf, cr))
            return FieldOf(nf, cr);
        return -1;
    }
    if (cr == nr) {
        // For a step along the rank, the fields below are tried before those above: from 27 to 28
        // the order is 19, 20, 35, 36.
        const int tries[4][2] = {{cf, cr - 1}, {nf, cr - 1}, {cf, cr + 1}, {nf, cr + 1}};
        for (const auto& t : tries)
            if (open(t[0], t[1]))
                return FieldOf(t[0], t[1]);
        return -1;
    }
    // For a step along the file, the lower file comes first: from 27 to 35 the order is 26, 34,
    // 28, 36.
    const int tries[4][2] = {{cf - 1, cr}, {cf - 1, nr}, {cf + 1, cr}, {cf + 1, nr}};
    for (const auto& t : tries)
        if (open(t[0], t[1]))
            return FieldOf(t[0], t[1]);
    return -1;
}

// Entries of 64 and above are passed over, so a route with an empty marker in it cannot index
// outside the board.
bool RouteHoldsWhitePawn(const TChessboard& board, const uint8_t* route, int length)
{
    for (int i = 0; i < length; ++i)
        if (route[i] < 64 && IsWhitePawnFigure(board.m_cFields[route[i]]))
            return true;
    return false;
}

} // namespace

// Looks for a walk of exactly the given number of steps and returns its end, or NO_FIELD. Steps
// before the last go depth first and take the first success; only the last step compares route
// lengths.
uint8_t TChessboard::LookUpFieldInSharedMap(int16_t steps, uint8_t field, const TKingRegion* record,
                                            const TFieldSet& visited, uint8_t excluded, uint8_t* firstStep)
{
    if (IsStopRequested(*this) || !record || steps < 1 || field >= 64)
        return NO_FIELD;
    TSmallFieldSet allowed;
    // A field with an entry in the step map may be left only to the listed neighbours; a field
    // without one is unrestricted.
    const bool bRestricted = record->m_StepMap.Find(field, allowed);
    const int8_t* map = record->m_cFieldMap;
    const int cf = FileOf(field), cr = RankOf(field);

    if (steps != 1) {
        TFieldSet walked = visited;
        walked.Add(field);
        const bool bPawnHere = IsBlackPawnFigure(m_cFields[field]);
        for (const uint8_t n : KING_NEIGHBOURS[field]) {
            const int df = FileOf(n) - cf, dr = RankOf(n) - cr;
            if (bRestricted && !allowed.Contains(n))
                continue;
            // From a field holding a black pawn, the two fields diagonally below it also qualify
            // if marked as behind the pawns. For a pawn on 27 these are 18 and 20, not 19.
            const bool bQualifies = map[n] > 0 || (bPawnHere && dr == -1 && df != 0 && map[n] == KING_MAP_BEHIND_PAWNS);
            if (!bQualifies || visited.Contains(n))
                continue;
            // The recursion gets no firstStep pointer, so only the outermost call reports the step
            // that starts the walk.
            const uint8_t end = LookUpFieldInSharedMap(static_cast<int16_t>(steps - 1), n, record, walked, excluded, nullptr);
            if (end != NO_FIELD) {
                if (firstStep)
                    *firstStep = n;
                return end;
            }
        }
        return NO_FIELD;
    }

    int best = -1, bestLength = 0;
    for (const int n : KING_NEIGHBOURS[field]) {
        const int df = FileOf(n) - cf, dr = RankOf(n) - cr;
        if (map[n] <= 0 || n == excluded)
            continue;
        const int stepping = FindSteppingField(map, field, n);
        if (stepping < 0)
            continue;
        int candidate = n;
        // The result is always an orthogonal neighbour and so lies on the other colour. A diagonal
        // neighbour is replaced by its stepping field, and an orthogonal one gives way only to a
        // stepping field of the other colour with a shorter route.
        if (df != 0 && dr != 0) {
            candidate = stepping;
        } else if (Colour(stepping) != Colour(field) && record->m_cRouteLength[stepping] < record->m_cRouteLength[n] &&
                   stepping != excluded) {
            candidate = stepping;
        }
        const int length = record->m_cRouteLength[candidate];
        // A negative length means no recorded route. Among equal lengths the first one found
        // stays, as the comparison below is strict.
        if (length < 0)
            continue;
        if (best < 0 || length < bestLength) {
            best = candidate;
            bestLength = length;
        }
    }
    const uint8_t answer = best < 0 ? NO_FIELD : static_cast<uint8_t>(best);
    if (firstStep)
        *firstStep = answer;
    return answer;
}

// The return value tells whether a tempo has to be dealt with, and outField receives the king's
// next field. Several early returns leave outField and outFlag unwritten, so the caller must
// initialise both.
bool TChessboard::TestSeaSnakeKingTempo(const TKingRegion* record, int8_t field, bool* outFlag, uint8_t* outField)
{
    TAnalysisContext& context = *m_pAnalysisContext;
    const uint8_t pendulum1 = context.m_cSeaSnakePendulumField1;
    const uint8_t approach = context.m_cSeaSnakeApproachField;
    const int whiteKing = WhiteKingField();
    int parity = pendulum1 < 64 && (m_cFields[pendulum1] & FIGURE_BLACK) ? 1 : 0;
    // With a figure list in use, the distance to the given field replaces the look at the board:
    // distance 2 gives parity 1, distance 3 gives 0.
    if (context.m_bUseFigureList && field >= 0 && pendulum1 < 64)
        parity = KingDistance(pendulum1, field) % 2 == 0 ? 1 : 0;
    if (parity && whiteKing == approach) {
        if (outField)
            *outField = pendulum1;
        return false;
    }

    // Fallback that uses the plain king distance instead of a route. With parity 1, distance 3 and
    // 5 plies left the sum is 9, which is odd and gives true; with 4 plies left it gives false.
    auto withoutRoute = [&] {
        const int distance = approach < 64 ? KingDistance(whiteKing, approach) : 0;
        return ((parity + distance + m_shPliesLeft) & 1) != 0;
    };
    if (!record || approach >= 64)
        return withoutRoute();

    const TSeaSnakeRegion& region = context.m_SeaSnake.m_SeaSnakeRegion;
    TSmallFieldSet pawns;
    const uint8_t routeCount = std::min<uint8_t>(region.m_cRouteLength, 64);
    const bool bPawns = ListBlackPawnsWithFreeWayDown(*this, routeCount, region.m_cRoute, record->m_cFieldMap, pawns);
    if (outFlag)
        *outFlag = RouteHoldsWhitePawn(*this, region.m_cRoute, routeCount);

    int length = record->m_cRouteLength[whiteKing];
    int next = record->m_cFirstStep[whiteKing];
    uint8_t route[64];
    // The record may hold no route from the present king field, so one is walked here, and outFlag
    // is then set again from this route instead of the region's.
    if (length < 0 || next >= 64) {
        const uint8_t walked = CanKingWalkTo(FileOf(whiteKing), RankOf(whiteKing), FileOf(approach), RankOf(approach),
                                             record->m_cFieldMap, route, &record->m_StepMap);
        if (walked == 255)
            return withoutRoute();
        length = walked;
        // Index 0 is treated as the king's own field, so the next step is at index 1 and needs a
        // route longer than one.
        next = walked > 1 ? route[1] : NO_FIELD;
        if (outFlag)
            *outFlag = RouteHoldsWhitePawn(*this, route, walked);
    }
    if (next >= 64)
        return withoutRoute();
    // An even sum means the arrival already fits and the king just follows the route. Length 4, 6
    // plies and parity 1 give 10, which fits; length 5 gives 11 and goes on. Black pawns with a
    // free way down block this shortcut unless their route was accepted.
    if (((length + m_shPliesLeft + parity - 1) & 1) == 0 && (!bPawns || context.m_SeaSnake.m_bSeaSnakePawnRouteAccepted)) {
        if (outField)
            *outField = static_cast<uint8_t>(next);
        return false;
    }

    // Walked again because the buffer is still unfilled when the length came from the record.
    const uint8_t walked = CanKingWalkTo(FileOf(whiteKing), RankOf(whiteKing), FileOf(approach), RankOf(approach),
                                         record->m_cFieldMap, route, &record->m_StepMap);
    if (IsSkipOrStopRequested(*this))
        return false;
    bool bRouteOk = walked != 255;
    // Triangle fields on the way spoil the route. A failed walk of 255 already makes bRouteOk
    // false, so the unfilled buffer is not read.
    for (int i = 1; bRouteOk && i < std::min<int>(walked, length); ++i)
        bRouteOk = record->m_cFieldMap[route[i]] != KING_MAP_TRIANGLE;
    if (bPawns) {
        bool bNearPawn = false;
        for (int i = 0; walked != 255 && i < walked && !bNearPawn; ++i)
            for (int k = 0; k < pawns.m_cCount && !bNearPawn; ++k)
                bNearPawn = KingDistance(route[i], pawns.m_cFields[k]) <= 1;
        // No route field touches any of the free pawns, so the king is turned toward the first
        // pawn in the list instead. outField is written only if that route has a next step.
        if (!bNearPawn) {
            if (outField && pawns.m_cCount > 0) {
                uint8_t toPawn[64];
                const uint8_t p = pawns.m_cFields[0];
                const uint8_t n = FindKingRoute(FileOf(whiteKing), RankOf(whiteKing), FileOf(p), RankOf(p),
                                                record->m_cFieldMap, toPawn, 0, &record->m_StepMap, 255);
                if (n != 255 && n > 1)
                    *outField = toPawn[1];
            }
            return true;
        }
    }
    if (!bRouteOk) {
        if (outField)
            *outField = walked != 255 && walked > 1 ? route[1] : NO_FIELD;
        return false;
    }
    // Roughly one king step for every two plies: 9 plies give a limit of 5 and walks of 1 to 4
    // steps. With 1 ply left the loop does not run at all.
    const int limit = std::min(m_shPliesLeft / 2 + 1, 32);
    const TFieldSet empty{};
    for (int steps = 1; steps < limit; ++steps) {
        uint8_t first = NO_FIELD;
        const uint8_t end = LookUpFieldInSharedMap(static_cast<int16_t>(steps), static_cast<uint8_t>(whiteKing), record,
                                                   empty, approach, &first);
        if (end == NO_FIELD)
            continue;
        uint8_t chosen = first;
        // The planned first step is preferred over the found one if a walk of the same length from
        // it ends more than one field away from the found end.
        if (walked > 1 && first != route[1]) {
            TFieldSet fromKing{};
            fromKing.Add(static_cast<uint8_t>(whiteKing));
            const uint8_t other = LookUpFieldInSharedMap(static_cast<int16_t>(steps), route[1], record, fromKing, approach,
                                                         nullptr);
            if (other != NO_FIELD && KingDistance(other, end) > 1)
                chosen = route[1];
        }
        if (outField)
            *outField = chosen;
        return true;
    }
    // True together with NO_FIELD says that a tempo is needed but no walk supplied one.
    if (outField)
        *outField = NO_FIELD;
    return true;
}

// Returns the first fitting field on the figure's lines, not the best: straight lines come before
// diagonals and nearer fields before farther ones. A figure with neither line bit gets NO_FIELD.
uint8_t TChessboard::ChooseSnakeFieldB(uint8_t field, const TSmallFieldSet* ignored, const TSmallFieldSet& skipped) const
{
    const uint8_t code = m_cFields[field];
    const int directions[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int d = 0; d < 8; ++d) {
        if (d < 4 && !(code & FIGURE_ROOK))
            continue;
        if (d >= 4 && !(code & FIGURE_BISHOP))
            continue;
        for (int f = FileOf(field) + directions[d][0], r = RankOf(field) + directions[d][1]; IsOnBoard(f, r);
             f += directions[d][0], r += directions[d][1]) {
            const uint8_t y = FieldOf(f, r);
            const uint8_t here = m_cFields[y];
            if (here & FIGURE_BLACK)
                break;
            // A rejected field does not end the line; only a figure standing on it does. A white
            // figure's own field is still examined first, as a capture.
            if (!skipped.Contains(y) && !CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r))) {
                bool bUnattacked;
                uint8_t list[64];
                if (ignored) {
                    const uint8_t count = ListWhiteAttackersOfFieldWithPinFlags(f, r, list);
                    bUnattacked = true;
                    // The entries carry flags above the low six bits, and the mask leaves the
                    // field: 0x5C becomes 0x1C, which is 28. One attacker outside the ignored set
                    // is enough to make the field attacked.
                    for (uint8_t i = 0; i < count && bUnattacked; ++i)
                        bUnattacked = ignored->Contains(list[i] & 0x3F);
                } else {
                    uint8_t attacker;
                    bUnattacked = !FindWhiteAttackerOfFieldWithPinFlag(f, r, &attacker);
                }
                bool bCovered = false;
                if (!bUnattacked) {
                    const uint8_t count = ListBlackAttackersOfFieldInclKing(f, r, list);
                    // The moving figure may be listed as a defender itself but cannot cover the
                    // field it moves to. Two entries therefore always include another one, while a
                    // single entry must be some other figure.
                    bCovered = count >= 2 || (count == 1 && (list[0] & 0x3F) != field);
                }
                if (bUnattacked || bCovered)
                    return y;
            }
            if (here & FIGURE_WHITE)
                break;
        }
    }
    return NO_FIELD;
}

uint8_t TChessboard::ChooseSnakeFieldCFallback()
{
    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField()), blackKing = static_cast<uint8_t>(BlackKingField());
    {
        // Both kings are lifted just for the flight count; the block ends before the attack tests
        // below, which need them back.
        TFieldRestore white(*this, whiteKing, 0);
        TFieldRestore black(*this, blackKing, 0);
        if (CountBlackKingFlightFields() != 0)
            return NO_FIELD;
    }
    for (const uint8_t neighbour : KING_NEIGHBOURS[blackKing]) {
        const int xf = FileOf(neighbour), xr = RankOf(neighbour);
        const uint8_t x = neighbour;
        if (!(m_cFields[x] & FIGURE_BLACK))
            continue;
        uint8_t defender;
        bool bDefended = FindBlackAttackerOfField(xf, xr, &defender);
        if (bDefended) {
            uint8_t list[64];
            const uint8_t count = ListBlackAttackersOfFieldLegal(xf, xr, list);
            const uint8_t p = count == 1 ? (list[0] & 0x3F) : NO_FIELD;
            // A lone pawn's defence is disregarded if the pawn is uncovered, blocked and has
            // nothing white to take. For a pawn on 27 the blocking field is 19 and the capture
            // fields are 18 and 20. The rank test keeps p - 8 on the board.
            if (p != NO_FIELD && IsBlackPawnFigure(m_cFields[p]) && RankOf(p) > 0) {
                uint8_t cover;
                const bool bPawnCovered = FindBlackAttackerOfFieldWithPinFlag(FileOf(p), RankOf(p), &cover);
                const bool bAheadTaken = m_cFields[p - 8] != 0;
                const bool bCanTake = (FileOf(p) > 0 && (m_cFields[p - 9] & FIGURE_WHITE)) ||
                                      (FileOf(p) < 7 && (m_cFields[p - 7] & FIGURE_WHITE));
                if (!bPawnCovered && bAheadTaken && !bCanTake)
                    bDefended = false;
            }
        }
        if (bDefended)
            continue;
        uint8_t white[64];
        // Exactly one white attacker is required, and those lined up behind another figure count
        // too, so a doubled attack rules the figure out.
        if (ListWhiteAttackersOfFieldWithXRays(xf, xr, white) != 1)
            continue;
        for (const uint8_t z : KING_NEIGHBOURS[x]) {
            const int zf = FileOf(z), zr = RankOf(z);
            if (!(m_cFields[z] & FIGURE_WHITE) && !IsFieldAttackedByBlack(zf, zr))
                return z;
        }
    }
    return NO_FIELD;
}

// Adds to the given set without clearing it, and leaves it unchanged when there is no problem
// attached.
void TChessboard::ListPresentFieldsOfTiedFigures(TSmallFieldSet& out) const
{
    if (!m_pProblem)
        return;
    // The tied figures are keyed by their root fields. When set moves exist, the lookup that
    // leaves out the first move is used to find where each figure stands now.
    const bool bSkipFirst = !m_pProblem->Solving().m_setMoves.empty();
    for (const auto& entry : m_pProblem->Solving().m_mapSeaSnakeTiedFigures) {
        const uint8_t now = bSkipFirst ? GetFieldOfRootFigureNowSkippingFirstMove(entry.first)
                                       : GetFieldOfRootFigureNow(entry.first);
        // A figure without a present field on the board yields 64 or more and is left out.
        if (now < 64)
            out.Add(now);
    }
}
