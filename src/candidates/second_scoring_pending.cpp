// Rules of the second scoring chain that are not built yet, in a form that leaves the move's
// scores as they are (the move keeps its place in the ordering; nothing is cut).
#include "candidates/second_scoring.h"

#include <algorithm>
#include <iterator>

void ApplyFinalMoveAdjustments(TSecondScoringNode&, TSecondScoringMove&)
{
    // STAND-IN: the real adjustments look one Black reply ahead for a running pawn, match the
    // node's threat-probe lists, reward a won queen race and weigh the pawn race and the rook
    // target file.
}

void ApplyNoMoveDataBonus(TSecondScoringNode&, TSecondScoringMove&)
{
    // STAND-IN: the real bonus asks the precalculated no-move data how long the mate after each
    // Black reply is once the rook and the black pawns are lifted; no data, no bonus.
}

void ComputeSecondLoopFeatures(TChessboard&, TCandidateNodeFeatures&, TSecondLoopFeatures& features)
{
    // STAND-IN: the real routine computes every node feature of the second loop in its fixed
    // order (runner, pawn stop, promotion, leading pawn, black pawns, kings, figures, threat
    // probes, lone queen) with the root quick-mate probe; here every feature stays neutral.
    std::fill(std::begin(features.m_cWhiteFigureMobility), std::end(features.m_cWhiteFigureMobility), uint8_t{255});
    std::fill(std::begin(features.m_cFirstKingRoute), std::end(features.m_cFirstKingRoute), uint8_t{255});
    std::fill(std::begin(features.m_cSecondKingRoute), std::end(features.m_cSecondKingRoute), uint8_t{255});
    features.m_bLoopRestarted = false;
}

bool TChessboard::CanWhiteWinLastBlackFigure(const TMove&)
{
    // STAND-IN: the real test looks for a White capture of Black's only officer in place of the
    // pawn capture; false gives the pawn capture its path bonus.
    return false;
}

bool TChessboard::DoesCaptureOpenWhitePawnPath()
{
    // STAND-IN: the real test looks for a White pawn whose way the capture opened; false.
    return false;
}

bool TChessboard::CanBlackKingLeaveEdge()
{
    // STAND-IN: the real test looks for a step of the black king off the edge; false keeps
    // every en-prise black figure in the count.
    return false;
}
