// The bracket of one reply-filter call: the context's in-filter mark and, in the forced-mate
// copies, the node's narrowed heuristic set and key.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"

#include <cstdint>

// Marks the context as inside a filter for the call and, in the VerifyHeuristics 0/-1 copies,
// narrows SH_FINDFORCEDMATE nodes to that heuristic alone; every exit undoes both.
template <bool bVerifyHeuristics>
class TFilterCall {
public:
    TFilterCall(TChessboard& node, TAnalysisContext& context) : m_Node(node), m_Context(context)
    {
        m_bSavedInFilter = context.m_Evaluation.m_bInFilterDefences;
        if (!m_bSavedInFilter)
            context.m_Evaluation.m_pFilterDefencesBoard = &node;
        context.m_Evaluation.m_bInFilterDefences = 1;
        if constexpr (!bVerifyHeuristics) {
            if (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) {
                m_bNarrowed = true;
                m_nSavedHeuristics = node.m_nSpecialHeuristics;
                m_nSavedParams = node.m_nHeuristicParams;
                node.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
                node.m_nHeuristicParams = node.ComputeHeuristicParams();
            }
        }
    }
    ~TFilterCall()
    {
        m_Context.m_Evaluation.m_bInFilterDefences = m_bSavedInFilter;
        if constexpr (!bVerifyHeuristics) {
            if (m_bNarrowed) {
                m_Node.m_nSpecialHeuristics = m_nSavedHeuristics;
                m_Node.m_nHeuristicParams = m_nSavedParams;
            }
        }
    }
    TFilterCall(const TFilterCall&) = delete;
    TFilterCall& operator=(const TFilterCall&) = delete;

    // The node runs under SH_FINDFORCEDMATE alone; the full set and key are kept here.
    bool IsNarrowed() const { return m_bNarrowed; }
    uint32_t FullHeuristics() const { return m_nSavedHeuristics; }
    uint32_t FullParams() const { return m_nSavedParams; }

private:
    TChessboard& m_Node;
    TAnalysisContext& m_Context;
    uint8_t m_bSavedInFilter = 0;
    bool m_bNarrowed = false;
    uint32_t m_nSavedHeuristics = 0;
    uint32_t m_nSavedParams = 0;
};
