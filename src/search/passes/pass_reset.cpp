#include "board/chessboard.h"

// Each record states beside its declaration what the pass start keeps (its ...Kept base).
void ResetAnalysisContextForPass(TAnalysisContext& c, bool bKeepRoot)
{
    c.m_Pass.Reset(bKeepRoot);
    c.m_Heuristics.Reset();
    c.m_BlackMoves.Reset();
    c.SeaSnakeRecord().ResetForPass();
    c.m_SeaSnake.Reset();
    c.m_Control.Reset();
    c.m_Evaluation.Reset();
    c.m_Analysis.Reset();
}

void TAnalysisContext::ResetForPositionSolve()
{
    const TSeaSnakeRecord kept = SeaSnakeRecord();
    ResetAnalysisContextForPass(*this, true);
    SeaSnakeRecord() = kept;
    m_Control.m_cRelaxationNumber = 0;
}
