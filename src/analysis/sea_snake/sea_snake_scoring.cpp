// Scores and orders the White moves of a sea-snake node: king steps toward the target and the
// approach field, king walks to black pawns it can take safely, pawn captures, and moves that
// keep the pendulum figure under control. Lower scores come first.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int8_t SCORE_FIRST = -128;
constexpr int8_t SCORE_LAST = 127;

int Distance(int a, int b)
{
    // A field of 64 or more is unset and counts as distance 0, so its term drops out of the sums,
    // and tests such as "at most 1" hold for it.
    if (a >= 64 || b >= 64)
        return 0;
    return KingDistance(a, b);
}

bool InRegion(const int8_t* map, int field) { return field < 64 && map[field] >= 1; }

// Below the field on its file, past black pawns (blocked ones too), the first other field is
// empty or holds the white king (the board's edge does not count).
bool HasFreeWayDown(const uint8_t* fields, int field)
{
    // Fields count as rank * 8 + file, so minus 8 is one rank down. For field 35 with a black pawn
    // on 27 and nothing on 19, the pawn is passed over and 19 gives true.
    for (int below = field - 8; below >= 0; below -= 8) {
        if (IsBlackPawnFigure(fields[below]))
            continue;
        return fields[below] == 0 || fields[below] == WHITE_KING;
    }
    return false;
}

// The first black pawn (blocked or not) on P's file from two ranks above P up to the seventh
// rank would catch the white king on P.
bool IsPawnFieldATrap(TChessboard& board, int p)
{
    for (int r = RankOf(p) + 2; r <= 6; ++r)
        if (IsBlackPawnFigure(board.m_cFields[FieldOf(FileOf(p), r)]))
            return CanWhiteKingBeCaughtOnAnIsland(board, FileOf(p), RankOf(p));
    return false;
}

// A + 7 (not counted on file h) or A + 9 (not counted on file a): the fields from which a black
// pawn attacks the approach field.
bool IsPawnGuardOfApproach(int q, int a)
{
    if (a >= 64)
        return false;
    // For A = 28 the two fields are 35 and 37. The file tests stop a wrap round the edge: for A =
    // 24, field 31 lies on file h and is refused.
    return (q == a + 7 && FileOf(q) != 7) || (q == a + 9 && FileOf(q) != 0);
}

bool WasKingMove(const TChessboard* board)
{
    return board && board->m_pPrevious && board->m_LastMove.m_cTo < 64 &&
           board->m_cFields[board->m_LastMove.m_cTo] == WHITE_KING;
}

// The twin of C: another field next to the white king as far from A as C, near T.
uint8_t FindTwinField(const TChessboard& board, int t, int a, int c, const int8_t* map)
{
    const int king = board.WhiteKingField();
    // Only a king exactly two steps from T, with C touching T, can have a twin. Unset fields are
    // refused first because Distance would report 0 for them and spoil the comparisons.
    if (c >= 64 || a >= 64 || t >= 64 || t == a || Distance(c, t) != 1 || Distance(king, t) != 2)
        return NO_FIELD;
    int h = -1, i = -1;
    // The break leaves only the rank loop, so a hit on a later file replaces an earlier one. What
    // remains is the lowest region field on the highest file that has one beside T.
    for (int f = std::max(0, FileOf(t) - 1); f <= std::min(7, FileOf(t) + 1); ++f)
        for (int r = std::max(0, RankOf(t) - 1); r <= std::min(7, RankOf(t) + 1); ++r) {
            const int x = FieldOf(f, r);
            if (x != t && x != c && InRegion(map, x)) {
                h = f;
                i = r;
                break;
            }
        }
    if (h < 0)
        return NO_FIELD;
    for (int f = std::max(0, std::min(h, FileOf(t)) - 1); f <= std::min(7, std::max(h, FileOf(t)) + 1); ++f)
        for (int r = std::max(0, std::min(i, RankOf(t)) - 1); r <= std::min(7, std::max(i, RankOf(t)) + 1); ++r) {
            const int x = FieldOf(f, r);
            if (InRegion(map, x) && Distance(x, king) == 1 && x != c && Distance(x, a) == Distance(c, a))
                return static_cast<uint8_t>(x);
        }
    return NO_FIELD;
}

// Both forms rate the moves by the same steps; the extended one also weighs the detour to the
// nearest pawn and asks for real progress on king walks. The list is rescored and reordered in
// place, and count comes back unchanged.
template <bool bExtended>
uint8_t ScoreMoves(TChessboard& board, uint8_t count, TMove* list, uint8_t t, uint8_t a, uint8_t c, const int8_t* map)
{
    // Without a map each field counts as outside the region, which switches off the region bonus
    // and the king walks while lookups still read a valid array.
    static const int8_t CLOSED[64] = {};
    if (!map)
        map = CLOSED;
    // The extended scores sit one higher to leave -128 free for a walk whose pawn could step down
    // and still be taken. WALK_BASE shifts with them: a two-step walk equals FIGURE_MOVED in both
    // forms.
    constexpr int8_t FIRST = bExtended ? -127 : SCORE_FIRST;   // a pawn, or the king's best pawn capture
    constexpr int8_t FIGURE_MOVED = bExtended ? -124 : -125;   // a figure that just moved, or a king shuffle
    constexpr int8_t ADJACENT_PAWN = bExtended ? -125 : -126;  // the king takes an adjacent pawn safely
    constexpr int WALK_BASE = bExtended ? 126 : 127;
    const TAnalysisContext* context = board.m_pAnalysisContext;
    const uint8_t pendulum1 = context ? context->m_cSeaSnakePendulumField1 : NO_FIELD;
    const uint8_t pendulum2 = context ? context->m_cSeaSnakePendulumField2 : NO_FIELD;
    const int king = board.WhiteKingField();
    const uint8_t twin = FindTwinField(board, t, a, c, map);
    const TChessboard* previous = board.m_pPrevious;
    // White is to move, so the previous board ends with White's last move and the board two
    // further back with the White move before it. Two king moves there favour a move by another
    // figure now.
    const TChessboard* whiteBefore = previous && previous->m_pPrevious ? previous->m_pPrevious->m_pPrevious : nullptr;
    const bool bLastFigureMoves = WasKingMove(previous) && WasKingMove(whiteBefore);

    uint8_t nearestPawn = NO_FIELD, nearestSteps = 127;
    int turnBack = 127;
    if constexpr (bExtended) {
        uint8_t nearest[2];
        board.FindNearestCapturableBlackPawnInRegion(nearest, FileOf(king), RankOf(king));
        nearestPawn = nearest[0];
        nearestSteps = nearest[1];
        // The estimate is a count of king steps: its special values 254 and 255 (no estimate)
        // stay large, so they never make the detour look long enough.
        turnBack = t >= 64 ? 127 : board.EstimateKingStepsToTurnBackField(t);
    }

    int minimum = SCORE_LAST;
    bool bFigureTakesPawn = false;
    for (int index = 0; index < count; ++index) {
        TMove& move = list[index];
        const int from = move.m_cFrom, m = move.m_cTo;
        const uint8_t mover = board.m_cFields[from];
        const bool bKing = mover == WHITE_KING;
        // One step nearer to T is worth 8, more than the whole range of 7 for A. Two steps from T
        // and three from A give 19; the region makes that -1 and a twin field -71. The bonuses
        // take off at most 100, so the sum stays behind the fixed scores.
        int s = Distance(m, a) + 8 * Distance(m, t);
        int score = 0;
        bool bDone = false;
        const bool bTwin = m == c || m == twin;
        if (InRegion(map, m)) {
            s -= 20;
            if (bTwin && (!bExtended || bKing)) {
                const int d1 = Distance(m, pendulum1);
                bool bFirst = d1 <= 1 || (d1 == 2 && Distance(m, t) <= 1);
                if constexpr (bExtended) {
                    if (bFirst && nearestPawn < 64) {
                        const uint8_t detour = board.EstimateKingMovesWithTempoDetour(static_cast<uint8_t>(king), nearestPawn, t);
                        // Unless detour is 255, d1 stands on both sides of the test below and
                        // cancels out. With turnBack 3, d1 1, detour 9 and a pawn that is not low,
                        // x is 1 + 9 - 2 = 8 and just reaches 2 * 3 + 1 + 1 = 8; a detour of 8
                        // falls short.
                        int x = detour == 255 ? 127 : d1 + detour;
                        // The comparison with 24 has to come first: it keeps the index nearestPawn
                        // - 24 from going below 0.
                        const bool bLow = nearestPawn < 24 ||
                                          (IsBlackPawnFigure(board.m_cFields[nearestPawn - 16]) && board.m_cFields[nearestPawn - 24] != 0);
                        if (!bLow)
                            x -= 2;
                        uint8_t route[64];
                        const uint8_t r = board.FindKingRoute(FileOf(m), RankOf(m), FileOf(nearestPawn), RankOf(nearestPawn),
                                                              map, route, 0, nullptr, 255);
                        // A missing route counts as 127 steps. The second half of the test asks
                        // that the way from M be no longer than nearestSteps: with 4, a route of 4
                        // passes and one of 5 does not.
                        const int length = r == 255 ? 127 : r;
                        bFirst = x >= 2 * turnBack + d1 + 1 || length - 1 < nearestSteps;
                    }
                }
                if (bFirst) {
                    score = FIRST;
                    bDone = true;
                } else {
                    s -= 70;
                }
            }
        }
        if (!bDone) {
            // A white pawn that changes file onto an empty field captures en passant, so the pawn
            // it takes stands on the destination of Black's last move and not on M.
            int taken = NO_FIELD;
            if (board.m_cFields[m] == BLACK_PAWN)
                taken = m;
            else if (board.m_cFields[m] == 0 && IsWhitePawnFigure(mover) && FileOf(from) != FileOf(m))
                taken = board.m_LastMove.m_cTo;
            bool bByMover = true;
            bool bWalk = bKing;
            if ((m == pendulum1 || m == pendulum2) && board.m_cFields[m] > BLACK_PAWN && (board.m_cFields[m] & FIGURE_BLACK)) {
                s -= bTwin ? 10 : 80;
            } else if (taken < 64 && !((board.m_shNodeFlags & 0x1000) && !IsPawnGuardOfApproach(taken, a))) {
                // On a node with flag 0x1000 only the capture of a pawn guarding the approach
                // field gets here. A king capture that misses FIRST is not finished: it can still
                // earn a walk score further down.
                if (bKing) {
                    bByMover = false;
                    if (map[m] != 0 && (HasFreeWayDown(board.m_cFields, taken) || IsPawnGuardOfApproach(taken, a))) {
                        score = FIRST;
                        bDone = true;
                    }
                } else {
                    // Later rules may still replace this 127: a capturing pawn gets FIRST, and a
                    // figure that just moved gets FIGURE_MOVED. The flag starts a second pass over
                    // the captures after the loop.
                    s = SCORE_LAST;
                    bFigureTakesPawn = true;
                }
            }
            if (!bDone && bByMover) {
                if (IsWhitePawnFigure(mover)) {
                    score = FIRST;
                    bDone = true;
                    bWalk = false;
                } else if (!bKing) {
                    bWalk = false;
                    if ((previous && previous->m_LastMove.m_cTo == from) || bLastFigureMoves) {
                        score = FIGURE_MOVED;
                        bDone = true;
                    }
                }
            }
            // King moves into the region: the black pawns it can go and take.
            if (!bDone && bWalk && InRegion(map, m)) {
                int k = -1;
                for (int f = std::max(0, FileOf(m) - 5); f <= std::min(7, FileOf(m) + 5) && !bDone; ++f)
                    for (int r = std::max(0, RankOf(m) - 5); r <= std::min(7, RankOf(m) + 5) && !bDone; ++r) {
                        const int p = FieldOf(f, r);
                        if (p == m || board.m_cFields[p] != BLACK_PAWN || !InRegion(map, p) ||
                            !HasFreeWayDown(board.m_cFields, p) || IsPawnFieldATrap(board, p))
                            continue;
                        if (Distance(p, m) > 1) {
                            const uint8_t l = board.CountKingStepsWithinRegion(FileOf(m), RankOf(m), f, r, map);
                            if (l == 255)
                                continue;
                            if constexpr (bExtended) {
                                // The step must shorten the way: 3 steps from M against 4 from the
                                // king's present field counts, 4 against 4 does not.
                                if (l >= board.CountKingStepsWithinRegion(FileOf(king), RankOf(king), f, r, map))
                                    continue;
                                // HasFreeWayDown was true for P, which rules out the first rank,
                                // so below is at least 0 and can be read before P >= 16 is tested.
                                const int below = p - 8;
                                if (board.m_cFields[below] == 0 && p >= 16 && HasFreeWayDown(board.m_cFields, below)) {
                                    // Both fields change together so that the region lookup and
                                    // the island test see the pawn one step further down; both
                                    // have to run inside this block.
                                    TFieldRestore pawnBelow(board, static_cast<uint8_t>(below), BLACK_PAWN);
                                    TFieldRestore pawnAbove(board, static_cast<uint8_t>(p), 0);
                                    const TKingRegion* region =
                                        board.m_pProblem && context ? board.m_pProblem->Solving().m_KingRegionCache.Find(board, pendulum2, pendulum1)
                                                                    : nullptr;
                                    if (region && region->m_cFieldMap[below] >= 1 &&
                                        !CanWhiteKingBeCaughtOnAnIsland(board, FileOf(below), RankOf(below))) {
                                        score = SCORE_FIRST;
                                        bDone = true;
                                        continue;
                                    }
                                }
                            }
                            if (k < 0 || l < k)
                                k = l;
                        } else if (board.m_shPliesLeft > 0 && board.m_shPliesLeft < POSITION_STACK_SLOTS) {
                            // An adjacent pawn is judged by trying the move itself, which needs a
                            // free slot. Without one it adds nothing, not even a walk of one step.
                            TChessboard* after = board.CopyToNextSlot();
                            TMove step = move;
                            if (after->MakeWhiteMove(step) && after->IsKingStepSafeFromPendulumFigure(f, r)) {
                                score = ADJACENT_PAWN;
                                bDone = true;
                            }
                        }
                    }
                if (!bDone && k >= 0) {
                    score = k - WALK_BASE;
                    bDone = true;
                }
            }
            if (!bDone)
                score = s;
        }
        score = std::clamp(score, -128, 127);
        // The byte holds the bits of the signed score: -71 is stored as 185, so a reader has to
        // cast it back to int8_t, as the tie-break below does.
        move.m_cValue = static_cast<uint8_t>(static_cast<int8_t>(score));
        minimum = std::min(minimum, score);
    }

    if (bFigureTakesPawn) {
        // The value is one under the best score: a minimum of -5 gives the captures -6. At -128
        // the subtraction wraps to 127, which puts them at the end. An en passant capture keeps
        // its score, as its destination field is empty.
        const int8_t behind = static_cast<int8_t>(static_cast<uint8_t>(minimum - 1));
        for (int index = 0; index < count; ++index)
            if (board.m_cFields[list[index].m_cTo] == BLACK_PAWN && board.m_cFields[list[index].m_cFrom] != WHITE_KING)
                list[index].m_cValue = static_cast<uint8_t>(behind);
    }
    SortMovesByValue(list, count);
    if (count >= 2 && list[0].m_cValue == list[1].m_cValue && board.m_shPliesLeft > 0 &&
        board.m_shPliesLeft < POSITION_STACK_SLOTS) {
        const uint8_t top = list[0].m_cValue;
        int leading = 0;
        while (leading < count && list[leading].m_cValue == top)
            ++leading;
        // Among equals, a move after which Black can give check goes behind.
        for (int index = 0; index < leading; ++index) {
            TChessboard* after = board.CopyToNextSlot();
            TMove step = list[index];
            if (after->MakeWhiteMove(step) && after->CanBlackGiveCheck())
                list[index].m_cValue = static_cast<uint8_t>(static_cast<int8_t>(top) + 1);
        }
        // What follows the leading group already scores above top, so sorting this prefix alone
        // keeps the whole list in order.
        SortMovesByValue(list, leading);
    }
    return count;
}

} // namespace

uint8_t TChessboard::ScoreSeaSnakeWhiteMoves(uint8_t count, TMove* list, uint8_t target, uint8_t approach,
                                             uint8_t nearTarget, const int8_t* map)
{
    return ScoreMoves<false>(*this, count, list, target, approach, nearTarget, map);
}

uint8_t TChessboard::ScoreSeaSnakeWhiteMovesExtended(uint8_t count, TMove* list, uint8_t target, uint8_t approach,
                                                     uint8_t nearTarget, const int8_t* map)
{
    return ScoreMoves<true>(*this, count, list, target, approach, nearTarget, map);
}
