// Preparing a problem for a solve: the solve-mode bits, the scheduler levels and the start
// board built for the run's thread count.
#include "problems/chess_problem.h"

#include "board/analysis_context.h"
#include "board/locks.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "problems/multithreaded_chessboard.h"
#include "solving/solution_texts.h"

#include <algorithm>
#include <iterator>

TChessboard* TChessProblem::PrepareForSolving(uint8_t nForcedThreads)
{
    // What the last run learnt of its positions is not this run's.
    ClearAnalysedPositions();
    Solving().m_KingRegionCache.Clear();
    Solving().m_setMoves.clear();
    if (Solving().m_pMoveMap)
        Solving().m_pMoveMap->clear();

    const int16_t levels = m_shSchedulerLevelsOption >= 0 ? m_shSchedulerLevelsOption : g_ProgramOptions.SchedulerLevels;
    m_cSchedulerLevels = static_cast<uint8_t>(levels & 0xFF);
    if (m_cSchedulerLevels == 0)
        m_bCustomScheduler = 0;

    uint8_t mode = RequestedSolutionMode();
    if (nForcedThreads != 0) {
        mode |= SOLVE_MULTITHREADED;
        m_cSolutionMode = mode;
        SetThreadCount(nForcedThreads);
    } else {
        m_cSolutionMode = mode;
        SetThreadCount(m_cThreadsPerLevel);
    }
    if (m_cSolutionMode & SOLVE_MULTITHREADED)
        m_cMultithreadingLevels =
            m_cThreadsOption2 != NO_HEADER_VALUE ? m_cThreadsOption2 : g_ProgramOptions.MultithreadingLevels;
    // The selection by material looks for blockable black figures once a run, not once a board.
    if (m_pStartChessboard && m_pStartChessboard->m_pAnalysisContext)
        m_pStartChessboard->m_pAnalysisContext->m_Control.m_bBlockableFiguresFound = 0;
    return m_pStartChessboard;
}

uint8_t TChessProblem::RequestedSolutionMode() const
{
    uint8_t mode;
    if (m_cSolutionMode & SOLVE_KEEP_MODE)
        mode = static_cast<uint8_t>(m_cSolutionMode & ~SOLVE_KEEP_MODE);
    else if (m_cSolutionsRequested != 0)
        mode = m_cSolutionsRequested;
    else
        mode = (m_cThreadsPerLevel > 1 || GetProcessorCount(true, true) > 1) ? SOLVE_FIRST_SOLUTION | SOLVE_MULTITHREADED
                                                                             : SOLVE_FIRST_SOLUTION;
    if (m_shOptions & OPTION_ALLSOLUTIONS) {
        if (mode == (SOLVE_FIRST_SOLUTION | SOLVE_MULTITHREADED))
            mode = SOLVE_ALL_SOLUTIONS | SOLVE_MULTITHREADED;
        else if (mode == SOLVE_FIRST_SOLUTION)
            mode = SOLVE_ALL_SOLUTIONS;
    }
    return mode;
}

bool TChessProblem::IsSafeModeRun(bool bAllSolutions) const
{
    return !g_ProgramOptions.QuickMode || (m_shOptions & OPTION_SAFEMODE) || (bAllSolutions && !m_bQuickModeAsked);
}

void TChessProblem::SetThreadCount(uint8_t nDefault)
{
    uint64_t wanted = m_cThreadsOption != NO_HEADER_VALUE ? m_cThreadsOption : nDefault;
    if (wanted == 0)
        wanted = std::min<uint64_t>(GetProcessorCount(true, true), 255);
    const bool bRootBoard = m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT;
    if (m_pStartChessboard && wanted == m_cThreads && wanted == m_cBoardThreadCount &&
        (!bRootBoard || static_cast<TMultithreadedChessboard*>(m_pStartChessboard)->m_shThreadCount == wanted) &&
        (wanted < 2) == !bRootBoard)
        return;

    TChessboard* board;
    if (wanted < 2) {
        board = new TChessboard(true);
    } else {
        board = new TMultithreadedChessboard(static_cast<uint16_t>(wanted));
    }
    if (m_pStartChessboard) {
        // Only the position survives (castling comes from the fields, and no en-passant capture
        // is open on a start board); what the last runs left in the old record does not. The
        // plies and the counts come with it, so that the board is whole before a solve
        // prepares it.
        std::copy(std::begin(m_pStartChessboard->m_cFields), std::end(m_pStartChessboard->m_cFields), board->m_cFields);
        board->m_shPliesLeft = m_pStartChessboard->m_shPliesLeft;
        board->m_shPliesAtRoot = m_pStartChessboard->m_shPliesAtRoot;
        board->TryRecountAndValidate(true);
    }
    board->m_pProblem = this;
    // The window may be painting the old board (or a position played from it, which lives in
    // its context): the new board takes its place, the window follows and the old one is freed
    // in one section of the display lock.
    CCriticalSectionGuard display(g_csDisplay);
    TChessboard* const old = m_pStartChessboard;
    const uint8_t oldFlags = m_cBoardFlags;
    m_pStartChessboard = m_pCurrentChessboard = board;
    m_pSolveRootChessboard = nullptr;
    m_cBoardFlags = wanted < 2 ? BOARD_FLAGS_PLAIN : BOARD_FLAGS_SOLVING_ROOT;
    m_cThreads = m_cBoardThreadCount = static_cast<uint8_t>(wanted);
    if (old && m_pfnShowBoardChange)
        m_pfnShowBoardChange(this, static_cast<uint8_t>(wanted));
    DeleteChessboard(old, oldFlags);
}

void TChessProblem::ReleaseSolvingMemory()
{
    TProblemSolvingState* const state = m_pSolvingState.exchange(nullptr, std::memory_order_acq_rel);
    if (state)
        state->m_pMoveMap.reset();
    if (TChessboard* const board = m_pStartChessboard; board && board->OwnsAnalysisContext()) {
        // The window may be painting a board of the stack: it is let go in one section of the
        // display lock, as when the start board is replaced.
        CCriticalSectionGuard display(g_csDisplay);
        m_pCurrentChessboard = board;
        m_pLineStartChessboard = nullptr;
        m_pBoardAfterKeyMove = nullptr;
        delete board->m_pAnalysisContext;
        board->m_pAnalysisContext = nullptr;
    }
    // The registers last, after the boards that may still refer to them.
    delete state;
}

uint32_t TChessProblem::GetThreadCountOverride() const
{
    if (m_cThreads <= 1 || !m_pStartChessboard || m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        return 0;
    return static_cast<const TMultithreadedChessboard*>(m_pStartChessboard)->m_nPreviousThreadCount;
}

void TChessProblem::ClearAnalysedPositions()
{
    Solving().m_csAnalysedPositions.Enter();
    Solving().m_mapAnalysedPositions.clear(); // cannot throw
    Solving().m_csAnalysedPositions.Leave();
}

std::string TChessProblem::CheckExpectedSortWhiteMoves()
{
    for (size_t i = 0; i < m_vExpectedSortWhiteMoves.size(); ++i) {
        TMove& move = m_vExpectedSortWhiteMoves[i];
        if (move.m_cFrom >= 64 || move.m_cTo >= 64) {
            if (move.m_cFrom >= 64)
                move.m_cFrom = static_cast<uint8_t>(move.m_cFrom - 64);
            if (move.m_cTo >= 64)
                move.m_cTo = static_cast<uint8_t>(move.m_cTo - 64);
            return "ExpectedSortWhiteMoves failed: move " + std::to_string(i + 1);
        }
    }
    return std::string();
}
