// Does Black have a defence after which White's play stays unique to the end? Each step runs a
// solving pass on a position-stack copy; the Black-to-move analysis prefers such a defence.
#include "board/locks.h"
#include "problems/chess_problem.h"
#include "search/passes/solving_pass.h"

bool TChessboard::HasDefenceWithUniqueContinuation()
{
    if (!m_pAnalysisContext || !m_pProblem || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || IsWhiteToMove())
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateAllBlackMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove made = moves[i];
        const int8_t result = after->MakeBlackMove<false>(made);
        if (result == 0)
            continue;
        // White can no longer force mate after this defence: no unique line to show.
        if (result < 0)
            return false;
        // A later pass may prove a key again (a forced-mate pass decides every root move anew):
        // it is still one solution.
        TUniqueMoveVector<TMove> solutions;
        solutions.m_bUnique = true;
        if (RunSolvingPass<false>(*after, after->m_shPliesLeft, &solutions, {.m_bFinalReport = true}).m_Verdict !=
                TPassVerdict::Solution ||
            solutions.size() != 1)
            continue;
        if (after->m_shPliesLeft == 1 || after->HasUniqueContinuationAfterMove(solutions[0]))
            return true;
    }
    return false;
}

bool TChessboard::HasUniqueContinuationAfterMove(const TMove& move)
{
    if (!m_pAnalysisContext || !m_pProblem || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !IsWhiteToMove())
        return false;
    // All solutions are collected and none reported while the inner passes run.
    TChessProblem& problem = *m_pProblem;
    const CRestoreOnExit<uint8_t> mode(problem.m_cSolutionMode, SOLVE_ALL_SOLUTIONS);
    const CRestoreOnExit<TReportSolutionCallback> report(problem.m_pfnSolutionsText, nullptr);
    TChessboard* after = CopyToNextSlot();
    TMove made = move;
    return after->MakeWhiteMove(made) && after->HasDefenceWithUniqueContinuation();
}
