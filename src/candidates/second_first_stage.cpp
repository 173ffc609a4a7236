// The first stage of the second scoring chain: what a move wins or risks in material, the
// promotions it allows or stops, the figures it leaves or puts en prise, and the pressure on the
// black king.
#include "board/geometry.h"
#include "board/tables.h"
#include "candidates/second_scoring.h"

#include <algorithm>
#include <cstring>

namespace {

// Lies outside 0 to 63, so range tests such as "minor < 64" reject it just as the direct
// comparisons do.
constexpr uint8_t NO_SQUARE = 255;


bool CanBlackTakeOn(TChessboard& board, uint8_t field)
{
    return board.CanBlackCaptureOnField(FileOf(field), RankOf(field));
}

// Scans upward, so with two queens the lower field number is returned: d1 (3) comes before h5
// (39). NO_SQUARE means White has no queen, and callers test for it before using the result as an
// index.
uint8_t FirstWhiteQueenField(const TChessboard& board)
{
    for (uint8_t s = 0; s < 64; ++s)
        if (board.m_cFields[s] == WHITE_QUEEN)
            return s;
    return NO_SQUARE;
}

// The capture of a black pawn, rule by rule; the captured value may grow.
void ScorePawnCapture(TSecondScoringNode& node, TSecondScoringMove& m)
{
    // b is the board before the move and n the one after it. The rules below mix the two on
    // purpose: the captured pawn and its path are read from b, while the safety of the figure that
    // took it is read from n.
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TCandidateNodeFeatures& cf = *node.m_pFeatures;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t T = m.m_cTo;
    const bool bLoneQueen = cf.m_cLoneQueenMode != 0;

    // Marks a capture on the four lower ranks (fields 0 to 31) as secondary, because a promotion
    // is in time anyway or because the lone queen gives the black king more room (region width 1
    // grows to 2 or more). The mark skips the blocking-pawn credit below, adds 1 to the fine score
    // and later sends the risk and value term to the fine score instead of the main one.
    m.m_bPawnCapture =
        b.m_cFigureCounts[COUNT_WHITE_QUEENS] && T < 32 &&
        (lf.m_bFirstPromotionInTime || lf.m_bSecondPromotionInTime ||
         (bLoneQueen && (lf.m_cRunnerField >= 64 || T != lf.m_cRunnerField + 8) && lf.m_cRegionWidth == 1 &&
          n.GetBlackKingRegionWidth() >= 2 && lf.m_cKingWalkDistance < 6));
    if (lf.m_BlockingBlackPawns.Contains(T) && !m.m_bPawnCapture) {
        // Gains are negative in both scores and risks positive. The main credit is given unless
        // three things meet: the lone queen, a black minor figure on the board and a way for White
        // to win material; then the fine score alone moves.
        if (!bLoneQueen || lf.m_cBlackMinorField == NO_SQUARE || !lf.m_bWinsMaterialOutOfCheck) {
            m.SetMain(-2);
            if ((m.m_cToFile == 0 || m.m_cToFile == 7) && !lf.m_bFirstPromotionInTime && !lf.m_bWinsMaterialOutOfCheck &&
                bLoneQueen && (lf.m_cBlackTargetField == 0 || m.m_cBishopReturnDistanceAfter == 255))
                m.SetMain(-3);
        } else {
            m.AddFine(-2);
        }
    }
    if (m.m_bPawnCapture)
        m.AddFine(1);

    // A black pawn on fields 0 to 23 is at most two steps from promotion and counts 2 extra; one
    // higher up counts 1.
    const uint8_t low = T < 24 ? 2 : 1;
    if (IsWhitePawnFigure(m.m_cMovedFigure)) {
        // A white pawn captures one rank upwards, so this is also the rank it came from. For e4xd5
        // the target rank is 4 and the test starts at rank 3, on the d file and on the e file.
        const int below = m.m_cToRank - 1;
        if (b.IsBlackPawnPathFree(m.m_cToFile, below) || b.IsBlackPawnPathFree(m.m_cFromFile, below)) {
            m.m_cCapturedValue = static_cast<uint8_t>(m.m_cCapturedValue + low);
            // FieldOf(from file, to rank) is the field straight ahead of the pawn before it
            // captured. A black pawn there had blocked it, and then the extra credit is withheld.
            if (!IsBlackPawnFigure(b.m_cFields[FieldOf(m.m_cFromFile, m.m_cToRank)]) && lf.m_bAdvancedPawn)
                m.AddMain(-4);
        }
        // The rules below are for figures other than pawns; a pawn's capture is finished here
        // whether or not a path was free.
        return;
    }
    if (!b.IsBlackPawnPathFree(m.m_cToFile, m.m_cToRank))
        return;
    // The test tries moves in the slot that holds the board after the move.
    alignas(TChessboard) unsigned char saved[sizeof(TChessboard)];
    // The board is copied back byte for byte before n is read again. Without that, the safety
    // tests for the gain below, and the later stages that share this slot, would look at whatever
    // move the test tried last.
    std::memcpy(saved, static_cast<const void*>(&n), sizeof(saved));
    const bool bWinsLast = b.CanWhiteWinLastBlackFigure(m.m_Move);
    std::memcpy(static_cast<void*>(&n), saved, sizeof(saved));
    if (bWinsLast)
        return;
    // The gain is added to the captured value after the caller may have tripled it, so it is
    // itself never tripled. A value of 1 that became 3 ends as 5 with a low gain of 2, or as 7
    // with the gain of 4.
    uint8_t gain = low;
    if (T < 24 && cf.m_cWhiteOfficers != 0 && m.m_cMovedFigureRisk == 0 && !n.IsFieldAttackedByBlack(m.m_cToFile, m.m_cToRank) &&
        n.CanBlackFigureMoveToField(m.m_cToFile, m.m_cToRank))
        gain = 4;
    m.m_cCapturedValue = static_cast<uint8_t>(m.m_cCapturedValue + gain);
}

// The capture of a black figure other than a pawn.
void ScoreFigureCapture(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TCandidateNodeFeatures& cf = *node.m_pFeatures;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t T = m.m_cTo;

    // Taking the single guard of the promotion field counts when the black king is too far away to
    // retake, or when a second white figure covers the field and so forbids the king to do it.
    if (T == lf.m_cLonePromotionGuard &&
        (KingDistance(T, b.BlackKingField()) >= 2 || b.IsFieldDefendedByOtherWhiteFigure(T, m.m_cFrom)))
        m.SetMain(-3);
    if (!lf.m_bFirstPromotionInTime && (n.CanWhitePromoteSafely() || n.IsPawnRaceWonAfterEveryReply()))
        m.AddMain(-2);
    // Read from the board after the move, so a pawn that promotes with this capture appears as its
    // new figure and is not turned away by the pawn test below.
    const uint8_t now = n.m_cFields[T];
    if (cf.m_cLoneQueenMode != 0 && T == lf.m_cBlackMinorField && (now & FIGURE_WHITE) && now != WHITE_KING && !IsWhitePawnFigure(now) &&
        !CanBlackTakeOn(n, T)) {
        if (m.m_cMovedFigure == WHITE_QUEEN) {
            m.AddFine(-2);
        } else {
            // The queen is not the figure that moved, so her field from the board before the move
            // still holds on n. The credit is lost if winning the minor figure leaves her open to
            // capture.
            const uint8_t queen = FirstWhiteQueenField(b);
            if (queen == NO_SQUARE || !CanBlackTakeOn(n, queen))
                m.AddFine(-2);
        }
    }
    if (lf.m_bSafePromotion && (m.m_Move.m_cPromotion & FIGURE_TYPE_MASK) == 0 && n.IsSeventhRankPromotionUnstoppable())
        m.AddMain(-2);
    // The count is taken before the move and the victim is itself an officer, so 1 here means that
    // Black has none left afterwards.
    if (BlackOfficers(b) == 1)
        m.AddFine(-2);
}

// Runs after the captured figure has been scored by kind. Without a promotion at the node it looks
// for a pawn race won by the capture; with one it asks whether the promotion is still safe once
// Black's last officer is gone.
void ScoreAfterCapture(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TCandidateNodeFeatures& cf = *node.m_pFeatures;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t T = m.m_cTo;

    if (!lf.m_bPromotion) {
        if (cf.m_cLoneQueenMode != 0 && !lf.m_bFirstPromotionInTime && b.m_shPliesLeft >= 17 && n.IsPawnRaceWonAfterEveryReply())
            m.AddFine(-6);
    } else if (BlackOfficers(n) == 0 && n.CanWhitePromoteSafely()) {
        const bool bLowUnattackedPawn =
            IsBlackPawnFigure(m.m_cCapturedFigure) && T < 16 && !b.IsFieldAttackedByWhite(m.m_cToFile, m.m_cToRank);
        if (!bLowUnattackedPawn)
            m.AddMain(-6);
    }
    // Fewer trapped figures than at the node means that the capture freed or used one. A knight,
    // bishop, rook or queen earns this only if Black cannot simply take it on its new field.
    if (lf.m_cTrappedWhiteFigures != 0 && n.ListTrappedWhiteFigures(nullptr) < lf.m_cTrappedWhiteFigures) {
        const uint8_t type = m.m_cMovedFigure & FIGURE_TYPE_MASK;
        if (type == FIGURE_PAWN || type == FIGURE_KING || !CanBlackTakeOn(n, T))
            m.AddMain(-3);
    }
    // A pawn from the blocking set was already handled in ScorePawnCapture; leaving it out here
    // keeps the same opened path from being counted twice.
    if (!lf.m_BlockingBlackPawns.Contains(T) && n.DoesCaptureOpenWhitePawnPath())
        m.AddMain(-3);
}

// Also runs for moves that capture nothing: the value is then 0 and the term is the plain risk of
// the moved figure. The adjusted value is written back to the move and never falls to 0 for a
// capture, so ScoreBlackTarget can still tell that something was taken.
void ScoreCaptureTerm(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t risk = m.m_cMovedFigureRisk;
    uint8_t& value = m.m_cCapturedValue;
    if (risk >= 2 && value != 0) {
        // With risk 3 and value 3 the value drops to 1 when no promotion is at hand, a term of +2.
        // With a promotion it rises to 5, a term of -2, since the exchange matters less than the
        // coming queen.
        if (risk >= value && (!lf.m_bPromotion || value < 2))
            value = 1;
        else if (value >= 3 && lf.m_bPromotion)
            value = static_cast<uint8_t>(value + 2);
        // Black has a bare king now. White's force is counted as if the figure that captured were
        // lost: a rook that takes, with no other rook or queen, leaves 1 - 1 = 0 heavy figures.
        const uint8_t* c = n.m_cFigureCounts;
        if (BlackOfficers(n) + c[COUNT_BLACK_PAWNS] == 0) {
            const uint8_t type = m.m_cMovedFigure & FIGURE_TYPE_MASK;
            const bool bHeavyMover = type == FIGURE_ROOK || type == FIGURE_QUEEN;
            const bool bNoOtherHeavy = c[COUNT_WHITE_ROOKS] + c[COUNT_WHITE_QUEENS] - (bHeavyMover ? 1 : 0) == 0;
            const bool bFewMinors = c[COUNT_WHITE_KNIGHTS] - (bHeavyMover ? 0 : 1) + c[COUNT_WHITE_BISHOPS] < 2 ||
                                    (b.m_cFigureCounts[COUNT_WHITE_BISHOPS] != 0) == (type == FIGURE_BISHOP);
            // If what remains is still enough, or a pawn promotes in time, the value becomes risk
            // + 1. The term is then -1 whatever the risk was, and this overrides both adjustments
            // above.
            if (!(bNoOtherHeavy && bFewMinors && !b.HasWhitePawnPromotingInTime(n)))
                value = static_cast<uint8_t>(risk + 1);
        }
    }
    const int term = risk - value;
    if (m.m_bPawnCapture)
        m.AddFine(term);
    else
        m.AddMain(term);
}

void ScorePromotionGuardFork(TSecondScoringNode& node, TSecondScoringMove& m)
{
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t guard = lf.m_cLonePromotionGuard;
    const TSmallFieldSet& pawns = lf.m_BlockingBlackPawns;
    // No guard, a guard that this move has just captured, or no blocking pawn: in these cases
    // there is nothing to fork.
    if (guard >= 64 || guard == m.m_cTo || pawns.m_cCount == 0)
        return;
    const TChessboard& n = *m.m_pAfter;
    if (!n.DoesFigureAttackField(guard, m.m_cTo))
        return;
    // One attacked blocking pawn besides the guard completes the fork. The search stops there, so
    // two such pawns still give -7 and not -14.
    for (int i = 0; i < pawns.m_cCount; ++i)
        if (pawns.m_cFields[i] != m.m_cTo && n.DoesFigureAttackField(pawns.m_cFields[i], m.m_cTo)) {
            m.AddFine(-7);
            return;
        }
}

void ScoreEnPriseWithoutCheck(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t T = m.m_cTo;
    const uint8_t e = n.FindWhiteFigureEnPrise();
    // A figure hanging on the field just moved to is left out, because its danger is already in
    // the moved figure's risk. A value of 5 en prise before the move and nothing after it gives
    // -5; nothing before and 3 after gives +3.
    const int valueE = (e >= 64 || e == T) ? 0 : FigureValue(n.m_cFields[e]);
    m.AddMain(valueE - lf.m_cWhiteFigureEnPriseValue);

    const uint8_t enPrise = lf.m_cWhiteFigureEnPriseField;
    // From here on the move is a promotion that leaves a figure worth 2 or more hanging while
    // Black has a single officer. The question is whether the new figure makes taking the old one
    // unprofitable.
    if ((m.m_Move.m_cPromotion & FIGURE_TYPE_MASK) == 0 || lf.m_cWhiteFigureEnPriseValue < 2 || enPrise >= 64 ||
        BlackOfficers(n) != 1)
        return;
    uint8_t attackers[32];
    if (n.ListBlackAttackersOfFieldInclKing(FileOf(enPrise), RankOf(enPrise), attackers) != 1)
        return;
    // The list entries carry more than the field, which sits in the low six bits; the mask is
    // needed before the entry can index the board.
    const uint8_t attacker = attackers[0] & 63;
    // The attacker's own field is treated as empty, since it leaves that field when it captures;
    // the new figure may then reach the hanging one along the line this opens.
    if (!IsBlackOfficer(b.m_cFields[attacker]) || !n.DoesFigureAttackFieldWithFieldEmptied(enPrise, T, attacker))
        return;
    uint8_t takers[32];
    const uint8_t k = n.ListBlackAttackersOfFieldLegal(m.m_cToFile, m.m_cToRank, takers);
    // The new figure holds if nobody can take it, or if a single officer can and White retakes.
    // With two or more takers it does not.
    bool bHolds = k == 0;
    if (k == 1) {
        const uint8_t taker = takers[0] & 63;
        bHolds = IsBlackOfficer(n.m_cFields[taker]) && n.IsFieldAttackedByWhiteWithFieldEmptied(m.m_cToFile, m.m_cToRank, taker);
    }
    // Takes back at most what the hanging figure cost above: with values 9 and 5 the term is -5.
    // When nothing else hangs, valueE is 0 and nothing changes.
    if (bHolds)
        m.AddMain(-std::min<int>(FigureValue(n.m_cFields[T]), valueE));
}

// Black has to answer the check first, so a white figure that was hanging counts as rescued, and
// black figures that hang now count as threatened.
void ScoreEnPriseInCheck(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t enPrise = lf.m_cWhiteFigureEnPriseField;
    const uint8_t king = static_cast<uint8_t>(n.BlackKingField());
    if (lf.m_cWhiteFigureEnPriseValue != 0) {
        // The name is meant from the black king's side: he stands next to the hanging figure and
        // may take it as his answer to the check. The king is treated as gone from his field, so a
        // white line running through him still counts as cover.
        const bool bSafeNextToKing = enPrise < 64 && KingDistance(enPrise, b.BlackKingField()) == 1 &&
                                     !n.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(enPrise), RankOf(enPrise), king);
        if (!bSafeNextToKing)
            m.AddMain(-lf.m_cWhiteFigureEnPriseValue);
    }
    if (m.m_cMovedFigureRisk < 2) {
        uint8_t fields[16], flags[16];
        // With the king off the field array his protection does not count. He must be back before
        // the reply tests in the loop, which need a complete board.
        n.m_cFields[king] = 0;
        const uint8_t count = n.ListBlackFiguresEnPrise(fields, flags);
        n.m_cFields[king] = BLACK_KING;
        int highest = 0;
        for (int i = 0; i < count; ++i) {
            const uint8_t s = fields[i];
            if (n.TestBlackRepliesOfFigureOnField(s) || n.IsBlockedFigureOnInitialField(s))
                continue;
            // After a quiet move this skips a figure that was already attacked from the starting
            // field and unprotected there, as the threat is not new, provided the black king can
            // leave the edge.
            if (!m.IsCapture() && b.DoesFigureAttackField(s, m.m_cFrom) &&
                !b.IsFieldAttackedByBlackWithFieldEmptied(FileOf(s), RankOf(s), m.m_cFrom) && n.CanBlackKingLeaveEdge())
                continue;
            // Black can lose one figure at a time, so the dearest one counts alone: values 3 and 5
            // give -5, not -8.
            highest = std::max<int>(highest, FigureValue(n.m_cFields[s]));
        }
        m.AddMain(-highest);
    }
    if (lf.m_bLoopRestarted)
        m.AddMain(-3);
}

void ScoreBlackTarget(TSecondScoringNode& node, TSecondScoringMove& m)
{
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    if (!lf.m_bBlackTargetValid || m.m_cMovedFigureRisk != 0 || m.m_cCapturedValue != 0 || lf.m_cBlackTargetField >= 64)
        return;
    TChessboard& n = *m.m_pAfter;
    const uint8_t target = lf.m_cBlackTargetField;
    // Negative in spite of its name, so it is a credit: small if the target was attacked at the
    // node already, large if the threat is new.
    const int penalty = lf.m_bBlackTargetAttacked ? -1 : -7;
    if (n.m_cBlackKingCheck != 0) {
        // Does the target hang once the black king no longer covers it?
        const uint8_t king = static_cast<uint8_t>(n.BlackKingField());
        n.m_cFields[king] = 0;
        const bool bHangs = n.IsFieldAttackedByWhite(FileOf(target), RankOf(target)) && !n.IsFieldAttackedByBlack(FileOf(target), RankOf(target));
        n.m_cFields[king] = BLACK_KING;
        if (bHangs)
            m.AddMain(penalty);
    } else if (lf.m_cBlackTargetDistance > 2) {
        // Is the target pinned against the black king?
        const uint8_t code = n.m_cFields[target];
        // Lifting the target opens the line behind it; if the king's field is then attacked, the
        // target was shielding him. The saved code restores the figure exactly.
        n.m_cFields[target] = 0;
        const bool bPinned = n.IsFieldAttackedByWhite(n.m_cBlackKingFile, n.m_cBlackKingRank);
        n.m_cFields[target] = code;
        if (bPinned)
            m.AddMain(penalty);
    }
}

} // namespace

// Fills the move's basic values first, then applies the rules in a fixed order. The capture rules
// change m_cCapturedValue and m_bPawnCapture, the capture term reads both, and ScoreBlackTarget
// reads the value the term leaves behind, so the steps cannot be swapped freely.
void ScoreCapturesAndThreats(TSecondScoringNode& node, TSecondScoringMove& m)
{
    TChessboard& b = *node.m_pBoard;
    TChessboard& n = *m.m_pAfter;
    const TCandidateNodeFeatures& cf = *node.m_pFeatures;
    const TSecondLoopFeatures& lf = *node.m_pLoop;
    const uint8_t T = m.m_cTo;

    m.m_cFineScore = m.IsQueenPromotion() ? 255 : 0;
    // Must come from the board before the move, because afterwards the field holds White's figure.
    const uint8_t victim = b.m_cFields[T];
    m.m_cCapturedFigure = (victim & FIGURE_BLACK) ? victim : 0;
    m.m_cCapturedValue = m.m_cCapturedFigure ? FigureValue(victim) : 0;
    m.m_cMovedFigureRisk = n.GetMovedFigureRisk(true);
    m.m_bPawnCapture = false;
    const bool bLong = b.m_shPliesLeft >= 17;
    m.m_cKingWalkDistanceAfter = bLong ? n.GetKingWalkDistance() : 255;
    m.m_cBishopReturnDistanceAfter = 255;
    const uint8_t minor = lf.m_cBlackMinorField;
    // Measured while Black's bishop is still on the board. Otherwise the distance stays 255, which
    // ScorePawnCapture reads as one of the grounds for its higher credit.
    if (bLong && cf.m_cLoneQueenMode != 0 && minor < 64 && b.m_cFields[minor] == BLACK_BISHOP && T != minor)
        m.m_cBishopReturnDistanceAfter = n.GetBishopDistanceFromBlackKingNeighbours(minor, FirstWhiteQueenField(n));

    // 1. The capture itself.
    if (m.m_cCapturedFigure) {
        const uint8_t* c = b.m_cFigureCounts;
        // Both alternatives come down to White having at most one pawn or officer besides the
        // king. A capture without risk then counts three times, so a value of 1 becomes 3.
        if (m.m_cMovedFigureRisk == 0 &&
            ((c[COUNT_WHITE_PAWNS] == 0 && cf.m_cWhiteOfficers < 2) || c[COUNT_WHITE_PAWNS] + cf.m_cWhiteOfficers < 2))
            m.m_cCapturedValue = static_cast<uint8_t>(3 * m.m_cCapturedValue);
        if (IsBlackPawnFigure(m.m_cCapturedFigure))
            ScorePawnCapture(node, m);
        else
            ScoreFigureCapture(node, m);
        // 2. After the capture.
        ScoreAfterCapture(node, m);
    }
    // 3. - 4. The capture term and the promotion guard fork.
    ScoreCaptureTerm(node, m);
    ScorePromotionGuardFork(node, m);
    // 5. A figure en prise, with and without check.
    if (n.m_cBlackKingCheck == -1)
        ScoreEnPriseWithoutCheck(node, m);
    else
        ScoreEnPriseInCheck(node, m);
    // 6. Chasing the pawns that block White's.
    if (lf.m_bRegionFlag && lf.m_BlockingBlackPawns.m_cCount && !lf.m_bBlockingPawnTakeable) {
        // The class is subtracted from both scores. The negation works on an int, so a class of 2
        // gives -2 in each and does not wrap round.
        const uint8_t chase = n.ClassifySafeWhiteCapturesInSet(lf.m_BlockingBlackPawns);
        m.AddMain(-chase);
        m.AddFine(-chase);
    }
    // 7. - 8. Black's target, and the quick probe's move.
    ScoreBlackTarget(node, m);
    if (lf.m_bQuickProbeHit && AreMovesEqual(m.m_Move, lf.m_QuickProbeMove))
        m.AddMain(-7);
    // 9. Two knights against the bare king.
    if (lf.m_bKnightPair) {
        // On the edge, an unattacked field further in lets the king escape and costs 2; without
        // one the move gains 2. One step from the edge the same is asked about fields leading away
        // from it, and further inside the rule is silent.
        if (lf.m_cEdgeDistance == 0)
            m.AddMain(n.HasUnattackedInnerNeighbourField() ? 2 : -2);
        else if (lf.m_cEdgeDistance == 1)
            m.AddMain(n.HasUnattackedNeighbourFieldAwayFromEdge() ? 2 : -2);
    }
}
