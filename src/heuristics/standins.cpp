// The special-heuristic routines not built yet, each in its least sound form: it never claims a
// mate and never cuts a line until the real routine replaces it here.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "heuristics/special_heuristics.h"

// STAND-IN: the real review runs a trial search with the blocked figure and drops it when the
// trial fails; dropping it always keeps every line open.
uint8_t TChessboard::TrialBlockedFiguresOneByOne(int8_t index, THeuristicTrialCache*)
{
    if (index < 0 || !m_pAnalysisContext || index >= m_pAnalysisContext->m_cBlockedFigureCount)
        return 0;
    RemoveBlockedFigure(static_cast<uint8_t>(index));
    if (m_pAnalysisContext->m_cBlockedFigureCount == 0)
        m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    m_nHeuristicParams = ComputeHeuristicParams();
    return 1;
}
