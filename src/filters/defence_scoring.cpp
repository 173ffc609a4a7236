// The order of the reply filter's scoring groups.
#include "filters/defence_scoring.h"

#include "filters/leading_pawn_holds.h"

#include <array>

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

// The runner's copies by the mover: each answers the gates' questions of the mover once for
// all its replies. A blocked pawn takes the copy for any mover.
constexpr uint8_t MOVER_ANY = 0;
constexpr uint8_t MOVER_KING = 2; // the king; a plain king step asks only two of its gates
constexpr uint8_t MOVER_PAWN = 3; // a pawn that is not blocked: most replies of the pawn endings
// A queen, rook, bishop or knight, most replies of the figure-rich boards: the copy's M is the
// piece's type (FIGURE_BISHOP and up), and the figure group is its type's scorer.
constexpr bool IsPieceCopy(uint8_t M) { return M >= FIGURE_BISHOP; }
// The mover's type in a copy other than the one for any mover.
constexpr uint8_t MoverTypeOfCopy(uint8_t M) { return IsPieceCopy(M) ? M : M == MOVER_KING ? FIGURE_KING : FIGURE_PAWN; }

// The copy for each mover's code, read at the runner's start: one load and one jump for every
// mover instead of a row of compares. A piece is known by its type, the pawn and the king by
// their codes; every other code takes the copy for any mover.
constexpr std::array<uint8_t, 256> MOVER_COPIES = [] {
    std::array<uint8_t, 256> copies{};
    for (int code = 0; code < 256; ++code) {
        const uint8_t type = code & FIGURE_TYPE_MASK;
        if (type == FIGURE_BISHOP || type == FIGURE_KNIGHT || type == FIGURE_ROOK || type == FIGURE_QUEEN)
            copies[code] = type;
        else if (code == BLACK_PAWN)
            copies[code] = MOVER_PAWN;
        else if (code == BLACK_KING)
            copies[code] = MOVER_KING;
        else
            copies[code] = MOVER_ANY;
    }
    return copies;
}();

// Group I's gate for the mover copy M; bRareClosed: the pass found the blocked-figure,
// centre-access and flagged pawn-capture gates closed (a pawn mover opens the pawn group itself).
template <uint8_t I, uint8_t M, bool bRareClosed>
[[gnu::always_inline]] inline bool MayScoreGroup(const TDefenceScoring& s)
{
    static_assert((BLACK_KING & (FIGURE_BISHOP | FIGURE_ROOK | FIGURE_KNIGHT | FIGURE_PAWN)) == 0, "the king is no other figure");
    static_assert(!bRareClosed || M != MOVER_ANY, "the copy for any mover asks every gate");
    constexpr bool bPiece = IsPieceCopy(M);
    if constexpr (bRareClosed && (I == 2 || I == 3 || (I == 7 && M != MOVER_PAWN)))
        return false;
    else if constexpr (bPiece && I == 1)
        // A piece keeps its type on its to-field: the copy's type answers for the board's.
        return s.m_pAfter->m_cWhiteKingCheck != -1 || ((M & (FIGURE_BISHOP | FIGURE_ROOK)) != 0 && s.m_pFrame->m_bMaterial) ||
               LeavesFieldBelowOwnPawn(s);
    else if constexpr (bPiece && I == 5)
        return (s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 || IsToBlackKingSide(s);
    else if constexpr (bPiece && I == 6)
        return false;
    else if constexpr (bPiece && I == 7)
        return HasBlackPawnCaptureFlags(*s.m_pFrame);
    else if constexpr (M == FIGURE_BISHOP && I == 8)
        return MayScoreBishopReply(s);
    else if constexpr (bPiece && I == 8)
        return true;
    else if constexpr (bPiece && I == 9)
        // A knight may attack the queen itself. The group scores a piece that stands off the
        // queen's lines only where the queen may be trapped, by a line figure it uncovers: a
        // knight's reply leaves Black's line figures as the node has them.
        return ((M & FIGURE_KNIGHT) != 0 ? s.m_bWhiteQueenListed : s.m_bQueenListedWithLines) &&
               s.m_pAfter->m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
               (IsQueenAttackStepOnBoard<M>(s.m_Reply.m_cTo, s.m_pAfter->m_cWhiteQueen) ||
                (HasLittleBesidesQueen(*s.m_pAfter) && ((M & FIGURE_KNIGHT) == 0 || s.m_bQueenListedWithLines)) ||
                (M == FIGURE_ROOK && s.m_bBasic && s.m_pAfter->m_cWhiteKingCheck != -1));
    else if constexpr (M == MOVER_KING && I == 1)
        // The king on its to-field is no line figure.
        return s.m_pAfter->m_cWhiteKingCheck != -1 || LeavesFieldBelowOwnPawn(s);
    else if constexpr (M == MOVER_KING && I == 5)
        return (s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) != 0;
    else if constexpr (M == MOVER_KING && I == 6)
        return true;
    else if constexpr (M == MOVER_KING && I == 7)
        return HasBlackPawnCaptureFlags(*s.m_pFrame);
    else if constexpr (M == MOVER_KING && I == 8)
        return s.m_pFrame->m_BlackPawns.m_cCount != 0;
    else if constexpr (M == MOVER_KING && I == 9)
        // The king only uncovers a line figure, which the group asks only for a trapped queen.
        return s.m_bQueenListedWithLines && s.m_pAfter->m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
               HasLittleBesidesQueen(*s.m_pAfter);
    else if constexpr (M == MOVER_PAWN && I == 5)
        return (s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 || IsToBlackKingSide(s);
    else if constexpr (M == MOVER_PAWN && I == 6)
        return false;
    else if constexpr (M == MOVER_PAWN && I == 7)
        return true;
    else if constexpr (M == MOVER_PAWN && I == 8)
        return false;
    else if constexpr (M == MOVER_PAWN && I == 9)
        return s.m_bWhiteQueenListed &&
               s.m_pAfter->m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
               (IsQueenAttackStepOnBoard<FIGURE_PAWN>(s.m_Reply.m_cTo, s.m_pAfter->m_cWhiteQueen) || HasLittleBesidesQueen(*s.m_pAfter));
    else
        return GROUPS[I].m_pfnMayScore(s);
}

// Group I on the reply, its gate inlined: false when the group acted otherwise than by scoring,
// the runner's place then behind it. The action is read only after a group that may act: the
// others leave it at SCORE.
template <uint8_t I, uint8_t M, bool bRareClosed = false>
[[gnu::always_inline]] inline bool RunGroup(TDefenceScoring& s)
{
    // The leading pawn's common reply needs none of the group's ways: a copy knows its type.
    if constexpr (I == 10 && M != MOVER_ANY)
        if (ScoreLeadingPawnHoldsAlone(s, MoverTypeOfCopy(M)))
            return true;
    // A piece's or pawn's reply that promotes nothing and passes the gate's king's side gets the
    // group's one score, its approach to that side, without the call (a lifted king's replies
    // call it as before).
    if constexpr (I == 5 && (IsPieceCopy(M) || M == MOVER_PAWN))
        if ((s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) == 0) {
            if (IsToBlackKingSide(s)) {
                if (s.m_bBlackKingOnBoard) [[likely]]
                    s.m_nFineScore += KingSideApproach(s);
                else
                    ScorePromotionReplies(s);
            }
            return true;
        }
    if (!MayScoreGroup<I, M, bRareClosed>(s))
        return true;
    if constexpr (IsPieceCopy(M) && I == 8)
        ScorePieceReply<M>(s);
    else
        GROUPS[I].m_pfnScore(s);
    if (!GROUPS[I].m_bMayAct || s.m_Action == TDefenceAction::SCORE)
        return true;
    s.m_cNextGroup = I + 1;
    return false;
}

// The groups from `first` on; the mover copies start only at the first group.
template <uint8_t M, bool bRareClosed = false>
[[gnu::always_inline]] inline TDefenceAction RunGroups(TDefenceScoring& s, uint8_t first)
{
    static_assert(GROUP_COUNT == 11, "one case per group");
    switch (first) {
    case 0: if (!RunGroup<0, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 1: if (!RunGroup<1, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 2: if (!RunGroup<2, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 3: if (!RunGroup<3, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 4: if (!RunGroup<4, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 5: if (!RunGroup<5, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 6: if (!RunGroup<6, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 7: if (!RunGroup<7, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 8: if (!RunGroup<8, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 9: if (!RunGroup<9, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    case 10: if (!RunGroup<10, M, bRareClosed>(s)) return s.m_Action; [[fallthrough]];
    default: break;
    }
    s.m_cNextGroup = GROUP_COUNT;
    return s.m_Action;
}

// A piece's replies from the first group on, by the pass's rare gates.
template <uint8_t type>
[[gnu::always_inline]] inline TDefenceAction RunPieceGroups(TDefenceScoring& s)
{
    return s.m_pFrame->m_bRareGatesClosed ? RunGroups<type, true>(s, 0) : RunGroups<type>(s, 0);
}

} // namespace

namespace {

// The runner of each mover copy, its own function: ScoreNewDefence only jumps to it, and each
// saves the registers its own groups need.
template <uint8_t type>
[[gnu::noinline]] TDefenceAction RunPieceReply(TDefenceScoring& s)
{
    return RunPieceGroups<type>(s);
}

[[gnu::noinline]] TDefenceAction RunPawnReply(TDefenceScoring& s)
{
    return s.m_pFrame->m_bRareGatesClosed ? RunGroups<MOVER_PAWN, true>(s, 0) : RunGroups<MOVER_PAWN>(s, 0);
}

// The king's replies, most of the bare endings', do not pay for the rare gates' question.
[[gnu::noinline]] TDefenceAction RunKingReply(TDefenceScoring& s)
{
    if (IsPlainKingReply(s)) {
        if (RunGroup<0, MOVER_KING>(s) && RunGroup<6, MOVER_KING>(s))
            s.m_cNextGroup = GROUP_COUNT;
        return s.m_Action;
    }
    return RunGroups<MOVER_KING>(s, 0);
}

[[gnu::noinline]] TDefenceAction RunAnyReply(TDefenceScoring& s) { return RunGroups<MOVER_ANY>(s, 0); }

using TReplyRunner = TDefenceAction (*)(TDefenceScoring&);

// The runner for each mover's code, by its copy: one load and one jump for every mover.
constexpr std::array<TReplyRunner, 256> MOVER_RUNNERS = [] {
    std::array<TReplyRunner, 256> runners{};
    for (int code = 0; code < 256; ++code) {
        switch (MOVER_COPIES[static_cast<size_t>(code)]) {
        case FIGURE_BISHOP: runners[static_cast<size_t>(code)] = RunPieceReply<FIGURE_BISHOP>; break;
        case FIGURE_KNIGHT: runners[static_cast<size_t>(code)] = RunPieceReply<FIGURE_KNIGHT>; break;
        case FIGURE_ROOK: runners[static_cast<size_t>(code)] = RunPieceReply<FIGURE_ROOK>; break;
        case FIGURE_QUEEN: runners[static_cast<size_t>(code)] = RunPieceReply<FIGURE_QUEEN>; break;
        case MOVER_PAWN: runners[static_cast<size_t>(code)] = RunPawnReply; break;
        case MOVER_KING: runners[static_cast<size_t>(code)] = RunKingReply; break;
        default: runners[static_cast<size_t>(code)] = RunAnyReply; break;
        }
    }
    return runners;
}();

} // namespace

[[gnu::noinline]] TDefenceAction ScoreNewDefence(TDefenceScoring& s)
{
    return MOVER_RUNNERS[s.m_cMover](s);
}

TDefenceAction ScoreDefence(TDefenceScoring& s)
{
    if (s.m_cNextGroup == 0)
        return ScoreNewDefence(s);
    // The level searches come back behind a settling group.
    return RunGroups<MOVER_ANY>(s, s.m_cNextGroup);
}
