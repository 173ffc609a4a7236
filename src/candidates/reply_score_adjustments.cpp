// The middle links of the reply-analysis score chain: the moving and captured figures, the
// material, then the special heuristics and White's rook play. Each rule reads the score the
// rules before it left; lower is searched first.
#include "board/special_heuristic_bits.h"
#include "candidates/reply_score_chain.h"
#include "problems/chess_problem.h"

#include <cstdlib>

using namespace reply_chain;

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

// ---- Figure and material ----

void KingAfterBlockingRule(TChainMove& m)
{
    // A king move under dynamic blocking ends the rule here, so the pawn case below is left to the
    // other movers.
    if (m.f.m_bDynamicBlocking && m.mover == WHITE_KING) {
        Add(m.s, -1);
        return;
    }
    const TAnalysisContext* c = m.Context();
    // A pawn that changes file is capturing, so the file comparison stands in for a look at the
    // taken figure. The test for below 64 must come before the key field is used as an index.
    if (IsWhitePawnFigure(m.mover) && (m.Heuristics() & SH_KEYFIELD) && c && c->m_Heuristics.m_cKeyField < 64 &&
        m.b.m_cFields[c->m_Heuristics.m_cKeyField] == BLACK_KING && FileOf(m.to) != FileOf(m.from))
        SubtractFloor(m.s, 6, 0);
}

// Sacrifices are settled first and leave at once. Moves that lose nothing leave next, so the class
// surcharge and the zone-pressure test reach only losing moves that are not sacrifices.
void MaterialLossRule(TChainMove& m)
{
    // With a score of 8 and a mover worth 5, a losing sacrifice gets (8 + 25) / 4 = 8, while one
    // that loses nothing gets 8 / 4 = 2.
    if (m.r.m_bSacrifice) {
        m.s = Saturate(m.r.m_bLosesMaterial ? (m.s + 5 * m.move.m_cMoverValue) / 4 : m.s / 4);
        return;
    }
    if (!m.r.m_bLosesMaterial)
        return;
    const int w = m.f.m_cWhiteOfficers;
    // A score of exactly 1 escapes the surcharge, unless White has fewer than four officers and
    // m.e is 0 or 1.
    if (m.s != 1 || (w < 4 && static_cast<uint8_t>(m.s) >= m.e)) {
        // Values 0 to 9 fold into classes 0 to 4: 2 and 3 share class 2, 4 to 7 class 3, 8 and 9
        // class 4. The limit of 9 on v keeps the index inside the ten entries.
        static constexpr uint8_t kClassOfValue[10] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4};
        const uint8_t v = std::min<uint8_t>(m.after.TestSingleWhiteQueenConstellation(), 9);
        const int cls = kClassOfValue[v];
        const int own = m.Promotion() ? 4 : CaptureClassOf(m.b, m.mover);
        // The surcharge needs m.e below the larger of the two classes. A marked move to an edge
        // field that only a black knight guards is let off.
        if (m.e < std::max(cls, own) &&
            (!m.move.m_bMarked || !m.after.IsEdgeFieldGuardedOnlyByBlackKnight(m.to))) {
            // The larger value counts four times: with v = 3 and a mover worth 5 the score rises
            // by 20. A promoting pawn counts as 9, so it costs at least 36.
            const int lost = m.Promotion() ? 9 : m.move.m_cMoverValue;
            Add(m.s, 4 * std::max<int>(v, lost));
        }
    }
    // Only a quiet move is tested. With a node pressure of 20, a lowest recapture pressure of 13
    // triggers the factor and 14 does not.
    if (m.taken == 0 && m.r.m_shMinZonePressureRecapture < m.p.m_shZonePressure - 6)
        MaskAndMultiply(m.s, 0x7FFF, 2);
}

void PinnedReturnRule(TChainMove& m)
{
    // After Black's recapture, a move whose line does not run through the field Black took on
    // falls back by 16.
    if (m.p.m_bRecapture && !m.after.DoesMoveXRayThroughField(m.move.m_Move, m.b.m_LastMove.m_cTo))
        Add(m.s, 16);
}

// The discount comes first and the small surcharge for underpromotion second, so a low score still
// ranks the queen ahead of the other figures.
void PromotionRule(TChainMove& m)
{
    const uint8_t type = m.Promotion();
    if (!type)
        return;
    const bool bQueen = type == FIGURE_QUEEN;
    // The new figure earns its discount only if Black cannot take it and it either gives check or
    // has a move of its own. From 12, a rook gives 9, a queen 4 and a minor figure 10, since the
    // divisions round down.
    if (!m.BlackCanTakeOnTo() && (m.Check() || m.after.CanFigureOnFieldMove(m.to))) {
        if (type == FIGURE_ROOK)
            m.s = Saturate(m.s * 3 / 4);
        else if (bQueen)
            m.s = Saturate(m.s / 3);
        else
            m.s = Saturate(m.s * 7 / 8);
        // A discounted score of 8 or more is final. Below that an underpromotion still gets its
        // extra point: a rook's 8 becomes 6 and then 7.
        if (m.s >= 8)
            return;
    }
    if (!bQueen)
        Add(m.s, 1);
}

void KeyFigureRule(TChainMove& m)
{
    if (m.f.m_cKeyFigureField == NO_FIELD || m.f.m_cKeyFigureField != m.from)
        return;
    // Moving an unattacked key figure costs 4, or 22 in all if it can be retaken. An attacked one
    // gains only when it escapes recapture; otherwise its score stays as it is.
    if (!m.f.m_bKeyFigureAttacked) {
        Add(m.s, 4);
        if (m.r.m_cRecaptures)
            Add(m.s, 18);
    } else if (!m.r.m_cRecaptures) {
        SubtractFloor(m.s, 4, 0);
    }
}

void MoverRules(TChainMove& m)
{
    if (m.mover != WHITE_KING) {
        if ((m.b.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) && !m.taken)
            Add(m.s, 10);
    } else if (m.s >= 2 && m.b.m_pPrevious && m.b.m_pPrevious->m_pPrevious) {
        // The last move on this board is Black's, so the one on the previous board is White's own.
        // The rule wants the king that moved then to step next to its earlier starting field; a
        // return to that very field has distance 0 and does not count.
        const TMove& earlier = m.b.m_pPrevious->m_LastMove;
        if (m.from == earlier.m_cTo && earlier.m_cFrom < 64 && KingDistance(m.to, earlier.m_cFrom) == 1)
            SubtractFloor(m.s, 1, 1);
    }
    // From here on only marked moves that uncover a check are judged.
    if (!m.ListMarked() || !m.r.m_bIndirectCheck)
        return;
    const int king = m.b.BlackKingField();
    if (m.mover == WHITE_KNIGHT) {
        const int d = KingDistance(m.to, king);
        // The penalty grows with distance from the king: 1 at distances 4 and 5, 2 at 6 and 7.
        if (d >= 4)
            Add(m.s, (d - 2) / 2);
    } else if (m.mover == WHITE_BISHOP) {
        const TChessboard* prev = m.b.m_pPrevious;
        // The previous board must name this bishop's field as the checking one, so the rule
        // concerns a bishop that was already giving check before Black replied.
        if (!prev || prev->m_cBlackKingCheck != m.from)
            return;
        const uint8_t prevTo = prev->m_LastMove.m_cTo;
        // White's last move was a capture if its target field was occupied one board earlier. In
        // that case the bishop gets no bonus.
        const bool bPrevCapture = prev->m_pPrevious && prevTo < 64 && prev->m_pPrevious->m_cFields[prevTo];
        if (bPrevCapture)
            return;
        const int prevKing = prev->BlackKingField();
        // A quiet bishop move must stay on a diagonal with the field the king held before its
        // reply; a capture is free of this.
        if (!ShareDiagonal(m.to, prevKing) && !m.taken)
            return;
        int k = 1;
        if (KingDistance(m.to, king) >= 3 || m.taken)
            ++k;
        SubtractFloor(m.s, k, 0);
    }
}

// The steps build on each other: check or quiet terms, then the lines through the queen field,
// then the distance terms, and last the floor of 1.
void FirstQueenRules(TChainMove& m)
{
    const TAnalysisContext* c = m.Context();
    if (!m.p.m_bQueenField || m.mover != WHITE_QUEEN || !c || c->m_Evaluation.m_cFirstQueenField < 0)
        return;
    const int q = c->m_Evaluation.m_cFirstQueenField;
    const int king = m.b.BlackKingField();
    if (m.Check()) {
        if (IsBlackKingOnEdge(m.b) && m.r.m_cKingReplies) {
            const int file = FileOf(m.to), rank = RankOf(m.to);
            // For a king on the edge, a shared file from 1 to 6 means the king stands on the first
            // or last rank. The queen then checks across the edge, not along it, and the king
            // still has replies; the rank test is the same case turned sideways.
            if ((file == FileOf(king) && file >= 1 && file <= 6) || (rank == RankOf(king) && rank >= 1 && rank <= 6))
                MaskAndMultiply(m.s, 0x3FFF, 4);
        }
    } else {
        if (m.to == q && m.after.FindBlackFigurePinnedBySlider(m.to) != 0)
            Add(m.s, -5);
        // Adding the score to itself doubles it, with at least 3 added: 2 becomes 5 and 10 becomes
        // 20.
        if (m.after.HasBlackDisruptingReply(false))
            Add(m.s, std::max<int>(m.s, 3));
    }
    if (ShareStraightLine(m.to, q) || ShareDiagonal(m.to, q))
        Add(m.s, -1);
    // A check counts wherever it is given from, on the queen field's lines or not.
    if (m.Check()) {
        if (m.to == q)
            Add(m.s, 2);
        else
            Add(m.s, KingDistance(m.to, king) >= 4 ? -1 : -2);
    }
    // Leaving the queen field for a place farther from the king costs a point, unless the queen
    // takes an officer or the king-line test succeeds.
    if (m.from == q && !(m.taken && !IsBlackPawnFigure(m.taken)) && KingDistance(m.from, king) < KingDistance(m.to, king) &&
        !m.b.CanReachFieldViaKingLine(m.to, static_cast<uint8_t>(q)))
        Add(m.s, 1);
    // No queen move leaves this rule below 1, whatever was subtracted above. Later rules may still
    // lower it.
    m.s = std::max<int16_t>(m.s, 1);
}

// A non-zero reply difference only affects the score. A zero difference never does: it may instead
// set flags that outlast this move, on the node's board and on the problem.
void ReplyDifferenceRule(TChainMove& m)
{
    if (m.move.m_shReplyDifference != 0) {
        if (!m.move.m_bKingBoxed)
            Add(m.s, 8);
        return;
    }
    const TChessboard& b = m.b;
    const TChessProblem* problem = b.m_pProblem;
    if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] || b.m_cFigureCounts[COUNT_WHITE_ROOKS] != 1 || m.Check() || m.f.m_bSafeMode ||
        !m.r.m_cPawnReplies || m.f.m_cBlackOfficers < 1 || m.f.m_cWhiteOfficers != 1 || !problem ||
        !problem->m_pStartChessboard || !problem->m_pStartChessboard->m_cFigureCounts[COUNT_WHITE_ROOKS])
        return;
    const int a = m.f.m_cBlackOfficers;
    const int blocked = m.b.CountBlockedBlackQueens() + m.b.CountBlockedBlackRooks() + m.b.CountBlockedBlackBishops() +
                        m.b.CountBlockedBlackKnights();
    // At least two unblocked black officers always pass. With exactly one, the move must not
    // capture an officer: three officers with two blocked pass on a quiet move, while three with
    // one blocked pass on any.
    if (a > blocked + 1 || (a == blocked + 1 && !IsBlackOfficerCode(m.taken))) {
        m.b.m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
        // The rest of the solve keeps to safe play: the problem's flag stays on.
        m.b.m_pProblem->m_bSafeMode = 1;
    }
}

void KnightCheckRule(TChainMove& m)
{
    // Fields below 9 and above 54 add the first and last ranks to the two edge files. Fields 8 and
    // 55 lie on those files anyway, so the test covers exactly the board's edge.
    const int file = FileOf(m.to);
    if (m.s >= 2 && m.mover == WHITE_KNIGHT && (file == 0 || file == 7 || m.to < 9 || m.to > 54) && m.Check() &&
        !m.r.m_bIndirectCheck)
        Add(m.s, 1);
}

void QueenProbeRule(TChainMove& m)
{
    if (!m.p.m_bQueenField)
        return;
    // A probe move counts only if its count is non-zero. The second is tried only when the first
    // does not match, so a move equal to both is divided once. Scores below 8 drop to 0.
    if (m.p.m_shFirstProbeCount && AreMovesEqual(m.move.m_Move, m.p.m_FirstProbeMove))
        m.s = Saturate(m.s / 8);
    else if (m.p.m_shSecondProbeCount && AreMovesEqual(m.move.m_Move, m.p.m_SecondProbeMove))
        m.s = Saturate(m.s / 8);
}

void PawnlessRookRule(TChainMove& m)
{
    const TChessboard& b = m.b;
    // The mover is not tested, so king moves count as well as rook moves. Reaching the first black
    // pawn's rank or beyond costs 4, except for taking that pawn.
    if (!b.m_cFigureCounts[COUNT_WHITE_PAWNS] && b.m_cFigureCounts[COUNT_BLACK_PAWNS] && m.r.m_cPawnReplies &&
        b.m_cFigureCounts[COUNT_WHITE_ROOKS] == 1 && m.f.m_cWhiteOfficers == 1 && RankOf(m.to) >= m.p.m_cFirstBlackPawnRank &&
        m.to != m.p.m_cFirstBlackPawn)
        Add(m.s, 4);
}

void LastCaptureRule(TChainMove& m)
{
    if (!m.p.m_bHangingArrival)
        return;
    // Taking the figure that has just arrived, with the figure White moved last, fixes the score
    // at 1 whatever came before. Every other move pays a point.
    if (m.to == m.b.m_LastMove.m_cTo && m.b.m_pPrevious && m.from == m.b.m_pPrevious->m_LastMove.m_cTo)
        m.s = 1;
    else
        Add(m.s, 1);
}

void CaptureRules(TChainMove& m)
{
    if (!m.taken)
        return;
    TChessboard& b = m.b;
    bool bPawnRules = IsBlackPawnFigure(m.taken);
    if ((b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && !IsBlackKingOnEdge(b) && !bPawnRules) {
        // The lone white officer must take on a field Black does not attack, and two or more white
        // pawns in the wide king box rule the case out.
        if (m.f.m_cWhiteOfficers == 1 && !b.IsFieldAttackedByBlack(FileOf(m.to), RankOf(m.to)) &&
            !(b.m_cFigureCounts[COUNT_WHITE_PAWNS] > 1 && b.CountWhitePawnsInWideBlackKingBox() >= 2)) {
            const int flights = m.after.CountBlackKingFlightFieldsFrom(m.after.m_cBlackKingFile, m.after.m_cBlackKingRank);
            // The score is wiped only if the king keeps three or more flights and White's pawns
            // promise little: the foremost is still on the first four ranks, or none is passed.
            if (flights >= 3 && (m.after.GetMostAdvancedWhitePawnField() < 32 || !m.after.HasWhitePassedPawn(nullptr)))
                m.s = 0;
        }
    }
    if (bPawnRules) {
        if (m.p.m_bLoneBishop && IsFileBelowFieldFreeOfWhiteControl(b, m.to))
            m.s = Saturate(m.s / 4);
        // A pawn taken beside or below a king on its top two ranks saves a quarter, rounded down:
        // 10 becomes 8, and 3 stays 3.
        if (b.m_cBlackKingRank >= 6 && !m.r.m_bLosesMaterial && std::abs(FileOf(m.to) - b.m_cBlackKingFile) < 2 &&
            RankOf(m.to) >= 5)
            m.s = Saturate(m.s - m.s / 4);
    }
    const TAnalysisContext* c = m.Context();
    if (m.e < 2 || !(m.Heuristics() & SH_DONTLETFIGUREUNBLOCK) || !c)
        return;
    bool bBlocked = false;
    // The limit of 8 bounds the walk through the blocked-figure array, whatever count the context
    // holds.
    for (int k = 0; k < std::min<int>(c->m_Heuristics.m_cBlockedFigureCount, 8); ++k)
        bBlocked |= b.m_cBlockedFigures[k] == m.to;
    if (!bBlocked || b.m_LastMove.m_cTo != m.to || !b.m_pPrevious)
        return;
    const uint8_t lastFrom = b.m_LastMove.m_cFrom;
    // The captured figure must have gained access to a field next to its king through its last
    // move: it reaches one from here but could not from where it came. Only then, and if Black
    // cannot retake, is the score halved.
    if (lastFrom < 64 && b.CanBlackFigureReachKingNeighbour(FileOf(m.to), RankOf(m.to)) &&
        !b.m_pPrevious->CanBlackFigureReachKingNeighbour(FileOf(lastFrom), RankOf(lastFrom)) && !m.BlackCanTakeOnTo())
        m.s = Saturate(m.s / 2);
}

// ---- Heuristics and rook play ----

void JustMovedPawnRule(TChainMove& m)
{
    const TChessProblem* problem = m.b.m_pProblem;
    // The target must be the field the pawn has just reached, so an en passant capture, which
    // lands behind the pawn, does not qualify.
    if (!problem || !problem->Solving().m_pMoveMap || problem->Solving().m_pMoveMap->empty() || !IsBlackPawnFigure(m.taken) || !m.b.m_pPrevious ||
        m.to != m.b.m_LastMove.m_cTo)
        return;
    if (IsWhitePawnFigure(m.mover) || !m.after.IsFieldAttackedByBlackExceptKing(FileOf(m.to), RankOf(m.to)))
        m.s = Saturate(m.s / 4);
}

void GuardedBlockedFigureRule(TChainMove& m)
{
    const TAnalysisContext* c = m.Context();
    if (!c || !c->m_Evaluation.m_cSecondBlockedFigureCount || m.r.m_cRecaptures)
        return;
    // A quiet queen check beside an undefended marked figure takes the milder form 2. Form 1 is
    // kept for captures that also give check.
    int rule = 0; // 1 the check form, 2 the quiet form
    if (!m.taken) {
        if (m.Check() && m.mover == WHITE_QUEEN && m.b.IsUndefendedMarkedBlockedFigureNear(m.to))
            rule = 2;
    } else if (m.b.IsBlockedFigureInFieldSet(m.to) ||
               (!IsBlackPawnFigure(m.taken) && (m.Heuristics() & SH_DONTLETPROMOTEDFIGUREMOVE) &&
                m.b.IsRecentlyPromotedBlackFigure(m.to))) {
        rule = m.Check() ? 1 : 2;
    }
    // Larger scores shrink in proportion and small ones by a fixed step: under form 1 a 9 becomes
    // 6, under form 2 an 8 becomes 6.
    if (rule == 1)
        m.s <= 3 ? SubtractFloor(m.s, 2, 0) : void(m.s = Saturate(2 * m.s / 3));
    else if (rule == 2)
        m.s <= 4 ? SubtractFloor(m.s, 1, 0) : void(m.s = Saturate(3 * m.s / 4));
}

// The two White rooks share a file or a rank.
bool RooksInLine(const TChessboard& b)
{
    int rooks[2], n = 0;
    for (int s = 0; s < 64 && n < 2; ++s)
        if (b.m_cFields[s] == WHITE_ROOK)
            rooks[n++] = s;
    // The count is tested first, because with fewer than two rooks the array is not fully set.
    return n == 2 && ShareStraightLine(rooks[0], rooks[1]);
}

void ExtendedEdgeRookRule(TChainMove& m)
{
    const TChessboard& b = m.b;
    if (!(m.Heuristics() & SH_KEEPKINGWITHINEXTEDGE) || b.m_cFigureCounts[COUNT_WHITE_ROOKS] != 2 ||
        b.m_cFigureCounts[COUNT_WHITE_QUEENS] ||
        b.m_cFigureCounts[COUNT_WHITE_BISHOPS] + b.m_cFigureCounts[COUNT_WHITE_KNIGHTS] >= 2 || m.mover != WHITE_ROOK)
        return;
    const uint8_t x = m.b.IsFieldAwayFromBlackKingEdgeLine(m.from);
    const uint8_t y = m.after.IsFieldFarFromBlackKingEdgeLine(m.to);
    if (x == 255 || y == 255)
        return;
    // The balance adds rooks coming into line and a from field rated 0, and subtracts the
    // opposites. Lining up alone gives 1 and halves the score; reaching a field rated 0 alone
    // gives -1 and doubles it; both together cancel out.
    const int a = RooksInLine(b), bb = RooksInLine(m.after);
    const int x0 = x == 0, y0 = y == 0;
    if (a + y0 != bb + x0) {
        if (bb + x0 - y0 - a < 1)
            Multiply(m.s, 2);
        else
            m.s = Saturate(m.s / 2);
    }
}

// The sweeping rook's quiet moves and pawn captures (their sub-rules in order).
void SweepingQuietRules(TChainMove& m)
{
    TChessboard& after = m.after;
    const TChessboard& b = m.b;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int8_t value = m.p.m_cSweepingRookValue;
    // a: the pawn capture.
    if (IsBlackPawnFigure(m.taken)) {
        // The empty branch below is deliberate in effect: a remaining black pawn on the first two
        // ranks, with neither check nor mate threat, keeps the capture from earning the discount
        // that follows.
        if (b.IsLonePawnBelowField(FileOf(m.to), RankOf(m.to)) && b.m_cFigureCounts[COUNT_BLACK_PAWNS] >= 2)
            Multiply(m.s, 2);
        else if (FirstBlackPawnField(after) < 16 && !m.Check() && !after.HasWhiteMateThreat()) {
        } else if (!after.IsLastMovedWhiteFigureEnPrise()) {
            const bool bAbove = m.to >= 32 && after.HasBlackPawnAboveOnFile(FileOf(m.to), RankOf(m.to));
            m.s = Saturate(bAbove ? m.s / 6 : m.s / 10);
        }
    }
    // b: one black officer between the rook and the king on the king's file.
    if (FileOf(m.to) == kf && !m.Check() && value >= 1) {
        // The walk goes from the rook toward the king and remembers the last figure met, which is
        // the only one when the count is 1.
        const int step = kr > RankOf(m.to) ? 8 : -8;
        int between = 0, a = -1;
        for (int s = m.to + step; s != b.BlackKingField() && s >= 0 && s < 64; s += step)
            if (after.m_cFields[s]) {
                ++between;
                a = s;
            }
        if (between == 1 && IsBlackOfficer(b.m_cFields[a]) && b.IsFieldAttackedByBlack(FileOf(a), RankOf(a)))
            Multiply(m.s, 4);
    }
    // c: the rook attacks the black figure that moved lately.
    const uint8_t recent = b.FindRecentBlackFigureMove();
    if (recent != NO_FIELD && recent != m.to && after.DoesFigureAttackField(recent, m.to) &&
        !after.IsBlackFigurePinnedOnLine(FileOf(recent), RankOf(recent))) {
        // The change in Black's pawn moves is added plus one: 5 now against 3 pawn replies adds 3,
        // and equal numbers add 1.
        const int c = static_cast<int8_t>(after.CountBlackPawnMoves());
        Add(m.s, c - m.r.m_cPawnReplies + 1);
    }
    // d: the rook's approach and its change of line.
    if (kr >= 1) {
        if (!m.r.m_bLosesMaterial && m.to < 8 && after.IsRookApproachToKingOpen(m.to))
            m.s = Saturate(m.s / 2);
        const bool bToOnKingLine = FileOf(m.to) == kf || RankOf(m.to) == kr;
        if (!bToOnKingLine && FileOf(m.from) != FileOf(m.to) && value >= 0 && after.TestBlackPawnOnFileAbove(m.to))
            m.s = Saturate(m.s / 3);
        // Leaving the king's file or rank by two fields costs 1, and 4 more when the reply
        // difference is below 2.
        if ((FileOf(m.from) == kf || RankOf(m.from) == kr) && !bToOnKingLine && KingDistance(m.from, m.to) == 2) {
            Add(m.s, 1);
            if (m.move.m_shReplyDifference < 2)
                Add(m.s, 4);
        }
    }
    // e: a low rook with a free way along its rank to the king's file.
    if (!m.p.m_bSweepingRookReply && kr >= 1 && RankOf(m.from) < kr - 1 && FileOf(m.from) != kf) {
        // The files differ by the condition above, so the step leads to the king's file and the
        // loop ends. The field on that file itself is not examined.
        const int step = kf > FileOf(m.from) ? 1 : -1;
        bool bFree = true;
        for (int file = FileOf(m.from) + step; file != kf; file += step)
            bFree &= !b.m_cFields[FieldOf(file, RankOf(m.from))];
        if (bFree) {
            if (after.TestBlackPawnOnFileAbove(m.to) && m.s >= 1)
                Add(m.s, -1);
            if (RankOf(m.to) < RankOf(m.from))
                Add(m.s, 1);
        }
    }
}

void SweepingRookRule(TChainMove& m)
{
    if (!(m.Heuristics() & SH_SWEEPINGWHITEROOK) || m.mover != WHITE_ROOK)
        return;
    if (!m.taken && m.Check()) {
        // A quiet check that leaves the king replies is doubled. Without king replies the node's
        // rook value decides: below 1 the score is quadrupled, otherwise divided by 6.
        if (m.r.m_cKingReplies)
            Multiply(m.s, 2);
        else if (m.p.m_cSweepingRookValue < 1)
            Multiply(m.s, 4);
        else
            m.s = Saturate(m.s / 6);
        return;
    }
    if (!m.taken || IsBlackPawnFigure(m.taken)) {
        SweepingQuietRules(m);
        return;
    }
    if (IsBlackOfficerCode(m.taken)) {
        // Taking an officer on the first rank without recapture ranks far forward. A bishop or
        // knight that Black can avenge ranks far back, while a rook or queen taken elsewhere
        // leaves the score alone.
        if (m.to < 8 && !m.r.m_cRecaptures)
            m.s = Saturate(m.s / 12);
        else if (FigureType(m.taken) != FIGURE_ROOK && FigureType(m.taken) != FIGURE_QUEEN && m.BlackCanTakeOnTo())
            Multiply(m.s, 12);
    }
}

// A black pawn diagonally above the field that is free to take there.
bool HasFreeBlackPawnAbove(TChainMove& m)
{
    const int file = FileOf(m.to), rank = RankOf(m.to);
    const int king = m.after.BlackKingField();
    const bool bRookOnEdge = file == 0 || file == 7 || rank == 0 || rank == 7;
    for (int df = -1; df <= 1; df += 2) {
        if (!IsOnBoard(file + df, rank + 1))
            continue;
        const uint8_t x = FieldOf(file + df, rank + 1);
        if (!IsBlackPawnFigure(m.after.m_cFields[x]))
            continue;
        // A pawn on no common line with its king cannot be pinned, so it is free to take.
        if (DirectionBetween(x, king) < 0)
            return true;
        bool bTestPin = true;
        // On the edge a pin is considered only if the king is also on the edge and directly beside
        // the pawn on a rank or file. Otherwise the pawn counts as free without a pin test.
        if (bRookOnEdge)
            bTestPin = IsBlackKingOnEdge(m.after) && KingDistance(x, king) == 1 && ShareStraightLine(x, king);
        if (!bTestPin || !m.after.IsFieldPinnedToBlackKing(FileOf(x), RankOf(x)))
            return true;
    }
    return false;
}

void NearPromotionRule(TChainMove& m)
{
    if (!(m.b.m_shNodeFlags & NODE_FLAG_BLACK_FIGURES_STUCK))
        return;
    const uint8_t type = m.Promotion();
    if (type && type != FIGURE_QUEEN)
        m.s = Saturate(m.s / 2);
    if (m.mover != WHITE_ROOK)
        return;
    const int file = FileOf(m.to);
    // The edge files have a single neighbour, so file 0 asks only file 1 and file 7 only file 6.
    const bool bBlockedBeside = file == 0 ? m.b.HasBlockedBlackPawnOnFile(1)
                                          : m.b.HasBlockedBlackPawnOnFile(file - 1) || (file != 7 && m.b.HasBlockedBlackPawnOnFile(file + 1));
    if (bBlockedBeside) {
        bool bBetween = false;
        const uint8_t below = m.b.FindPawnBelowOnFile(file, RankOf(m.to), bBetween);
        m.s = Saturate(m.s / 2);
        // The halvings pile up with the result for the pawn below. From 32, a result of 1 leads
        // through 16, 8 and 4 to 2; with a figure between, the extra point gives 16, 8, 9, 4 and
        // 2.
        if (below != 0) {
            m.s = Saturate(m.s / 2);
            if (bBetween)
                Add(m.s, 1);
            if (below < 3) {
                m.s = Saturate(m.s / 2);
                if (below == 1)
                    m.s = Saturate(m.s / 2);
            }
        }
    }
    if (RankOf(m.to) < 6 && m.b.m_cFigureCounts[COUNT_BLACK_PAWNS] && HasFreeBlackPawnAbove(m)) {
        Add(m.s, 1);
        const int rank = RankOf(m.to);
        for (int df = -1; df <= 1; df += 2)
            if (rank > 0 && IsOnBoard(file + df, rank - 1) && (m.after.m_cFields[FieldOf(file + df, rank - 1)] & FIGURE_WHITE)) {
                // The break limits this to one extra point, even with white figures diagonally
                // below on both sides.
                Add(m.s, 1);
                break;
            }
    }
}

void MainDiagonalRule(TChainMove& m)
{
    const uint8_t g = m.p.m_cMainDiagonalFigureField;
    if (g == NO_FIELD)
        return;
    if (m.to == g) {
        m.s = Saturate(m.s / 2);
        return;
    }
    // A changed gap replaces the earlier score. Growing from 3 to 5 gives 246, shrinking to 2
    // gives 2. With an unchanged gap, other moves are capped at 244 and so stay ahead of those
    // that widen it.
    const int n = m.after.CountFreeDiagonalFields(g), before = m.p.m_cMainDiagonalGap;
    if (n > before) {
        m.s = Saturate(n - before + 244);
    } else if (n < before) {
        m.s = Saturate(n);
    } else if (m.mover == WHITE_ROOK && std::abs(FileOf(g) - FileOf(m.to)) == 1) {
        // Only a rook on the file next to the figure, on the king's side, gets the fixed 8. On the
        // other side, or with the king on the figure's own file, the score is kept.
        if (FileOf(m.to) == FileOf(g) + Sign(m.b.m_cBlackKingFile - FileOf(g)))
            m.s = 8;
    } else {
        m.s = Saturate(std::min(m.s + 9, 244));
    }
}

// True when the edge-play cap fixed the value.
bool EdgePlayCaptureCap(TChainMove& m)
{
    if (m.f.m_cLoneQueenMode == 0 || !m.taken)
        return false;
    const TAnalysisContext* c = m.Context();
    const bool bKingHeld = (m.Heuristics() & SH_KEEPKINGONTHEEDGE) && c && c->m_Heuristics.m_bDontLetBlackKingMove;
    if (!(m.Heuristics() & SH_SAVEQUEENROOK) && !bKingHeld)
        return false;
    // The cap only lowers: a score already below it stays. The flag and the true result go with
    // it, so the caller ends the chain here.
    m.s = std::min<int16_t>(m.s, IsBlackPawnFigure(m.taken) ? 2 : 1);
    m.move.m_bStoreUnchanged = true;
    return true;
}

void CornerFactor(TChainMove& m)
{
    const TReplyCornerData& corner = m.node.m_Corner;
    if (!corner.m_bCornerMode)
        return;
    const uint8_t value = m.after.GetCornerValue(corner.m_cCornerFile, corner.m_cCornerRank);
    // The byte difference is read as signed, so a fall from 2 to 1 wraps to 255 and counts as -1.
    int k = static_cast<int8_t>(static_cast<uint8_t>(value - corner.m_cCornerValue));
    // A bishop that uncovers a check while staying on the corner's file or rank counts as a gain
    // of one, although the corner value stays at 2.
    if (k == 0 && value == 2 && m.r.m_bIndirectCheck && m.mover == WHITE_BISHOP &&
        (FileOf(m.from) == corner.m_cCornerFile || RankOf(m.from) == corner.m_cCornerRank) &&
        (FileOf(m.to) == corner.m_cCornerFile || RankOf(m.to) == corner.m_cCornerRank))
        k = 1;
    // Division must not turn a positive score into 0: a 1 with a gain of one would give 2 / 3 = 0
    // and is held at 1.
    const int16_t least = m.s >= 1 ? 1 : m.s;
    switch (k) {
    case -2: Multiply(m.s, 3); break;
    case -1: m.s = Saturate(3 * m.s / 2); break;
    case 1: m.s = std::max<int16_t>(Saturate(2 * m.s / 3), least); break;
    case 2: m.s = std::max<int16_t>(Saturate(m.s / 3), least); break;
    default: break;
    }
    // This comes after the corner factor and applies only in corner mode.
    if (m.r.m_bLosesMaterial)
        Multiply(m.s, 16);
}

} // namespace

void ScoreMoveByFigureAndMaterial(TReplyScoringNode& node, TReplyMoveScore& move)
{
    // The order of the calls matters, because divisions, floors and fixed values act on whatever
    // the earlier rules left.
    TChainMove m(node, move);
    KingAfterBlockingRule(m);
    MaterialLossRule(m);
    PinnedReturnRule(m);
    PromotionRule(m);
    KeyFigureRule(m);
    MoverRules(m);
    FirstQueenRules(m);
    ReplyDifferenceRule(m);
    KnightCheckRule(m);
    QueenProbeRule(m);
    PawnlessRookRule(m);
    LastCaptureRule(m);
    // Each white pin the move resolves, compared with the node's count, takes a point off.
    if (move.m_pRecord->m_cPinnedWhiteFigures < node.m_cWhitePinCount)
        SubtractFloor(m.s, node.m_cWhitePinCount - move.m_pRecord->m_cPinnedWhiteFigures, 0);
    if (move.m_bQueenCheck && m.s >= 1)
        Add(m.s, -1);
    CaptureRules(m);
    if (move.m_pRecord->m_bRefutationPassesUnblockTest)
        MaskAndMultiply(m.s, 0x3FFF, 4);
}

void ScoreMoveByHeuristicsAndRookPlay(TReplyScoringNode& node, TReplyMoveScore& move)
{
    TChainMove m(node, move);
    JustMovedPawnRule(m);
    GuardedBlockedFigureRule(m);
    ExtendedEdgeRookRule(m);
    SweepingRookRule(m);
    NearPromotionRule(m);
    MainDiagonalRule(m);
    // A capped capture must skip the corner factor, which could otherwise change the fixed value.
    if (EdgePlayCaptureCap(m))
        return;
    CornerFactor(m);
}
