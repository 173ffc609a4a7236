// What a problem record collects during a solve, turned into move ordering: the root-move map
// (the moves toward its positions under SH_ZUGZWANG, and whether a reply moves one of its marked
// figures), the zugzwang-triangle queen moves first, and the single-queen mate searched field by
// field at the start of a pass.
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/move_map.h"
#include "search/passes/root_pass.h"
#include "search/node/search_internal.h"

#include <set>

bool TChessboard::IsReplyListedForPreviousMove() const
{
    if (!m_pPrevious || !m_pProblem || !m_pProblem->Solving().m_pMoveMap)
        return false;
    const TMove& previous = m_pPrevious->m_LastMove; // White's move before the reply
    const auto entry = m_pProblem->Solving().m_pMoveMap->find(previous);
    return entry != m_pProblem->Solving().m_pMoveMap->end() && entry->second.m_Fields.Contains(m_LastMove.m_cFrom);
}

void MovePreferredMovesToFront(TChessboard& board, uint8_t count, TMove* moves)
{
    TMove preferred[2];
    const uint8_t preferredCount = board.GetZugzwangTriangleQueenMoves(preferred);
    // Index 0 is never examined; a preferred move found later ends up in front of one found earlier.
    for (uint8_t i = 1; i < count; ++i)
        for (uint8_t k = 0; k < preferredCount; ++k) {
            if (!AreMovesEqual(moves[i], preferred[k]))
                continue;
            const TMove found = moves[i];
            for (uint8_t j = i; j > 0; --j)
                moves[j] = moves[j - 1];
            moves[0] = found;
        }
}

uint8_t TChessboard::CollectMoveMapMoves(TMove* out)
{
    // Near the leaves the map's moves no longer lead anywhere.
    if (m_shPliesLeft <= 13 || !m_pProblem || !m_pProblem->Solving().m_pMoveMap)
        return 0;
    std::set<TMove, MoveIdentityLess> moves;
    for (const auto& item : *m_pProblem->Solving().m_pMoveMap)
        FindWhiteMoveTowardTargetPosition(item.second.m_Position, item.second.m_Fields, moves);
    uint8_t count = 0;
    for (const TMove& move : moves) {
        if (count == MAX_MOVES)
            break; // the callers' lists hold a move list, whatever the map holds
        out[count++] = move;
    }
    return count;
}

bool TChessboard::SolveBySingleQueenMateFields(TUniqueMoveVector<TMove>& solutions)
{
    if (!(m_nSpecialHeuristics & SH_SINGLEQUEENMATE) || (m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) || !m_pAnalysisContext ||
        !m_pProblem)
        return false;
    TAnalysisContext& context = *m_pAnalysisContext;
    TChessProblem& problem = *m_pProblem;
    const uint32_t saved = m_nSpecialHeuristics;
    m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    m_nHeuristicParams = ComputeHeuristicParams();
    bool bFound = false;
    for (uint8_t i = 0; i < 4 && !bFound; ++i) {
        if (context.m_Control.m_cSingleQueenMateFields[i] == NO_FIELD && !context.m_Heuristics.m_bSingleQueenMateOneRound)
            break;
        context.m_Heuristics.m_cSingleQueenMateFieldIndex = i;
        m_nHeuristicParams = ComputeHeuristicParams();
        bFound = SearchSingleQueenMateField(i) == RESULT_MATE;
        // Any other kind of single-queen mate is searched once.
        if (context.m_Heuristics.m_bSingleQueenMateOneRound)
            break;
    }
    if (!bFound) {
        m_nSpecialHeuristics = saved & ~SH_SINGLEQUEENMATE;
        m_nHeuristicParams = ComputeHeuristicParams();
        return false;
    }
    for (const TMove& move : context.m_vUniqueMoves)
        solutions.PushUnique(move);
    if (problem.m_cSolutionMode & SOLVE_ALL_SOLUTIONS) {
        if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
            problem.m_bRelaxationStopped = 1;
        for (const TMove& move : solutions)
            ReportRootSolution(problem, *this, move, &problem.m_sDescription);
    }
    // The heuristics stay SH_SINGLEQUEENMATE alone.
    return true;
}
