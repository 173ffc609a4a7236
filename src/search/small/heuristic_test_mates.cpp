// The short mate searches of the heuristic doubt test: before the test cuts a line because a
// blocked figure moved, it asks whether White mates in two anyway, or would but for quiet
// replies that keep the blocked figures held; and the release test of a blocked figure.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>

namespace {

enum class TShortMateKind { AllReplies, SingleReply, WithCheck };

// The register said mate within the limit (held to the plies left) for the board.
bool IsKnownShortMate(const TChessboard& B, uint16_t limit)
{
    const uint16_t p = B.m_shPliesLeft;
    if (!B.MayUseTemporaryRegister())
        return false;
    const uint16_t plies = std::min(limit, p);
    return B.m_pProblem->Solving().m_TemporaryRegister.Lookup(plies, B, TChessboard::CalculateHash(B)) == TEMPREG_MATE;
}

enum class TReplyVerdict { Answered, Tolerated, Fails };

// One Black reply R to White's first move (Q, Black to move): mated in one (or, WithCheck, met
// by a check with at most two replies each mated in one), tolerated as a quiet move that keeps
// the moved blocked figure k held, or a refutation.
template <TShortMateKind kKind>
TReplyVerdict JudgeReply(TChessboard& Q, const TMove& R, uint8_t k, bool& bMade)
{
    bMade = false;
    TChessboard* P = Q.CopyToNextSlot();
    TMove reply = R;
    const int8_t made = P->MakeBlackMove<false>(reply);
    if (made == 0)
        return TReplyVerdict::Answered; // refused: no reply at all
    bMade = true;
    if (made != 1)
        return TReplyVerdict::Fails;
    if (P->HasWhiteMateInOne())
        return TReplyVerdict::Answered;
    if constexpr (kKind == TShortMateKind::WithCheck) {
        if (P->m_shPliesLeft > 1 && IsMetByCheckWithFewReplies(*P))
            return TReplyVerdict::Answered;
    }
    const bool bQuiet = R.m_cTo < 64 && Q.m_cFields[R.m_cTo] == 0;
    return bQuiet && !P->IsBlockedFigureReleased(k) ? TReplyVerdict::Tolerated : TReplyVerdict::Fails;
}

bool IsCornerField(int f) { return f == 0 || f == 7 || f == 56 || f == 63; }

template <TShortMateKind kKind>
int8_t SearchShortMateForHeuristicTest(TChessboard& B)
{
    if (!HasTrialSlot(B) || !B.IsWhiteToMove())
        return 0;
    // With a single ply left only a mate at once is within reach.
    if (B.m_shPliesLeft < 3)
        return B.HasWhiteMateInOne() ? 1 : 0;
    if (IsKnownShortMate(B, kKind == TShortMateKind::WithCheck ? 5 : 3))
        return 1;
    const uint8_t k = B.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureSlot;
    TMove moves[MAX_MOVES];
    const uint8_t count = kKind == TShortMateKind::SingleReply ? B.GenerateAllWhiteMoves(moves) : GenerateWhiteTrialMoves(B, moves);
    bool bTolerated = false;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* Q = B.CopyToNextSlot();
        TMove move = moves[i];
        if (!Q->MakeWhiteMove(move))
            continue;
        const bool bCheck = Q->m_cBlackKingCheck != -1;
        TMove replies[MAX_MOVES];
        if constexpr (kKind == TShortMateKind::SingleReply) {
            const uint8_t n = Q->RemoveIllegalBlackMoves(replies, GenerateBlackTrialMoves(*Q, replies));
            if (n == 0) {
                if (bCheck)
                    return 1;
                continue;
            }
            const TMove& R = replies[0];
            if (n >= 2 || (R.m_cFrom == Q->BlackKingField() && !IsCornerField(R.m_cTo)) || Q->m_cFields[R.m_cTo] != 0)
                continue;
            bool bMade = false;
            const TReplyVerdict verdict = JudgeReply<kKind>(*Q, R, k, bMade);
            if (verdict == TReplyVerdict::Fails)
                continue;
            if (verdict == TReplyVerdict::Tolerated)
                bTolerated = true;
            else if (bMade || bCheck)
                return 1;
        } else {
            const uint8_t n = GenerateBlackTrialMoves(*Q, replies);
            if (n == 0) {
                if (bCheck)
                    return 1;
                continue;
            }
            bool bLegal = false;
            bool bSomeTolerated = false;
            bool bFails = false;
            for (uint8_t j = 0; j < n && !bFails; ++j) {
                bool bMade = false;
                const TReplyVerdict verdict = JudgeReply<kKind>(*Q, replies[j], k, bMade);
                bLegal |= bMade;
                bFails = verdict == TReplyVerdict::Fails;
                bSomeTolerated |= verdict == TReplyVerdict::Tolerated;
            }
            if (bFails)
                continue;
            if (bSomeTolerated) {
                bTolerated = true;
                continue;
            }
            // No legal reply: mate in check, stalemate otherwise.
            if (bLegal || bCheck)
                return 1;
        }
    }
    if (bTolerated)
        return 2;
    if constexpr (kKind != TShortMateKind::SingleReply)
        StoreShortSearchVerdict(B, 3, false);
    return 0;
}

// The release tests of the blocked figure k by a near listed figure i of more value
// (bEqualCounts: or of the same) that the last move let go.
bool IsReleasedNear(const TChessboard& N, uint8_t k, bool bEqualCounts)
{
    const TAnalysisContext& c = *N.m_pAnalysisContext;
    const uint8_t count = std::min<uint8_t>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    if (count <= 1 || k >= count)
        return false;
    const uint8_t current = N.m_cBlockedFigures[k];
    const uint8_t listed = c.m_Heuristics.m_cBlockedFigureFields[k];
    int v = 0;
    if (current < 64)
        v = FigureValue(N.m_cFields[current]);
    else if (listed < 64 && c.m_Pass.m_pRootBoard)
        v = FigureValue(c.m_Pass.m_pRootBoard->m_cFields[listed]);
    const uint8_t centre = current < 64 ? current : listed;
    if (centre >= 64)
        return false;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t d = N.m_cBlockedFigures[i];
        if (i == k || d >= 64)
            continue;
        const int w = FigureValue(N.m_cFields[d]);
        if ((bEqualCounts ? w >= v : w > v) && KingDistance(d, centre) <= 2 && N.IsBlockedFigureReleasedByLastMove(i, k))
            return true;
    }
    return false;
}

} // namespace

int8_t TChessboard::FindShortMateForHeuristicTest()
{
    return SearchShortMateForHeuristicTest<TShortMateKind::AllReplies>(*this);
}

int8_t TChessboard::FindShortMateForHeuristicTestSingleReply()
{
    return SearchShortMateForHeuristicTest<TShortMateKind::SingleReply>(*this);
}

int8_t TChessboard::FindShortMateForHeuristicTestWithCheck()
{
    return SearchShortMateForHeuristicTest<TShortMateKind::WithCheck>(*this);
}

bool TChessboard::FindSingleReplyCheckMateForHeuristicTest()
{
    if (!IsWhiteToMove())
        return false;
    return IsKnownShortMate(*this, 3) || HasWhiteMateInTwoBySingleReplyCheck();
}

uint8_t TChessboard::FindMateInThreeForHeuristicTest()
{
    if (!IsWhiteToMove())
        return 0;
    return IsKnownShortMate(*this, 3) || HasWhiteMateInThree() ? 1 : 0;
}

bool TChessboard::IsBlockedFigureReleasedNearStronger(uint8_t k) const { return IsReleasedNear(*this, k, false); }

bool TChessboard::IsBlockedFigureReleasedNearEqualOrStronger(uint8_t k) const { return IsReleasedNear(*this, k, true); }

bool TChessboard::IsBlockedFigureReleased(uint8_t k)
{
    if (k >= 8 || !m_pAnalysisContext)
        return false;
    const uint8_t c = m_cBlockedFigures[k];
    if (c >= 64)
        return IsBlockedFigureReleasedNearStronger(k);
    const uint8_t f = m_pAnalysisContext->m_Heuristics.m_cBlockedFigureFields[k];
    const bool bCaptured = m_pPrevious && m_LastMove.m_cTo < 64 && m_pPrevious->m_cFields[m_LastMove.m_cTo] != 0;
    // A step beside its post without taking holds the figure, unless White is in check and a
    // stronger neighbour was let go.
    if (f < 64 && KingDistance(c, f) <= 1 && !bCaptured) {
        if (m_cWhiteKingCheck == -1 || !IsBlockedFigureReleasedNearEqualOrStronger(k))
            return false;
    }
    if (!CanWhiteCaptureOnFieldSafely(FileOf(c), RankOf(c)))
        return true;
    return IsBlockedFigureReleasedNearEqualOrStronger(k);
}

bool TChessboard::CanRecaptureIntoKnownMate(int)
{
    if (!HasTrialSlot(*this) || m_shPliesLeft <= 1 || !IsWhiteToMove() || !m_pPrevious || m_LastMove.m_cTo >= 64)
        return false;
    int men = 2;
    for (int i = COUNT_WHITE_QUEENS; i <= COUNT_BLACK_PAWNS; ++i)
        men += m_cFigureCounts[i];
    if (men > 7)
        return false;
    TMove captures[MAX_MOVES];
    const uint8_t count = GenerateLegalWhiteMovesToField(m_LastMove.m_cTo, captures);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = captures[i];
        if (after->MakeWhiteMove(move) && after->AreAllBlackRepliesKnownMates() == 1)
            return true;
    }
    return false;
}
