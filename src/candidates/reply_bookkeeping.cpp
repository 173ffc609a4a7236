// What kind of replies refute a White candidate move: the per-reply updates of the analysis
// record, answered and unanswered.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_analysis_internal.h"
#include "candidates/search_class.h"

namespace {

bool IsOnEdgeLine(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }
bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

// A reply onto the move's field far from the black king of B is a recapture the king cannot
// take part in.
void NoteDistantRecapture(const TReplyLoopState& st, const TMove& reply)
{
    // The distance is measured on B, before the reply, so a king that steps onto the field itself
    // starts at distance 1 and is not counted.
    const TChessboard& B = *st.m_pNode;
    if (reply.m_cTo == st.m_pRecord->m_Move.m_cTo && KingDistance(reply.m_cTo, B.BlackKingField()) > 1)
        ++st.m_pRecord->m_cDistantRecaptures;
}

// A black figure onto the first rank that the White rook there can take back safely.
bool IsRookLineInterposition(TChessboard& N, const TMove& reply)
{
    // The caller has already checked that the reply lands on rank 0; the walk along the rank below
    // relies on that.
    const uint8_t to = reply.m_cTo;
    uint8_t rook = 64;
    for (uint8_t f = 0; f < 64; ++f)
        if (N.m_cFields[f] == WHITE_ROOK) {
            rook = f;
            break;
        }
    // Fields 0 to 7 are scanned first, so a first hit of 8 or more means no White rook stands on
    // the first rank. The start value 64 covers a board without rooks.
    if (rook >= 8)
        return false;
    const int step = to > rook ? 1 : -1;
    for (int f = rook + step; f != to; f += step)
        if (N.m_cFields[f])
            return false;
    if (N.IsFieldPinnedToWhiteKing(FileOf(rook), 0, FileOf(to)))
        return false;
    // The rook is lifted so that a Black line figure behind it counts as a defender, and so that
    // only another White figure can keep the king from taking back. It must be put back before any
    // return.
    const uint8_t code = N.m_cFields[rook];
    N.m_cFields[rook] = 0;
    uint8_t attacker = 0;
    const bool bDefended = N.FindBlackAttackerOfField(FileOf(to), 0, &attacker);
    const bool bKingAway = KingDistance(to, N.BlackKingField()) > 1 || N.IsFieldAttackedByWhiteByScan(FileOf(to), 0);
    N.m_cFields[rook] = code;
    return !bDefended && bKingAway;
}

} // namespace

int ReplyFigureValue(uint8_t code)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 10;
    case FIGURE_PAWN: return 1;
    case FIGURE_BISHOP: return 3;
    case FIGURE_ROOK: return 5;
    case FIGURE_QUEEN: return 9;
    case FIGURE_KNIGHT: return 3;
    default: return 0;
    }
}

int ReplyFigureRank(uint8_t code)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 5;
    case FIGURE_PAWN: return 1;
    case FIGURE_BISHOP: return 2;
    case FIGURE_ROOK: return 3;
    case FIGURE_QUEEN: return 4;
    case FIGURE_KNIGHT: return 2;
    default: return 0;
    }
}

// Touches only two counters. Distant recaptures are counted here and for unanswered replies,
// whereas m_cRecaptures grows only for the unanswered.
void NoteAnsweredReply(TReplyLoopState& st, TChessboard& N, const TMove& reply)
{
    (void)reply;
    NoteDistantRecapture(st, reply);
    const TChessboard& B = *st.m_pNode;
    if (!(B.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK))
        return;
    const TMove& w = N.m_pAnalysisContext->m_Analysis.m_MatingMove;
    // Counts a rook that leaves the first rank for an empty field, as from field 0 to field 24 on
    // rank 3, with the black king neither on that rank nor on the rook's old file.
    if (w.m_cFrom < 8 && N.m_cFields[w.m_cFrom] == WHITE_ROOK && N.m_cBlackKingRank != 0 &&
        N.m_cBlackKingFile != FileOf(w.m_cFrom) && w.m_cTo < 64 && RankOf(w.m_cTo) != 0 && N.m_cFields[w.m_cTo] == 0)
        ++st.m_pRecord->m_cRookSweepAnswers;
}

void NoteUnansweredReply(TReplyLoopState& st, TChessboard& N, const TMove& reply)
{
    TReplyAnalysis& R = *st.m_pRecord;
    const TChessboard& B = *st.m_pNode;
    TChessboard& A = *st.m_pAfter;
    const uint8_t to = reply.m_cTo;
    const uint8_t moveTo = R.m_Move.m_cTo;
    const int toFile = FileOf(to), toRank = RankOf(to);
    // Read from A, because on N the arriving figure already covers the field. An en passant
    // capture therefore reads as 0.
    const uint8_t captured = A.m_cFields[to];

    if (to == moveTo) {
        st.m_bNoRecapture = false;
        ++R.m_cRecaptures;
        NoteDistantRecapture(st, reply);
    }
    // The mask keeps marks in the higher bits of the byte from passing as a promotion.
    if (reply.m_cPromotion & 0x1F) {
        ++R.m_cPromotingReplies;
        if (!N.IsFieldAttackedByWhite(toFile, toRank) || N.IsFieldAttackedByBlack(toFile, toRank))
            ++R.m_cSafePromotingReplies;
    }

    // Both minima only fall. Pressures of 12, 7 and 9, the last from a recapture, leave 7 overall
    // and 9 for recaptures, provided the record started higher.
    const int16_t pressure = static_cast<int16_t>(N.GetBlackKingZonePressure());
    if (pressure < R.m_shMinZonePressure)
        R.m_shMinZonePressure = pressure;
    if (to == moveTo && pressure < R.m_shMinZonePressureRecapture)
        R.m_shMinZonePressureRecapture = pressure;

    if (st.m_cClass == SEARCH_CLASS_ZUGZWANG)
        NoteUnansweredReplyForClass(N, reply, st.m_cClass, st.m_ZugzwangFields);

    // Taken after the reply, so a pawn that has promoted counts as a figure and not as a pawn
    // reply.
    const uint8_t figure = N.m_cFields[to];
    if (IsBlackPawnFigure(figure)) {
        ++R.m_cPawnReplies;
        if ((B.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && B.CanBlockedFigureGuardField(reply.m_cFrom))
            ++R.m_cGuardingPawnReplies;
    } else if (figure == BLACK_KING) {
        ++R.m_cKingReplies;
        // From a corner two of the three king steps end on the edge anyway, so those replies tell
        // nothing and are left out.
        if (IsOnEdgeLine(to) && !IsCorner(reply.m_cFrom))
            ++R.m_cKingEdgeReplies;
    } else {
        // The origin field is looked up on B because a pawn promoting on rank 0 already shows its
        // new figure on N.
        if ((B.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) && toRank == 0 && !IsBlackPawnFigure(B.m_cFields[reply.m_cFrom]) &&
            IsRookLineInterposition(N, reply))
            ++R.m_cRookLineInterpositions;
        // Used as a flag here, going from 0 to 1 at most. Capturing a bishop (3) is enough by
        // itself; capturing a pawn (1) still needs a field no White pawn can take on and that is
        // unattacked or guarded.
        if (R.m_cSafeRefutations == 0 &&
            (ReplyFigureValue(captured) > 1 ||
             (!N.CanWhitePawnCaptureOnField(static_cast<int8_t>(toFile), static_cast<int8_t>(toRank)) &&
              (!N.IsFieldAttackedByWhite(toFile, toRank) || N.IsFieldAttackedByBlack(toFile, toRank)))))
            R.m_cSafeRefutations = 1;
    }

    if (B.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        const TAnalysisContext& c = *B.m_pAnalysisContext;
        for (int k = 0; k < 8; ++k) {
            if (A.m_cBlockedFigures[k] != reply.m_cFrom)
                continue;
            const uint8_t initial = c.m_Heuristics.m_cBlockedFigureFields[k];
            // One mode tolerates a single step, the other none: from initial field 27 to field 36
            // the distance is 1, which unblocks only in the second mode.
            const bool bUnblocks = c.m_Heuristics.m_bUseBoardBlockedFigures ? KingDistance(to, initial) > 1 : to != initial;
            if (bUnblocks && !N.CanWhiteCaptureOnFieldSafely(toFile, toRank))
                ++R.m_cUnblockingReplies;
            break;
        }
    }

    // A queen check met by a minor figure that attacks the queen and stands guarded.
    const int8_t checker = A.m_cBlackKingCheck;
    if (checker >= 0 && checker < 64 && A.m_cFields[checker] == WHITE_QUEEN && st.m_bFewWhiteFigures && !R.m_bQueenCheckParried) {
        const uint8_t q = static_cast<uint8_t>(checker);
        if (to != q && A.m_cFields[reply.m_cFrom] != BLACK_QUEEN && N.DoesFigureAttackField(q, to) &&
            !A.CanBlackCaptureOnField(FileOf(q), RankOf(q))) {
            uint8_t entries[64];
            // The king counts as a guard only with fewer than two White attackers, since a second
            // one would cover the capturing figure and forbid the king to take back.
            const bool bGuarded = N.IsFieldAttackedByBlackExceptKing(toFile, toRank) ||
                                  (KingDistance(to, N.BlackKingField()) == 1 &&
                                   A.ListWhiteAttackersWithPinFlags(toFile, toRank, entries) < 2);
            if (bGuarded && !N.CanWhiteFigureMateWithBlackPassing(q) && !N.TestFieldForSequentialSearch(q) &&
                N.DidBlackMinorFigureLeaveEdge())
                R.m_bQueenCheckParried = true;
        }
    }

    // The flags narrow step by step: a pawn check sets only the first, and the safety test stops
    // once one safe check has been found.
    if (N.m_cWhiteKingCheck != -1) {
        R.m_bCheckReply = true;
        if (!IsBlackPawnFigure(figure)) {
            R.m_bFigureCheckReply = true;
            if (st.m_bJudgeCheckingReplies && !R.m_bSafeCheckReply)
                R.m_bSafeCheckReply = !N.IsLastMovedFigureEnPrise();
        }
    }
    if (IsWhiteOfficer(captured))
        ++R.m_cFigureCaptures;

    const uint8_t P = R.m_cPromotionPawnField;
    // If the pawn itself made the move, its old field says nothing more about it.
    if (P != 0xFF && R.m_Move.m_cFrom != P) {
        if (to == P) {
            R.m_bPromotionPawnTaken = true;
        } else if (!R.m_bPromotionPawnStopped && figure == BLACK_KING && P + 8 < 64 && KingDistance(to, P + 8) <= 1 &&
                   !N.IsFieldAttackedByWhite(FileOf(P + 8), RankOf(P + 8))) {
            // On rank 6 a blocked pawn may still promote by capturing sideways, so the king in
            // front stops it only when no such capture exists.
            if (RankOf(P) < 6 || !CanPromotionReadyPawnCapture(N, P))
                R.m_bPromotionPawnStopped = true;
        }
    }
}
