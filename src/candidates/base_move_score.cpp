// The base move score of the reply-analysis loop: the analysis score (unanswered replies)
// weighed by the kind of replies Black keeps, the material, the quiet queen approach and the
// king's march.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_scoring.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

enum class EWalk { Succeeded, Failed, Refused };

// The approach walks of the quiet queen test from `from` toward the black king K: along from's
// file when it is next to K's file, then along its rank when it is next to K's rank. The walk
// stops at an occupied field, at the board's edge or at its end field (one past K's line); the
// fields tested are those next to K and the end field. bStrict: a tested field where Black
// cannot take on `target` refuses the rule; else such a field lets the walk succeed.
EWalk WalkTowardKing(TChessboard& board, uint8_t from, uint8_t king, uint8_t target, bool bStrict)
{
    const int qf = FileOf(from), qr = RankOf(from), kf = FileOf(king), kr = RankOf(king);
    for (const bool bAlongFile : {true, false}) {
        if (std::abs(bAlongFile ? qf - kf : qr - kr) != 1)
            continue;
        const int s = bAlongFile ? Sign(kr - qr) : Sign(kf - qf);
        if (s == 0)
            continue;
        int end = (bAlongFile ? kr : kf) + s;
        if (end < 0 || end > 7)
            end = bAlongFile ? kr : kf;
        for (int x = (bAlongFile ? qr : qf) + s; x >= 0 && x <= 7; x += s) {
            const uint8_t field = bAlongFile ? FieldOf(qf, x) : FieldOf(x, qr);
            if (KingDistance(field, king) <= 1 || x == end) {
                const bool bBlackTakes = board.CanBlackCaptureOnField(FileOf(target), RankOf(target));
                if (bStrict && !bBlackTakes)
                    return EWalk::Refused;
                if (!bStrict && !bBlackTakes)
                    return EWalk::Succeeded;
            }
            if (board.m_cFields[field] != 0 || x == end)
                break;
        }
    }
    return bStrict ? EWalk::Succeeded : EWalk::Failed;
}

// A quiet queen move that keeps a black figure pinned and the queen safe near the king is worth
// less than its reply count says: the score grows by a third.
int16_t ApplyQuietQueenMoveTest(TChessboard& b, TChessboard& after, const TMove& move, int16_t S)
{
    const uint8_t Q = move.m_cFrom, T = move.m_cTo;
    const uint8_t K = static_cast<uint8_t>(b.BlackKingField());
    if (KingDistance(Q, K) == 1 && !b.IsFieldAttackedByWhite(FileOf(Q), RankOf(Q)))
        return S;
    if (WalkTowardKing(b, Q, K, Q, false) != EWalk::Succeeded)
        return S;
    const uint8_t X = after.FindBlackFigurePinnedBySlider(T);
    if (X == 0)
        return S;
    const uint8_t K2 = static_cast<uint8_t>(after.BlackKingField());
    if (!(KingDistance(T, K2) == 1 && !after.IsFieldAttackedByWhite(FileOf(T), RankOf(T))) &&
        WalkTowardKing(after, T, K2, T, true) == EWalk::Refused)
        return S;
    if (after.CanWhiteCaptureOnFieldSafely(FileOf(X), RankOf(X)) && !b.CanWhiteCaptureOnFieldSafely(FileOf(X), RankOf(X)))
        return S;
    return static_cast<int16_t>(4 * S / 3);
}

bool IsBlockedFigureField(const TChessboard& b, uint8_t field)
{
    const uint8_t count = b.m_pAnalysisContext ? std::min<uint8_t>(b.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8) : 0;
    for (uint8_t i = 0; i < count; ++i)
        if (b.m_cBlockedFigures[i] == field)
            return true;
    return false;
}

// Every board of the line counts, the pass's root with the move that led to it as well; a last
// move with from = to (a pass, or none recorded) brought no figure anywhere.
bool DidLineMoveEndOn(const TChessboard& b, uint8_t field)
{
    for (const TChessboard* x = &b; x; x = x->m_pPrevious)
        if (x->m_LastMove.m_cTo == field && x->m_LastMove.m_cFrom != field)
            return true;
    return false;
}

// The queen may take a blocked figure that never moved when the only free black officer is a
// rook beside the king.
bool IsBlockedFigureRuleException(const TChessboard& b, const TChessboard& after, const TReplyMoveScore& m)
{
    const uint8_t T = m.m_Move.m_cTo;
    const TChessboard* root = b.m_pAnalysisContext ? b.m_pAnalysisContext->m_Pass.m_pRootBoard : nullptr;
    return m.m_cMoverCode == WHITE_QUEEN && after.m_cBlackKingCheck == -1 && IsBlockedFigureField(b, T) && root &&
           b.m_cFields[T] == root->m_cFields[T] && !DidLineMoveEndOn(b, T) && b.IsOnlyUnblockedBlackFigureRookNextToKing();
}

} // namespace

void ComputeBaseMoveScore(TReplyScoringNode& node, TReplyMoveScore& m)
{
    TChessboard& b = *node.m_pBoard;
    const TCandidateNodeFeatures& f = *node.m_pFeatures;
    const TReplyPathFeatures& p = *node.m_pPathFeatures;
    TReplyAnalysis& R = *m.m_pRecord;
    TChessboard* after = R.m_pBoardAfter;
    const TMove move = m.m_Move;
    const uint8_t T = move.m_cTo;
    const uint8_t* n = b.m_cFigureCounts;
    const int W = f.m_cWhiteOfficers;
    const int e = m.m_cCaptureClass;
    const bool bCheck = after->m_cBlackKingCheck != -1;
    // The score and the difference are kept wide and saturate when stored: no rule wraps them.
    int S = m.m_shScore;
    int D;

    S += R.m_cRookSweepAnswers;
    if (S == 1 && R.m_cFigureCaptures != 0 && !(b.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) &&
        n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] <= 1 && W < f.m_cBlackOfficers + 2)
        S = (after->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) ? 2 : 3;
    if (p.m_cPromotionCandidate != NO_FIELD) {
        if (R.m_bPromotionPawnTaken)
            S *= W <= 1 ? 16 : 4;
        else if (R.m_bPromotionPawnStopped)
            S *= W <= 1 ? 6 : 2;
    }
    if (R.m_cRookLineInterpositions > 0)
        S = std::max(S - R.m_cRookLineInterpositions, 0);
    D = S - R.m_cPawnReplies;
    if (R.m_cPromotingReplies > 0) {
        const int pr = R.m_cPromotingReplies, sp = R.m_cSafePromotingReplies;
        D += sp - pr;
        R.m_cPawnReplies = static_cast<uint8_t>(R.m_cPawnReplies + (pr - sp + 3) / 4);
    }
    if (!(b.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) && D > R.m_cKingReplies && R.m_cSafeRefutations == 0 &&
        !(n[COUNT_WHITE_PAWNS] == 0 && n[COUNT_WHITE_ROOKS] == 1 && W == 1)) {
        const uint8_t x = static_cast<uint8_t>(D - R.m_cKingReplies);
        D -= x;
        R.m_cPawnReplies = std::min<uint8_t>(static_cast<uint8_t>(R.m_cPawnReplies + x), 3);
    }
    m.m_bKingBoxed = false;

    if (b.m_shNodeFlags & NODE_FLAG_BLACK_FIGURES_STUCK) {
        S *= 4;
    } else if (R.m_cPawnReplies == 0 && R.m_cKingEdgeReplies == 1 && D == 1 && (b.m_shState & STATE_EDGE_DISTANCE) != 0 &&
               after->GetMaxBlackKingFlightsAfterBlackMove() == 0) {
        m.m_bKingBoxed = true;
    } else {
        const int whiteMaterial =
            p.m_cWhiteQueenValue + p.m_cWhiteRookValue + 3 * (p.m_cWhiteKnightValue + p.m_cWhiteBishopValue) + p.m_cWhitePawnValue;
        const int blackMaterial =
            p.m_cBlackQueenValue + p.m_cBlackRookValue + 3 * (p.m_cBlackKnightValue + p.m_cBlackBishopValue) + p.m_cBlackPawnValue;
        const bool bSimple = (bCheck && e > 0) || p.m_cBlackKingBoxValue >= 8 || p.m_cBlackKingFlights == 0 ||
                             (whiteMaterial + 1 >= 2 * blackMaterial && W >= 5);
        if (bSimple) {
            S = 4 * D + 4 * R.m_cGuardingPawnReplies + R.m_cPawnReplies - R.m_cKingEdgeReplies;
        } else {
            const int a = D + R.m_cGuardingPawnReplies - R.m_cKingEdgeReplies;
            S = 3 * std::min(a, 4) + a + 3 * R.m_cKingEdgeReplies + R.m_cPawnReplies;
            if (m.m_cMoverCode == WHITE_QUEEN && e == 0 && !bCheck)
                S = ApplyQuietQueenMoveTest(b, *after, move, static_cast<int16_t>(std::clamp(S, -32768, 32767)));
        }
    }

    if (f.m_bMarchMode) {
        if ((b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && after->m_cBlackKingCheck == static_cast<int8_t>(T) && T < 48 &&
            IsBlackPawnFigure(b.m_cFields[T + 8]) && !after->CanBlackCaptureOnField(FileOf(T), RankOf(T)) &&
            b.IsFieldNextToBlockedFigure(static_cast<uint8_t>(T + 8)))
            S = S * 3 / 4;
        if (f.m_cKingMarchStepField == NO_FIELD) {
            if (move.m_cFrom == f.m_cKingMarchMove[0] && T == f.m_cKingMarchMove[1])
                S /= 2;
            if (e > 0 && R.m_cRecaptures == 0 && after->GetWhiteKingRouteStep() != NO_FIELD) {
                S /= 2;
                D = 0;
            }
        }
    }
    if (R.m_bSafeCheckReply && b.m_cWhiteKingCheck >= 0)
        S = S + S / 2 + 1;

    bool c = false;
    if (e != 0) {
        c = e == 1 || b.CanBlackFigureOnFieldMove(static_cast<int8_t>(FileOf(T)), static_cast<int8_t>(RankOf(T)));
        if (D >= 1) {
            const uint8_t h = b.GetTrappedBlackFigureLevel(T);
            m.m_cTrapLevel = h;
            if (h >= 2) {
                S += 1;
            } else if (h == 0) {
                const int taken = std::min(e, 3);
                S = std::max(S - (c ? taken : taken / 2), 0);
                if (e >= 2) {
                    if (KingDistance(T, b.BlackKingField()) <= 1 && b.CanBlackFigureMove(FileOf(T), RankOf(T)) &&
                        b.CountBlackFiguresNearBlackKing() < 2) {
                        S /= e;
                        if (IsWhitePawnFigure(m.m_cMoverCode) && T >= 40 &&
                            !after->IsWhitePawnPathAttackedByBlack(FileOf(T), RankOf(T)))
                            S /= 2;
                    }
                    if (f.m_cBlackOfficers == 1 && (p.m_cFirstBlackPawn == NO_FIELD || p.m_cFirstBlackPawn >= 16))
                        S /= 4;
                }
            }
        }
    }

    if (e >= 2 && R.m_cFigureCaptures == 0 && (b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) &&
        !(b.m_pAnalysisContext && b.m_pAnalysisContext->m_Evaluation.m_bBlockingRelaxed) && c && b.GetTrappedBlackFigureLevel(T) == 0 &&
        !IsBlockedFigureRuleException(b, *after, m)) {
        if (bCheck) {
            S = 1;
        } else if (S >= 3 && (b.m_cWhiteKingCheck >= 0 || (R.m_cPromotingReplies == 0 && !R.m_bCheckReply))) {
            if (b.m_cWhiteKingCheck >= 0) {
                S = 2;
            } else {
                if (!b.HasSafeWhiteCapture(T))
                    S = 2;
                // The capture test used the move's stack slot: the board after the move again.
                TChessboard* again = b.CopyToNextSlot();
                TMove made = move;
                again->MakeWhiteMove(made);
                R.m_pBoardAfter = again;
            }
        }
    }

    m.m_shScore = static_cast<int16_t>(std::clamp(S, -32768, 32767));
    m.m_shReplyDifference = static_cast<int16_t>(std::clamp(D, -32768, 32767));
}
