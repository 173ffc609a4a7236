// The order of the reply filter's scoring groups.
#include "filters/defence_scoring.h"

namespace {

struct TScoringGroup {
    bool (*m_pfnMayScore)(const TDefenceScoring&);
    void (*m_pfnScore)(TDefenceScoring&);
    bool m_bMayAct = false; // the group may act otherwise than by scoring
};

constexpr TScoringGroup GROUPS[] = {
    {MayScoreKingThreatReplies, ScoreKingThreatReplies},
    {MayScoreCheckAndAttackReplies, ScoreCheckAndAttackReplies},
    {MayScoreBlockedFigureReplies, ScoreBlockedFigureReplies},
    {MayScoreCentreAccessReplies, ScoreCentreAccessReplies},
    {MayScoreCaptureReplies, ScoreCaptureReplies},
    {MayScorePromotionReplies, ScorePromotionReplies, true},
    {MayScoreBlackKingReplies, ScoreBlackKingReplies},
    {MayScoreBlackPawnReplies, ScoreBlackPawnReplies},
    {MayScoreFigureReplies, ScoreFigureReplies},
    {MayScoreQueenAttackReplies, ScoreQueenAttackReplies},
    {MayScoreLeadingPawnReplies, ScoreLeadingPawnReplies},
};
constexpr uint8_t GROUP_COUNT = sizeof(GROUPS) / sizeof(GROUPS[0]);

// Group I on the reply, its gate inlined: false when the group acted otherwise than by scoring,
// the runner's place then behind it. The action is read only after a group that may act: the
// others leave it at SCORE.
template <uint8_t I>
bool RunGroup(TDefenceScoring& s)
{
    if (!GROUPS[I].m_pfnMayScore(s))
        return true;
    GROUPS[I].m_pfnScore(s);
    if (!GROUPS[I].m_bMayAct || s.m_Action == TDefenceAction::SCORE)
        return true;
    s.m_cNextGroup = I + 1;
    return false;
}

} // namespace

TDefenceAction ScoreDefence(TDefenceScoring& s)
{
    static_assert(GROUP_COUNT == 11, "one case per group");
    if (s.m_cNextGroup == 0 && IsPlainKingReply(s)) {
        if (RunGroup<0>(s) && RunGroup<6>(s))
            s.m_cNextGroup = GROUP_COUNT;
        return s.m_Action;
    }
    // The filter starts at the first group; the level searches come back behind a settling one.
    switch (s.m_cNextGroup) {
    case 0: if (!RunGroup<0>(s)) return s.m_Action; [[fallthrough]];
    case 1: if (!RunGroup<1>(s)) return s.m_Action; [[fallthrough]];
    case 2: if (!RunGroup<2>(s)) return s.m_Action; [[fallthrough]];
    case 3: if (!RunGroup<3>(s)) return s.m_Action; [[fallthrough]];
    case 4: if (!RunGroup<4>(s)) return s.m_Action; [[fallthrough]];
    case 5: if (!RunGroup<5>(s)) return s.m_Action; [[fallthrough]];
    case 6: if (!RunGroup<6>(s)) return s.m_Action; [[fallthrough]];
    case 7: if (!RunGroup<7>(s)) return s.m_Action; [[fallthrough]];
    case 8: if (!RunGroup<8>(s)) return s.m_Action; [[fallthrough]];
    case 9: if (!RunGroup<9>(s)) return s.m_Action; [[fallthrough]];
    case 10: if (!RunGroup<10>(s)) return s.m_Action; [[fallthrough]];
    default: break;
    }
    s.m_cNextGroup = GROUP_COUNT;
    return s.m_Action;
}
