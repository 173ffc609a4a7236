// The rule block that saves White's last major figure: a line in which Black takes it is
// doubtful unless White mates at once or by checks, or a new queen is near. A near queen is
// not judged at once: the reply is marked, the make-move routine arms a check on the new
// position, and the block comes back to it at the ply by which the queen should stand.
#include "heuristics/cut_off_rules.h"

#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"

using namespace probes;
using namespace save_queen_rook;

namespace {

constexpr uint8_t NO_PAWN_DISTANCE = 0xFF;

// The mate search the block may run when the black king is nearly shut in.
int8_t SearchMateAfterLoss(TChessboard& b)
{
    return FindMateFFM<0, false, 0, true, true, 0>(&b, 10);
}

} // namespace

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SaveQueenOrRook()
{
    // The calls that hand on before any probe end here, without the guard of the context words.
    if (IsSaveQueenOrRookQuiet(m_Node, m_Context))
        return RULE_GO_ON;
    return SaveQueenOrRookInFull();
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SaveQueenOrRookInFull()
{
    TChessboard& b = m_Node;
    TAnalysisContext& c = m_Context;
    const uint8_t* n = b.m_cFigureCounts;
    TChessboard& previous = *b.m_pPrevious;
    const bool bHadQueen = HadWhiteQueen(b);
    const uint8_t captured = CapturedByReply(b);
    const auto majorFigureLost = [&] { return IsMajorFigureLost(b, bHadQueen, captured); };
    const TProbeTraceKeep keep(c);

    if (!c.m_Heuristics.m_bSaveQueenDeferCheck) {
        const bool bTarget = bHadQueen ? captured == WHITE_QUEEN : IsRookOrQueen(captured);
        if (!bTarget) {
            if (bHadQueen || !c.m_Heuristics.m_bSaveBishopToo || captured != WHITE_BISHOP)
                return RULE_GO_ON;
            if (BlackOfficers(b) < 2 && !b.HasBlackKingMoreFlightFieldsThan(1))
                return RULE_GO_ON;
        }
        return b.HasWhiteMateByChecks() || b.HasFollowUpMoveOfLastMovedFigure(7) ? RULE_ACCEPT : RULE_DOUBTFUL;
    }

    const int plies = b.m_shPliesLeft;
    if (b.m_shState & STATE_DEFERRED_CHECK_DUE) {
        const int due = c.m_BlackMoves.m_shSaveQueenDeferPly;
        if (plies >= due)
            return RULE_GO_ON;
        if (due - plies < 3) {
            // Due now: is the major figure back?
            const bool bStillLost = n[COUNT_WHITE_QUEENS] == 0 && (!c.m_Control.m_bSaveQueenLostRook || n[COUNT_WHITE_ROOKS] == 0);
            return bStillLost && !b.IsMateInTemporaryRegister() ? RULE_DOUBTFUL : RULE_GO_ON;
        }
        // Stale: the check is dropped and the loss judged afresh.
        b.m_shState &= static_cast<uint16_t>(~STATE_DEFERRED_CHECK_DUE);
        b.m_nHeuristicParams = b.ComputeHeuristicParams();
        previous.m_shState &= static_cast<uint16_t>(~STATE_DEFERRED_CHECK_DUE);
        previous.m_nHeuristicParams = previous.ComputeHeuristicParams();
    }

    // The main test.
    const bool bPending = (b.m_shState & STATE_DEFERRED_CHECK) != 0;
    if (!majorFigureLost())
        return RULE_GO_ON;
    if (!b.HasBlackKingMoreFlightFieldsThan(2)) {
        if (b.HasWhiteMateInOne())
            return RULE_ACCEPT;
        if (!probes::CanWhitePromoteSoon(b)) {
            const int8_t r = SearchMateAfterLoss(b);
            if (r > 0)
                return RULE_ACCEPT;
            if (r < 0)
                return RULE_GO_ON;
        }
    }

    // Follow-up: a capture back that mates, a reply that leaves Black without moves, or a pawn
    // that queens in time.
    if (b.HasFollowUpMoveOfLastMovedFigure(7)) {
        previous.m_nSpecialHeuristics &= ~SH_SAVEQUEENROOK;
        previous.m_nHeuristicParams = previous.ComputeHeuristicParams();
        return RULE_GO_ON;
    }
    if (b.CanWhiteReplyLeaveBlackNearlyImmobile()) {
        if (!bPending) {
            if (m_pMove)
                m_pMove->m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
            c.m_BlackMoves.m_shSaveQueenDeferPly = 0;
        }
        return RULE_GO_ON;
    }
    uint8_t d = b.GetUnstoppableWhitePawnDistance(plies > 3);
    if (d == NO_PAWN_DISTANCE)
        d = b.GetPawnDistanceAfterWhiteKingCapture(b.m_LastMove.m_cTo);
    if (d == NO_PAWN_DISTANCE)
        return RULE_DOUBTFUL;
    c.m_Control.m_bSaveQueenLostRook = captured == WHITE_ROOK ? 1 : 0;
    if (m_pMove)
        m_pMove->m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
    c.m_BlackMoves.m_shSaveQueenDeferPly = static_cast<uint16_t>(plies > 2 * d ? plies - 2 * d : 1);
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(SaveQueenOrRook)
VELMORA_CUT_OFF_RULE_INSTANCES(SaveQueenOrRookInFull)
