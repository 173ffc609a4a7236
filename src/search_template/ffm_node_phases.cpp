// The phases of a FindMateFFM node before its White loop.
#include "search_template/ffm_node_phases.h"

#include "filters/filter_defences.h"
#include "search/results.h"

#include <algorithm>
#include <cstring>

// STAND-IN: the look-up answers from the temporary register for the node's plies; until it is
// built every node is searched.
int8_t LookUpTemporaryRegisterFFM(TChessboard&, uint16_t) { return REGISTER_OPEN; }

// STAND-IN: the block stores the node's mate in the temporary register; until it is built the
// mate is only returned.
int8_t StoreMateInTemporaryRegisterFFM(TChessboard&, uint16_t) { return RESULT_MATE; }

// STAND-IN: the pre-check asks LookForQuickerMate under changed heuristics and computes the
// builder flags; until it is built no node is settled here and the node's own kind builds.
template <int8_t nVerifyHeuristics, int16_t nQuickerMateDepth>
bool RunQuickerMatePreCheckFFM(TChessboard&, uint16_t, TFFMBuilderFlags& flags, uint16_t& shPreCheckBound)
{
    flags = {};
    shPreCheckBound = 0;
    return false;
}

template <uint8_t nKind, int8_t nVerifyHeuristics>
uint8_t BuildCandidateListFFM(TChessboard& node, const TFFMBuilderFlags&, bool bKnightCheckRepetition,
                              const TFFMPreset& preset, TMove* list)
{
    if (preset.m_bPending) {
        const uint8_t n = std::min<uint8_t>(preset.m_cCount, MAX_MOVES);
        std::memcpy(list, preset.m_pMoves, sizeof(TMove) * n);
        return n;
    }
    // STAND-IN: the flags choose a wider builder; until the pre-check computes them the
    // node's own builder runs.
    return BuildCandidateMoveListFFM<nKind, FFMFlavour(nVerifyHeuristics)>(node, list, bKnightCheckRepetition);
}

// STAND-IN: EvaluateCandidateMoves filters and orders the list of a deep node; until it is
// wired here the list stays as built.
bool EvaluateCandidateListFFM(TChessboard&, uint16_t, TMove*, uint8_t&) { return false; }

// STAND-IN: the upper nodes split over worker threads; until the test is built no node splits.
bool MaySplitNodeFFM(const TChessboard&, uint16_t, bool, uint8_t) { return false; }

template <int8_t nVerifyHeuristics, bool bLogMoves>
int FilterRepliesFFM(TChessboard* afterWhiteMove, int count, TMove* replies)
{
    return FilterDefences<nVerifyHeuristics == 1, bLogMoves, false>(afterWhiteMove, count, replies);
}

#define VELMORA_FFM_PHASES_VH(VH)                                                                       \
    template bool RunQuickerMatePreCheckFFM<VH, 9>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&);  \
    template bool RunQuickerMatePreCheckFFM<VH, 11>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&); \
    template bool RunQuickerMatePreCheckFFM<VH, -11>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&); \
    template bool RunQuickerMatePreCheckFFM<VH, 0>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&);  \
    template bool RunQuickerMatePreCheckFFM<VH, 3>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&);  \
    template int FilterRepliesFFM<VH, false>(TChessboard*, int, TMove*);                                 \
    template int FilterRepliesFFM<VH, true>(TChessboard*, int, TMove*);
#define VELMORA_FFM_BUILD(K, VH) \
    template uint8_t BuildCandidateListFFM<K, VH>(TChessboard&, const TFFMBuilderFlags&, bool, const TFFMPreset&, TMove*);
#define VELMORA_FFM_BUILD_KINDS(VH)                                                                  \
    VELMORA_FFM_BUILD(0, VH) VELMORA_FFM_BUILD(1, VH) VELMORA_FFM_BUILD(2, VH) VELMORA_FFM_BUILD(3, VH) \
    VELMORA_FFM_BUILD(4, VH) VELMORA_FFM_BUILD(5, VH) VELMORA_FFM_BUILD(6, VH) VELMORA_FFM_BUILD(7, VH) \
    VELMORA_FFM_BUILD(8, VH) VELMORA_FFM_BUILD(9, VH)
VELMORA_FFM_PHASES_VH(-1)
VELMORA_FFM_PHASES_VH(0)
VELMORA_FFM_PHASES_VH(1)
VELMORA_FFM_BUILD_KINDS(-1)
VELMORA_FFM_BUILD_KINDS(0)
VELMORA_FFM_BUILD_KINDS(1)
