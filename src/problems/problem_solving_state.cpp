/*
 * Creates the move map and ties the temporary register to its problem.
 */
#include "problems/problem_solving_state.h"

TProblemSolvingState::TProblemSolvingState(TChessProblem* problem) : m_pMoveMap(std::make_unique<TMoveMap>())
{
    m_TemporaryRegister.m_pProblem = problem;
    m_TemporaryRegister.m_bNoFiles = true;
}
