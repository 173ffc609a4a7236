// What every FindMateFFM node and root-move loop shares outside its template: the engine poll
// before each White move and the test of the kind-2 sibling search.
#include "search_template/find_mate_ffm_node.h"

#include "board/figures.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "search/node/search_internal.h"

#include <chrono>
#include <thread>

int PollEngineStateFFM(TChessboard* node, TMove* list, int count, int& i)
{
    constexpr int PAUSE_MS = 10;
    const TChessProblem& pr = *node->m_pProblem;
    const TAnalysisContext& c = *node->m_pAnalysisContext;
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    for (;;) {
        // Every test reads its field anew; the thread's scheduler level holds (1) or stops (2
        // or more) this thread alone.
        const TEngineStateView v = TEngineStateView::Read(pr);
        const uint8_t hold = RelaxedLoad(c.m_Control.m_cThreadControl);
        if (hold == 0 && (v.m_cState == SCHEDULER_RUN || !v.IsForThread(thread)))
            return POLL_GO_ON;
        if (v.StopsThread(thread) || RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return POLL_NO_MATE;
        // A served request lets the move be made at once: a pause it puts back holds the line
        // at the next poll.
        if (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(thread))
            return ServeSwitchAtNode(node, list, count, i, true, true);
        // Paused, or held by the scheduler level (a skip request for another thread waits too).
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_MS));
    }
}

bool IsKindTwoSiblingSearchDue(const TChessboard& node)
{
    const TChessboard* afterWhite = node.m_pPrevious;
    if (!afterWhite || !afterWhite->m_pPrevious)
        return false;
    const TChessboard& before = *afterWhite->m_pPrevious;
    const uint8_t to = afterWhite->m_LastMove.m_cTo;
    if (to >= 64 || before.m_cFields[to] != BLACK_QUEEN)
        return false;
    if (node.m_shPliesAtRoot - node.m_shPliesLeft > 2 && before.IsPromotedBlackFigure(to))
        return false;
    return node.m_pAnalysisContext->m_Control.m_bEnableHeuristicsFallback != 0;
}
