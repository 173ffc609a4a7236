// The per-reply analysis of a White candidate move: the move is made on the position stack and
// each Black reply is asked whether White then mates quickly (short mate tests within the search
// class, the global register, the temporary register). The replies left unanswered are counted
// and described in the record for the move's scoring.
#include "analysis/analysis_guards.h"
#include "analysis/figures/reply_analysis_record.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_analysis_internal.h"
#include "candidates/search_class.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "heuristics/selection/selection.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/probe_searches.h"
#include "temporary_register/temporary_register.h"

namespace {

// N with other plies left for a search: N itself when it has them, else its copy in the slot a
// move from N would use, standing in N's place after A. The repetition entry of the new plies
// follows N's.
TChessboard* BoardWithPlies(TChessboard& reply, uint16_t plies, bool bCopyRepetitionEntry)
{
    if (reply.m_shPliesLeft == plies)
        return &reply;
    TChessboard* copy = reply.CopyToNextSlot();
    copy->m_pPrevious = reply.m_pPrevious;
    copy->m_shPliesLeft = plies;
    if (bCopyRepetitionEntry) {
        uint16_t* entries = reply.m_pAnalysisContext->m_Pass.m_shRepetitionPlies;
        entries[plies] = entries[reply.m_shPliesLeft];
    }
    return copy;
}

// Whether White mates after the reply within the reply's class.
template <bool bRecordWhiteAnswer>
bool IsReplyAnswered(TChessboard& node, TChessboard& after, TChessboard& reply, const TMove& move, uint8_t cls)
{
    const int played = node.m_shPliesAtRoot - node.m_shPliesLeft;
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    const bool bPawnDoubleStep = move.m_cTo == move.m_cFrom + 16 && after.m_cFields[move.m_cTo] == WHITE_PAWN;
    const bool bByChecks = (cls == 1 && (played < 3 || (node.m_shPliesLeft > 22 &&
                                                        (played < 5 || ((node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) &&
                                                                        c.m_Control.m_cFindForcedMateKind > 3))))) ||
                           bPawnDoubleStep;
    bool bFirst;
    if (bByChecks)
        bFirst = bRecordWhiteAnswer ? reply.FindWhiteMateByChecks() : reply.HasWhiteMateByChecks();
    else
        bFirst = bRecordWhiteAnswer ? FindMatingMove(&reply) : reply.HasWhiteMateInOne();
    if (cls == 1 || bFirst)
        return bFirst;
    if (cls == 3 || reply.m_shPliesLeft <= 3) {
        if (reply.m_shPliesLeft <= 1)
            return reply.HasWhiteMateInOne();
        TChessboard* board = BoardWithPlies(reply, 3, false);
        return bRecordWhiteAnswer ? board->HasWhiteMateInTwoWithRegister() : board->HasWhiteMateInTwo();
    }
    // A class never searches deeper than the plies the line still has.
    uint16_t plies = cls == SEARCH_CLASS_ZUGZWANG ? 9 : cls;
    if (plies > reply.m_shPliesLeft)
        plies = reply.m_shPliesLeft;
    TChessboard* board = BoardWithPlies(reply, plies, true);
    if (cls == SEARCH_CLASS_ZUGZWANG && BlackKingFlightsKingLifted(node) < 2 && WhiteOfficers(node) > 1) {
        board->m_nSpecialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
    }
    const int8_t result = bRecordWhiteAnswer ? FindMateWithMatingMove(board, 1) : FindMate(board, true);
    return result == RESULT_MATE;
}

// The temporary register may answer for N: the 64 fields tell the position in full and the
// line is deep enough for its entries to be worth asking.
bool MayAskTemporaryRegister(const TChessboard& reply)
{
    const TChessProblem& pr = *reply.m_pProblem;
    const TAnalysisContext& c = *reply.m_pAnalysisContext;
    if (!pr.m_bSolvingFromPosition || reply.m_shPliesAtRoot <= 9)
        return false;
    if (reply.m_shPliesLeft <= 2 && !(c.m_Heuristics.m_cQuickerMateNesting != 0 && c.m_Heuristics.m_shQuickerMateAdditionalMoves > 0))
        return false;
    const uint8_t mode = reply.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    return mode != 1 && mode != 2 && reply.IsRegisterKeyUnambiguous();
}

} // namespace

template <bool bRecordWhiteAnswer, bool bForRootPreparation>
int16_t TChessboard::AnalyseReplies(TReplyAnalysis& R, bool bQuickFirst, bool bCountPinnedFigures, bool bJudgeCheckingReplies)
{
    TChessboard& B = *this;
    // A reply needs a ply of its own and White one more to answer it.
    if (!HasTrialSlot(B) || !m_pProblem || m_shPliesLeft < 3)
        return -1;
    const TChessProblem& pr = *m_pProblem;

    // 1. Facts of the node (whether Black's last move captured is the search class's to judge).
    const int officers = WhiteOfficers(B);
    bool bFewWhiteFigures = officers < 3;
    if (officers == 3)
        bFewWhiteFigures = officers - CountWhiteFiguresPassingKnightTest() - (HasBlackPawnAboutToPromote() ? 1 : 0) < 3;

    // 2. The move on the position stack.
    TChessboard* A = CopyToNextSlot();
    R.m_pBoardAfter = A;
    TMove move = R.m_Move;
    const bool bPass = move.m_cFrom == move.m_cTo;
    if (!(bPass ? A->MakeWhitePassInPlace() : A->MakeWhiteMove(move)))
        return -1;
    const uint8_t to = move.m_cTo;

    // 3, 4. Check and pins.
    R.m_bCheck = A->m_cBlackKingCheck != -1;
    R.m_bIndirectCheck = R.m_bCheck && (A->m_cBlackKingCheck == 64 || A->m_cBlackKingCheck != to);
    if (bCountPinnedFigures) {
        TSmallFieldSet pinned{};
        A->CollectPinnedWhiteFigures(pinned);
        R.m_cPinnedWhiteFigures = pinned.m_cCount;
    }

    // 5. In safe mode a move back into a position of the line is not analysed.
    if (pr.m_bSafeMode && A->GetRepetitionPly() != 0) {
        R.m_bRepetition = true;
        return 127;
    }

    // 6. Material.
    bool bPawnReady = false;
    if (!bPass && IsWhitePawnFigure(A->m_cFields[to])) {
        R.m_bLosesMaterial = A->TestSingleWhiteQueenConstellation() != 0;
        if (RankOf(to) == 6)
            bPawnReady = HasPromotionReadyPawn(*A);
    } else {
        SetCandidateThreatFlags(R, R, A);
    }

    // 7. Tempo echo.
    const uint8_t echo = GetTempoEcho(*A);

    // 8. Black's replies.
    TMove replies[MAX_MOVES];
    uint8_t count = 0;
    if (A->m_cBlackKingCheck == -1) {
        for (uint8_t f = 0; f < 64; ++f)
            if (A->m_cFields[f] & FIGURE_BLACK)
                count = static_cast<uint8_t>(count + A->GenerateBlackFigureMoves(f, replies + count));
    } else {
        count = A->GenerateBlackCheckReplies(replies);
    }
    if (m_shPliesLeft == m_shPliesAtRoot)
        count = A->RemoveIllegalBlackMoves(replies, count);

    // 9, 10. Search class and loop state.
    TReplyLoopState st{};
    st.m_pNode = &B;
    st.m_pAfter = A;
    st.m_pRecord = &R;
    st.m_cClass = ChooseSearchClass(B, *A, move, bQuickFirst, bForRootPreparation, bPawnReady, count);
    st.m_bNoRecapture = true;
    st.m_bFewWhiteFigures = bFewWhiteFigures;
    st.m_bJudgeCheckingReplies = bJudgeCheckingReplies;
    R.m_bPromotionThreatKept = true;
    int safeMoves = -1;
    int16_t U = 0;
    bool bAllAnswered = true;

    auto doubtful = [&R, &U]() -> int16_t {
        R.m_bDoubtfulReply = true;
        R.m_bFigureCheckReply = R.m_bCheckReply = true;
        ++R.m_cSafeRefutations;
        ++R.m_shDoubtfulExits;
        return static_cast<int16_t>(U + 48);
    };

    // 11. Reply by reply.
    for (uint8_t i = 0; i < count; ++i) {
        TMove reply = replies[i];
        TChessboard* N = A->CopyToNextSlot();
        const int8_t made = N->MakeBlackMove(reply, false);
        if (made < 0) {
            R.m_bRefutedNoMate = true;
            R.m_bPromotionThreatKept = false;
            ++R.m_cReplies;
            return static_cast<int16_t>(U + 96);
        }
        if (made == 0)
            continue;
        ++R.m_cReplies;
        if (R.m_bPromotionThreatKept && (reply.m_cTo == to || !N->HasPromotingWhitePawnMove()))
            R.m_bPromotionThreatKept = false;

        // Precalculated data for N's material.
        if ((N->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && !pr.m_bBlackDefenceRunning && N->HasNoCastlingOrEnPassantRights()) {
            uint16_t v = GLOBREG_UNKNOWN;
            {
                TGlobalRegisterUse reg(g_pGlobalRegisterContainer, *N);
                if (reg)
                    v = reg->IsMateByIndex(*N);
            }
            if (v == 0 || (v != GLOBREG_UNKNOWN && v > m_shPliesLeft)) {
                R.m_bRefutedNoMate = true;
                return static_cast<int16_t>(U + 96);
            }
            if (v != GLOBREG_UNKNOWN) {
                NoteAnsweredReply(st, *N, reply);
                continue;
            }
        }

        if (N->GetRepetitionPly() != 0)
            return doubtful();
        if (m_cPass < 2 && IsMateDoubtfulByHeuristics(N, nullptr) > 0)
            return doubtful();

        if (MayAskTemporaryRegister(*N) && N->LookUpTemporaryRegisterUnguarded(N->m_shPliesLeft) == TEMPREG_MATE) {
            R.m_bReplyInTempRegister = 1;
            NoteAnsweredReply(st, *N, reply);
            continue;
        }

        bool bStackUsed = false;
        const uint8_t cls = GetReplySearchClass(B, *A, *N, reply, st.m_cClass, echo, safeMoves, bStackUsed);
        if (bStackUsed) {
            N = A->CopyToNextSlot();
            TMove again = replies[i];
            N->MakeBlackMove(again, false);
        }

        if (IsReplyAnswered<bRecordWhiteAnswer>(B, *A, *N, move, cls)) {
            NoteAnsweredReply(st, *N, reply);
        } else {
            bAllAnswered = false;
            if (st.m_cUnansweredKept < 2)
                st.m_cUnansweredPositions[st.m_cUnansweredKept++] = i;
            ++U;
            R.m_LastUnansweredReply = reply;
            NoteUnansweredReply(st, *N, reply);
        }
    }

    // 12. After the loop.
    int16_t result = U;
    if (U == 1) {
        result = AnalyseSingleRefutation(st, result);
    } else if (U == 2 && bQuickFirst) {
        InitCandidateReplyRecord(R, &R.m_Move, R.m_cPassedFlag, R.m_cPromotionPawnField,
                                 static_cast<uint16_t>(R.m_shKingZonePressure));
        return AnalyseReplies<bRecordWhiteAnswer, bForRootPreparation>(R, false, bCountPinnedFigures, bJudgeCheckingReplies);
    } else if (U == 2) {
        const TMove pair[2] = {replies[st.m_cUnansweredPositions[0]], replies[st.m_cUnansweredPositions[1]]};
        result = AnalyseTwoRefutations(st, pair, result);
    } else if (U == 0) {
        R.m_bMate = R.m_cReplies == 0 && A->m_cBlackKingCheck != -1;
    }

    // 13. A loss that Black cannot take back on the move's field is no loss.
    if (R.m_bLosesMaterial && st.m_bNoRecapture && A->TestSingleWhiteQueenConstellation() < 2)
        R.m_bLosesMaterial = false;

    // 14. Every reply answered ends the analysis; a zugzwang is tested.
    if (bAllAnswered)
        return 0;
    if (st.m_cClass == SEARCH_CLASS_ZUGZWANG)
        RunZugzwangTest(st, replies, count);
    return result;
}

template int16_t TChessboard::AnalyseReplies<true, false>(TReplyAnalysis&, bool, bool, bool);
template int16_t TChessboard::AnalyseReplies<false, false>(TReplyAnalysis&, bool, bool, bool);
template int16_t TChessboard::AnalyseReplies<false, true>(TReplyAnalysis&, bool, bool, bool);
