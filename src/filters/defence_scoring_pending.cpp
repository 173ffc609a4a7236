// Scoring groups of the reply filter not built yet: each leaves the reply's scores as they are,
// so the replies keep the order of the tests built so far.
#include "filters/defence_scoring.h"

// STAND-IN: ScoreKingThreatReplies scores threats to the White king, the promotion candidate left open or blocked, and black figures escaping an attack; it adds nothing yet.
void ScoreKingThreatReplies(TDefenceScoring&) {}

// STAND-IN: ScoreCheckAndAttackReplies scores checks (-15 on the retry pass), skewers, attacks on White figures, pins and vacated promotion fields; it adds nothing yet.
void ScoreCheckAndAttackReplies(TDefenceScoring&) {}

// STAND-IN: ScoreBlockedFigureReplies scores the release of blocked black figures, figure loss under the surrounded-king heuristics and the sea snake; it adds nothing yet.
void ScoreBlockedFigureReplies(TDefenceScoring&) {}

// STAND-IN: ScoreCentreAccessReplies scores the black king's access to the centre, the sweeping white rook and the watched main-diagonal figure; it adds nothing yet.
void ScoreCentreAccessReplies(TDefenceScoring&) {}

// STAND-IN: ScoreCaptureReplies scores captures of white figures by their weight and what they take away from White; it adds nothing yet.
void ScoreCaptureReplies(TDefenceScoring&) {}

// STAND-IN: ScoreBlackPawnReplies scores how a reply changes White's hold on the passed black pawns, and black pawn moves; it adds nothing yet.
void ScoreBlackPawnReplies(TDefenceScoring&) {}

// STAND-IN: ScoreFigureReplies scores replies of black bishops, knights, rooks and queens; it adds nothing yet.
void ScoreFigureReplies(TDefenceScoring&) {}

// STAND-IN: ScoreQueenAttackReplies scores replies that attack the lone White queen; it adds nothing yet.
void ScoreQueenAttackReplies(TDefenceScoring&) {}

// STAND-IN: ScoreLeadingPawnReplies scores the leading White pawn, stopped White promotions and black king escapes to the edge; it adds nothing yet.
void ScoreLeadingPawnReplies(TDefenceScoring&) {}
