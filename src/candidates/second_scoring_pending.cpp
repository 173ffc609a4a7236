// Rules of the second scoring chain that are not built yet, in a form that leaves the move's
// scores as they are (the move keeps its place in the ordering; nothing is cut).
#include "candidates/second_scoring.h"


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
