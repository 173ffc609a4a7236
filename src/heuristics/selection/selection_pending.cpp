// Routines the heuristic selection calls that are not built yet. Each is in its least sound
// form: it selects nothing, every trial fails, and nothing on the board changes.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "heuristics/selection/trial_cache.h"
#include "heuristics/special_heuristics.h"
#include "problems/chess_problem.h"

uint16_t TChessboard::SelectSpecialHeuristicsByMaterial(bool, bool bGlobalRegisterHit, THeuristicTrialCache&)
{
    // STAND-IN: the real selection adds the bits and parameters the material calls for and,
    // when final, returns the node flags of the few-men positions; this one adds nothing and
    // only finishes as the real one does.
    m_nHeuristicParams = ComputeHeuristicParams();
    if (m_pProblem)
        m_pProblem->ApplyHeaderSpecialHeuristics(this);
    return bGlobalRegisterHit ? NODE_FLAG_GLOBAL_REGISTER : 0;
}

uint16_t TChessboard::EstimateFindForcedMateKind(int16_t, int16_t, uint8_t)
{
    // STAND-IN: the real estimate chooses the FindForcedMate kind from material and king room;
    // 0 keeps FindForcedMate off.
    return 0;
}

void TChessboard::SetFindForcedMateKind(uint16_t)
{
    // STAND-IN: the real routine writes the kind, its kept copy and the relaxation count.
}

bool TChessboard::RunHeuristicTrial(THeuristicTrialCache*, uint8_t)
{
    // STAND-IN: the real trial runs a short deepening mate search under the board's set; a
    // failed trial keeps the stricter heuristic out.
    return false;
}

bool TChessboard::RunHeuristicTrialWithSet(uint32_t, THeuristicTrialCache*, uint8_t)
{
    // STAND-IN: the trial under the given set; fails as the plain trial does.
    return false;
}

bool TChessboard::RunKeepKingWithinExtEdgeTrialOnce(uint8_t& memo, THeuristicTrialCache*)
{
    // STAND-IN: the remembered extended-edge trial; it fails and is remembered as failed.
    if (memo == 0xFF)
        memo = 0;
    return memo != 0;
}

uint8_t TChessboard::RunCombinedHeuristicTrial(uint32_t, uint32_t b, THeuristicTrialCache*)
{
    // STAND-IN: with every trial failing, the pair fails and so does b alone.
    return b == 0 ? 0 : 0xFF;
}

bool TChessboard::RunEdgeTrialWithKingMoveParams(bool, bool, bool, THeuristicTrialCache*)
{
    // STAND-IN: the edge trial with the king-move parameters; it fails.
    return false;
}

bool TChessboard::RunStrictEdgeTrial(THeuristicTrialCache*)
{
    // STAND-IN: the strict edge trial at depth 6; it fails.
    return false;
}

bool TChessboard::RunEdgeTrialWithKingMoveParamsOnce(bool, bool, uint8_t& memo, THeuristicTrialCache*)
{
    // STAND-IN: the remembered edge trial; it fails and is remembered as failed.
    if (memo == 0xFF)
        memo = 0;
    return memo != 0;
}

uint8_t TChessboard::FindBlockableBlackFigures(uint8_t*, uint8_t)
{
    // STAND-IN: the real finder lists the black figures that are hemmed in and counts the
    // blockable black queens; none found leaves the count of the pass at "not run".
    return 0;
}

void TChessboard::FindVulnerableSoleGuardOfBlackKingZone(TSmallFieldSet& out)
{
    // STAND-IN: the real test names a white figure that alone guards the king's zone and can be
    // driven off.
    out.Clear();
}

TChessboard* TChessboard::PlayExchangeProbe()
{
    // STAND-IN: the real probe plays a forced exchange at the root; no position.
    return nullptr;
}

uint8_t TChessboard::GetFlightsAfterExchange()
{
    // STAND-IN: the flights after the exchange probe's position; 255 without one.
    return 0xFF;
}

bool TChessboard::IsBishopBlockadeOfBlackPawns()
{
    // STAND-IN: the real test finds white bishops holding black pawns in a blockade.
    return false;
}

bool TChessboard::IsSweepingWhiteRookPosition()
{
    // STAND-IN: the real test finds the zugzwang of a white rook sweeping the first rank.
    return false;
}

void TChessProblem::ApplyHeaderSpecialHeuristics(TChessboard*)
{
    // STAND-IN: the real routine switches the header's SH_ settings on or off on the board
    // (the edge heuristics excluding one another, the blocked figures from their fields).
}
