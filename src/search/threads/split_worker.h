// The body every worker of a split node runs, whichever level started it: it waits for the
// start signal, searches exactly the moves dealt to it on its own position stack, and hands the
// result, the repetition ply and any error back to the launcher.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/search_results.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/worker_searches.h"

#include <exception>

template <class TBlock, class TSearch>
uint32_t RunSplitWorker(TBlock& block, TSearch search)
{
    const int8_t status = WaitForStartSignal(block.m_cStatus);
    if (status == THREAD_STATUS_CANCEL)
        return 1; // the slot is left as it was: no result
    block.m_cStatus.exchange(THREAD_STATUS_RUN);

    TChessboard* start = block.m_pStartBoard;
    TAnalysisContext& c = *start->m_pAnalysisContext;
    TChessProblem& P = *start->m_pProblem;
    // The node takes exactly the dealt moves, does not split again and stores no verdict.
    c.m_Control.m_cPresetMovesPending = 2;
    c.m_Control.m_cPresetMoveCount = block.m_cMoveCount;
    c.m_Control.m_pPresetMoves = block.m_pMoves;
    const TChessboard* root = start;
    while (root->m_pPrevious)
        root = root->m_pPrevious;
    c.m_Pass.m_pRootBoard = const_cast<TChessboard*>(root);

    int8_t result = RESULT_NO_MATE;
    try {
        result = search(start);
    } catch (...) {
        // Not "no mate": the launcher must not take the dealt moves for searched.
        NoteSearchThreadFailure(P, &block.m_sError);
        result = WORKER_RESULT_FAILED;
    }
    FlushNodeCount(c, P);

    if (c.m_Control.m_bSelfStopRaised) {
        TSchedulerLockGuard lock(&P);
        // Only this worker's own stop is lifted: a stop or pause of all threads given meanwhile
        // (the user's) stays.
        const TEngineStateView v = TEngineStateView::Read(P);
        if (!v.IsStopOfAll() && !v.IsPauseOfAll())
            StoreEngineStateLocked(&P, SCHEDULER_RUN, v.m_nThread);
        c.m_Control.m_bSelfStopRaised = 0;
    }
    block.m_shRepetitionPly = c.m_Pass.m_shRepetitionPlies[start->m_shPliesLeft];
    block.m_cResult = result;
    block.m_cStatus.exchange(THREAD_STATUS_DONE);
    return 1;
}
