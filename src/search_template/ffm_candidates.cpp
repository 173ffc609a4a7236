// The candidate list of a FindMateFFM node, its evaluation, the test whether the node hands its
// list to worker threads, and the reply filter of the node's VerifyHeuristics flavour.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "search_template/ffm_node_phases.h"

#include <algorithm>
#include <cstring>

template <uint8_t nKind, int8_t nVerifyHeuristics>
uint8_t BuildCandidateListFFM(TChessboard& node, const TFFMBuilderFlags& flags, bool bKnightCheckRepetition,
                              const TFFMPreset& preset, TMove* list)
{
    static_assert(nKind <= 9);
    // A worker's top node searches the slice it was dealt, as dealt.
    if (preset.m_bPending) {
        const uint8_t n = std::min<uint8_t>(preset.m_cCount, MAX_MOVES);
        std::memcpy(list, preset.m_pMoves, sizeof(TMove) * n);
        return n;
    }
    constexpr uint8_t flavour = FFMFlavour(nVerifyHeuristics);
    // Only kinds 0-2 know the knight-check repetition.
    const bool bAddForcingMoves = nKind <= 2 && bKnightCheckRepetition;
    // A position that repeats an early one of the line but for a taken black pawn asks for the
    // wider lists; the dispatcher gives kinds above 9 the kind-9 list.
    if (flags.m_bRepeatsLessPawn)
        return DispatchCandidateMoveListFFM<flavour>(node, nKind + 2, list, bAddForcingMoves);
    if (flags.m_bRepeatsLessPawnMoveAgo)
        return DispatchCandidateMoveListFFM<flavour>(node, nKind + 1, list, bAddForcingMoves);
    return BuildCandidateMoveListFFM<nKind, FFMListFlavour(nKind, flavour)>(node, list, bAddForcingMoves);
}

bool EvaluateCandidateListFFM(TChessboard& node, uint16_t pliesBudget, TMove* list, uint8_t& count)
{
    if (std::min(node.m_shPliesLeft, pliesBudget) < 13)
        return false;
    int settled = 0;
    uint8_t marked = 0;
    const int n = EvaluateCandidateMoves(&node, count, list, &settled, &marked, 0, nullptr);
    count = static_cast<uint8_t>(std::clamp(n, 0, MAX_MOVES));
    return settled != 0;
}

bool MaySplitNodeFFM(const TChessboard& node, uint16_t shMoveBudget, bool bWorkerTopNode, uint8_t count)
{
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    const int p = node.m_shPliesLeft, R = node.m_shPliesAtRoot;
    // A cut budget (the queen clamp) marks a line to be searched in the thread that cut it.
    if (shMoveBudget <= 0x3FFF)
        return false;
    if ((R - p) / 2 > static_cast<int>(node.m_pProblem->m_cMultithreadingLevels) - 1)
        return false;
    // Nested searches of this thread (quicker mate, deepening, probes, the evaluation, the
    // reply filter) run on the thread that asked them.
    if (c.m_Heuristics.m_cQuickerMateNesting != 0 || c.m_Evaluation.m_cDeepeningNesting != 0)
        return false;
    // Never the root of a line, never a slice already split, never a list of one move.
    if (p == R || bWorkerTopNode || count < 2)
        return false;
    // A probe that holds Black's pawns at a ply (the queen-triangle zugzwang) marks itself by
    // that ply.
    if (c.m_BlackMoves.m_shBlockBlackPawnsLevel != BLACK_PAWN_BLOCK_OFF)
        return false;
    if (node.m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES)
        return false;
    if (c.m_Evaluation.m_bInFilterDefences != 0 || c.m_Evaluation.m_cEvaluationNesting != 0)
        return false;
    return p >= 13 || ((p == 11 || p == 12) && (node.m_shNodeFlags & NODE_FLAG_MANY_FIGURES));
}

template <int8_t nVerifyHeuristics, bool bLogMoves>
int FilterRepliesFFM(TChessboard* afterWhiteMove, int count, TMove* replies)
{
    // The 0/-1 copy narrows a FindForcedMate board to that heuristic alone for its run.
    return FilterDefences<nVerifyHeuristics == 1, bLogMoves, false>(afterWhiteMove, count, replies);
}

#define VELMORA_FFM_FILTER(VH)                                           \
    template int FilterRepliesFFM<VH, false>(TChessboard*, int, TMove*); \
    template int FilterRepliesFFM<VH, true>(TChessboard*, int, TMove*);
#define VELMORA_FFM_BUILD(K, VH) \
    template uint8_t BuildCandidateListFFM<K, VH>(TChessboard&, const TFFMBuilderFlags&, bool, const TFFMPreset&, TMove*);
#define VELMORA_FFM_BUILD_KINDS(VH)                                                                  \
    VELMORA_FFM_BUILD(0, VH) VELMORA_FFM_BUILD(1, VH) VELMORA_FFM_BUILD(2, VH) VELMORA_FFM_BUILD(3, VH) \
    VELMORA_FFM_BUILD(4, VH) VELMORA_FFM_BUILD(5, VH) VELMORA_FFM_BUILD(6, VH) VELMORA_FFM_BUILD(7, VH) \
    VELMORA_FFM_BUILD(8, VH) VELMORA_FFM_BUILD(9, VH)
VELMORA_FFM_FILTER(-1)
VELMORA_FFM_FILTER(0)
VELMORA_FFM_FILTER(1)
VELMORA_FFM_BUILD_KINDS(-1)
VELMORA_FFM_BUILD_KINDS(0)
VELMORA_FFM_BUILD_KINDS(1)
