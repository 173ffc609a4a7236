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

// The mover is a queen, rook, bishop or knight: one bit test of its type.
inline bool IsPieceMover(uint8_t mover)
{
    constexpr uint32_t PIECE_TYPES = 1u << FIGURE_QUEEN | 1u << FIGURE_ROOK | 1u << FIGURE_BISHOP | 1u << FIGURE_KNIGHT;
    return ((PIECE_TYPES >> (mover & FIGURE_TYPE_MASK)) & 1) != 0;
}

// Group I's gate. bPiece: the copy for a queen, rook, bishop or knight as the mover, which
// answers the gates' questions of the mover alike for all four: most replies of the figure-rich
// boards take it.
template <uint8_t I, bool bPiece>
bool MayScoreGroup(const TDefenceScoring& s)
{
    if constexpr (bPiece && I == 5)
        return (s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 || IsToBlackKingSide(s);
    else if constexpr (bPiece && I == 6)
        return false;
    else if constexpr (bPiece && I == 7)
        return HasBlackPawnCaptureFlags(*s.m_pFrame);
    else if constexpr (bPiece && I == 8)
        return true;
    else
        return GROUPS[I].m_pfnMayScore(s);
}

// Group I on the reply, its gate inlined: false when the group acted otherwise than by scoring,
// the runner's place then behind it. The action is read only after a group that may act: the
// others leave it at SCORE.
template <uint8_t I, bool bPiece>
bool RunGroup(TDefenceScoring& s)
{
    if (!MayScoreGroup<I, bPiece>(s))
        return true;
    GROUPS[I].m_pfnScore(s);
    if (!GROUPS[I].m_bMayAct || s.m_Action == TDefenceAction::SCORE)
        return true;
    s.m_cNextGroup = I + 1;
    return false;
}

// The groups from `first` on; the piece copy starts only at the first group.
template <bool bPiece>
[[gnu::always_inline]] inline TDefenceAction RunGroups(TDefenceScoring& s, uint8_t first)
{
    static_assert(GROUP_COUNT == 11, "one case per group");
    switch (first) {
    case 0: if (!RunGroup<0, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 1: if (!RunGroup<1, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 2: if (!RunGroup<2, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 3: if (!RunGroup<3, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 4: if (!RunGroup<4, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 5: if (!RunGroup<5, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 6: if (!RunGroup<6, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 7: if (!RunGroup<7, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 8: if (!RunGroup<8, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 9: if (!RunGroup<9, bPiece>(s)) return s.m_Action; [[fallthrough]];
    case 10: if (!RunGroup<10, bPiece>(s)) return s.m_Action; [[fallthrough]];
    default: break;
    }
    s.m_cNextGroup = GROUP_COUNT;
    return s.m_Action;
}

} // namespace

TDefenceAction ScoreDefence(TDefenceScoring& s)
{
    if (s.m_cNextGroup == 0) {
        if (IsPieceMover(s.m_cMover))
            return RunGroups<true>(s, 0);
        if (IsPlainKingReply(s)) {
            if (RunGroup<0, false>(s) && RunGroup<6, false>(s))
                s.m_cNextGroup = GROUP_COUNT;
            return s.m_Action;
        }
    }
    // The level searches come back behind a settling group.
    return RunGroups<false>(s, s.m_cNextGroup);
}
