// The phases of a FindMateFFM node before its White loop: the temporary register at entry and
// in the store-and-return blocks, the builder flags and the quicker-mate pre-check, the
// candidate list and its evaluation, the fan-out test, and the reply filter of the node's
// VerifyHeuristics flavour. The node (find_mate_ffm.h) runs them in this order.
#pragma once

#include "board/chessboard.h"
// RecordMateInTemporaryRegister, shared with the sequential search.
#include "search/ffm/ffm_search.h"

#include <cstdint>

// The register look-up's answer when the register does not decide the node.
constexpr int8_t REGISTER_OPEN = -5;

// How the line reached the node; they choose a wider builder (at most one is set).
struct TFFMBuilderFlags {
    bool m_bRepeatsLessPawn = false;
    bool m_bRepeatsLessPawnMoveAgo = false;
};

// The preset list as the node found it at entry: a worker's top node takes it as its list.
struct TFFMPreset {
    bool m_bPending = false;
    uint8_t m_cCount = 0;
    const TMove* m_pMoves = nullptr;
};

// The register at entry (instances with the register): RESULT_MATE, RESULT_NO_MATE or
// REGISTER_OPEN, for min(plies left, plies budget).
int8_t LookUpTemporaryRegisterFFM(TChessboard& node, uint16_t pliesBudget);

// When the pre-check's progress report stores the tick in the context: never, only after the
// callback was called, or at every node where a report is due, a callback set or not.
enum class TProgressTick : uint8_t {
    Never,
    WhenReported,
    WhenDue,
};

// The builder flags and the quicker-mate pre-check of an instance of the depth and flavour:
// true on a mate, with the plies it covered in shPreCheckBound. The node's heuristic set, key
// and the context's flags are as before on every return. Depths 9 and 3 report progress (and
// stamp the tick as eTick says); depths -11 and 0 compute the flags only and never find a mate.
template <int8_t nVerifyHeuristics, int16_t nQuickerMateDepth>
bool RunQuickerMatePreCheckFFM(TChessboard& node, uint16_t pliesBudget, TFFMBuilderFlags& flags,
                               uint16_t& shPreCheckBound, TProgressTick eTick = TProgressTick::Never);

// The node's candidate list (room for MAX_MOVES): the preset list of a worker's top node, else
// the builder the kind, the flags and the flavour choose. Returns the count.
template <uint8_t nKind, int8_t nVerifyHeuristics>
uint8_t BuildCandidateListFFM(TChessboard& node, const TFFMBuilderFlags& flags, bool bKnightCheckRepetition,
                              const TFFMPreset& preset, TMove* list);

// The candidate evaluation of a node with at least 13 plies in reach: rewrites list and count;
// true when it settled the node as a mate. The depth-0 instances never evaluate; the depth -11
// ones pass the plies budget of 0x7FFF moves (0xFFFD).
bool EvaluateCandidateListFFM(TChessboard& node, uint16_t pliesBudget, TMove* list, uint8_t& count);

// May the node hand its list of count moves to its launcher?
bool MaySplitNodeFFM(const TChessboard& node, uint16_t shMoveBudget, bool bWorkerTopNode, uint8_t count);

// The reply filter of the node's flavour and moves-log copy; FilterDefences' result.
template <int8_t nVerifyHeuristics, bool bLogMoves>
int FilterRepliesFFM(TChessboard* afterWhiteMove, int count, TMove* replies);
