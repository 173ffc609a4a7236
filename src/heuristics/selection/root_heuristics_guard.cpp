/*
 * Takes a snapshot of a board, its analysis context and its problem's pass state on construction
 * and writes it back in PutBack, which the destructor also calls. A restore releases m_pSaved, so
 * a second call finds nothing to do. The board is held by reference and must outlive the guard.
 */
#include "heuristics/selection/root_heuristics_guard.h"

#include "platform/relaxed.h"

#include <exception>

struct TRootHeuristicsGuard::TSaved {
    TChessboard m_Board;
    TAnalysisContextPlainData m_Data;
    std::vector<TSeaSnakeRouteRecord> m_vSeaSnakeRoute;
    bool m_bHasProblem = false;
    uint8_t m_bSafeMode = 0;
    decltype(TProblemSolvingState::m_setMoves) m_setMoves;
    decltype(TProblemSolvingState::m_mapSeaSnakeTiedFigures) m_mapSeaSnakeTiedFigures;
    uint64_t m_nTicks[16] = {};
};

TRootHeuristicsGuard::TRootHeuristicsGuard(TChessboard& board, EWhen when)
    : m_Board(board), m_When(when), m_nExceptions(std::uncaught_exceptions()), m_pSaved(std::make_unique<TSaved>())
{
    TSaved& s = *m_pSaved;
    s.m_Board = board;
    if (board.m_pAnalysisContext) {
        s.m_Data = *board.m_pAnalysisContext;
        s.m_vSeaSnakeRoute = board.m_pAnalysisContext->m_vSeaSnakeRoute;
    }
    if (TChessProblem* problem = board.m_pProblem) {
        s.m_bHasProblem = true;
        s.m_bSafeMode = problem->m_bSafeMode;
        s.m_setMoves = problem->Solving().m_setMoves;
        s.m_mapSeaSnakeTiedFigures = problem->Solving().m_mapSeaSnakeTiedFigures;
        for (int i = 0; i < 16; ++i)
            s.m_nTicks[i] = RelaxedLoad(problem->Solving().m_nRelaxationTicks[i]);
    }
}

TRootHeuristicsGuard::~TRootHeuristicsGuard() { PutBack(); }

bool TRootHeuristicsGuard::PutBack() noexcept
{
    // The exception count is compared with the one at construction: a guard built while one
    // exception is in flight waits for a second.
    if (!m_pSaved || (m_When == EWhen::OnException && std::uncaught_exceptions() <= m_nExceptions))
        return false;
    TSaved& s = *m_pSaved;
    m_Board = s.m_Board;
    // The board goes back first, so context and problem are looked up through the restored board.
    if (TAnalysisContext* context = m_Board.m_pAnalysisContext) {
        static_cast<TAnalysisContextPlainData&>(*context) = s.m_Data;
        // The route lies outside the plain data assigned above; swapping it needs no allocation in
        // this noexcept function.
        context->m_vSeaSnakeRoute.swap(s.m_vSeaSnakeRoute);
    }
    if (TChessProblem* problem = m_Board.m_pProblem; problem && s.m_bHasProblem) {
        problem->m_bSafeMode = s.m_bSafeMode;
        problem->Solving().m_setMoves.swap(s.m_setMoves);
        problem->Solving().m_mapSeaSnakeTiedFigures.swap(s.m_mapSeaSnakeTiedFigures);
        for (int i = 0; i < 16; ++i)
            RelaxedStore(problem->Solving().m_nRelaxationTicks[i], s.m_nTicks[i]);
    }
    m_pSaved.reset();
    return true;
}
