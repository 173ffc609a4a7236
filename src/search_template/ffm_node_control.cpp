// What every FindMateFFM node shares outside its template: the engine poll before each White
// move and the test of the kind-2 sibling search.
#include "search_template/find_mate_ffm_node.h"

#include "board/figures.h"
#include "platform/relaxed.h"
#include "search/search_internal.h"

#include <chrono>
#include <thread>

int PollEngineStateFFM(TChessboard* node, TMove* list, int count, int& i)
{
    constexpr int PAUSE_MS = 10;
    const TAnalysisContext& c = *node->m_pAnalysisContext;
    for (;;) {
        // The thread's scheduler level holds (1) or stops (2 or more) this thread alone.
        if (RelaxedLoad(c.m_cSchedulerPause) >= 2)
            return POLL_NO_MATE;
        const int poll = PollEngineState(node, list, count, i, true, true, PAUSE_MS);
        if (poll != POLL_GO_ON)
            return poll;
        const uint8_t pause = RelaxedLoad(c.m_cSchedulerPause);
        if (pause == 0)
            return POLL_GO_ON;
        if (pause >= 2)
            return POLL_NO_MATE;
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
    return node.m_pAnalysisContext->m_bEnableHeuristicsFallback != 0;
}
