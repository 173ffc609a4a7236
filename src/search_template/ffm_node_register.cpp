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
    if (answer == TEMPREG_MATE)
        return RESULT_MATE;
    if (answer == TEMPREG_NO_MATE)
        return RESULT_NO_MATE;
    // A sub-register's "no mate" was found under the first pass's heuristics: it ends the
    // forced-mate search there, while later passes relax them and must look again.
    if (answer == TEMPREG_NO_MATE_UNDER_HEURISTICS && bFindForcedMate && pass < 2)
        return RESULT_NO_MATE;
    // Anything else proves nothing within the plies asked (unknown, a sub-register's mate, a mate
    // longer than the plies): the node searches.
    return REGISTER_OPEN;
}

int8_t LookUpTemporaryRegisterFFM(TChessboard& node, uint16_t pliesBudget)
{
    if (!node.MayUseTemporaryRegister())
        return REGISTER_OPEN;
    const uint16_t plies = std::min(node.m_shPliesLeft, pliesBudget);
    const uint8_t answer = node.LookUpTemporaryRegisterUnguarded(plies);
    return MapTemporaryRegisterAnswerFFM(answer, (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) != 0, node.m_cPass);
}
