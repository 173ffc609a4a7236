// The FindForcedMate search in the calling thread: the per-reply analysis of the candidate
// evaluation asks it whether a Black reply loses to a forced mate, without worker threads,
// scheduler levels, moves log or register look-ups (it only stores the mates it proves).
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "filters/filter_defences.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// The quicker-mate look before any move: with the FindForcedMate restriction off, a mate well
// within the budget. The depth it answers for goes with the node's mate into the register.
bool FindsQuickerMate(TChessboard& node, uint16_t b, uint16_t& depth)
{
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    const uint16_t p = node.m_shPliesLeft;
    const uint32_t heuristics = node.m_nSpecialHeuristics, params = node.m_nHeuristicParams;
    node.m_nSpecialHeuristics &= ~SH_FINDFORCEDMATE;
    if (c.m_Heuristics.m_bFFMCustom)
        node.m_nSpecialHeuristics &= ~SH_ASSERTBLACKKINGSURROUNDED;
    node.m_nHeuristicParams = node.ComputeHeuristicParams();
    bool bMate;
    if (b <= 15) {
        depth = std::min<uint16_t>({static_cast<uint16_t>(b - 2), p, uint16_t{11}});
        bMate = LookForQuickerMateByDepth(&node, depth);
    } else if (p == 11) {
        depth = 11;
        bMate = LookForQuickerMate<11>(&node);
    } else {
        depth = std::min<uint16_t>(p, 7);
        bMate = LookForQuickerMate<7>(&node);
    }
    node.m_nSpecialHeuristics = heuristics;
    node.m_nHeuristicParams = params;
    return bMate;
}

} // namespace

template <uint8_t nKind>
int8_t FindMateFFMSequential(TChessboard* node, uint16_t budget)
{
    static_assert(nKind == 2 || nKind == 3);
    TAnalysisContext& c = *node->m_pAnalysisContext;
    const uint16_t p = node->m_shPliesLeft;
    const uint16_t b = budget == 0 ? 0 : static_cast<uint16_t>(2 * budget - 1);

    // 1. A preset list is taken once.
    const bool bPreset = c.m_Control.m_cPresetMovesPending != 0;
    c.m_Control.m_cPresetMovesPending = 0;

    if (c.m_Control.m_cUncountedNesting == 0)
        AddNodeToCount(c, *node->m_pProblem); // every node it searches, probes' positions aside

    // 2. Short budgets.
    if (p <= 3 || b <= 3) {
        if (node->HasWhiteMateInOne())
            return RESULT_MATE;
        return std::min(b, p) == 3 && HasWhiteMateInTwoWithinThreePlies(*node) ? RESULT_MATE : RESULT_NO_MATE;
    }

    // 3. Kind widening; 6. the knight-check flag.
    const uint8_t kind = GetWidenedCandidateKind(*node, nKind);
    const bool bKnightChecks = nKind == 2 && node->IsRepetitionAfterWhiteKnightChecks(8);

    // 4. Progress.
    if (ReportProgressFFM(*node))
        c.m_Control.m_nLastProgressTick = GetTickCount64();

    // 5. A quicker mate.
    uint16_t quickerDepth = 0;
    if (FindsQuickerMate(*node, b, quickerDepth)) {
        return RecordMateInTemporaryRegister(*node, quickerDepth);
    }

    // 7. The candidate list.
    TMove list[LIST_SIZE];
    int n;
    if (bPreset) {
        n = std::min<int>(c.m_Control.m_cPresetMoveCount, MAX_MOVES);
        std::memcpy(list, c.m_Control.m_pPresetMoves, sizeof(TMove) * n);
    } else {
        // The node's own kind or a wider one; the dispatcher hands the flag to kinds 1 and 2 only.
        n = std::min<int>(DispatchCandidateMoveListFFM<1>(*node, kind, list, bKnightChecks), MAX_MOVES);
    }

    // 8. Deep nodes are evaluated first; a settled evaluation has proved the node.
    if (std::min(b, p) >= 13) {
        int settled = 0;
        uint8_t marked = 0;
        n = EvaluateCandidateMoves(node, n, list, &settled, &marked, 0, nullptr);
        if (settled != 0)
            return RESULT_MATE;
    }

    // 9. The ply's move list is published; no move, no mate.
    TPlyListScope listScope(c, p, list);
    RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(n));
    RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));
    if (n == 0)
        return RESULT_NO_MATE;

    // Its "no mate" is never proof: the caller acts on mates only. So a stopped search answers
    // no mate, and the mates it proved before the stop still count.
    for (int i = 0; i < n; ++i) {
        // 10.1 The node poll.
        if (RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return RESULT_NO_MATE;
        // Like every FindForcedMate search, it waits out a pause in 10-ms steps.
        const int poll = PollEngineState(node, list, n, i, true, true, 10);
        if (poll == POLL_MATE)
            return RESULT_MATE;
        if (poll == POLL_NO_MATE)
            return RESULT_NO_MATE;

        // 10.2-10.3
        TChessboard* after = node->CopyToNextSlot();
        TMove move = list[i];
        if (!after->MakeWhiteMove(move))
            continue;
        c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(i));
        if (IsRepetitionWithinStipulation(*after))
            continue;

        // 10.4
        const bool bCheck = after->m_cBlackKingCheck != -1;
        if (bCheck && !after->CanBlackAnswerCheck()) {
            return RecordMateInTemporaryRegister(*node, b);
        }
        TMove replies[FFM_SEQUENTIAL_REPLY_ROOM];
        int replyCount = 0;
        if (!GenerateBlackRepliesFFM(*after, replies, replyCount, FFM_SEQUENTIAL_REPLY_ROOM))
            continue; // too many to search them all: no mate claimed

        // 10.5 The reply filter; a negative answer refutes White's move here.
        if (replyCount > 1 && p >= 4) {
            replyCount = FilterDefences<true, false, false>(after, replyCount, replies);
            if (replyCount < 0)
                continue;
            // A skip request that came in meanwhile answered the filter's searches: keep them all.
            if (IsSkipRequestPendingBelow(*node) && !GenerateBlackRepliesFFM(*after, replies, replyCount, FFM_SEQUENTIAL_REPLY_ROOM))
                continue;
        }

        // 10.6-10.7
        const uint16_t q = after->m_shPliesLeft;
        TPlyListScope replyScope(c, q, replies);
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[q], static_cast<uint8_t>(replyCount));
        RelaxedStore(c.m_Pass.m_pPlyMoveList[q], static_cast<TMove*>(replies));
        int legal = 0;
        bool bFails = false;
        bool bBeyondBudget = false; // a reply mated only within its plies left
        for (int j = 0; j < replyCount && !bFails; ++j) {
            TChessboard* reply = after->CopyToNextSlot();
            TMove r = replies[j];
            const int8_t verdict = reply->MakeBlackMove(r, false);
            if (verdict == 0)
                continue;
            ++legal;
            if (verdict < 0) {
                bFails = true;
                break;
            }
            c.m_Pass.StartPlyMove(q, static_cast<uint8_t>(j));
            if (IsRepetitionWithinStipulation(*reply)) {
                bFails = true;
                break;
            }
            c.m_Control.m_bFFMMateBeyondBudget = 0;
            int8_t result = FindMateFFMSequential<nKind>(reply, static_cast<uint16_t>(budget - 1));
            if constexpr (nKind == 2) {
                if (result == RESULT_NO_MATE && bKnightChecks) {
                    const uint8_t savedKind = c.m_Control.m_cFindForcedMateKind;
                    c.m_Control.m_cFindForcedMateKind = 3;
                    reply->m_nHeuristicParams = reply->ComputeHeuristicParams();
                    c.m_Control.m_bFFMMateBeyondBudget = 0;
                    result = FindMateFFMSequential<3>(reply, static_cast<uint16_t>(budget - 1));
                    c.m_Control.m_cFindForcedMateKind = savedKind;
                }
            }
            // A mate the served skip request may have answered for a deeper defence is undecided.
            if (ServeSkipAfterCall(*node) && result == RESULT_MATE)
                result = RESULT_DOUBTFUL;
            if (result == RESULT_MATE) {
                bBeyondBudget = bBeyondBudget || c.m_Control.m_bFFMMateBeyondBudget != 0;
                continue;
            }
            if (result != RESULT_NO_MATE) {
                bFails = true; // an unproven mate answers no reply
            } else if (TryCaptureFallback<false>(*node, *after, *reply)) {
                // This reply is mated (over its plies left); the ones after it still have to be.
                bBeyondBudget = true;
                continue;
            } else {
                bFails = true;
            }
        }
        if (!bFails && (bCheck || legal > 0)) {
            c.m_Control.m_bFFMMateBeyondBudget = bBeyondBudget ? 1 : 0;
            return RecordMateInTemporaryRegister(*node, bBeyondBudget ? p : b);
        }
        // Otherwise refuted, or stalemate.
    }
    return RESULT_NO_MATE;
}

template int8_t FindMateFFMSequential<2>(TChessboard*, uint16_t);
template int8_t FindMateFFMSequential<3>(TChessboard*, uint16_t);
