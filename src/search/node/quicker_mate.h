// Quicker-mate deepening: does White mate the node much sooner than its plies left allow?
#pragma once

#include "board/chessboard.h"
#include "search/probe_searches.h"

#include <cstdint>

// LookForQuickerMate<9> with its deepest step alone: one search at min(plies left, 9).
bool LookForQuickerMateSingleDepth(TChessboard* board);

// The member for a depth given at run time: 1-2 runs N = 1, 3-4 N = 3, ... 17-18 N = 17; any
// other depth answers false without searching.
bool LookForQuickerMateByDepth(TChessboard* board, uint16_t depth);

// The bounded probe's own deepening: 1, 3, 5 ... plies up to the bound (any value); an even
// bound keeps its own value for the step that grants the additional moves. Bound 0 answers
// false without searching.
bool LookForQuickerMateToBound(TChessboard* board, uint16_t bound);

// The quicker-mate deepening of the level-search variants (1 and 2): as LookForQuickerMate, with
// a depth bound derived from the node, the variant's FindMate per depth and its long-line
// search as the probe. False at once while a deepening probe runs on the thread.
template <int nVariant>
bool LookForQuickerMateAdaptive(TChessboard* board);
// Its depth bound for the node (plies left - 2 with the adaptive rules off); -1 when the
// node is not to be deepened at all.
int GetAdaptiveQuickerMateDepthBound(const TChessboard& board);

// What the quicker-mate depth bounds of the level searches and of the bounded probe do not
// share; each caller names its own.
struct TQuickerMateDepthRules {
    uint32_t m_nEdgeHeuristics;     // these heuristics allow a bound above 11 and the queen-capture extension
    uint32_t m_nZugzwangExceptions; // under SH_ZUGZWANG without any of these the bound is capped at 11
    uint8_t m_cSweepingRookNesting; // the sweeping rook starts from the full plies up to this nesting
    int m_nStartWithoutPlies;       // the start on a node with no plies left
    bool m_bNeverBelowZero;
};
// The depth bound of a quicker-mate deepening at the node; -1 when the node is not to be
// deepened at all.
int GetQuickerMateDepthBound(const TChessboard& board, const TQuickerMateDepthRules& rules);

// The queen-triangle zugzwang probe of LookForQuickerMateAdaptive, White to move with more than
// 20 plies left (search/probes/queen_triangle_probe.cpp): the white queen pins black rooks on a
// diagonal against the black king, the nearest rook beside the king. When Black, made to move
// while White does nothing, is mated quickly and White cannot mate as quickly by playing on, the
// pattern goes into the context and the variant's long-line search runs under
// SH_ZUGZWANGTRIANGLES; true when it mates. It may record the queen's field for later searches.
// The node's heuristic bits and key are as on entry.
template <int nVariant>
bool ProbeQueenTriangleZugzwangVariant(TChessboard* node);
extern template bool ProbeQueenTriangleZugzwangVariant<1>(TChessboard*);
extern template bool ProbeQueenTriangleZugzwangVariant<2>(TChessboard*);

extern template bool LookForQuickerMateAdaptive<1>(TChessboard*);
extern template bool LookForQuickerMateAdaptive<2>(TChessboard*);

// The bounded probe before a White-to-move node is searched in full: LookForQuickerMate up to a
// bound below the node's plies that the material and the special heuristics set; false at once
// inside a deepening search. True when it finds a mate.
bool LookForQuickerMateBounded(TChessboard* board);
// That bound, in plies; the OrEnd form answers -1 where the probe ends without a search.
uint16_t QuickerMateBound(const TChessboard& board);
int QuickerMateBoundOrEnd(const TChessboard& board);
// The figure a White move takes (an en-passant capture takes the pawn beside), 0 for none.
uint8_t QuickerMateCapturedFigure(const TChessboard& before, const TMove& move);
// The capture stood on the board already at the context's owner board (the board itself may be
// the owner): same figures on both fields, no move of the line to either, the capturer safe.
bool WasCaptureAvailableAtOwnerBoard(const TChessboard& board, const TMove& move);
