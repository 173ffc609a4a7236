// The candidate-move evaluation: which of White's candidate moves a node searches, in which
// order, and the probes that may settle the node before any move is looked at.
#pragma once

#include "board/chessboard.h"
#include "tablebase/lichess_cache.h"

#include <cstdint>
#include <utility>

// Filters and orders the node's White candidates in place (White to move). *pMarked is cleared
// at entry and counts the moves marked as indicated (bit 7 of the promotion byte).
// bLightEvaluation asks for the cheaper scoring unless White has two heavy figures.
// *pBlockedFiguresApplied (when given) is set when the call switched SH_DONTLETFIGUREUNBLOCK on
// for the node and kept it. The result: how many moves from the front the caller searches.
int EvaluateCandidateMoves(TChessboard* board, int nMoves, TMove* pMoves, uint8_t* pMarked, uint8_t bLightEvaluation,
                           bool* pBlockedFiguresApplied);

// The same with the settled output, cleared here. A non-zero *pSettled would mean the node is a
// mate without a search; nothing sets it now: the online tablebase answer comes from outside and
// only orders the list, its mates are proved by the search like any other move. In line, so that
// the out-of-line call keeps its arguments in registers (a seventh goes on the stack and costs
// the near-leaf node its frame pointer) and the callers' settled tests fold away.
inline int EvaluateCandidateMoves(TChessboard* board, int nMoves, TMove* pMoves, int* pSettled, uint8_t* pMarked,
                                  uint8_t bLightEvaluation, bool* pBlockedFiguresApplied)
{
    *pSettled = 0;
    return EvaluateCandidateMoves(board, nMoves, pMoves, pMarked, bLightEvaluation, pBlockedFiguresApplied);
}

// ---- Phases of the evaluation (candidates/), each run once per call ----

// The count the SH_SKIPWORSTWHITEMOVES cut leaves of a scored list: from 25 moves on the worst
// fifth goes, but never below 25.
int SkipWorstWhiteMoves(const TChessboard& board, int nMoves);

// White's only officer is a queen just promoted that Black cannot take: SH_SAVEQUEEN/ROOK goes
// on for the subtree.
void GuardPromotedQueen(TChessboard& board);

// The per-call record of the tablebase step: the value byte each list position held after it.
struct TTablebaseValues {
    bool m_bValid = false;
    uint8_t m_cValues[256];
};

// The global-register and online-tablebase probes of a node near the root with at most seven
// men. The tablebase answer orders the list (it keeps its count). True when the answer rates
// some moves as mates within the plies left: they stand in front, and the evaluation ends there.
bool ProbeEndgameTables(TChessboard& board, int nMoves, TMove* pMoves, TTablebaseValues& values);

// After a capture below the root: when no White promotion can matter any more, node flag 0x2.
void WatchPromotionAfterCapture(TChessboard& board);
