/*
 * Root steps shared by the pass drivers: two reports go out through the problem's solution
 * callback, and the others are yes/no tests or the thread-count proposal, whose one lasting effect
 * is a flag in the problem.
 */
#include "search/passes/root_pass.h"

#include "board/geometry.h"
#include "board/move_text.h"
#include "board/text.h"

void ReportRootSolution(TChessProblem& problem, const TChessboard& root, const TMove& move, const std::wstring* description)
{
    if (!problem.m_pfnSolutionsText)
        return;
    char text[MOVE_TEXT_SIZE + 1];
    FormatRootMove(root, move, text);
    problem.m_pfnSolutionsText(MoveKey(move), text, problem.m_nNumber, description);
}

void ReportPassEnd(TChessProblem& problem, const TMove* first)
{
    if (!problem.m_pfnSolutionsText)
        return;
    problem.m_pfnSolutionsText(first ? MoveKey(*first) : 0, nullptr, problem.m_nNumber, nullptr);
}

bool IsStopDueToSolutionCount(const TChessProblem& problem, size_t held)
{
    // The two limits are tested apart: with just the three-solution option, two held solutions let
    // the solve go on and the third ends it.
    return ((problem.m_shOptions & OPTION_STOPONDUAL) && held >= 2) || ((problem.m_shOptions & OPTION_STOPON3SOL) && held >= 3);
}

bool MayProposeThreadCount(const TChessProblem& problem, const TAnalysisContext& context, uint16_t plies,
                           bool bMayProposeThreads)
{
    return plies > 13 && bMayProposeThreads && !context.m_Pass.m_bNoThreadProposal && !problem.m_bThreadCountProposed;
}

TPassResult ProposeThreadCount(TChessProblem& problem, int threads)
{
    // From here on MayProposeThreadCount answers false for this problem.
    problem.m_bThreadCountProposed = 1;
    return {TPassVerdict::ThreadsProposed, threads};
}

bool IsMateOutOfReachByMaterial(const TChessboard& root)
{
    return root.ClassifyMatingMaterial() == 0;
}
