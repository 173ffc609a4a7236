// The White king march tests with their look-ahead, and the forced-mate probe of the heuristic
// selection that follows only the candidate moves.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/node/quicker_mate.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Tells whether the white king can walk up to the black king, looks for a line that brings about
// such a position, and probes for a forced mate through candidate moves. The look-ahead plays a
// white move and Black's single reply, then puts the march test to the resulting board. The two
// probe methods call each other and spend one level of depth on each white move and its replies.
// Trial moves are made on copies from CopyToNextSlot, so the searching methods ask HasTrialSlot
// first.
bool TChessboard::HasBlackPawnAboutToPromote() const
{
    for (int s = 8; s < 16; ++s) {
        if (m_cFields[s] != BLACK_PAWN)
            continue;
        // The file guards keep the capture fields on the right rank: for s = 8 the index s - 9 is
        // -1, and for s = 15 the index s - 7 is 8, back on the pawn's own rank.
        if (!m_cFields[s - 8] || (FileOf(s) > 0 && (m_cFields[s - 9] & FIGURE_WHITE)) || (FileOf(s) < 7 && (m_cFields[s - 7] & FIGURE_WHITE)))
            return true;
    }
    return false;
}

bool TChessboard::IsWhiteKingMarchPossible(bool bRequireBlockedFigures)
{
    const uint8_t* n = m_cFigureCounts;
    const bool bBlocking = (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    if (!n[COUNT_BLACK_ROOKS] && !n[COUNT_BLACK_QUEENS])
        return false;
    if (bRequireBlockedFigures && !bBlocking)
        return false;
    if (KingDistance(WhiteKingField(), BlackKingField()) <= 3)
        return false;
    if (!HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
        return false;
    if (!SearchWhiteMateWithBlackPassing())
        return false;
    // With the blocking bit set, at least one listed field must still hold a black figure that can
    // move. Without a context the count is 0 and the march is refused.
    if (bBlocking) {
        const int count = m_pAnalysisContext ? std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8) : 0;
        if (!count)
            return false;
        bool bMoves = false;
        for (int i = 0; i < count && !bMoves; ++i) {
            const uint8_t f = m_cBlockedFigures[i];
            bMoves = f < 64 && (m_cFields[f] & FIGURE_BLACK) && CanBlackFigureMove(FileOf(f), RankOf(f));
        }
        if (!bMoves)
            return false;
    }
    // The pawn counts as one only when no figure is imprisoned. Queen, rook and knight make 3 and
    // are refused with t = 0, while with t = 1 they make 2 and pass.
    int t = CountImprisonedWhiteFigures();
    if (t == 0)
        t = HasBlackPawnAboutToPromote() ? 1 : 0;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] - t > 2)
        return false;
    if (CountBlackFiguresWithSafeMovesExceptKing() > 1)
        return false;
    int8_t allowed[64]; // the king-route map: 1 open, 0 closed
    const TAnalysisContext* context = m_pAnalysisContext;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        bool bExcluded = false;
        if (context)
            for (int i = 0; i < context->m_Analysis.m_cMarchFieldCount && i < 64 && !bExcluded; ++i)
                bExcluded = context->m_Analysis.m_cMarchFields[i] == s;
        // The order matters: the black king's field is the route's goal and stays open even when
        // it is listed as excluded.
        if ((code & FIGURE_WHITE) && code != WHITE_KING)
            allowed[s] = 0;
        else if (s == BlackKingField())
            allowed[s] = 1;
        else if (bExcluded)
            allowed[s] = 0;
        else if (!IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s)))
            allowed[s] = 1;
        else
            allowed[s] = TestWhitePromotionField(static_cast<uint8_t>(s)) ? 1 : 0;
    }
    uint8_t route[64];
    // No route (255), or none that leaves the king's own field.
    const uint8_t length = FindKingRoute(m_cWhiteKingFile, m_cWhiteKingRank, m_cBlackKingFile, m_cBlackKingRank, allowed, route, 0,
                                         nullptr, 255);
    if (length == 255 || length < 2)
        return false;
    {
        const uint16_t plies = m_shPliesLeft;
        // CanBlackGiveCheck is asked with one ply less. The plies are put back before the result
        // is used, so the early return leaves the board unchanged.
        m_shPliesLeft = static_cast<uint16_t>(plies - 1);
        const bool bCheck = CanBlackGiveCheck();
        m_shPliesLeft = plies;
        if (bCheck)
            return false;
    }
    for (const uint8_t n : KING_NEIGHBOURS[BlackKingField()])
        if (m_cFields[n] == BLACK_PAWN && CanBlackPieceMoveAvoidingMateInOne(n))
            return false;
    return true;
}

bool TChessboard::CanReachWhiteKingMarchPosition(uint8_t depth)
{
    if (m_shPliesLeft <= 3 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    // Depths 1 and 0 try all white moves and need a single black reply; higher depths try only
    // forcing moves, but accept a reply that is the only one avoiding mate. Depth 2 thus spans up
    // to three white moves.
    const uint8_t count = depth <= 1 ? GenerateAllWhiteMoves(moves) : SelectForcingWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        TMove reply;
        const bool bSingle = depth <= 1 ? afterWhite->FindBlackSingleReply(&reply) : afterWhite->FindOnlyBlackReplyAvoidingMate(reply);
        if (!bSingle)
            continue;
        TChessboard* afterBlack = afterWhite->CopyToNextSlot();
        if (afterBlack->MakeBlackMove<false>(reply) <= 0)
            continue;
        if (afterBlack->IsWhiteKingMarchPossible(true) || (depth != 0 && afterBlack->CanReachWhiteKingMarchPosition(static_cast<uint8_t>(depth - 1))))
            return true;
    }
    return false;
}

bool TChessboard::ProbeForcedMateWithCandidates(uint16_t depth, bool bTop)
{
    if (!m_pAnalysisContext || !HasTrialSlot(*this))
        return false;
    TAnalysisContext& context = *m_pAnalysisContext;
    if (!bTop)
        return LookForQuickerMate<7>(this) || ProbeForcedMateStep(depth);
    if (HasWhiteMateInOne())
        return true;
    const uint8_t dlfu = context.m_Control.m_bDLFUAppliedDynamically;
    bool bMate;
    {
        // The snapshot undoes the added bit and the recomputed parameters; the flag sits in the
        // context and is put back by hand below.
        TBoardRestore snapshot(this);
        m_nSpecialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        m_nHeuristicParams = ComputeHeuristicParams();
        bMate = ProbeForcedMateStep(depth);
    }
    context.m_Control.m_bDLFUAppliedDynamically = dlfu ? 1 : 0;
    return bMate;
}

bool TChessboard::ProbeForcedMateStep(uint16_t depth)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const int count = GenerateWhiteTrialMoves(*this, moves);
    int settled = 0;
    uint8_t candidates = 0;
    EvaluateCandidateMoves(this, count, moves, &settled, &candidates, 0, nullptr);
    // Tested before the depth, so a step with depth 0 can still succeed.
    if (m_nSpecialHeuristics & SH_KEYFIELD)
        return true;
    if (depth == 0)
        return false;
    for (int i = 0; i < candidates && i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t n = GenerateBlackTrialMoves(*afterWhite, replies);
        const int made = TestBlackReplies(*afterWhite, replies, n, [&](TChessboard& afterBlack, const TMove&) {
            return !RepeatsPositionWithinTaskPlies(afterBlack) && afterBlack.ProbeForcedMateWithCandidates(static_cast<uint16_t>(depth - 1), false);
        });
        // A positive result means the replies all passed the test, where a repetition counts
        // against White. Zero means Black had no legal reply, which is mate only when Black is in
        // check.
        if (made > 0 || (made == 0 && afterWhite->m_cBlackKingCheck >= 0))
            return true;
    }
    return false;
}
