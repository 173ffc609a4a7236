// Promotions and figures stepping next to their own king. A promoted figure is tried early, more
// so a queen that White cannot win at once; a checking promotion against a cramped White king
// may settle the node through a short probe.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "filters/defence_scoring.h"

namespace {

// Out of line: the group runs for every figure reply and only a promotion needs the registers.
[[gnu::noinline]] void ScorePromotedFigure(TDefenceScoring& s, uint8_t type)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    s.m_nFineScore -= 2;

    // Near the leaves the new figure's safety is not examined; it counts as not attacked.
    const int file = FileOf(s.m_Reply.m_cTo), rank = RankOf(s.m_Reply.m_cTo);
    bool bNotAttacked = true;
    if (!frame.m_bReduced && after.IsFieldAttackedByWhite(file, rank)) {
        if (!after.IsFieldAttackedByBlack(file, rank)) {
            // White wins the new figure: nothing more to hope from it.
            if (type == FIGURE_QUEEN)
                s.m_nFineScore -= 1;
            return;
        }
        bNotAttacked = false;
    }

    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const int whitePieces = frame.m_cWhitePieces;
    if (type == FIGURE_QUEEN) {
        s.m_nMainScore -= (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) || whitePieces <= 1 ? 6 : 4;
        if (node.m_shPliesLeft >= 19)
            s.m_nFineScore -= 2;
        if ((heuristics & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) && bNotAttacked) {
            s.m_nMainScore -= 1;
            if (whitePieces <= 2)
                s.m_nMainScore -= 2;
        }
        if (heuristics & SH_SAVEQUEENROOK)
            s.m_nMainScore -= 7;
    } else {
        const uint8_t code = static_cast<uint8_t>(FIGURE_BLACK | type);
        s.m_nMainScore -= FigureWeight(code, HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate);
        if ((heuristics & SH_DONTLETPROMOTEDFIGUREMOVE) && bNotAttacked)
            s.m_nFineScore -= 2;
    }

    // A check against a White king with at most two free fields around it.
    if (after.m_cWhiteKingCheck == -1 || node.m_shPliesLeft < 13 || after.CountWhiteKingUnattackedNeighbourFields() > 2)
        return;
    if (s.m_bVerifyHeuristics && node.m_cPass < 2) {
        const uint8_t answer = after.SearchMateByDeepening(2, 2, true);
        if (answer != 0) {
            s.m_Action = TDefenceAction::SETTLE;
            s.m_nSettleCode = -static_cast<int>(answer);
            s.m_bSettleLogged = false;
            return;
        }
    }
    s.m_nFineScore -= 2;
}

} // namespace

void ScorePromotionReplies(TDefenceScoring& s)
{
    // A figure that comes to its king's side only closes the king in.
    const int king = s.m_pNode->BlackKingField();
    if (s.m_cMover != BLACK_KING && KingDistance(s.m_Reply.m_cTo, king) <= 1 && KingDistance(s.m_Reply.m_cFrom, king) >= 2)
        s.m_nFineScore += 1;

    if (const uint8_t type = s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK)
        ScorePromotedFigure(s, type);
}
