// Reply scores of the black pawns: how a reply changes White's hold on the pawns that run, and
// how far a moving pawn gets toward its promotion.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/checking_replies.h"
#include "filters/defence_scoring.h"
#include "problems/chess_problem.h"

namespace {

bool IsPawn(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

// How White takes a black pawn on the field after the reply, on the scale of the set-up's flags:
// 2 safely, 1 only at a risk (weak White does not count that), 0 not at all.
int PawnCaptureFlag(TChessboard& after, int field, bool bWeakWhite)
{
    if (!CanWhiteTakeOnField(after, field))
        return 0;
    if (after.CanWhiteCaptureOnFieldSafely(FileOf(field), RankOf(field)))
        return 2;
    return bWeakWhite ? 0 : 1;
}

// The running pawns of the set-up: a reply that lets White take one more easily, or that frees
// the field in front of one, is tried later (with the first set's capture flags, which the
// caller asks). A call of its own, as the pawn run below: most pawn replies need neither, and
// the pawn move's scores then save no registers for them.
[[gnu::noinline]] void ScoreRunningPawns(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TSmallFieldSet& pawns = frame.m_BlackPawns;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    // A blocked pawn's capture is a pawn move too: no figure steps in front of a pawn.
    const bool bPawnMove = IsBlackPawnFigure(s.m_cMover);
    for (int i = 0; i < pawns.m_cCount; ++i) {
        int field = pawns.m_cFields[i];
        if (field == s.m_Reply.m_cFrom) {
            field = s.m_Reply.m_cTo;
            if (RankOf(field) == 0) // it has promoted
                continue;
        }
        s.m_nFineScore += 2 * (PawnCaptureFlag(after, field, frame.m_bWeakWhite) - frame.m_cBlackPawnFlags[i]);
        if (!bPawnMove) {
            const int front = field - 8;
            s.m_nFineScore += (node.m_cFields[front] == 0 ? 2 : 0) - (after.m_cFields[front] == 0 ? 2 : 0);
        }
    }
}

bool HasSetPawnBelowRank(const TFilterDefencesFrame& frame, int rank)
{
    for (const TSmallFieldSet* set : {&frame.m_BlackPawns, &frame.m_BlackPawnsSecond})
        for (int i = 0; i < set->m_cCount; ++i)
            if (RankOf(set->m_cFields[i]) < rank)
                return true;
    return false;
}

// Under SH_SAVEQUEEN/ROOK a pawn one step before promotion that White cannot simply win, with a
// guarded black figure ready to take on the promotion field, keeps White busy.
void WatchPromotionField(TDefenceScoring& s, bool bAttacked, bool bProtected)
{
    TChessboard& after = *s.m_pAfter;
    const int pawn = s.m_Reply.m_cTo;
    const int promotion = pawn - 8;
    uint8_t attackers[32];
    uint8_t count = after.ListWhiteAttackersWithPinFlags(FileOf(pawn), RankOf(pawn), attackers);
    if (after.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK)
        after.KeepOnlyWhiteRookAttackers(attackers, count);
    uint8_t defender;
    const bool bWinnable = count != 0 && GetFieldOfLeastValuableFigure(after, count, attackers) != NO_FIELD &&
                           !after.FindBlackAttackerOfField(FileOf(pawn), RankOf(pawn), &defender) &&
                           !(count == 1 && KingDistance(after.BlackKingField(), pawn) == 1);
    if (bWinnable)
        return;
    const bool bHeld = bAttacked ? bProtected : after.IsFieldAttackedByBlack(FileOf(pawn), RankOf(pawn));
    if (!bHeld && after.TestSingleWhiteQueenMoves(FileOf(pawn), RankOf(pawn)))
        return;
    uint8_t takers[32];
    const uint8_t takerCount = after.ListBlackAttackersOfFieldWithPinFlags(FileOf(promotion), RankOf(promotion), takers);
    for (int i = 0; i < takerCount; ++i) {
        const int field = takers[i] & 63;
        if (after.IsFieldAttackedByBlack(FileOf(field), RankOf(field))) {
            s.m_nMainScore -= 7;
            return;
        }
    }
}

// The node's answer, asked at the first pawn reply of the pass that needs it.
bool NodeHasBlackKingFlight(TChessboard& node, TFilterDefencesFrame& frame)
{
    if (frame.m_cBlackKingHasFlight == 0xFF)
        frame.m_cBlackKingHasFlight = node.HasBlackKingFlightFieldFrom(node.m_cBlackKingFile, node.m_cBlackKingRank) ? 1 : 0;
    return frame.m_cBlackKingHasFlight != 0;
}

// A pawn that runs toward promotion with time enough to get there.
[[gnu::noinline]] void ScorePawnRun(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const int to = s.m_Reply.m_cTo;
    const int rank = RankOf(to);
    const int promotion = to - 8;

    // A pawn that its own pawn or a white figure stops counts only in a bare ending.
    if (!frame.m_bBlackPawnsAgainstWeakWhite) {
        for (int field = to - 8; field >= 0; field -= 8) {
            const uint8_t code = after.m_cFields[field];
            if ((code & FIGURE_WHITE) || ((code & FIGURE_BLACK) && IsPawn(code))) {
                if (frame.m_cWhitePieces + frame.m_cBlackPieces < 3)
                    s.m_nFineScore += 4;
                return;
            }
        }
    }

    if (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) {
        if (!frame.m_bReduced && frame.m_bBlackPawnsAgainstWeakWhite && HasSetPawnBelowRank(frame, rank))
            s.m_nFineScore -= 3;
        else
            s.m_nMainScore -= 1;
        if (s.m_Reply.m_cFrom - to == 16)
            s.m_nFineScore -= 1;
        if (rank == 1) {
            s.m_nFineScore -= 2;
            if (!frame.m_bReduced && node.m_cFields[promotion] == 0 && after.IsFieldAttackedByBlack(FileOf(to), rank) &&
                after.IsFieldAttackedByBlack(FileOf(promotion), 0))
                s.m_nMainScore -= 4;
        }
        return;
    }

    s.m_nFineScore -= rank <= 2 ? 2 : 1;
    if (rank == 1 && node.m_cFields[promotion] == 0) {
        const bool bAttacked = after.IsFieldAttackedByWhite(FileOf(to), rank);
        const bool bProtected = bAttacked && after.IsFieldAttackedByBlack(FileOf(to), rank);
        const bool bPromotionAttacked = after.IsFieldAttackedByWhite(FileOf(promotion), 0);
        if ((!bAttacked || bProtected) && (!bPromotionAttacked || after.IsFieldAttackedByBlack(FileOf(promotion), 0))) {
            s.m_nFineScore -= node.m_cFigureCounts[COUNT_BLACK_QUEENS] != 0 ? 3 : 6;
            if (bAttacked || bPromotionAttacked)
                s.m_nFineScore += 1;
        }
        if (!frame.m_bReduced && (node.m_nSpecialHeuristics & SH_SAVEQUEENROOK))
            WatchPromotionField(s, bAttacked, bProtected);
    } else if (!frame.m_bReduced && after.TestPawnPathToPromotion(FileOf(to), rank) != 0) {
        s.m_nFineScore -= 1;
    }
}

// A pawn that leaves the side of its king on a field White does not watch opens a flight; the
// pawn run follows here, so that the pawn moves that open nothing make no call but the run's.
[[gnu::noinline]] void ScoreLeftKingSide(TDefenceScoring& s, bool bRun)
{
    const int from = s.m_Reply.m_cFrom;
    if (!s.m_pAfter->IsFieldAttackedByWhite(FileOf(from), RankOf(from))) {
        s.m_nMainScore -= 1;
        if (!NodeHasBlackKingFlight(*s.m_pNode, *s.m_pFrame))
            s.m_nMainScore -= 1;
    }
    if (bRun)
        ScorePawnRun(s);
}

// The scores only add up, so their order is free: those that read the record and the node come
// first, the ones that ask the board after the reply last. Out of line, with its calls the last
// thing it does: most pawn moves then save no registers.
[[gnu::noinline]] void ScorePawnMove(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    const int rank = RankOf(to);
    if (from - to == 16 && !frame.m_bBlackPawnsAgainstWeakWhite && !(node.m_pProblem && node.m_pProblem->m_bSafeMode))
        s.m_nFineScore += 2;
    if ((node.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD) && FileOf(to) == rank) // onto the long diagonal a1-h8
        s.m_nMainScore -= 1;
    const uint8_t whiteTo = node.m_LastMove.m_cTo;
    if (whiteTo < 64 && node.m_cFields[whiteTo] == WHITE_KING && frame.m_cWhitePieces >= 3 && frame.m_cBlackPieces >= 3)
        s.m_nFineScore += 1;

    // King distance 1 at the from-field and more at the to-field: two bits of the king's
    // neighbour set (a king step is symmetric; a pawn never moves onto its own king).
    const int king = node.BlackKingField();
    bool bLeaves;
    if (static_cast<unsigned>(king) < 64) [[likely]] {
        const uint64_t steps = KING_STEP_FIELDS[king];
        bLeaves = ((steps >> from) & 1) != 0 && ((steps >> to) & 1) == 0;
    } else {
        bLeaves = IsKingStepAway(from, king) && !IsKingStepAway(to, king);
    }
    // The reduced filter scores a promotion as a run too; the full filter has its own promotion
    // scores for it.
    const bool bRun = (rank != 0 || s.m_bBasic) && rank + 1 <= s.m_pAfter->m_shPliesLeft / 2;
    if (bLeaves) [[unlikely]]
        ScoreLeftKingSide(s, bRun);
    else if (bRun)
        ScorePawnRun(s);
}

} // namespace

void ScoreBlackPawnReplies(TDefenceScoring& s)
{
    // The pawn move's scores come last on both ways, a jump each: this call keeps no registers.
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (frame.m_bBlackPawnCaptureFlags && frame.m_BlackPawns.m_cCount != 0) [[unlikely]] {
        ScoreRunningPawns(s);
        if (IsScoredBlackPawn(s, s.m_cMover))
            ScorePawnMove(s);
    } else if (IsScoredBlackPawn(s, s.m_cMover)) {
        ScorePawnMove(s);
    }
}
