// Rules of the second scoring chain that are not built yet, in a form that leaves the move's
// scores as they are (the move keeps its place in the ordering; nothing is cut).
#include "candidates/second_scoring.h"

void ScoreFigureMoveRules(TSecondScoringNode&, TSecondScoringMove&)
{
    // STAND-IN: the real rules score rook and queen captures of a checker, the approach to the
    // black king and to a knight under SH_CAPTUREKNIGHT, the leading pawn's safety, the
    // one-colour king route, and bishop, pawn and knight moves by their own rules.
}

void ScoreKingMoveAndClosingRules(TSecondScoringNode&, TSecondScoringMove&)
{
    // STAND-IN: the real rules score White king moves (rook ending, rook checks, loose pawns,
    // approach and king walk) and then the closing rules every move passes (pawn support,
    // bishop colour, pawn channel, leading pawn on the 7th rank, runner and black figure rules,
    // walk and edge, two rooks at the extended edge).
}

bool ScoreKingRuleAndBlackPawnRules(TSecondScoringNode&, TSecondScoringMove&)
{
    // STAND-IN: the real rules score king moves against undefended black pawns in a locked
    // position, else the dangerous black pawn's ways, its stop field and the race rating; the
    // stalemate blockade asks for the loop restart. Here no restart is asked.
    return false;
}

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
