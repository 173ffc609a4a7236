// The temporary register at a FindMateFFM node: one look-up at entry (its mates are stored by
// RecordMateInTemporaryRegister, search/ffm/ffm_node_predicates.cpp). The node stores mates only;
// its "no mate" answers are left to the searches that store them under their heuristics.
#include "board/analysis_context.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "search_template/ffm_node_phase_rules.h"
#include "temporary_register/temporary_register.h"

#include <algorithm>

int8_t MapTemporaryRegisterAnswerFFM(uint8_t answer, bool bFindForcedMate, uint8_t pass)
{
    // Unknown, or a mate under the heuristics of a sub-register: no answer for this node, which
    // has to search.
    if (answer == TEMPREG_NO_ENTRY || answer == TEMPREG_MATE_UNDER_HEURISTICS)
        return REGISTER_OPEN;
    // A sub-register's "no mate" was found under the first pass's heuristics; later passes
    // relax them and must look again.
    if (answer == TEMPREG_NO_MATE_UNDER_HEURISTICS && pass >= 2)
        return REGISTER_OPEN;
    const int8_t value = static_cast<int8_t>(answer);
    if (bFindForcedMate)
        return value > 0 ? RESULT_MATE : RESULT_NO_MATE;
    if (value < 0)
        return REGISTER_OPEN;
    return value != 0 ? RESULT_MATE : RESULT_NO_MATE;
}

int8_t LookUpTemporaryRegisterFFM(TChessboard& node, uint16_t pliesBudget)
{
    if (!node.MayUseTemporaryRegister())
        return REGISTER_OPEN;
    const uint16_t plies = std::min(node.m_shPliesLeft, pliesBudget);
    const uint8_t answer = node.LookUpTemporaryRegisterUnguarded(plies);
    return MapTemporaryRegisterAnswerFFM(answer, (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) != 0, node.m_cPass);
}
