/*
 * Decides at one Black-to-move node whether White mates after each reply, sending a reply through
 * progressively deeper means until one settles it. Replies are listed, filtered when enough plies
 * remain, then made one at a time on the next slot's board, where the temporary register, the
 * quicker-mate probe and FindMate are asked in that order. Variant 2 leaves at the first reply
 * that holds, while variant 1 at its root goes on and joins the outcomes in flags. The analysis
 * context carries the current move lists and repetition plies between levels; the problem object
 * holds the marked defences and the engine state that can stop the loop.
 */
#include "search/node/level_searches.h"

#include "board/geometry.h"
#include "board/move_text.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "filters/filter_defences.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"
#include "search/search_support.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The timing of one examined reply: disposed of (an entry of the statistics unless cancelled)
// on every way out of the reply's examination.
class TReplyTiming {
public:
    ~TReplyTiming() { Dispose(); }
    void Start(const TMove& reply, TChessProblem& problem, TMoveStatistics* list)
    {
        // A record still held is handed over first, so starting again cannot lose the earlier
        // entry.
        Dispose();
        // Node count and clock are taken as starting values; both flags begin at 0 and are set
        // later by MarkQuickMate and Cancel.
        m_pRecord = new TReplyTimingRecord{reply, &problem, list, problem.Solving().m_nNodeCount2.load(std::memory_order_relaxed),
                                           GetTickCount32(), 0, 0};
    }
    void MarkQuickMate()
    {
        if (m_pRecord)
            m_pRecord->m_bQuickMate = 1;
    }
    void Cancel()
    {
        if (m_pRecord)
            m_pRecord->m_bCancelled = 1;
    }
    void Dispose()
    {
        // The pointer is cleared after the hand-over because the destructor calls this again and
        // must not pass the same record twice.
        RecordFindMateMoveStatistics(m_pRecord);
        m_pRecord = nullptr;
    }

private:
    TReplyTimingRecord* m_pRecord = nullptr;
};

// The callback is optional, and without one no text is built. The board passed in is the node
// before the reply, since the move text is formed from the position the move starts in.
void ReportRefutation(TChessProblem& problem, const TChessboard& board, const TMove& reply)
{
    if (!problem.m_pfnAnswerFound)
        return;
    char text[MOVE_TEXT_SIZE + 1];
    FormatRootMove(board, reply, text);
    problem.m_pfnAnswerFound(reply, text, problem.m_nNumber, &problem.m_sDescription);
}

} // namespace

template <int nVariant, bool bLogMoves>
int8_t FindMateDefenceVariant(TChessboard* board)
{
    static_assert(nVariant == 1 || nVariant == 2);
    constexpr bool bVariant1 = nVariant == 1;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    TChessProblem& P = *board->m_pProblem;
    const uint16_t p = board->m_shPliesLeft;
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    uint16_t* repetition = c.m_Pass.m_shRepetitionPlies;

    // 1. Entry wait of a paused scheduler worker.
    while (RelaxedLoad(c.m_Control.m_cThreadControl) != 0) {
        // Control values of 2 and above end the step at once; a value of 1 keeps it waiting in 10
        // ms sleeps. The engine state is read anew in each round, so a stop also reaches a paused
        // worker.
        if (RelaxedLoad(c.m_Control.m_cThreadControl) >= 2 || TEngineStateView::Read(P).StopsThread(thread))
            return RESULT_NO_MATE;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 2. No plies left.
    const bool bInCheck = board->m_cBlackKingCheck != -1;
    // With no plies left only a finished mate counts: Black must be in check with no answer. A
    // stalemate is therefore no mate here.
    if (p == 0)
        return bInCheck && !board->CanBlackAnswerCheck() ? RESULT_MATE : RESULT_NO_MATE;

    // 3. Variant 1 keeps statistics per examined reply; they choose the defence to show, on
    // every way out.
    struct TStatistics {
        std::unique_ptr<TMoveStatistics> m_pList;
        // The reply's timing object lives in the loop body and is destroyed before this one, so on
        // an early return its entry is already handed over when the best defence is selected.
        ~TStatistics()
        {
            if (m_pList)
                m_pList->SelectBestDefence();
        }
        // Once a reply holds, or the filter settles the node, the collected entries no longer
        // describe a mate, so they are dropped and the destructor works on an empty list.
        void Clear()
        {
            if (m_pList)
                m_pList->m_vEntries.clear();
        }
    } statistics;
    if constexpr (bVariant1) {
        statistics.m_pList = std::make_unique<TMoveStatistics>();
        statistics.m_pList->m_pProblem = &P;
        statistics.m_pList->m_bUnique = 0;
    }
    // Variant 1 called with another ply count is not the root: it then returns at its first
    // refutation like variant 2.
    const bool bAtRoot = bVariant1 && p == c.m_Control.m_shDefenceRootPlies;
    bool bLegal = false, bRefutation = false, bDoubtful = false, bRepetition = false;

    // 4. The reply list.
    TMove list[MAX_MOVES];
    TPlyListScope listScope(c, p, list);
    int count = 0;
    uint8_t cursor = 0;
    bool bMore = false;
    // Check replies come as one complete list at any depth. Below four plies the replies otherwise
    // arrive one figure at a time, so an early refutation saves generating the rest; from four
    // plies on the whole list is needed because the filter below works on it.
    if (bInCheck) {
        count = board->GenerateBlackCheckReplies(list);
    } else if (p < 4) {
        bMore = NextBlackFigureMoves(*board, list, count, cursor);
    } else {
        for (uint8_t field = 0; field < 64; ++field)
            if (board->m_cFields[field] & FIGURE_BLACK)
                count += board->GenerateBlackFigureMoves(field, list + count);
    }
    if (p >= 4) {
        int filtered;
        if constexpr (bVariant1)
            filtered = FilterDefences<true, bLogMoves, true, false>(board, count, list);
        else
            // The same filter with the log on or off: logging never changes which defences run.
            filtered = FilterDefencesBasic<true, bLogMoves>(board, count, list);
        // Negative values are verdicts on the node and not counts, so they must be handled before
        // the value is used as the list length.
        if (filtered < 0) {
            // 9. The filter's verdict on the node.
            statistics.Clear();
            // A scheduler switch that concerns this thread overrides the verdict when the
            // deepening root has fewer plies than the scheduler's ply.
            const TEngineStateView v = TEngineStateView::Read(P);
            if (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(thread) && c.m_Evaluation.m_pDeepeningRoot &&
                c.m_Evaluation.m_pDeepeningRoot->m_shPliesLeft < P.Solving().m_shSchedulerPly.load(std::memory_order_relaxed))
                return RESULT_NO_MATE;
            if (filtered <= RESULT_REPETITION) {
                // The repetition reaches above this node only if its ply is greater than p. With p
                // = 8 and repetition[7] = 12 the 12 is copied to slot 8 for the level above; with
                // 8 or less the node is merely doubtful.
                if (repetition[p - 1] > p) {
                    repetition[p] = repetition[p - 1];
                    // The clamp comes before the narrowing: -130 would wrap to 126, which a caller
                    // would read as a mate.
                    return static_cast<int8_t>(std::max(filtered, -128));
                }
                return RESULT_DOUBTFUL;
            }
            const int8_t result = filtered == -2 ? RESULT_NO_MATE : RESULT_DOUBTFUL;
            if constexpr (bLogMoves)
                board->LogResult(result);
            return result;
        }
        count = filtered;
        // 5. A queen-versus-rook pin at the first Black move of the line.
        if (p + 1 == board->m_shPliesAtRoot)
            RecordQueenVersusRookPin(board);
    }
    // With a one-colour bit set Black may also pass, written as a king move onto its own field. It
    // is added after the filter has run, so the filter does not see it, and it is left out in
    // check, where a pass cannot answer the check.
    auto appendPass = [&] {
        if ((board->m_cCaptures & 3) != 0 && !bInCheck && count < MAX_MOVES) {
            const uint8_t king = static_cast<uint8_t>(board->BlackKingField());
            list[count++] = TMove{king, king, 0, 0};
        }
    };
    appendPass();

    for (;;) {
        // The list and its length are published again for each stage, because a new stage brings
        // other moves.
        RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
        for (int i = 0; i < count; ++i) {
            // 6.1 The engine poll.
            if (PollEngineState(board, list, count, i, false, true) != POLL_GO_ON)
                return RESULT_NO_MATE;
            const TMove reply = list[i];
            // 6.2 A refutation known from an earlier pass is skipped; the defence chosen for
            // display is examined again.
            if (bAtRoot) {
                // The promotion figure is compared as well as the move, so a queen and a knight
                // promotion on the same fields remain two different defences.
                bool bListed = false;
                for (size_t k = 0; k < P.Solving().m_vDefenceMoves.size() && !bListed; ++k)
                    bListed = IsSameMove(P.Solving().m_vDefenceMoves[k], reply) &&
                              (P.Solving().m_vDefenceMoves[k].m_cPromotion & FIGURE_TYPE_MASK) == (reply.m_cPromotion & FIGURE_TYPE_MASK);
                if (bListed && !P.RemoveMarkedDefenceMove(reply)) {
                    // The skipped reply still decides the verdict: without this flag a pass that
                    // skips the sole refutation would end in a mate.
                    bRefutation = true;
                    continue;
                }
            }
            // 6.3 - 6.4
            TChessboard* copy = board->CopyToNextSlot();
            // The move is made from a second copy, so that the marks, the report and the
            // statistics keep the reply as it was generated.
            TMove made = reply;
            // The result has three cases: 0 is an illegal reply and is passed over, a positive one
            // is playable, a negative one means that White can no longer mate.
            const int8_t result = copy->MakeBlackMove(made, p >= 4);
            if (result == 0)
                continue;
            bLegal = true;
            c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(i));
            TReplyTiming timing;
            if constexpr (bVariant1)
                timing.Start(reply, P, statistics.m_pList.get());
            if constexpr (bLogMoves)
                copy->LogMove(&made, result > 0);
            // 6.5 White can no longer mate after the reply.
            if (result < 0) {
                if constexpr (!bVariant1) {
                    return RESULT_NO_MATE;
                } else {
                    // At the root the loop is not left here, so that the remaining replies are
                    // examined too; the flag already fixes the verdict taken after the loop.
                    P.MarkDefenceMove(reply, false);
                    bRefutation = true;
                    statistics.Clear();
                    timing.Cancel();
                    if (!bAtRoot)
                        return RESULT_NO_MATE;
                }
            }
            // 6.6
            if ((board->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && !copy->MatchesQueenVersusRookPattern()) {
                // The parent's bit was copied to the child and holds there only while the pattern
                // matches. The parameters are part of the register look-up, so they are computed
                // again whenever the bits change.
                copy->m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
                copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
            }
            // 7. One-colour play.
            if (board->m_cPass == 1)
                ReduceToOneColourPlay(copy);

            bool bMated = false;
            bool bSearch = true;
            bool bStoredMate = false; // the register settled the reply: no mate of ours to read
            // Read after the reduction to one-colour play, which works on the same copy; the
            // probes below depend on the mode being 0.
            const uint8_t mode = copy->m_cCaptures & 3;
            if (p > 2) {
                // 8. The temporary register.
                if (copy->MayUseTemporaryRegister()) {
                    const int8_t answer = static_cast<int8_t>(copy->LookUpTemporaryRegisterUnguarded(copy->m_shPliesLeft));
                    // A stored 0 or -1 settles the whole node, since one unmated reply is enough.
                    // From pass 2 on a doubtful answer is not accepted and the reply is searched.
                    if ((answer == 0 || answer == -1) && !(answer == -1 && board->m_cPass >= 2)) {
                        if constexpr (bLogMoves) {
                            c.m_Control.m_nDoubtfulReason = answer;
                            copy->LogResult(static_cast<int8_t>(answer));
                        }
                        return static_cast<int8_t>(answer);
                    }
                    if (answer == 1) {
                        if (!P.m_bBlackDefenceRunning) {
                            bMated = true;
                            bSearch = false;
                            bStoredMate = true;
                            if constexpr (bLogMoves)
                                copy->LogText("Mate found (pos.in temp.reg.)");
                        } else {
                            bool bAfresh = false;
                            if constexpr (bVariant1) {
                                const uint16_t q = copy->m_shPliesLeft;
                                int shortest = q <= 1 ? 1 : q;
                                // With q = 1 the subtraction below would wrap to 65535 in the
                                // unsigned type, so the shorter depths are asked only above 1.
                                if (q > 1) {
                                    const int16_t known = P.Solving().m_TemporaryRegister.GetShortestMate(
                                        static_cast<uint16_t>(q - 2), *copy, copy->m_nSpecialHeuristics, copy->m_nHeuristicParams);
                                    if (known > 0)
                                        shortest = known;
                                }
                                // For q = 15 and a stored mate at 9 plies, 9 is within 11 and the
                                // reply is marked as quickly mated. With no shorter mate known, 15
                                // exceeds both limits and the probe is tried; if it succeeds, the
                                // stored answer is set aside and step 10 settles the reply.
                                if (shortest <= ((board->m_shNodeFlags & 0x20) ? 13 : 11))
                                    timing.MarkQuickMate();
                                else if (!(copy->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && mode == 0 &&
                                         LookForQuickerMateAdaptive<2>(copy))
                                    bAfresh = true;
                            }
                            // Inside a quicker-mate probe the stored mate is taken without adding
                            // node counts, as the second call is then not made. Otherwise it
                            // counts only if that call succeeds; if not, the reply goes on to the
                            // probe and the search.
                            if (!bAfresh && (c.m_Heuristics.m_cQuickerMateNesting != 0 ||
                                             P.AddNodeCountOfAnalysedPosition(copy->m_cFields, copy->m_nSpecialHeuristics,
                                                                              copy->m_nHeuristicParams, c.m_Control.CountsNodes(),
                                                                              c.m_Control.CountsProof()))) {
                                bMated = true;
                                bSearch = false;
                                bStoredMate = true;
                            }
                        }
                    }
                }
                // 10. The quicker-mate probe.
                if (!bMated && !(copy->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && mode == 0) {
                    // Where the global register can serve this position the probe is left out and
                    // the reply goes straight to FindMate.
                    const bool bRegister = (copy->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && copy->HasNoCastlingOrEnPassantRights() &&
                                           TGlobalRegisterUse::IsAvailable(g_pGlobalRegisterContainer, *copy);
                    if (!bRegister && LookForQuickerMateAdaptive<2>(copy)) {
                        bMated = true;
                        bSearch = false;
                        timing.MarkQuickMate();
                        if constexpr (bLogMoves) {
                            if (c.m_Control.m_bQuickerMateAdditionalMovesUsed)
                                copy->LogText("QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
                        }
                    }
                }
            }

            if (bSearch) {
                // 11. The search, first keeping the blockade when the fallback asks for it.
                int8_t r;
                // This applies only close to the root: with 25 plies there, p = 19 gives 6 and
                // qualifies, while p = 18 gives 7 and does not.
                if (p >= 17 && board->m_shPliesAtRoot - p < 7 && c.m_Control.m_bDLFUFallback && copy->IsBlockadeIntactAfterLastMove()) {
                    const uint32_t bits = copy->m_nSpecialHeuristics, key = copy->m_nHeuristicParams;
                    copy->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
                    copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
                    r = FindMate<bLogMoves, 2>(copy, true);
                    // Bits and key are put back before the result is judged, so the second search
                    // runs on the unrestricted position. A failure under the added bit says
                    // nothing final, hence the repeat.
                    copy->m_nSpecialHeuristics = bits;
                    copy->m_nHeuristicParams = key;
                    if (r <= 0)
                        r = FindMate<bLogMoves, 2>(copy, true);
                } else {
                    r = FindMate<bLogMoves, 2>(copy, true);
                }
                // 12. Its outcome.
                if (r == RESULT_NO_MATE) {
                    if constexpr (bLogMoves)
                        copy->LogResult(RESULT_NO_MATE);
                    if constexpr (!bVariant1) {
                        return RESULT_NO_MATE;
                    } else {
                        const TEngineStateView v = TEngineStateView::Read(P);
                        // A command for all threads may have cut the search short: no entry.
                        if (!(v.m_cState != SCHEDULER_RUN && v.m_nThread == -1)) {
                            P.MarkDefenceMove(reply, false);
                            statistics.Clear();
                            timing.Cancel();
                            ReportRefutation(P, *board, reply);
                            bRefutation = true;
                        }
                        if (!bAtRoot)
                            return RESULT_NO_MATE;
                    }
                } else if (r < 0) {
                    if constexpr (bLogMoves)
                        copy->LogResult(r);
                    if constexpr (!bVariant1) {
                        // Doubt is passed up unchanged. What remains is a repetition, which goes
                        // up only if it reaches above this node.
                        if (r == RESULT_DOUBTFUL || r == -2)
                            return r;
                        if (repetition[p - 1] > p) {
                            repetition[p] = repetition[p - 1];
                            return r;
                        }
                        return board->m_cPass != 1 ? RESULT_NO_MATE : RESULT_DOUBTFUL;
                    } else {
                        // A negative result found under special heuristics may come from the
                        // heuristics themselves, so outside pass 2 the reply is entered as a
                        // refutation only when none are set.
                        if (board->m_cPass == 2 || board->m_nSpecialHeuristics == 0) {
                            P.MarkDefenceMove(reply, false);
                            ReportRefutation(P, *board, reply);
                        }
                        statistics.Clear();
                        timing.Cancel();
                        if (r <= RESULT_REPETITION)
                            bRepetition = true;
                        else
                            bDoubtful = true;
                        if (!bAtRoot)
                            return r;
                    }
                }
            }
            // 13. A mated promotion: with the capture of the new figure noted, the other
            // promotions of the same pawn move count as mated too, unless nothing follows them.
            // The note is of the last mate searched, not of a stored one.
            if (!bStoredMate && (reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 && c.m_Control.m_bPromotionShortcut)
                DropRepeatedPromotions(c, p, reply, list, count, i);
        }
        // 14. One more poll, then the next figure's replies.
        int none = 0;
        // The list is finished, so the poll gets a throwaway index instead of a position in it.
        if (PollEngineState(board, list, count, none, false, false) != POLL_GO_ON)
            return RESULT_NO_MATE;
        if (!bMore)
            break;
        bMore = NextBlackFigureMoves(*board, list, count, cursor);
        appendPass();
        if (count == 0)
            break;
    }

    // 15. The verdict.
    if (bAtRoot) {
        // The order matters: a definite refutation outweighs a doubtful reply, and that outweighs
        // a repetition.
        if (bRefutation)
            return RESULT_NO_MATE;
        if (bDoubtful)
            return RESULT_DOUBTFUL;
        if (bRepetition)
            return RESULT_REPETITION;
    }
    // Off the root a reply that held has already returned, so a legal reply seen here means that
    // those examined were mated. Without a legal reply, check makes it mate and its absence
    // stalemate.
    return bLegal || bInCheck ? RESULT_MATE : RESULT_NO_MATE;
}

// The header only declares the template, so the combinations used elsewhere must be instantiated
// here to link.
template int8_t FindMateDefenceVariant<1, false>(TChessboard*);
template int8_t FindMateDefenceVariant<1, true>(TChessboard*);
template int8_t FindMateDefenceVariant<2, false>(TChessboard*);
template int8_t FindMateDefenceVariant<2, true>(TChessboard*);
