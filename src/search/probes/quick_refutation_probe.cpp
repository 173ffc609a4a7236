// The quick refutation probe of the reply filters: a small iteratively deepened mate search on
// the position after a Black reply; a nonzero answer proves that the reply escapes.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "problems/chess_problem.h"
#include "search/small/probe_mate.h"

#include <algorithm>

namespace {

// Raises the deepening nesting of the context for its life; the outermost call records its board.
class TDeepeningScope {
public:
    TDeepeningScope(TAnalysisContext& context, TChessboard* board) : m_Context(context)
    {
        if (m_Context.m_Evaluation.m_cDeepeningNesting == 0)
            m_Context.m_Evaluation.m_pDeepeningRoot = board;
        ++m_Context.m_Evaluation.m_cDeepeningNesting;
    }
    ~TDeepeningScope() { --m_Context.m_Evaluation.m_cDeepeningNesting; }
    TDeepeningScope(const TDeepeningScope&) = delete;
    TDeepeningScope& operator=(const TDeepeningScope&) = delete;

private:
    TAnalysisContext& m_Context;
};


// A promotion, or a move of a bishop, rook, queen or knight, among the last nine moves.
bool HasRecentFigureMove(const TChessboard& board)
{
    const TChessboard* b = &board;
    for (int i = 0; i < 9 && b->m_pPrevious; ++i, b = b->m_pPrevious) {
        const TMove& move = b->m_LastMove;
        if ((move.m_cPromotion & FIGURE_TYPE_MASK) || IsOfficerType(b->m_pPrevious->m_cFields[move.m_cFrom & 63]))
            return true;
        if (!b->m_pPrevious->m_pPrevious)
            break;
    }
    return false;
}

} // namespace

uint8_t TChessboard::ProbeQuickMateAtNode()
{
    if (!m_pAnalysisContext)
        return 0;
    TAnalysisContext& context = *m_pAnalysisContext;
    const int a = m_shPliesAtRoot, l = m_shPliesLeft;
    if (a < 12 || l < 10 || context.m_Heuristics.m_cQuickerMateNesting || context.m_Evaluation.m_cDeepeningNesting)
        return 0;
    if ((m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && ((m_cCaptures & 3) == 1 || (m_cCaptures & 3) == 2))
        return 0;
    if (HasWhiteMateInOne())
        return 0;
    if (g_pGlobalRegisterContainer && g_pGlobalRegisterContainer->FindLoadedRegister(*this))
        return 0;
    int c = a >= 15 ? 2 : 1;
    const int b = a >= 21 ? std::min((a - 15) / 2, 51) : 0;
    const int d = std::max(c, b);
    const uint8_t* n = m_cFigureCounts;
    const int figures = n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] +
                        n[COUNT_WHITE_BISHOPS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_BLACK_KNIGHTS];
    const bool bRecent = figures <= 1 && m_pPrevious && HasRecentFigureMove(*this);
    if (l < a - 2 * d && (!bRecent || l < 7))
        c = 1;
    int m = std::min(l - 1, 2 * c);
    if (a >= 31) {
        if (l == a - 2)
            m += 4;
        else if (l >= a - 6 || bRecent)
            m += 2;
    }
    if (m > 6) {
        int all = 2;
        for (int i = 0; i < 10; ++i)
            all += n[i];
        if (all <= 7) {
            int advanced = 0;
            for (int s = 48; s < 64; ++s)
                advanced += m_cFields[s] == WHITE_PAWN;
            for (int s = 0; s < 16; ++s)
                advanced += m_cFields[s] == BLACK_PAWN;
            if (advanced >= 2)
                m = 6;
        }
    }
    if (m_pProblem && m_pProblem->m_bDefenceSearchRunning && m > 4)
        m = 4;
    context.m_Evaluation.m_shQuickMateProbeDepth = static_cast<uint16_t>(m);
    return SearchMateByDeepening(2, static_cast<uint16_t>(m), false);
}

uint8_t TChessboard::SearchMateByDeepening(uint16_t firstPlies, uint16_t lastPlies, bool bSkipIfMateInOne)
{
    // The probe search stores into the problem's registers and polls its engine state.
    if (!HasTrialSlot(*this) || !m_pProblem)
        return 0;
    TAnalysisContext& context = *m_pAnalysisContext;
    // Inside a running deepening the reply filters of the probe search would start deepenings
    // of their own at every Black node, a recursion without bound in practice: proven nothing.
    if (context.m_Heuristics.m_cQuickerMateNesting || context.m_Evaluation.m_cDeepeningNesting || (bSkipIfMateInOne && HasWhiteMateInOne()))
        return 0;
    TDeepeningScope scope(context, this);
    for (uint16_t d = firstPlies; d <= lastPlies; d = static_cast<uint16_t>(d + 2)) {
        if (d == 6) {
            bool bMate;
            if (m_shPliesLeft == 1) {
                bMate = HasWhiteMateInOne();
            } else if (m_shPliesLeft == 3) {
                bMate = HasWhiteMateInTwo();
            } else if (HasTrialSlot(*this)) {
                // The mate in two on a copy that keeps this board's previous-board link.
                TChessboard* copy = CopyToNextSlot();
                copy->m_pPrevious = m_pPrevious;
                copy->m_shPliesLeft = 3;
                bMate = copy->HasWhiteMateInTwo();
            } else {
                bMate = false;
            }
            if (bMate)
                return 0;
        }
        const uint8_t answer = ProbeMate(this, d);
        if (answer)
            return answer;
    }
    return 0;
}

uint8_t TChessboard::OrderProbeWhiteMoves(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return 0;
    uint8_t legal = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = list[i];
        if (!next->MakeWhiteMove(move)) {
            list[i].m_cValue = MOVE_DROPPED;
            continue;
        }
        ++legal;
        int score;
        if (next->m_cBlackKingCheck >= 0)
            score = -8;
        else
            score = next->ThreatensMateInOne() ? -4 : 0;
        const uint8_t to = list[i].m_cTo;
        const int king = next->BlackKingField();
        bool bTakeable;
        if (next->m_cBlackKingCheck < 0 || next->m_cBlackKingCheck == to) {
            uint8_t attacker;
            bTakeable = (KingDistance(king, to) <= 1 && !next->IsFieldAttackedByWhite(FileOf(to), RankOf(to))) ||
                        next->FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker);
        } else {
            TFieldRestore lifted(*next, static_cast<uint8_t>(king), 0);
            bTakeable = KingDistance(king, to) == 1 && !next->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to));
        }
        if (bTakeable)
            score += 2;
        if (next->GetBestBlackPawnPromotionValue())
            score += 4;
        list[i].m_cValue = static_cast<uint8_t>(static_cast<int8_t>(score));
    }
    SortMovesByValue(list, count);
    return legal;
}
