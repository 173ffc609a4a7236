// The body of the FindForcedMate root-move loop, for the translation units that instantiate it.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "filters/filter_defences.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"
#include "search_template/ffm_node_phases.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/find_mate_root_ffm.h"

#include <algorithm>
#include <cstring>

namespace root_ffm {

// While the loop runs, the root ply's per-ply entries may show the loop's own list (after a
// reordering skip request); on the way out the pass's list comes back.
class TRootPlyRestore {
public:
    TRootPlyRestore(TAnalysisContext& context, uint16_t plies, const TMove* list);
    ~TRootPlyRestore();
    TRootPlyRestore(const TRootPlyRestore&) = delete;
    TRootPlyRestore& operator=(const TRootPlyRestore&) = delete;

private:
    TAnalysisContext& m_Context;
    uint16_t m_shPlies;
    const TMove* m_pList;
    TMove* m_pSavedList = nullptr;
    uint8_t m_cSavedCount = 0;
};

} // namespace root_ffm

template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>
uint8_t FindMateRootFFM(TChessboard* root, uint16_t)
{
    static_assert(nKind <= 9);
    static_assert(nVerifyHeuristics >= -1 && nVerifyHeuristics <= 1);
    using namespace root_ffm;
    constexpr bool bFilterFlavour1 = nVerifyHeuristics == 1;
    constexpr uint8_t nBuilderFlavour = FFMListFlavour(nKind, FFMFlavour(nVerifyHeuristics));
    constexpr int16_t nQuickerMateDepth = nKind >= 7 ? 11 : 9;

    TAnalysisContext& c = *root->m_pAnalysisContext;
    const uint16_t P = root->m_shPliesLeft;
    // The loop's budget is not passed on: the entry searches get the widest budget a node's
    // replies can have, the queen-capture search of kinds 7-9 the dispatchers' budget.
    constexpr uint16_t shEntryBudget = ROOT_FFM_BUDGET - 1;

    // Entry: the preset list is taken once; the root move is read once.
    const bool bPreset = c.m_Control.m_cPresetMovesPending != 0;
    c.m_Control.m_cPresetMovesPending = 0;
    const TMove rootMove = c.m_Control.m_FFMRootMove;
    bool bKnightChecks = false;
    if constexpr (nKind <= 2)
        bKnightChecks = root->IsRepetitionAfterWhiteKnightChecks(8);
    if constexpr (nKind >= 7) {
        // Its own list is built: the preset flag is already clear.
        // The node's hand-over test: White's last move took the black queen.
        if (IsKindTwoSiblingSearchDue(*root) &&
            FindMateFFM<2, false, nVerifyHeuristics, true, false, -11>(root, ROOT_FFM_BUDGET) > 0)
            return 1;
    }

    TMove list[MAX_MOVES];
    int n;
    if (bPreset) {
        n = std::min<int>(c.m_Control.m_cPresetMoveCount, MAX_MOVES);
        if (n > 0)
            std::memcpy(list, c.m_Control.m_pPresetMoves, sizeof(TMove) * n);
    } else {
        n = BuildRootMoveListFFM<nKind, nBuilderFlavour>(*root, list, &rootMove, bKnightChecks);
    }
    if (n == 0) {
        if constexpr (bLogMoves) {
            if (!bPreset)
                c.m_Control.m_nDoubtfulReason = static_cast<int32_t>(SH_FINDFORCEDMATE);
            root->LogResult(RESULT_DOUBTFUL);
        }
        return 0;
    }

    TRootPlyRestore rootPly(c, P, list);
    for (int j = 0; j < n; ++j) {
        if (!AreMovesEqual(list[j], rootMove))
            continue;
        // The nodes' poll: a skip request two or more plies above the root gives 0, one ply
        // above 1; one at the root's ply may reorder the list and step j back.
        const int poll = PollEngineStateFFM(root, list, n, j);
        if (poll == POLL_MATE)
            return 1;
        if (poll == POLL_NO_MATE)
            return 0;

        // White's root move.
        TChessboard* after = root->CopyToNextSlot();
        // Made on the entry itself: a list shown at the root's ply carries the en-passant mark
        // in the entry's value byte.
        TMove& move = list[j];
        if (!after->MakeWhiteMove(move))
            continue;
        const bool bCheck = after->m_cBlackKingCheck != -1;
        if constexpr (nKind == 0) {
            if (!bCheck)
                continue;
        }
        if constexpr (bLogMoves)
            after->LogMove(&move, true);
        if (after->GetRepetitionPly() != 0)
            continue;
        if (bCheck && !after->CanBlackAnswerCheck()) {
            RecordMateInTemporaryRegister(*root, P);
            if constexpr (bLogMoves)
                after->LogResult(RESULT_MATE);
            return 1;
        }

        // Black's replies.
        TMove replies[FFM_REPLY_ROOM];
        int count = 0;
        if (!GenerateBlackRepliesFFM(*after, replies, count))
            continue; // too many to search them all: no mate claimed
        if (count >= 2 && P >= 4) {
            count = FilterDefences<bFilterFlavour1, bLogMoves, false>(after, count, replies);
            if (count < 0)
                continue;
            // A skip request that came in meanwhile answered the filter's searches: keep them all.
            if (IsSkipRequestPendingBelow(*root) && !GenerateBlackRepliesFFM(*after, replies, count))
                continue;
        }
        const uint16_t q = after->m_shPliesLeft;
        TPlyListScope replyScope(c, q, replies);
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[q], static_cast<uint8_t>(count));
        RelaxedStore(c.m_Pass.m_pPlyMoveList[q], static_cast<TMove*>(replies));

        int made = 0;
        bool bFails = false;
        for (int r = 0; r < count; ++r) {
            TChessboard* reply = after->CopyToNextSlot();
            TMove answer = replies[r];
            const int8_t verdict = reply->MakeBlackMove(answer, false);
            if (verdict == 0)
                continue;
            ++made;
            if (verdict < 0) {
                bFails = true;
                break;
            }
            c.m_Pass.StartPlyMove(q, static_cast<uint8_t>(r));
            if constexpr (bLogMoves)
                reply->LogMove(&answer, true);
            if (reply->GetRepetitionPly() != 0) {
                bFails = true;
                break;
            }
            int8_t result = FindMateFFM<nKind, bLogMoves, nVerifyHeuristics, true, false, nQuickerMateDepth>(reply, shEntryBudget);
            if constexpr (nKind <= 2) {
                if (result == RESULT_NO_MATE && bKnightChecks) {
                    const uint8_t savedKind = c.m_Control.m_cFindForcedMateKind;
                    c.m_Control.m_cFindForcedMateKind = 3;
                    reply->m_nHeuristicParams = reply->ComputeHeuristicParams();
                    result = FindMateFFM<3, bLogMoves, nVerifyHeuristics, true, false, 9>(reply, shEntryBudget);
                    c.m_Control.m_cFindForcedMateKind = savedKind;
                }
            }
            // A mate the served skip request may have answered for a deeper defence proves nothing.
            if (ServeSkipAfterCall(*root) && result == RESULT_MATE)
                result = RESULT_NO_MATE;
            if (result == RESULT_MATE)
                continue;
            // A stopped or doubtful search proves nothing; a fallback mate answers its own reply.
            if (result == RESULT_NO_MATE && TryCaptureFallback<bLogMoves>(*root, *after, *reply))
                continue;
            bFails = true;
            break;
        }
        if (bFails)
            continue;
        if constexpr (nKind != 0) {
            if (!bCheck && made == 0)
                continue; // stalemate
        }
        RecordMateInTemporaryRegister(*root, P);
        if constexpr (bLogMoves)
            after->LogResult(RESULT_MATE);
        return 1;
    }
    if constexpr (bLogMoves)
        root->LogResult(RESULT_DOUBTFUL);
    return 0;
}
