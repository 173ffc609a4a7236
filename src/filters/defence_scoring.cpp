// The order of the reply filter's scoring groups.
#include "filters/defence_scoring.h"

TDefenceAction ScoreDefence(TDefenceScoring& s)
{
    using Group = void (*)(TDefenceScoring&);
    static constexpr Group groups[] = {
        ScoreKingThreatReplies, ScoreCheckAndAttackReplies, ScoreBlockedFigureReplies, ScoreCentreAccessReplies,
        ScoreCaptureReplies,    ScorePromotionReplies,      ScoreBlackKingReplies,     ScoreBlackPawnReplies,
        ScoreFigureReplies,     ScoreQueenAttackReplies,    ScoreLeadingPawnReplies,
    };
    constexpr uint8_t count = sizeof(groups) / sizeof(groups[0]);
    while (s.m_cNextGroup < count) {
        groups[s.m_cNextGroup++](s);
        if (s.m_Action != TDefenceAction::SCORE)
            break;
    }
    return s.m_Action;
}
