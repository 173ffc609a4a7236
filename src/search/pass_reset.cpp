#include "board/chessboard.h"

void ResetAnalysisContextForPass(TAnalysisContext& context, bool bKeepRoot)
{
    // STAND-IN: the mate search's pass reset also clears its per-pass counters and flags;
    // this resets only the state the board core and the progress display read.
    context.ResetPlyTables();
    context.m_shThreadNumber = 0;
    context.m_shSchedulerNodePlies = 0;
    context.m_pMovesLog = nullptr;
    context.m_shSpareSlot = NO_SPARE_SLOT;
    context.m_cFindForcedMateKind = 2;
    context.m_bFFMAddCapturesNearBlackKing = 1;
    context.m_cFFMWithOtherHeuristics = -1;
    context.m_cMainDiagonalBlackFigureField = 0xFF;
    // Initial special-heuristic parameters the board core reads.
    context.m_bDontLetBlackKingMove = 1;
    context.m_bAutoRelaxEdgeHeuristics = 1;
    context.m_bUseBoardBlockedFigures = 1;
    context.m_bApplyDLFUDynamically = 1;
    context.m_cKeyWhiteFigureField = 0xFF;
    if (!bKeepRoot) {
        context.m_pOwnerBoard = nullptr;
        context.m_pRootBoard = nullptr;
    }
}
