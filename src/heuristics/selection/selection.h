// Small shared pieces of the heuristic selection and relaxation position tests
// (heuristics/selection/). The tests themselves are TChessboard methods (board/chessboard.h,
// section "Heuristic selection and relaxation position tests").
#pragma once

#include "board/chessboard.h"
#include "heuristics/probes/probes_internal.h"
#include "heuristics/selection/trial_cache.h"

#include <atomic>
#include <string>

// The black king's distance from the nearest edge (0..3), as the make-move routines keep it.
using probes::BlackKingEdgeDistance;

// Material by the selection's values: queen 9, rook 5, bishop 3, knight 3, pawn 1.
inline int WhiteMaterial(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return 9 * n[COUNT_WHITE_QUEENS] + 5 * n[COUNT_WHITE_ROOKS] + 3 * (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS]) +
           n[COUNT_WHITE_PAWNS];
}
inline int BlackMaterial(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return 9 * n[COUNT_BLACK_QUEENS] + 5 * n[COUNT_BLACK_ROOKS] + 3 * (n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS]) +
           n[COUNT_BLACK_PAWNS];
}

// The black king's flights with its own field emptied.
inline uint8_t BlackKingFlightsKingLifted(const TChessboard& board)
{
    return board.CountBlackKingFlightFieldsFrom(board.m_cBlackKingFile, board.m_cBlackKingRank);
}

// ---- Relaxation between passes ----

// Serialises the writes of the problems' relaxation ticks (TChessProblem::m_nRelaxationTicks):
// 0 while nobody holds it.
extern std::atomic<uint16_t> g_nRelaxationTickLock;

// Where the lines of the relaxation log go: by default appended to "TryRelaxSpecialHeuristics.log"
// in the user's folder of the program. The tests catch the lines here; null puts the file back.
// Returns the writer it replaces (null for the file).
using TRelaxationLogWriter = void (*)(const std::string& line);
TRelaxationLogWriter SetRelaxationLogWriter(TRelaxationLogWriter writer);
// The relaxation log's file.
std::string GetRelaxationLogPath();

// A pattern answer of the FindForcedMate estimate as the estimate returns it: a small count
// raised by 2, a value with a kind offset in its high byte raised by 512.
uint16_t PatternEstimateToKindEstimate(uint16_t e);
