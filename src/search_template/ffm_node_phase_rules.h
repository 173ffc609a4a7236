// The rules inside the phases of a FindMateFFM node before its White loop, taken apart so that
// each decision can be asked on its own: the meaning of a register answer, the builder flags,
// the choice of the quicker-mate search and its bound, and the heuristic set it runs under.
#pragma once

#include "search_template/ffm_node_phases.h"

#include <cstdint>

// What the node makes of an answer of the register's IsMate: RESULT_MATE, RESULT_NO_MATE or
// REGISTER_OPEN. bFindForcedMate: SH_FINDFORCEDMATE is in the node's set; pass: its m_cPass.
int8_t MapTemporaryRegisterAnswerFFM(uint8_t answer, bool bFindForcedMate, uint8_t pass);

// How the line reached the node (nothing below 13 plies left).
TFFMBuilderFlags ComputeBuilderFlagsFFM(const TChessboard& node);

// The quicker-mate search of a node: LookForQuickerMateByDepth(m_shDepth) or
// LookForQuickerMate<m_shDepth>, and the plies a mate it finds stands for. With
// m_bRookOrQueenProbe a miss asks HasRookOrQueenMoveNextToBlackKing, whose mate stands for 11.
struct TFFMQuickerMateChoice {
    bool m_bByDepth = false;
    uint16_t m_shDepth = 0;
    uint16_t m_shBound = 0;
    bool m_bRookOrQueenProbe = false;
};

// The choice of an instance of quicker-mate depth 9, 11 or 3 (the others search nothing), for
// the node as it stands under the pre-check's heuristic set; pliesBudget is 2 x budget - 1.
template <int16_t nQuickerMateDepth>
TFFMQuickerMateChoice ChooseQuickerMateSearchFFM(const TChessboard& node, uint16_t pliesBudget,
                                                  const TFFMBuilderFlags& flags);

// White is in single check from the black queen, and White can win her (or she has no black
// defender and may be taken safely): the mate may be a long one, worth the 13-ply look.
bool IsQueenCheckWorthDeepLook(const TChessboard& node);

// The heuristic set of the pre-check, from construction to destruction: the node's set and key
// and the context's strict edge flag are as before once it ends, on every path.
template <int8_t nVerifyHeuristics>
class TFFMPreCheckHeuristics {
public:
    explicit TFFMPreCheckHeuristics(TChessboard& node);
    ~TFFMPreCheckHeuristics();
    TFFMPreCheckHeuristics(const TFFMPreCheckHeuristics&) = delete;
    TFFMPreCheckHeuristics& operator=(const TFFMPreCheckHeuristics&) = delete;

private:
    TChessboard& m_Node;
    uint32_t m_nSavedHeuristics;
    uint32_t m_nSavedParams;
    bool m_bStrictEdgeCleared = false;
};

extern template class TFFMPreCheckHeuristics<-1>;
extern template class TFFMPreCheckHeuristics<0>;
extern template class TFFMPreCheckHeuristics<1>;
