// The black king's new neighbourhood: white figures it now attacks, the black pawns beside its
// new field (escorted, unpinned, stood in front of), black figures it leaves without cover, and,
// against a weak White, how close it keeps to the black pawns.
#include "filters/black_king_scores.h"

#include "board/attacker_scan.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"
#include "filters/king_rings.h"

#include <bit>
#include <cstdlib>

namespace {

// Black pawn weight by rank index: a pawn on rank index 1 is one step from promotion.
constexpr int PAWN_RANK_WEIGHT[8] = {0, 8, 4, 2, 2, 1, 1, 0};

// White has a single piece, or two minor ones.
bool IsWhiteNearlyBare(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const int pieces = heavy + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    return pieces == 1 || (pieces == 2 && heavy == 0);
}

// The attackers a list really offers: a pinned entry does not count, nor does an x-ray entry
// that stands behind one.
int UsableAttackers(const uint8_t* list, int count)
{
    int usable = count;
    bool bCarry = false;
    for (int i = 0; i < count; ++i) {
        if (bCarry && (list[i - 1] & ATTACKER_XRAY))
            --usable;
        else
            bCarry = false;
        if (list[i] & ATTACKER_PINNED) {
            --usable;
            if (list[i] & ATTACKER_XRAY)
                bCarry = true;
        }
    }
    return usable;
}

// The pawn sums of one king field, each an 8-bit counter.
struct TPawnSums {
    uint8_t m_cS1 = 0; // weight x (distance - 1)
    uint8_t m_cS2 = 0; // weight of the pawns next to the king
    uint8_t m_cS3 = 0; // weight of the next pawns whose path the king covers
};

TPawnSums SumPawns(const TSmallFieldSet& set, int king)
{
    TPawnSums sums;
    for (int i = 0; i < set.m_cCount; ++i) {
        const int p = set.m_cFields[i];
        const int w = PAWN_RANK_WEIGHT[RankOf(p)];
        const int d = KingDistance(p, king);
        sums.m_cS1 = static_cast<uint8_t>(sums.m_cS1 + w * (d - 1));
        if (d != 1)
            continue;
        sums.m_cS2 = static_cast<uint8_t>(sums.m_cS2 + w);
        if (p >= 8 && KingDistance(p - 8, king) == 1) {
            sums.m_cS3 = static_cast<uint8_t>(sums.m_cS3 + w);
            if (RankOf(p) > 1 && KingDistance(p - 16, king) == 1)
                sums.m_cS3 = static_cast<uint8_t>(sums.m_cS3 + w);
        }
    }
    return sums;
}

// A positive edge delta of the king tests is taken back.
void TakeBackEdgeDelta(TDefenceScoring& s)
{
    if (s.m_nEdgeDelta > 0) {
        s.m_nFineScore -= s.m_nEdgeDelta;
        s.m_nEdgeDelta = 0;
    }
}

// A black pawn on the field next to the king's new field.
void ScorePawnBesideKing(TDefenceScoring& s, int f, bool bWeakAfter)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    const int file = FileOf(f), rank = RankOf(f);
    const bool bFirst = frame.m_BlackPawns.Contains(static_cast<uint8_t>(f));
    const bool bRuns = after.TestPawnPathToPromotion(file, rank) != 0;
    const bool bNoHeavy = !HasWhiteRookOrQueen(after);
    const bool bEdgeTest = !frame.m_bReduced && rank == 1;
    auto holdsEdge = [&] { return after.TestKeepKingOnTheEdgeAtFile(static_cast<uint8_t>(file), 1) <= 0; };

    if (bFirst && !bRuns) {
        // An escort for a pawn White holds.
        s.m_nFineScore += bNoHeavy ? 4 : 1;
    } else if (bFirst) {
        // Only a pin across the pawn's file holds its step.
        const bool bPinnedAfter = IsBlackFigureHeldByPin(after, f, f - 8);
        if (IsBlackFigureHeldByPin(node, f, f - 8)) {
            if (bPinnedAfter)
                return;
            // The king's move frees the pawn: the more of its path the king covers, the better.
            int k = 0;
            if (KingDistance(to, f - 8) == 1) {
                k = 2;
                for (int g = f - 16; g >= 0; g -= 8)
                    if (KingDistance(to, g) != 1)
                        k = 1;
            }
            s.m_nFineScore -= 2 + k;
            if (bEdgeTest && holdsEdge()) {
                s.m_nMainScore -= 1;
                if (IsWhiteNearlyBare(after)) {
                    s.m_nMainScore -= 1;
                    TakeBackEdgeDelta(s);
                }
            }
        } else if (bEdgeTest && !bPinnedAfter && holdsEdge()) {
            s.m_nMainScore -= 1;
        }
    } else if (bRuns) {
        bool bLowerFirst = false;
        for (int i = 0; i < frame.m_BlackPawns.m_cCount; ++i)
            bLowerFirst = bLowerFirst || RankOf(frame.m_BlackPawns.m_cFields[i]) < rank;
        s.m_nFineScore -= bNoHeavy || (bWeakAfter && !bLowerFirst) ? 4 : 1;
        if (bEdgeTest && holdsEdge()) {
            s.m_nMainScore -= 2;
            if (IsWhiteNearlyBare(after)) {
                s.m_nMainScore -= 1;
                TakeBackEdgeDelta(s);
            }
        }
    } else if (f == to + 8 && s.m_cCapturedType == 0) {
        // The king in front of a pawn White cannot reach from below.
        if (bWeakAfter && !after.IsLowFileZoneObstructed(file, rank))
            s.m_nFineScore += 2;
    } else if (KingDistance(f, from) > 1 && bWeakAfter && !after.IsLowFileZoneObstructed(file, rank)) {
        if (after.IsFieldAttackedByWhite(file, rank) &&
            !after.IsFieldAttackedByBlackExceptKingWithFieldEmptied(file, rank, static_cast<uint8_t>(from))) {
            s.m_nMainScore -= 1;
        } else {
            const int below = f - 8;
            const uint8_t code = after.m_cFields[below];
            const bool bWhiteBelow = (code & FIGURE_WHITE) && (code & FIGURE_TYPE_MASK) != FIGURE_QUEEN &&
                                     (code & FIGURE_TYPE_MASK) != FIGURE_KING;
            if ((after.IsFieldAttackedByWhite(FileOf(below), RankOf(below)) || bWhiteBelow) &&
                !after.IsFieldAttackedByBlackExceptKingWithFieldEmptied(FileOf(below), RankOf(below), static_cast<uint8_t>(from)))
                s.m_nFineScore -= 3;
        }
    }
}

} // namespace

// The whole walk, out of line: most king steps find nothing to score and leave at the gate
// without saving the registers this needs.
[[gnu::noinline]] void ScoreBlackKingNeighbourhoodMen(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    // Asked at the first black pawn beside the king, most fields being empty.
    int weakAfter = -1;
    auto isWeakAfter = [&] {
        if (weakAfter < 0)
            weakAfter = after.IsWhiteWeakForPawnStops<false>() ? 1 : 0;
        return weakAfter != 0;
    };

    // Around the new field. The scores only add up (a taken-back edge delta stays taken back),
    // so the two rings may be walked one after the other, each in any order.
    const bool bAnyPawnSet = frame.m_BlackPawns.m_cCount + frame.m_BlackPawnsSecond.m_cCount > 0;
    // Only white figures and black pawns count (the old field's king is neither).
    for (uint64_t bits = frame.m_nRingWhiteOrPawn & KING_STEP_FIELDS[to]; bits; bits &= bits - 1) {
        const int f = std::countr_zero(bits);
        const uint8_t v = node.m_cFields[f];
        if ((v & FIGURE_WHITE) && KingDistance(f, from) > 1 && !after.IsFieldAttackedByWhite(FileOf(f), RankOf(f))) {
            // A loose white figure the king now touches; a pawn with company ahead of it is less
            // of a prize.
            if (IsWhitePawnFigure(v) && bAnyPawnSet && node.IsPawnOrWhiteKingAheadOnAdjacentFiles(FileOf(f), RankOf(f)))
                s.m_nFineScore -= 1;
            else
                s.m_nMainScore -= 1;
        } else if (v == BLACK_PAWN) {
            ScorePawnBesideKing(s, f, isWeakAfter());
        }
    }

    // Around the old field: a black piece the king no longer covers.
    if (s.m_nCapturedWeight < 2) {
        for (uint64_t bits = frame.m_nRingBlack & KING_STEP_FIELDS[from]; bits; bits &= bits - 1) {
            const int g = std::countr_zero(bits);
            const uint8_t v = node.m_cFields[g];
            const uint8_t type = v & FIGURE_TYPE_MASK;
            if (type != FIGURE_KING && type != FIGURE_PAWN && KingDistance(g, to) > 1) {
                uint8_t white[32], black[32];
                const int whiteCount = after.ListWhiteAttackersWithPinFlags(FileOf(g), RankOf(g), white);
                const int blackCount = after.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(g), RankOf(g), black);
                // The weight's question asked only here: most king steps leave no piece behind.
                if (whiteCount > 0 && UsableAttackers(white, whiteCount) > UsableAttackers(black, blackCount))
                    s.m_nMainScore += FigureWeight(v, HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate);
            }
        }
    }

    // The pawn sums, against a weak White only.
    if (frame.m_bReduced || !node.IsWhiteWeakForPawnStops<false>())
        return;
    const bool bNoHeavy = !HasWhiteRookOrQueen(node);
    auto change = [](uint8_t before, uint8_t now) { return static_cast<int>(now) - static_cast<int>(before); };
    if (frame.m_BlackPawnsSecond.m_cCount > 0) {
        const TPawnSums before = SumPawns(frame.m_BlackPawnsSecond, from), now = SumPawns(frame.m_BlackPawnsSecond, to);
        s.m_nFineScore += change(before.m_cS1, now.m_cS1) / 4 - change(before.m_cS2, now.m_cS2) / 2 - change(before.m_cS3, now.m_cS3) / 2;
        if (frame.m_BlackPawnsSecond.m_cCount >= 2 && after.CountLowFieldsNearBlackKing(frame.m_BlackPawnsSecond) > 1)
            s.m_nMainScore -= 2;
    }
    if (frame.m_BlackPawns.m_cCount > 0) {
        const TPawnSums before = SumPawns(frame.m_BlackPawns, from), now = SumPawns(frame.m_BlackPawns, to);
        const int d1 = bNoHeavy ? 16 : 8, d2 = bNoHeavy ? 8 : 4;
        s.m_nFineScore += change(before.m_cS1, now.m_cS1) / d1 - change(before.m_cS2, now.m_cS2) / d2 - change(before.m_cS3, now.m_cS3) / d2;
    }
}

[[gnu::noinline]] void TakeBlackKingRingMen(TFilterDefencesFrame& frame, const TChessboard& node)
{
    const TRingMen men = RingMenOf(node.m_cFields);
    frame.m_nRingWhiteOrPawn = men.m_nWhiteOrPawn;
    frame.m_nRingBlack = men.m_nBlack;
    frame.m_bRingMen = true;
}

void ScoreBlackKingNeighbourhood(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bRingMen)
        TakeBlackKingRingMen(frame, *s.m_pNode);
    if (!IsBlackKingNeighbourhoodBare(s))
        ScoreBlackKingNeighbourhoodMen(s);
}
