// Reply scores for the shut-in black figures, for figure loss around a surrounded black king
// and for the sea snake: replies that free a figure, keep the king's room or break the
// pendulum are the defences to try first.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/black_king_scores.h"
#include "filters/defence_scoring.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <algorithm>

namespace {

uint8_t FlightsWithKingLifted(TChessboard& board)
{
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    const uint8_t code = board.m_cFields[king];
    board.m_cFields[king] = 0;
    const uint8_t flights = board.CountBlackKingFlightFields();
    board.m_cFields[king] = code;
    return flights;
}

// The release grade counts less when the figure that moves becomes a lighter one.
int WeightedReleaseGrade(int grade, uint8_t promotion)
{
    switch (promotion & FIGURE_TYPE_MASK) {
    case FIGURE_ROOK: return grade;
    case FIGURE_BISHOP:
    case FIGURE_KNIGHT: return grade / 2;
    default: return 2 * grade; // no promotion, or a queen
    }
}

// Under SH_DONTLETFIGUREUNBLOCK: the shut-in figures the reply sets free, or moves into a trap.
[[gnu::noinline]] void ScoreBlockedFigures(TDefenceScoring& s, bool bNarrowed)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    const int blockedCount = std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8);

    // With the heuristic narrowed away the make-move routine did not follow the moved figure:
    // its entry moves as that routine moves it, wherever in the list it stands.
    if (bNarrowed)
        for (int i = 0; i < 8; ++i)
            if (after.m_cBlockedFigures[i] == s.m_Reply.m_cFrom) {
                after.m_cBlockedFigures[i] = s.m_Reply.m_cTo;
                break;
            }

    int sum = 0;
    if (const int grade = node.CheckBlockedFiguresAfterMove(s.m_Reply.m_cFrom, s.m_Reply.m_cTo))
        sum -= WeightedReleaseGrade(grade, after.m_LastMove.m_cPromotion);
    if (node.m_shPliesAtRoot - node.m_shPliesLeft < 9)
        sum -= node.RateBlockableFigureUnblock(s.m_Reply.m_cFrom, s.m_Reply.m_cTo);
    if (s.m_bVerifyHeuristics ? after.TestBlockedFiguresMobility(s.m_Reply.m_cTo) : after.MatchBlockedFiguresWithContextList(s.m_Reply.m_cTo))
        sum += 1;

    const uint8_t* fields = context.m_Heuristics.m_bUseBoardBlockedFigures ? node.m_cBlockedFigures : context.m_Heuristics.m_cBlockedFigureFields;
    if (std::find(fields, fields + blockedCount, s.m_Reply.m_cFrom) != fields + blockedCount &&
        after.TestBlackFigureTrap(static_cast<uint16_t>(s.m_Reply.m_cFrom | (s.m_Reply.m_cTo << 8)))) {
        sum -= 2;
        if (s.m_cCapturedType != 0 && !after.IsFieldAttackedByWhite(FileOf(s.m_Reply.m_cTo), RankOf(s.m_Reply.m_cTo)))
            sum -= 1;
    }

    // The White king marches on the black king: a reply that stops its route, or that keeps the
    // key field's guards moving, holds out longer.
    if ((node.m_shState & STATE_KEY_FIELD) && !frame.m_bReduced) {
        if (after.GetWhiteKingRouteStep() == NO_FIELD)
            s.m_nMainScore -= 4;
        if (after.HasBlackPawnNearKingLostCover())
            s.m_nMainScore += 2;
        if ((node.m_nSpecialHeuristics & SH_KEYFIELD) &&
            (s.m_cMover == BLACK_KING || node.IsBlockedFigureField(s.m_Reply.m_cFrom) ||
             (s.m_cMover == BLACK_PAWN && KingDistance(s.m_Reply.m_cFrom, node.BlackKingField()) <= 3)))
            s.m_nFineScore -= 6;
    }

    s.m_nBlockedSum = sum;
    s.m_nMainScore += sum;
}

// Under the figure-loss heuristics (FigureLossHeuristics): attacks on White's figures and a
// king that keeps its room.
[[gnu::noinline]] void ScoreFigureLoss(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    if (s.m_cMover != BLACK_KING) {
        if (after.DoesBlackFigureAttackWhiteFigure(s.m_Reply.m_cTo))
            s.m_nFineScore -= 2;
        if (after.DoesBlackFigureAttackWhiteFigureNearBlackKing(s.m_Reply.m_cTo))
            s.m_nFineScore -= 2;
    } else {
        const int flightsAfter = FlightsWithKingLifted(after);
        const int flightsBefore = s.m_pFrame->m_bShallow ? FlightsWithKingLifted(node) : NodeBlackKingFlights(node, *s.m_pFrame);
        if (flightsAfter > flightsBefore)
            s.m_nFineScore -= 2;
        else if (flightsAfter == flightsBefore)
            s.m_nFineScore -= 1;
    }
    if (s.m_cCapturedType != 0 && KingDistance(s.m_Reply.m_cTo, after.BlackKingField()) <= 2)
        s.m_nMainScore -= 2;
}

// Under SH_SEASNAKE: checks, the pendulum's own swing, a step out of the White king's region
// and captures of White pieces break the pattern.
[[gnu::noinline]] void ScoreSeaSnake(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    const uint8_t pendulum1 = context.m_cSeaSnakePendulumField1;
    const uint8_t pendulum2 = context.m_cSeaSnakePendulumField2;
    const int whiteKing = node.WhiteKingField();

    if (after.m_cWhiteKingCheck != -1)
        s.m_nMainScore -= 12;
    if (whiteKing != context.m_cSeaSnakeApproachField && (s.m_Reply.m_cFrom == pendulum1 || s.m_Reply.m_cFrom == pendulum2) &&
        (s.m_Reply.m_cTo == pendulum1 || s.m_Reply.m_cTo == pendulum2))
        s.m_nMainScore -= 10;

    if (KingDistance(s.m_Reply.m_cFrom, whiteKing) <= 1 && s.m_Reply.m_cFrom - s.m_Reply.m_cTo == 8 &&
        !node.IsFieldAttackedByBlack(FileOf(s.m_Reply.m_cFrom), RankOf(s.m_Reply.m_cFrom)) && node.m_pProblem) {
        // A record built on the way may use the position stack, where the reply stands.
        TChessboard saved;
        saved = after;
        const TKingRegion* region = node.m_pProblem->Solving().m_KingRegionCache.Find(node, pendulum2, pendulum1);
        after = saved;
        if (region && region->m_cFieldMap[s.m_Reply.m_cFrom] > 0 &&
            !(KingDistance(s.m_Reply.m_cTo, whiteKing) <= 1 && region->m_cFieldMap[s.m_Reply.m_cTo] > 0))
            s.m_nMainScore -= 20;
    }

    if (s.m_cCapturedType >= FIGURE_BISHOP)
        s.m_nMainScore -= 20;
}

} // namespace

// The parts stay out of line: the group runs for nearly every reply, and the call saves no
// registers when the heuristics ask for none of them.
void ScoreBlockedFigureReplies(TDefenceScoring& s)
{
    if (!MayScoreBlockedFigureReplies(s))
        return;
    const uint32_t heuristics = s.m_pNode->m_nSpecialHeuristics;

    // The 0/-1 copy may run the node under SH_FINDFORCEDMATE alone; the shut-in figures of the
    // full set are still watched there.
    const bool bNarrowed = !s.m_bVerifyHeuristics && (heuristics & SH_FINDFORCEDMATE) &&
                           !(heuristics & SH_DONTLETFIGUREUNBLOCK) &&
                           (s.m_pFrame->m_nEntryHeuristics & SH_DONTLETFIGUREUNBLOCK);
    if (!s.m_bBasic && ((heuristics & SH_DONTLETFIGUREUNBLOCK) || bNarrowed) && s.m_pNode->m_shPliesLeft > 2)
        ScoreBlockedFigures(s, bNarrowed);

    const uint32_t loss = FigureLossHeuristics(s.m_bBasic);
    if ((heuristics & loss) == loss)
        ScoreFigureLoss(s);

    if (heuristics & SH_SEASNAKE)
        ScoreSeaSnake(s);
}
