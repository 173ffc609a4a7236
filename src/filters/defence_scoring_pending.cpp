// Scoring groups of the reply filter not built yet: each leaves the reply's scores as they are,
// so the replies keep the order of the tests built so far.
#include "filters/defence_scoring.h"

// STAND-IN: ScoreKingThreatReplies scores threats to the White king, the promotion candidate left open or blocked, and black figures escaping an attack; it adds nothing yet.
void ScoreKingThreatReplies(TDefenceScoring&) {}

// STAND-IN: ScoreCheckAndAttackReplies scores checks (-15 on the retry pass), skewers, attacks on White figures, pins and vacated promotion fields; it adds nothing yet.
void ScoreCheckAndAttackReplies(TDefenceScoring&) {}

// STAND-IN: ScorePromotionReplies scores black promotions (a checking one may settle through the deepening probe) and figures stepping next to their king; it adds nothing yet.
void ScorePromotionReplies(TDefenceScoring&) {}

// STAND-IN: ScoreBlackKingReplies scores black king moves by the place of the king, its new neighbourhood and White's remaining checks; it adds nothing yet.
void ScoreBlackKingReplies(TDefenceScoring&) {}

// STAND-IN: ScoreBlackPawnReplies scores how a reply changes White's hold on the passed black pawns, and black pawn moves; it adds nothing yet.
void ScoreBlackPawnReplies(TDefenceScoring&) {}

// STAND-IN: ScoreFigureReplies scores replies of black bishops, knights, rooks and queens; it adds nothing yet.
void ScoreFigureReplies(TDefenceScoring&) {}

// STAND-IN: ScoreQueenAttackReplies scores replies that attack the lone White queen; it adds nothing yet.
void ScoreQueenAttackReplies(TDefenceScoring&) {}

// STAND-IN: ScoreLeadingPawnReplies scores the leading White pawn, stopped White promotions and black king escapes to the edge; it adds nothing yet.
void ScoreLeadingPawnReplies(TDefenceScoring&) {}
