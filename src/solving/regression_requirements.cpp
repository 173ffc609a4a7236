// The REQUIRES clauses of a problem: each names a material whose precalculated data the problem's
// regression solve needs.
#include "solving/regression_requirements.h"

#include "problems/chess_problem.h"

#include "board/startup_tables.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <iterator>

namespace {

bool AreRegistersAvailable(const TChessProblem& problem, const std::set<std::string>& materials)
{
    for (const std::string& material : materials) {
        // The kings on f8 and h8, the material's figures from a2 on in its order.
        TChessboard board = *problem.m_pStartChessboard;
        std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0);
        board.m_cFields[61] = FIGURE_WHITE | FIGURE_KING;
        board.m_cFields[63] = FIGURE_BLACK | FIGURE_KING;
        int field = 8;
        for (const char letter : material) {
            const uint8_t figure = g_FigureCodeOfLetter[static_cast<uint8_t>(letter)];
            if (figure && field < 61)
                board.m_cFields[field++] = figure;
        }
        board.m_pPrevious = nullptr;
        board.TryRecountAndValidate(true);
        TGlobalRegister* reg = g_pGlobalRegisterContainer ? g_pGlobalRegisterContainer->GetRegisterByMaterial(board) : nullptr;
        if (!reg)
            return false;
        g_pGlobalRegisterContainer->ReleaseRegister(reg);
    }
    return true;
}

} // namespace

bool TChessProblem::AreRequiredRegistersAvailable() const
{
    return AreRegistersAvailable(*this, m_setRequires);
}

bool TChessProblem::AreAllSolutionsRequiredRegistersAvailable() const
{
    return AreRegistersAvailable(*this, m_setAllSolutionsRequires);
}

ETablebaseRequirement CheckTablebaseRequirementWithoutCache(TChessProblem& problem)
{
    TChessboard* start = problem.m_pStartChessboard;
    if (!start)
        return ETablebaseRequirement::NotMet;
    // With the online tablebase off nothing is asked of it: the clause holds.
    if (g_ProgramOptions.LichessLevels <= 0 && problem.m_shLichessLevelsOption <= 0)
        return ETablebaseRequirement::Met;
    // Precalculated data answers the start position as the make-move routines find it.
    const uint16_t savedFlags = start->m_shNodeFlags;
    start->ProbeGlobalRegisterAfterMaterialChange<true>();
    const bool bPrecalculated = (start->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0;
    start->m_shNodeFlags = savedFlags;
    if (bPrecalculated)
        return ETablebaseRequirement::Met;
    if (CountLiChessMen(*start) > 7)
        return ETablebaseRequirement::NotMet;
    return ETablebaseRequirement::AskCache;
}

bool IsTablebaseAnswerCached(TChessProblem& problem)
{
    TChessboard* start = problem.m_pStartChessboard;
    if (!start)
        return false;
    // The shown problem's answers were read when it was shown, but the end of a regression
    // solve empties the cache, and showing the same problem again reads nothing.
    LoadLiChessCacheFile(*start);
    TLiChessAnswer answer;
    return FindLiChessCacheAnswer(*start, answer) && answer.m_shMoveCount >= 0;
}

bool IsTablebaseRequirementMet(TChessProblem& problem)
{
    switch (CheckTablebaseRequirementWithoutCache(problem)) {
    case ETablebaseRequirement::Met:
        return true;
    case ETablebaseRequirement::NotMet:
        return false;
    case ETablebaseRequirement::AskCache:
        break;
    }
    return IsTablebaseAnswerCached(problem);
}
