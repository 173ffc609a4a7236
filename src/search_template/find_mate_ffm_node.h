// The FindMateFFM node: does White force mate from the node within min(2 x budget - 1, plies
// left) plies, playing only the candidate moves of the node's FindForcedMate kind against the
// replies the filter leaves? Included only by the instance translation units
// (find_mate_ffm_kind<K>.cpp); callers include find_mate_ffm.h.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "problems/repetition.h"
#include "search/ffm/ffm_search.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"
#include "search_template/ffm_level.h"
#include "search_template/ffm_node_phases.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <algorithm>
#include <cstdint>

namespace ffm_node {

// Room for a list the builders fill up to MAX_MOVES, or Black's moves appended figure by figure.
constexpr int LIST_ROOM = MAX_MOVES + 32;

} // namespace ffm_node

template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t shMoveBudget)
{
    static_assert(nKind <= 9 && nVerifyHeuristics >= -1 && nVerifyHeuristics <= 1);
    // The root node of the kind-2 search of kinds 7-9: no budget, no pre-check, its replies
    // searched by the depth-11 kind-2 node.
    constexpr bool bKindTwoRoot = nQuickerMateDepth == -11;
    static_assert(!bKindTwoRoot || (nKind == 2 && !bLogMoves && bUseTemporaryRegister && !bLimitDepthAfterQueenMove));
    constexpr int16_t nChildDepth = bKindTwoRoot ? int16_t{11} : nQuickerMateDepth;
    constexpr bool bRetriesAsKindThree = nKind <= 2;
    constexpr bool bHandsOverToKindTwo = nKind >= 7;
    // The bounded heuristic probes (depths 0 and 3) work with budgets far below the fan-out's;
    // depth 0 also leaves out the candidate evaluation and the per-ply display.
    constexpr bool bMaySplit = nQuickerMateDepth == 9 || nQuickerMateDepth == 11 || bKindTwoRoot;
    constexpr bool bEvaluates = nQuickerMateDepth != 0;
    constexpr bool bShowsPlies = nQuickerMateDepth != 0;
    using ffm_node::LIST_ROOM;

    if constexpr (bKindTwoRoot)
        shMoveBudget = FFM_UNLIMITED_BUDGET;
    TAnalysisContext& c = *node->m_pAnalysisContext;
    const uint16_t p = node->m_shPliesLeft;
    const uint16_t b = static_cast<uint16_t>(2 * shMoveBudget - 1);
    const uint16_t reach = std::min(b, p);

    // A worker's top node takes its dealt slice; the flag is consumed whatever happens next.
    TFFMPreset preset;
    preset.m_bPending = c.m_Control.m_cPresetMovesPending != 0;
    c.m_Control.m_cPresetMovesPending = 0;
    if (preset.m_bPending) {
        preset.m_cCount = c.m_Control.m_cPresetMoveCount;
        preset.m_pMoves = c.m_Control.m_pPresetMoves;
    }

    // The short-plies branch: mate in one, or within three plies (on a copy held to three
    // plies when only the budget is short).
    if (reach <= 3) {
        // Every node the template searches counts, as in FindMate after its register look-ups;
        // the quicker-mate probes' positions stay out.
        if (c.m_Control.m_cUncountedNesting == 0)
            AddNodeToCount(c, *node->m_pProblem);
        const bool bMate = node->HasWhiteMateInOne() || (reach == 3 && HasWhiteMateInTwoWithinThreePlies(*node));
        if constexpr (bLogMoves)
            node->LogResult(bMate || b >= p ? static_cast<int8_t>(bMate ? RESULT_MATE : RESULT_NO_MATE) : RESULT_END_OF_FFM_DEPTH);
        return bMate ? RESULT_MATE : RESULT_NO_MATE;
    }

    auto storeMate = [node](uint16_t bound) -> int8_t {
        if constexpr (bUseTemporaryRegister) {
            return RecordMateInTemporaryRegister(*node, bound);
        } else {
            (void)node;
            (void)bound;
            return RESULT_MATE;
        }
    };

    if constexpr (bUseTemporaryRegister) {
        const int8_t answer = LookUpTemporaryRegisterFFM(*node, b);
        if (answer != REGISTER_OPEN)
            return answer == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
    }
    if (c.m_Control.m_cUncountedNesting == 0)
        AddNodeToCount(c, *node->m_pProblem);

    TFFMBuilderFlags flags;
    uint16_t shPreCheckBound = 0;
    // The logging entry searches of kinds 0-6 note the tick wherever a report is due, so it marks
    // the search's own progress even without a display; the other logging instances and those of
    // kinds 1 and 3 note it only when they reported. The kind-4 and kind-9 workers never note it:
    // their logging copies differ from the others only by the log.
    constexpr bool bLoggingEntry =
        bLogMoves && nKind <= 6 && bUseTemporaryRegister && !bLimitDepthAfterQueenMove && nQuickerMateDepth == 9;
    constexpr TProgressTick eTick = bLoggingEntry                              ? TProgressTick::WhenDue
                                    : (bLogMoves && nKind != 4 && nKind != 9) || nKind == 1 || nKind == 3 ? TProgressTick::WhenReported
                                                                            : TProgressTick::Never;
    if (RunQuickerMatePreCheckFFM<nVerifyHeuristics, nQuickerMateDepth>(*node, b, flags, shPreCheckBound, eTick))
        return storeMate(shPreCheckBound);

    if constexpr (bHandsOverToKindTwo) {
        // The search of kind 2 goes first after White took the black queen: narrower, so a mate
        // in the changed position is found at lower cost. It never logs.
        if (IsKindTwoSiblingSearchDue(*node) &&
            FindMateFFM<2, false, nVerifyHeuristics, bUseTemporaryRegister, false, nQuickerMateDepth>(node, shMoveBudget) ==
                RESULT_MATE)
            return RESULT_MATE;
    }

    bool bKnightCheckRepetition = false;
    if constexpr (bRetriesAsKindThree)
        bKnightCheckRepetition = node->IsRepetitionAfterWhiteKnightChecks(8);

    TMove list[LIST_ROOM];
    uint8_t count = BuildCandidateListFFM<nKind, nVerifyHeuristics>(*node, flags, bKnightCheckRepetition, preset, list);
    // The reason is the moves log's: only the logging members write it.
    if constexpr (bLogMoves)
        if (!preset.m_bPending && count == 0)
            c.m_Control.m_nDoubtfulReason = static_cast<int32_t>(SH_FINDFORCEDMATE);
    if constexpr (bEvaluates) {
        if (reach >= 13 && EvaluateCandidateListFFM(*node, b, list, count)) {
            // The tablebase proved a mate within the plies left, not within the budget.
            c.m_Control.m_bFFMMateBeyondBudget = b < p ? 1 : 0;
            return RESULT_MATE;
        }
    }

    if constexpr (bMaySplit) {
        if (MaySplitNodeFFM(*node, shMoveBudget, preset.m_bPending, count)) {
            const int8_t split = StartMultithreadingLevelFFM<nKind, bLogMoves, nVerifyHeuristics, bUseTemporaryRegister,
                                                             bLimitDepthAfterQueenMove, nQuickerMateDepth>(
                node, count, list, shMoveBudget);
            // A split whose workers could not run (or failed) leaves the node to search itself.
            if (split != RESULT_NOT_SPLIT)
                return split == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
        }
    }

    // The display reads the list while it is searched, and forgets it when the frame ends.
    const TPlyListScope listScope(c, p, list);
    if constexpr (bShowsPlies) {
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], count);
        RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));
    }
    if (count == 0) {
        if constexpr (bLogMoves)
            node->LogResult(RESULT_DOUBTFUL);
        return RESULT_NO_MATE;
    }

    TMove replies[FFM_REPLY_ROOM];
    for (int i = 0; i < count; ++i) {
        if (IsEnginePollDueFFM(*node)) {
            const int poll = PollEngineStateFFM(node, list, count, i);
            if (poll == POLL_MATE)
                return RESULT_MATE;
            if (poll == POLL_NO_MATE)
                return RESULT_NO_MATE;
        }

        TChessboard* after = node->CopyToNextSlot();
        // Made on the entry itself: the list the thread peek reads carries the en-passant mark in
        // the entry's value byte.
        if (!after->MakeWhiteMove(list[i]))
            continue;
        const bool bCheck = after->m_cBlackKingCheck != -1;
        if constexpr (nKind == 0)
            if (!bCheck)
                continue;
        if constexpr (bShowsPlies)
            c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(i));
        if constexpr (bLogMoves)
            after->LogMove(&list[i], true);
        if (after->GetRepetitionPly() != 0)
            continue;

        if (bCheck && !after->CanBlackAnswerCheck()) {
            // The mate is stored before its line is written, as at every mating move.
            storeMate(b);
            if constexpr (bLogMoves)
                after->LogResult(RESULT_MATE);
            return RESULT_MATE;
        }

        int replyCount = 0;
        if (!GenerateBlackRepliesFFM(*after, replies, replyCount))
            continue; // too many to search them all: no mate claimed
        if (replyCount >= 2 && p >= 4) {
            replyCount = FilterRepliesFFM<nVerifyHeuristics, bLogMoves>(after, replyCount, replies);
            if (replyCount < 0)
                continue;
            // A skip request that came in meanwhile answered the filter's searches: keep them all.
            if (IsSkipRequestPendingBelow(*node) && !GenerateBlackRepliesFFM(*after, replies, replyCount))
                continue;
        }
        const uint16_t q = after->m_shPliesLeft;
        const TPlyListScope replyScope(c, q, replies);
        if constexpr (bShowsPlies) {
            RelaxedStore(c.m_Pass.m_cPlyMoveCount[q], static_cast<uint8_t>(replyCount));
            RelaxedStore(c.m_Pass.m_pPlyMoveList[q], static_cast<TMove*>(replies));
        }

        int made = 0;
        bool bFails = false;
        // Some reply was mated only within its plies left: so is the White move.
        bool bBeyondBudget = false;
        for (int j = 0; j < replyCount; ++j) {
            TChessboard* reply = after->CopyToNextSlot();
            TMove answer = replies[j];
            const int8_t verdict = reply->MakeBlackMove(answer, false);
            if (verdict == 0)
                continue;
            ++made;
            if (verdict < 0) {
                bFails = true;
                break;
            }
            if constexpr (bShowsPlies)
                c.m_Pass.StartPlyMove(q, static_cast<uint8_t>(j));
            uint16_t childBudget = bKindTwoRoot ? uint16_t{0x7FFE} : static_cast<uint16_t>(shMoveBudget - 1);
            if constexpr (bLogMoves)
                reply->LogMove(&replies[j], true);
            if constexpr (bLimitDepthAfterQueenMove)
                childBudget = GetReplyBudgetAfterWhiteMove(*node, *after, shMoveBudget);
            if (reply->GetRepetitionPly() != 0) {
                bFails = true;
                break;
            }

            c.m_Control.m_bFFMMateBeyondBudget = 0;
            int8_t result = FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, bUseTemporaryRegister, bLimitDepthAfterQueenMove,
                                        nChildDepth>(reply, childBudget);
            if constexpr (bRetriesAsKindThree) {
                if (result != RESULT_MATE && bKnightCheckRepetition) {
                    const uint8_t savedKind = c.m_Control.m_cFindForcedMateKind;
                    c.m_Control.m_cFindForcedMateKind = 3;
                    reply->m_nHeuristicParams = reply->ComputeHeuristicParams();
                    c.m_Control.m_bFFMMateBeyondBudget = 0;
                    result = FindMateFFM<3, bLogMoves, nVerifyHeuristics, bUseTemporaryRegister, bLimitDepthAfterQueenMove,
                                         nChildDepth>(reply, childBudget);
                    c.m_Control.m_cFindForcedMateKind = savedKind;
                }
            }
            // A mate the served skip request may have answered for a deeper defence proves nothing.
            if (ServeSkipAfterCall(*node) && result == RESULT_MATE)
                result = RESULT_NO_MATE;
            if (result == RESULT_MATE) {
                bBeyondBudget = bBeyondBudget || c.m_Control.m_bFFMMateBeyondBudget != 0;
                continue;
            }
            // The reply escaped: after White took the queen or Black's last officers, the
            // unrestricted search may still mate it. That answers this reply only; the replies
            // after it are still to be refuted before the White move counts as a mate. Its
            // mate is proven over the reply's plies left, whatever the budget. A doubtful,
            // repeated or cut reply is not an escape: it gives the White move up.
            if (result == RESULT_NO_MATE && TryCaptureFallback<bLogMoves>(*node, *after, *reply)) {
                bBeyondBudget = true;
                continue;
            }
            bFails = true;
            break;
        }
        if (!bFails && (bCheck || made > 0)) {
            storeMate(bBeyondBudget ? p : b);
            c.m_Control.m_bFFMMateBeyondBudget = bBeyondBudget ? 1 : 0;
            if constexpr (bLogMoves)
                after->LogResult(RESULT_MATE);
            return RESULT_MATE;
        }
        // Refuted, stalemate, or every reply refused or filtered away without check.
    }
    if constexpr (bLogMoves)
        node->LogResult(RESULT_DOUBTFUL);
    return RESULT_NO_MATE;
}
