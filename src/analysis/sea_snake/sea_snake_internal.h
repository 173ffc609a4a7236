// Small helpers shared by the sea-snake tests: capped mate tests on the position stack, the
// engine's stop poll and the levels of the king-placement field tests.
#pragma once

#include "analysis/analysis_guards.h"
#include "analysis/short_mates/mate_within_plies.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <cstdint>
#include <map>

namespace sea_snake {

// The pendulum probe of a position with one useful black figure: a candidate pattern is looked
// for (with the White king on its triangle field when the kings stand close), then whether the
// White figures are tied to their guard duties; the idle pawns and tied figures are filled.
bool TestPendulumTies(TChessboard& board, TSmallFieldSet& idle, std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>>& tied);

// White's captures of the pendulum figure on P by the figures that may take it; none while
// White is in check from another field.
uint8_t GeneratePendulumFigureCapturesOn(TChessboard& board, uint8_t P, TMove* out);

// The engine asks this thread to stop (for all threads or for this one).
inline bool IsStopRequested(const TChessboard& board)
{
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    return TEngineStateView::Read(*board.m_pProblem).StopsThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

inline bool MateInTwoCapped(TChessboard& board)
{
    return ProbeMateWithinPlies(board, 3, [](TChessboard& b) { return b.HasWhiteMateInTwo(); });
}
inline bool MateInThreeCapped(TChessboard& board)
{
    return ProbeMateWithinPlies(board, 5, [](TChessboard& b) { return b.HasWhiteMateInThree(); });
}
inline bool MateInFiveCapped(TChessboard& board)
{
    return ProbeMateWithinPlies(board, 9, [](TChessboard& b) { return b.HasWhiteMateInFive(); });
}
inline bool MiniSearchCapped(TChessboard& board)
{
    return ProbeMateWithinPlies(board, 9, [](TChessboard& b) { return FindMateMiniSearch(&b); });
}

// The black king cannot take back on the field and no other black figure can.
inline bool CannotBlackRetake(const TChessboard& board, uint8_t field)
{
    if (KingDistance(field, board.BlackKingField()) <= 1 && !board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)))
        return false;
    uint8_t attacker;
    return !board.FindBlackAttackerOfField(FileOf(field), RankOf(field), &attacker);
}

} // namespace sea_snake
