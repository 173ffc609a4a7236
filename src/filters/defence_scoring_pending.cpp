// Scoring groups of the reply filter not built yet: each leaves the reply's scores as they are,
// so the replies keep the order of the tests built so far.
#include "filters/defence_scoring.h"

// STAND-IN: ScorePromotionReplies scores black promotions (a checking one may settle through the deepening probe) and figures stepping next to their king; it adds nothing yet.
void ScorePromotionReplies(TDefenceScoring&) {}

// STAND-IN: ScoreBlackKingReplies scores black king moves by the place of the king, its new neighbourhood and White's remaining checks; it adds nothing yet.
void ScoreBlackKingReplies(TDefenceScoring&) {}
