// The last link of the reply-analysis score chain: the rook-pair corner restart, the threat and
// geometry rules that need trial positions, one-colour play, the king attack count, the march
// mode and the promotion halving. The value is stored by the loop afterwards.
#include "board/special_heuristic_bits.h"
#include "candidates/reply_score_chain.h"

#include <cstdlib>

using namespace reply_chain;

// The board passed in stays at the position after White's move: the pass and the ply cap are both
// applied to copies in further slots.
bool reply_chain::HasThreatAfterBlackPass(TChessboard& after)
{
    // A check rules the pass out, and with fewer than two plies left there is no room for a pass
    // followed by a mate.
    if (!after.m_pAnalysisContext || after.m_shPliesLeft < 2 || after.m_cBlackKingCheck != -1)
        return false;
    TChessboard* passed = after.CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return false;
    if (passed->HasWhiteMateInOne())
        return true;
    // With four or more plies left, the search for a mate in two runs on a second copy cut to
    // three plies. The cap must not go on the passed board itself, because the probe at the end
    // still needs its full ply count.
    if (passed->m_shPliesLeft > 1) {
        bool bMateInTwo;
        if (passed->m_shPliesLeft >= 4) {
            TChessboard* capped = passed->CopyToNextSlot();
            capped->m_shPliesLeft = 3;
            bMateInTwo = capped->HasWhiteMateInTwo();
        } else {
            bMateInTwo = passed->HasWhiteMateInTwo();
        }
        if (bMateInTwo)
            return true;
    }
    // The seven-ply probe shrinks to the five-ply one (and below) when fewer plies are left.
    return passed->ProbeMateFrom7Plies();
}

namespace {

// ---- A: the corner restart ----

bool CornerRestart(TChainMove& m)
{
    TReplyCornerData& corner = m.node.m_Corner;
    // Two flags keep the loop from running forever: once corner mode is on or the restart has been
    // spent, no further candidate can ask for one.
    if (corner.m_bCornerMode || corner.m_bRestarted)
        return false;
    const TChessboard& b = m.b;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // The larger of the two edge distances must be at most 1, so a king on g8 or h8 qualifies and
    // a king on f8 does not.
    if (!IsBlackKingOnEdge(b) || std::max(EDGE_DISTANCE[kf], EDGE_DISTANCE[kr]) > 1)
        return false;
    const uint8_t* c = b.m_cFigureCounts;
    if (c[COUNT_WHITE_ROOKS] != 2 || c[COUNT_WHITE_QUEENS] || c[COUNT_WHITE_BISHOPS] + c[COUNT_WHITE_KNIGHTS] != 1 ||
        c[COUNT_BLACK_BISHOPS] + c[COUNT_BLACK_KNIGHTS] != 1 || c[COUNT_BLACK_ROOKS] || c[COUNT_BLACK_QUEENS])
        return false;
    if (!m.after.IsRookPairCornerEnding())
        return false;
    uint8_t rook = NO_FIELD;
    const uint8_t rank = m.after.FindCornerRank(rook);
    const uint8_t file = m.after.FindCornerFile(rook);
    if ((rank != 0 && rank != 7) || (file != 0 && file != 7))
        return false;
    // The corner data is written after the last test, so a refused candidate leaves the node
    // unchanged. Once it is set, the loop scores the list again from its first move.
    corner.m_bCornerMode = true;
    corner.m_cCornerRank = rank;
    corner.m_cCornerFile = file;
    corner.m_cCornerValue = m.after.GetCornerValue(file, rank);
    m.b.m_shState |= STATE_CAPPED_QUICKER_MATE_DEPTH;
    return true;
}

// ---- B: rules for scores of 2 and more ----

// The rook on the field had a free way along its file (its rank) to within one line of the king.
bool HadOpenWayNearKing(const TChessboard& b, int field)
{
    // The walk runs from the rook towards the king's rank, then along the rank towards his file. A
    // rook on a1 with the king on b8 needs a2 to a7 empty: a7 is the first field within one rank
    // of the king. The occupancy test comes first, so the field reached must be empty too.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int file = FileOf(field), rank = RankOf(field);
    if (std::abs(file - kf) <= 1 && rank != kr) {
        const int step = kr > rank ? 1 : -1;
        for (int r = rank + step; r >= 0 && r < 8; r += step) {
            if (b.m_cFields[FieldOf(file, r)])
                break;
            if (std::abs(r - kr) <= 1)
                return true;
        }
    }
    if (std::abs(rank - kr) <= 1 && file != kf) {
        const int step = kf > file ? 1 : -1;
        for (int f = file + step; f >= 0 && f < 8; f += step) {
            if (b.m_cFields[FieldOf(f, rank)])
                break;
            if (std::abs(f - kf) <= 1)
                return true;
        }
    }
    return false;
}

void SweepingRookAgainstPawns(TChainMove& m)
{
    if (m.mover != WHITE_ROOK || !(m.b.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) ||
        m.b.m_cFigureCounts[COUNT_BLACK_PAWNS] < 5 || m.r.m_bLosesMaterial)
        return;
    const uint8_t a = m.after.GetRookLineAttackMask(FileOf(m.to), RankOf(m.to));
    if (!(a & 3))
        return;
    // A rook that already stood near the king, or had an open way to him, gains less by moving. It
    // goes on only with both low bits set and a trap level of 0; the unknown level 255 also counts
    // as 1 or more and ends the rule.
    if (KingDistance(m.from, m.b.BlackKingField()) < 2 || HadOpenWayNearKing(m.b, m.from)) {
        if ((a & 3) != 3 || m.move.m_cTrapLevel >= 1)
            return;
    }
    const uint8_t before = m.b.GetRookLineAttackMask(FileOf(m.from), RankOf(m.from));
    // The low two bits are compared as a level that must rise, and a rise from 1 to 2 does not
    // count. That leaves 0 to 1, 0 to 2, 0 to 3, 1 to 3 and 2 to 3.
    if ((before & 3) >= (a & 3) || ((a & 3) == 2 && (before & 3) == 1))
        return;
    // Bits newly gained by the move set the divisor. With 0x57 after and 0x01 before, x is 0x56,
    // which has a bit in each of the three upper pairs, so the divisor is 6 and a score of 20
    // becomes 3.
    const uint8_t x = a & static_cast<uint8_t>(~before);
    int divisor = 2;
    if (x & 0xC)
        divisor = (x & 0x30) && (x & 0xC0) ? 6 : 3;
    // The floor of 1 keeps the division from producing 0, the best value: 2 / 6 would otherwise
    // give it.
    m.s = std::max<int16_t>(Saturate(m.s / divisor), 1);
}

void BackAndForthThreat(TChainMove& m)
{
    const uint32_t pair = m.p.m_nShuttle;
    if (!pair)
        return;
    // The pair holds two fields in its low two bytes: 0x0C1C gives 12 (e2) and 28 (e4). Moves
    // starting from either of them are left out, as are moves that were already possible two plies
    // earlier.
    const uint8_t first = static_cast<uint8_t>(pair >> 8), second = static_cast<uint8_t>(pair);
    const TChessboard* earlier = m.b.m_pPrevious ? m.b.m_pPrevious->m_pPrevious : nullptr;
    if (m.from == first || m.from == second || !earlier || m.b.WasMovePossibleTwoPliesEarlier(*earlier, m.move.m_Move))
        return;
    // The trial positions are costly, so this comes after the plain comparisons. A capture on the
    // target field spoils the threat unless the replies still allow a short mate.
    if (!HasThreatAfterBlackPass(m.after))
        return;
    if (!m.BlackCanTakeOnTo() || m.after.DoAllBlackRepliesAllowShortMate())
        m.s = std::max<int16_t>(Saturate(m.s / 6), 1);
}

void BishopOnLongDiagonal(TChainMove& m)
{
    const int king = m.b.BlackKingField();
    if (m.mover != WHITE_BISHOP || !IsFieldOnLongDiagonal(m.to) || FieldColour(m.to) != FieldColour(king) ||
        !m.after.IsWhiteKnightOrLineFigureNearBlackKing(FileOf(m.to), RankOf(m.to)) ||
        m.after.IsFieldBackedByHeavyFigure(FileOf(m.to), RankOf(m.to)))
        return;
    const bool bComesNear =
        !IsFieldOnLongDiagonal(m.from) && !m.b.IsWhiteKnightOrLineFigureNearBlackKing(FileOf(m.from), RankOf(m.from));
    const bool bSmallCapture = m.e <= 1;
    // A quiet move or a pawn capture counts only when the bishop newly comes near the king, while
    // a larger capture counts either way. A single flight field for the king ends the rule in both
    // cases.
    if ((bSmallCapture && !bComesNear) || m.b.HasBlackKingMoreFlightFieldsThan(0))
        return;
    // Black must be able to pass; the threat itself cannot change the outcome from here on, since
    // the moves it would exclude were excluded above.
    if (m.after.m_cBlackKingCheck != -1)
        return;
    if (m.BlackCanTakeOnTo() && !m.after.DoAllBlackRepliesAllowShortMate())
        return;
    // A score of 9 becomes 3 for a bishop that comes near and 4 for one that was already there.
    m.s = std::max<int16_t>(Saturate(bComesNear ? m.s / 3 : m.s / 2), 1);
}

// ---- C: rules for every move ----

void ZugzwangTriangleRule(TChainMove& m)
{
    const TAnalysisContext* c = m.b.m_pAnalysisContext;
    if (!(m.b.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD) || !c || static_cast<int8_t>(c->m_Heuristics.m_cZugzwangTriangleFields[3]) < 0 ||
        m.Check() || !IsBlackKingOnEdge(m.b))
        return;
    // The field is read as a signed byte, so values from 64 to 127 survive the negative test above
    // and must be refused before the geometry. The alignment is purely geometric; figures standing
    // between are not looked at.
    const int z = c->m_Heuristics.m_cZugzwangTriangleFields[3];
    if (z >= 64 || !(m.to == z || ShareStraightLine(m.to, z) || ShareDiagonal(m.to, z)))
        return;
    uint8_t taker = 0;
    if (m.after.FindBlackAttackerOfField(FileOf(m.to), RankOf(m.to), &taker) || !m.after.HasWhiteMateThreat())
        return;
    // The short probe of two plies: every Black move is met by a mate in one.
    if (m.after.DoesEveryBlackMoveAllowMateInOne())
        m.s = Saturate(m.s / 2);
}

uint8_t WhiteQueenOn(const TChessboard& b)
{
    // The cached field is used only while the figure lists are valid; otherwise the board is
    // scanned. The caller takes a result of 64 or more as no queen.
    if (b.m_bWhiteFigureListsValid && b.m_cWhiteQueen < 64)
        return b.m_cWhiteQueen;
    return FirstFieldOf(b, WHITE_QUEEN);
}

void QueenShieldRule(TChainMove& m)
{
    if (!m.f.m_bQueenShield)
        return;
    const uint8_t queen = WhiteQueenOn(m.b);
    if (queen >= 64)
        return;
    // With the queen on the eighth rank, a black figure found on the long diagonal must be
    // captured. If there is none, the queen herself must move one or two fields diagonally.
    if (RankOf(queen) == 7) {
        const uint8_t q = m.b.FindFirstBlackFigureOnLongDiagonal(queen);
        if (q != NO_FIELD ? m.to == q : m.from == queen && ShareDiagonal(m.from, m.to) && KingDistance(m.from, m.to) <= 2)
            m.s = Saturate(m.s / 16);
    } else if (m.to == FileOf(m.from) + 56) {
        // The move ends on the eighth rank of its own file, for example from 12 (e2) to 60 (e8),
        // whichever figure makes it. Scores below 16 become 0.
        m.s = Saturate(m.s / 16);
    }
}

void OneColourRule(TChainMove& m)
{
    if ((m.Heuristics() & (SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE)) != (SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE))
        return;
    // This factor of 4 is the starting point for the branches below; a capture gives half of it
    // back, so 10 ends at 20.
    MaskAndMultiply(m.s, 0x3FFF, 4);
    if (m.taken) {
        m.s = Saturate(m.s / 2);
        return;
    }
    uint8_t out[2];
    m.after.GetOneColourTarget(out);
    // The cast turns a byte of 128 or more into a negative number, which means no target.
    const int target = static_cast<int8_t>(out[0]);
    const int value = out[1];
    const int n = m.p.m_cKingRouteLength;
    // Starting from 10, now 40: value 5 against route length 3 gives 120, value 2 against length 4
    // gives 13. A target without a route returns to 10, and a route of length 1 or more without a
    // target gives 160.
    if (target >= 0 && n >= 0) {
        if (value >= n)
            Multiply(m.s, value - n + 1);
        else
            m.s = Saturate(m.s / (n - value + 1));
    } else if (target >= 0) {
        m.s = Saturate(m.s / 4);
    } else if (n >= 1) {
        MaskAndMultiply(m.s, 0x3FFF, 4);
    }
}

void BishopsAgainstRookPawnRule(TChainMove& m)
{
    if (!m.b.IsBishopsVersusRookPawnEnding() || (!(m.Heuristics() & SH_KEEPKINGNEARCORNER) && !m.node.m_bAtRoot))
        return;
    const uint8_t pawn = FirstBlackPawnField(m.b);
    // A field number equal to the file lies on the first rank, so the bishop must move to the
    // field where the pawn would promote: for a pawn on h3 that is 7, h1.
    if (pawn == NO_FIELD || m.mover != WHITE_BISHOP || m.to != FileOf(pawn))
        return;
    uint8_t attackers[32];
    if (m.b.ListWhiteAttackersOfFieldLegalWithXRays(FileOf(pawn), 0, attackers) >= 3)
        m.s = Saturate(m.s / 2);
}

void KingAttackCountRule(TChainMove& m)
{
    const uint8_t* c = m.b.m_cFigureCounts;
    if (((m.Heuristics() & SH_FINDFORCEDMATE) && m.b.m_cWhiteKingCheck < 0) || m.Check() || m.f.m_cWhiteOfficers < 4 ||
        !(c[COUNT_WHITE_ROOKS] + c[COUNT_WHITE_QUEENS]))
        return;
    // The difference is taken in a byte and read as signed: 5 attacks before and 3 after give 254,
    // which is -2.
    const int count = static_cast<int8_t>(static_cast<uint8_t>(m.after.CountWhiteAttacksAroundBlackKing() - m.p.m_cWhiteAttacksAroundBlackKing));
    if (count == 0)
        return;
    const int file = FileOf(m.to), rank = RankOf(m.to);
    const bool bNextUnguarded = KingDistance(m.to, m.after.BlackKingField()) == 1 && !m.after.IsFieldAttackedByWhite(file, rank);
    // This branch is for a figure Black cannot take, neither with another figure nor with the king
    // stepping onto an unguarded neighbouring field.
    if (!m.after.IsFieldAttackedByBlackExceptKing(file, rank) && !bNextUnguarded) {
        if (count < 1)
            m.s = Saturate(5 * m.s / 4);
        else
            m.s = m.s < 2 ? 1 : std::max<int16_t>(Saturate(3 * m.s / 4), 1);
        // Only a score that took the change is raised to 1: a 0 stays the best value.
        if (std::abs(m.s) >= 2) {
            // A score of 8 with three more attacks becomes 6, then 8; with two fewer it becomes
            // 10, then 9.
            Add(m.s, count >= 1 ? count - 1 : count + 1);
            m.s = std::max<int16_t>(m.s, 1);
        }
    } else {
        // The gain is subtracted, but half the score is the limit: 8 becomes 5 for a gain of 3 and
        // 4 for a gain of 6. A loss of 2 raises it to 10.
        m.s = std::max<int16_t>(std::max<int16_t>(Saturate(m.s / 2), 1), Saturate(m.s - count));
    }
}

// The mover bears on the field (a queen, rook or bishop along its lines, a knight by a jump, a
// pawn by a capture).
bool MoverBearsOn(TChainMove& m, int k)
{
    switch (m.mover) {
    case WHITE_QUEEN: return ShareStraightLine(m.to, k) || ShareDiagonal(m.to, k);
    case WHITE_ROOK: return ShareStraightLine(m.to, k);
    case WHITE_BISHOP: return ShareDiagonal(m.to, k);
    case WHITE_KNIGHT: {
        const int df = std::abs(FileOf(m.to) - FileOf(k)), dr = std::abs(RankOf(m.to) - RankOf(k));
        return (df == 1 && dr == 2) || (df == 2 && dr == 1);
    }
    case WHITE_PAWN: return m.after.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(k)), static_cast<int8_t>(RankOf(k)));
    default: return false;
    }
}

void LastBlackOfficerRule(TChainMove& m)
{
    const bool bDoubleStep = m.move.m_bMarked && m.mover == WHITE_PAWN && m.to == m.from + 16 && !m.Check();
    if (m.Check()) {
        // The checking rule looks for a double attack: the checking figure also bears on Black's
        // sole remaining officer, cannot be taken, and the officer has no defender.
        if (BlackOfficers(m.after) != 1)
            return;
        int k = -1;
        for (int s = 0; s < 64 && k < 0; ++s)
            if (IsBlackOfficerCode(m.after.m_cFields[s]))
                k = s;
        if (k < 0 || !MoverBearsOn(m, k))
            return;
        uint8_t out = 0;
        const int king = m.b.BlackKingField();
        if (m.after.FindBlackAttackerOfField(FileOf(m.to), RankOf(m.to), &out))
            return;
        if (KingDistance(m.to, king) <= 1 &&
            !m.after.FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(m.to), RankOf(m.to), &out))
            return;
        if (m.after.FindBlackAttackerOfFieldInclKing(FileOf(k), RankOf(k), &out))
            return;
        const int d = KingDistance(k, king);
        // The king can answer the check by stepping next to his officer. From three fields away he
        // comes too late; from two he is stopped only when the fields between are covered.
        if (d >= 3 || (d == 2 && m.after.AreKingStepFieldsBetweenCovered(FileOf(k), RankOf(k), FileOf(king), RankOf(king))))
            m.s = Saturate(m.s / 2);
    } else if (bDoubleStep) {
        const int reply = m.r.m_LastUnansweredReply.m_cFrom;
        // The shift points away from the field the reply starts from. After b2-b4 with a reply
        // from a4 it is 25 - 24 = 1, so x is c2, and c3 and c4 must be empty. The file test stops
        // the step from wrapping round the board edge.
        const int shift = m.to - reply;
        const int x = m.from + shift;
        if (reply < 64 && std::abs(shift) == 1 && FileOf(m.from) + shift >= 0 && FileOf(m.from) + shift <= 7 && x >= 0 &&
            x + 16 < 64 && m.after.m_cFields[x] == WHITE_PAWN && !m.after.m_cFields[x + 8] && !m.after.m_cFields[x + 16])
            m.s = Saturate(m.s / 2);
    }
}

void MarchModeRule(TChainMove& m)
{
    if (!m.f.m_bMarchMode)
        return;
    if (m.after.IsUnanswerableCaptureNearKing(3)) {
        m.s = Saturate(m.s / 3);
        return;
    }
    if ((m.Heuristics() & SH_KEYFIELD) && m.after.HasBlockingPawnNextToBlackKing())
        MaskAndMultiply(m.s, 0x7FFF, 2);
    const uint8_t step = m.f.m_cKingMarchStepField;
    if (step >= 64) {
        if (!m.Check())
            MaskAndMultiply(m.s, 0x7FFF, 2);
    } else if (m.r.m_bCheckReply) {
        MaskAndMultiply(m.s, 0x3FFF, 4);
    } else if (m.from == m.b.WhiteKingField() && m.to == step) {
        // The marching king's step gets the best value, and it stays 0 to the end of the tail: the
        // later addition needs a checking reply, which the branch above has already taken.
        m.s = 0;
    } else {
        Add(m.s, 1);
    }
}

void MobilePawnsAndKingRule(TChainMove& m)
{
    const TAnalysisContext* c = m.b.m_pAnalysisContext;
    if (c && c->m_Analysis.m_bMobileBlackPawns && m.to == m.b.m_LastMove.m_cTo && IsBlackPawnFigure(m.b.m_cFields[m.to]) &&
        m.mover == WHITE_BISHOP) {
        m.s = Saturate(m.s / 4);
        return;
    }
    if (m.mover != WHITE_KING)
        return;
    const int wk = m.b.WhiteKingField(), bk = m.b.BlackKingField();
    const int df = std::abs(FileOf(wk) - FileOf(bk)), dr = std::abs(RankOf(wk) - RankOf(bk));
    // A distance of 2 with a coordinate sum of 2 leaves only kings facing each other on a file or
    // rank with one field between, such as e6 and e8. The move must keep them two apart.
    if (KingDistance(wk, bk) == 2 && df + dr == 2 && !m.b.m_cFigureCounts[COUNT_WHITE_QUEENS] &&
        m.b.m_cFigureCounts[COUNT_WHITE_ROOKS] && KingDistance(m.after.WhiteKingField(), m.after.BlackKingField()) == 2)
        m.s = Saturate(m.s / 2);
}

} // namespace

bool ScoreMoveTail(TReplyScoringNode& node, TReplyMoveScore& move)
{
    TChainMove m(node, move);
    // The restart test precedes the rules because a restart discards this score.
    if (CornerRestart(m))
        return true;
    // The condition is tested once, so a rule that brings the score down to 1 does not stop the
    // ones after it.
    if (m.s >= 2) {
        SweepingRookAgainstPawns(m);
        BackAndForthThreat(m);
        BishopOnLongDiagonal(m);
        if (m.mover == WHITE_KING && !m.r.m_bCheckReply && m.after.HasKingSupportedPromotion())
            m.s = Saturate(m.s / 2);
    }
    ZugzwangTriangleRule(m);
    QueenShieldRule(m);
    OneColourRule(m);
    BishopsAgainstRookPawnRule(m);
    KingAttackCountRule(m);
    // The checking-mate flag starts as true, so this applies only when the mate was looked for and
    // not found. The factor is two and a half, rounded down: 1 becomes 2 and 10 becomes 25.
    if (move.m_bOneReply && !move.m_bCheckingMate)
        m.s = Saturate(2 * m.s + m.s / 2);
    LastBlackOfficerRule(m);
    if (m.r.m_bQueenCheckParried)
        MaskAndMultiply(m.s, 0x7FFF, 2);
    // Two such replies triple the score.
    if (m.r.m_cUnblockingReplies && !(m.Heuristics() & SH_SWEEPINGWHITEROOK))
        Multiply(m.s, m.r.m_cUnblockingReplies + 1);
    MarchModeRule(m);
    MobilePawnsAndKingRule(m);
    if (m.r.m_bCheckReply)
        Add(m.s, 1);
    // At most one of these halvings applies, and a kept promotion threat takes precedence over an
    // actual promotion.
    if (m.r.m_bPromotionThreatKept)
        m.s = Saturate(m.s / 2);
    else if (PromotionOf(m.after) && !m.BlackCanTakeOnTo())
        m.s = Saturate(m.s / 2);
    return false;
}
