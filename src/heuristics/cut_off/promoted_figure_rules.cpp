// The promoted-figure rules of the cut-off test: once Black has promoted in the line, a line in
// which the new figure moves about is doubtful unless it goes en prise, White mates at once or
// soon, or a promotion of White's own keeps the balance.
#include "heuristics/cut_off_rules.h"

#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"
#include "problems/chess_problem.h"
#include "search/probe_searches.h"

#include <cstring>

using namespace probes;

namespace {

// The flight list the rules write into the context goes back on every exit.
class TFlightListRestore {
public:
    explicit TFlightListRestore(TAnalysisContext& context) : m_rContext(context)
    {
        std::memcpy(m_cSaved, context.m_Analysis.m_cBlackKingFlightFields, sizeof m_cSaved);
    }
    ~TFlightListRestore() { std::memcpy(m_rContext.m_Analysis.m_cBlackKingFlightFields, m_cSaved, sizeof m_cSaved); }
    TFlightListRestore(const TFlightListRestore&) = delete;
    TFlightListRestore& operator=(const TFlightListRestore&) = delete;

private:
    TAnalysisContext& m_rContext;
    uint8_t m_cSaved[sizeof(TAnalysisScratch::m_cBlackKingFlightFields)];
};

bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) && (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
}

bool WasWhiteQueenPromotion(const TChessboard& b)
{
    return b.m_pPrevious && (b.m_pPrevious->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN;
}

// What the reply took: the code on its to field on the board before it.
uint8_t CapturedByReply(const TChessboard& b) { return b.m_pPrevious->m_cFields[b.m_LastMove.m_cTo]; }

// A short mate search of at most five plies: by forcing moves while White is not in check.
bool HasShortMateForPromotedFigure(TChessboard& b)
{
    const uint16_t plies = b.m_shPliesLeft;
    if (plies <= 1)
        return b.HasWhiteMateInOne();
    TChessboard* board = &b;
    if (plies >= 6) {
        if (!HasTrialSlot(b))
            return false;
        board = b.CopyToNextSlot();
        board->m_pPrevious = b.m_pPrevious;
        board->m_shPliesLeft = 5;
    }
    return b.m_cWhiteKingCheck == -1 ? board->HasWhiteMateInThreeByForcingMoves() : board->HasWhiteMateInThree();
}

} // namespace

// The queen's part, common to both rules.
template <bool bLogMoves>
static int8_t PromotedQueenRule(TChessboard& b, TMove* move, TAnalysisContext& context)
{
    const bool bStrict = context.m_Control.m_bDontLetPromotedMoveStrict || (context.m_Control.m_nPassSpecialHeuristics & SH_SWEEPINGWHITEROOK);
    const uint8_t to = b.m_LastMove.m_cTo;
    const uint8_t captured = CapturedByReply(b);
    // A white rook or queen taken out of a pin that White cannot avenge is no en-prise move.
    const bool bPinnedCapture = (captured == WHITE_ROOK || captured == WHITE_QUEEN) && b.m_pPrevious->m_cBlackKingCheck == -1 &&
                                b.CheckCaptureOfPinnedWhiteFigure();
    const bool bAttacked = b.IsFieldAttackedByWhite(FileOf(to), RankOf(to));
    TFlightListRestore flights(context);
    if (!bStrict) {
        if (BlackOfficers(b) <= 1 && static_cast<int8_t>(context.m_Heuristics.m_cRootUnblockedBlackFigureCount) > 1)
            return RULE_GO_ON;
        if (bAttacked && !bPinnedCapture)
            return RULE_GO_ON;
        if (WhiteOfficers(b) < 3 && !context.m_Heuristics.m_bRootPromotionThreat && b.CanWhitePawnPromoteSafely() && b.TestQueenEndingFlights())
            return RULE_GO_ON;
        if (b.HasWhiteMateInOne())
            return RULE_GO_ON;
        bool bProbe = IsBlackKingInCorner(b);
        if (!bProbe) {
            const uint8_t n = b.ListBlackKingFlightFields();
            if (n == 0)
                bProbe = true;
            else if (n == 1 && b.CanWhiteUnmaskLineToField(static_cast<int8_t>(context.m_Analysis.m_cBlackKingFlightFields[0])))
                bProbe = true;
            else
                bProbe = WasWhiteQueenPromotion(b);
        }
        if (bProbe && HasShortMateForPromotedFigure(b))
            return RULE_GO_ON;
        if (b.m_cWhiteKingCheck == -1 && BlackKingEdgeDistance(b) == 0 && b.WasWhiteQueenPromotedRecently()) {
            const uint8_t* n = b.m_cFigureCounts;
            const int r = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] - 1;
            const int t = r + n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS];
            if ((t < 3 || (t == 3 && r == 0)) && b.HasWhiteQueenSafeMove() &&
                (context.m_Evaluation.m_cDeepeningNesting != 0 || LookForQuickerMate<11>(&b)))
                return RULE_GO_ON;
        }
        return b.HasMateWithSingleEscapesUpTo7Plies() ? RULE_GO_ON : RULE_DOUBTFUL;
    }
    if (bAttacked && !bPinnedCapture) {
        if (move)
            move->m_cPromotion |= MOVE_FLAG_EXCEPTION;
        return RULE_GO_ON;
    }
    if (b.HasWhiteMateInOne())
        return RULE_GO_ON;
    if (!IsBlackKingInCorner(b)) {
        const uint8_t n = b.ListBlackKingFlightFields();
        const bool bTooFree =
            n >= 2 || (n == 1 && !b.CanWhiteUnmaskLineToField(static_cast<int8_t>(context.m_Analysis.m_cBlackKingFlightFields[0])));
        if (bTooFree && !WasWhiteQueenPromotion(b))
            return RULE_DOUBTFUL;
    }
    return HasShortMateForPromotedFigure(b) ? RULE_GO_ON : RULE_DOUBTFUL;
}

// Next to its own king, guarded by White's material, the figure is allowed.
static bool IsFigureNextToOwnKing(const TChessboard& b)
{
    return KingDistance(b.m_LastMove.m_cTo, b.BlackKingField()) < 2 && WhiteOfficers(b) >= 2;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::PromotedQueenMoves()
{
    TChessboard& b = m_Node;
    if (!(b.m_shState & STATE_BLACK_PROMOTIONS) || !b.m_pPrevious)
        return RULE_GO_ON;
    const uint8_t to = b.m_LastMove.m_cTo, from = b.m_LastMove.m_cFrom;
    if (to >= 64 || from >= 64 || b.m_cFields[to] != BLACK_QUEEN || IsBlackPawnFigure(b.m_pPrevious->m_cFields[from]))
        return RULE_GO_ON;
    if (b.m_pProblem && b.m_pProblem->m_cStartBlackQueens != 0 && !b.IsPromotedBlackFigureNotReplacingQueen(static_cast<int8_t>(to)))
        return RULE_GO_ON;
    if (IsFigureNextToOwnKing(b))
        return RULE_GO_ON;
    return PromotedQueenRule<bLogMoves>(b, m_pMove, m_Context);
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::PromotedFigureMoves()
{
    TChessboard& b = m_Node;
    if (!(b.m_shState & STATE_BLACK_PROMOTIONS) || !b.m_pPrevious)
        return RULE_GO_ON;
    const uint8_t to = b.m_LastMove.m_cTo, from = b.m_LastMove.m_cFrom;
    if (to >= 64 || from >= 64)
        return RULE_GO_ON;
    const uint8_t figure = b.m_cFields[to];
    if (!IsBlackPieceCode(figure) || IsBlackPawnFigure(b.m_pPrevious->m_cFields[from]) || !b.IsPromotedBlackFigureWithinLimit(to))
        return RULE_GO_ON;
    if (IsFigureNextToOwnKing(b))
        return RULE_GO_ON;
    if (figure == BLACK_QUEEN)
        return PromotedQueenRule<bLogMoves>(b, m_pMove, m_Context);
    const uint8_t captured = CapturedByReply(b);
    if (b.IsFieldAttackedByWhite(FileOf(to), RankOf(to)) && (captured == 0 || IsWhitePawnFigure(captured))) {
        const bool bStrict = m_Context.m_Control.m_bDontLetPromotedMoveStrict || (m_Context.m_Control.m_nPassSpecialHeuristics & SH_SWEEPINGWHITEROOK);
        if (bStrict && m_pMove)
            m_pMove->m_cPromotion |= MOVE_FLAG_EXCEPTION;
        return RULE_GO_ON;
    }
    if (!m_Context.m_Heuristics.m_bRootPromotionThreat && b.CanWhitePawnPromoteSafely())
        return RULE_GO_ON;
    // The figure is loose: only a mate at once saves the line, and then nothing later cuts it.
    return b.HasWhiteMateInOne() ? RULE_ACCEPT : RULE_DOUBTFUL;
}

VELMORA_CUT_OFF_RULE_INSTANCES(PromotedQueenMoves)
VELMORA_CUT_OFF_RULE_INSTANCES(PromotedFigureMoves)
