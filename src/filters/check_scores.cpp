// Scores of Black replies that check, skewer, attack or pin White figures, and of a black figure
// that leaves the first-rank field in front of its own pawn.
#include "board/geometry.h"
#include "board/tables.h"
#include "filters/defence_scoring.h"

namespace {

// The moved black figure stands safe on the field: no White pawn takes it (when asked), and
// White does not attack the field or a black figure other than the king covers it.
bool StandsSafe(const TChessboard& after, int field, bool bPawnRule)
{
    const int file = FileOf(field), rank = RankOf(field);
    if (bPawnRule && after.CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
        return false;
    return !after.IsFieldAttackedByWhite(file, rank) || after.IsFieldAttackedByBlackExceptKing(file, rank);
}

int CountUnpinnedEntries(const uint8_t* entries, uint8_t count)
{
    if (count == 1)
        return 1;
    int n = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (entries[i] < 64)
            ++n;
    return n;
}

// A discovered or double check against a White side with few pieces: what the moved figure took
// and the White queen or rook it now attacks.
void ScoreDiscoveredCheck(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const TChessboard& after = *s.m_pAfter;
    const int to = s.m_Reply.m_cTo;
    if (KingDistance(after.WhiteKingField(), to) <= 1 && !after.IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
        return; // the king takes the moved figure
    if (s.m_pFrame->m_cWhitePieces > 2)
        return;
    if (s.m_cCapturedType != 0)
        s.m_nFineScore -= FigureWeight(s.m_cCapturedType, HasNoQueenOrRook(node));
    const uint8_t heavy = after.GetWhiteQueenOrRookField();
    if (heavy != NO_FIELD && after.DoesFigureAttackField(heavy, static_cast<uint8_t>(to)))
        s.m_nMainScore -= FigureWeight(after.m_cFields[heavy]);
}

// A line check that wins the White figure behind the king. Returns that figure's field, or
// NO_FIELD when the check skewers nothing.
uint8_t ScoreSkewer(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const uint8_t skewered = after.FindSkeweredWhiteFigure();
    if (skewered == NO_FIELD)
        return NO_FIELD;
    const int check = after.m_cWhiteKingCheck;
    const int checker = check == 64 ? s.m_Reply.m_cTo : check;
    if (after.CanWhiteInterposeCheck())
        return skewered;

    const uint8_t* n = after.m_cFigureCounts;
    const bool bFewWhitePieces =
        n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2;
    auto lower = [&] { s.m_nMainScore -= bFewWhitePieces ? 2 : 1; };

    const int king = after.WhiteKingField();
    const int file = FileOf(checker), rank = RankOf(checker);
    if (KingDistance(king, checker) >= 2) {
        if (!after.IsFieldAttackedByWhite(file, rank))
            lower();
        return skewered;
    }
    uint8_t attackers[32];
    const int takers = CountUnpinnedEntries(attackers, after.ListWhiteAttackersOfFieldDirect(file, rank, attackers));
    if (takers == 0) {
        lower();
        return skewered;
    }
    if (takers >= 2)
        return skewered;
    // Only the king takes the checker.
    if (after.IsFieldAttackedByBlack(file, rank)) {
        lower();
        return skewered;
    }
    if (node.m_cFigureCounts[COUNT_BLACK_KNIGHTS] == 0)
        return skewered;
    if (!(node.m_cFields[skewered] & FIGURE_ROOK) && frame.m_cWhitePieces > 2)
        return skewered;
    // After the king takes, a black knight White does not attack may still fork the king and
    // the skewered figure. The king's capture may be refused; the knight test looks all the same.
    TChessboard* taken = after.CopyToNextSlot();
    TMove capture{static_cast<uint8_t>(king), static_cast<uint8_t>(checker), 0, 0};
    (void)taken->MakeWhiteMove(capture);
    if (taken->DoesUnattackedBlackKnightCoverField(skewered)) {
        lower();
        s.m_nMainScore -= FigureWeight(after.m_cFields[checker], HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate);
    }
    return skewered;
}

// The checking scores; returns the skewered figure's field, or NO_FIELD. *pSkewerTested tells
// whether the skewer test ran, which opens the attack score.
uint8_t ScoreCheck(TDefenceScoring& s, bool* pSkewerTested)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const TChessboard& after = *s.m_pAfter;
    if (frame.m_bRetry) {
        // The retry pass scores a list of one figure's moves: its checks go far ahead.
        s.m_nMainScore -= 15;
        return NO_FIELD;
    }
    if ((s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_KNIGHT) {
        s.m_nFineScore -= 2;
    } else if (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) {
        s.m_nMainScore -= 3;
        if (s.m_cMover == BLACK_QUEEN)
            s.m_nFineScore -= 1;
    } else if (node.m_shPliesLeft > 19 && after.IsLastMovedFigureEnPrise()) {
        // A hanging checker is worth less, the more so the cheaper it is.
        s.m_nFineScore += FigureWeight(s.m_cMover, HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate) - 5;
    } else {
        s.m_nFineScore -= 6;
    }
    // A discovered or a double check, in the reduced filter too.
    if (after.m_cWhiteKingCheck != s.m_Reply.m_cTo)
        ScoreDiscoveredCheck(s);
    if (frame.m_bShallow)
        return NO_FIELD;
    *pSkewerTested = true;
    return ScoreSkewer(s);
}

// A bishop, rook or queen reply pins a White figure and stands safe.
[[gnu::noinline]] void ScorePinByReply(TDefenceScoring& s)
{
    TChessboard& after = *s.m_pAfter;
    if (after.DoesLastBlackMovePinWhiteFigure() && StandsSafe(after, s.m_Reply.m_cTo, false))
        s.m_nMainScore -= 5;
}

} // namespace

void ScoreCheckAndAttackReplies(TDefenceScoring& s)
{
    // Without a check and off the first rank only the pin counts: a short way that keeps the
    // registers of the whole one unsaved.
    if (s.m_pAfter->m_cWhiteKingCheck == -1 && RankOf(s.m_Reply.m_cFrom) != 0) {
        if (s.m_pFrame->m_bMaterial && (s.m_pAfter->m_cFields[s.m_Reply.m_cTo] & (FIGURE_BISHOP | FIGURE_ROOK)))
            ScorePinByReply(s);
        return;
    }
    ScoreCheckAndAttackRepliesInFull(s);
}

[[gnu::noinline]] void ScoreCheckAndAttackRepliesInFull(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;

    bool bSkewerTested = false;
    uint8_t skewered = NO_FIELD;
    if (after.m_cWhiteKingCheck != -1)
        skewered = ScoreCheck(s, &bSkewerTested);

    if (frame.m_bMaterial) {
        if (bSkewerTested && (skewered != NO_FIELD || after.DoesBlackFigureAttackWhiteFigure(static_cast<uint8_t>(to))) &&
            StandsSafe(after, to, true))
            s.m_nMainScore -= 5;
        if ((after.m_cFields[to] & (FIGURE_BISHOP | FIGURE_ROOK)) && after.DoesLastBlackMovePinWhiteFigure() &&
            StandsSafe(after, to, false))
            s.m_nMainScore -= 5;
    }

    // A black figure leaves the first-rank field below its own pawn: the pawn's promotion field
    // is open again.
    if (LeavesFieldBelowOwnPawn(s) && !(RankOf(to) == 0 && IsScoredBlackPawn(s, node.m_cFields[to + 8]))) {
        s.m_nFineScore -= 7;
        if (!frame.m_bReduced && after.TestKeepKingOnTheEdgeAtFile(static_cast<uint8_t>(FileOf(from)), 1) <= 0)
            s.m_nFineScore -= 1;
    }
}
