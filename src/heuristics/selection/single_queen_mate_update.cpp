// SH_SINGLEQUEENMATE: the lone white queen against a king whose figures are all tied. The
// selection, the safe-mode decision and the make-move routines (after White's material changed)
// ask here whether the pattern fits and, when it does, switch the heuristic on.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"

bool TChessboard::UpdateSingleQueenMate()
{
    if (!m_pAnalysisContext)
        return false;
    TAnalysisContext& context = *m_pAnalysisContext;
    // The loose form of the pattern: the mating fields can be named now.
    if (IsSingleQueenMatePosition(false)) {
        const uint32_t packed = PackFirstFieldsPassingTest();
        for (int j = 0; j < 4; ++j)
            context.m_Control.m_cSingleQueenMateFields[j] = static_cast<uint8_t>(packed >> (8 * j));
        context.m_vUniqueMoves.clear();
        if (context.m_Control.m_cSingleQueenMateFields[0] != NO_FIELD) {
            m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
            context.m_Heuristics.m_bSingleQueenMateOneRound = 0;
        }
    }
    if (m_nSpecialHeuristics & SH_SINGLEQUEENMATE)
        return true;
    // The strict form: the search finds the mating fields itself, once its pawns are blocked.
    if (IsSingleQueenMatePosition(true)) {
        context.m_vUniqueMoves.clear();
        m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
        context.m_Heuristics.m_bSingleQueenMateOneRound = 1;
        return true;
    }
    context.m_Heuristics.m_bSingleQueenMateOneRound = 0xFF;
    return false;
}
