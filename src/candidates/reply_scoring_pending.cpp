// Links of the reply-analysis score chain not built yet, each leaving the score as it found it.
#include "candidates/reply_scoring.h"

void ScoreMoveByFigureAndMaterial(TReplyScoringNode&, TReplyMoveScore&)
{
    // STAND-IN: the real link adjusts the score by the moving and captured figures, promotions,
    // the special heuristics and the material; here the score stays.
}

void ScoreMoveByHeuristicsAndRookPlay(TReplyScoringNode&, TReplyMoveScore&)
{
    // STAND-IN: the real link applies the blocked-figure, extended-edge, sweeping-rook, rook-play,
    // main-diagonal, capture-cap and corner rules; here the score stays.
}

bool ScoreMoveTail(TReplyScoringNode&, TReplyMoveScore&)
{
    // STAND-IN: the real tail tests the corner restart and applies the threat, geometry,
    // one-colour, king-attack, march and promotion rules; here the score stays and no restart
    // is asked.
    return false;
}
