// FindMateDefence: the defender's step of the mate search (Black to move).
#include "board/field_words.h"
#include "board/geometry.h"
#include "filters/filter_defences.h"
#include "global_register/global_register.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/find_mate.h"
#include "global_register/global_register_use.h"
#include "search/level_searches.h"
#include "search/quicker_mate.h"
#include "search/search_internal.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>

// Works on the reply loop's own list, count and index after the promotion at index was mated.
// Example: index 1 in a, P, P, P, x, P, y (count 7) gives k = 4; x and y are moved together from
// slot 4, count becomes 6 and index 3, so that the loop's increment lands on x.
void DropRepeatedPromotions(TAnalysisContext& c, uint16_t p, const TMove& reply, TMove* list, int& count, int& index)
{
    c.m_bPromotionShortcut = 0;
    int k = index + 1;
    while (k < count && IsSameMove(list[k], reply))
        ++k;
    // When the repeats reach the end of the list, nothing is changed and the loop still searches
    // them one by one. The flag has been cleared by then in either case.
    if (k < count) {
        int w = k;
        for (int x = k; x < count; ++x)
            if (!IsSameMove(list[x], reply))
                list[w++] = list[x];
        count = w;
        index = k - 1;
        RelaxedStore(c.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
    }
}

// The queen-versus-rook pin at the first Black reply: the white queen alone pins the black
// rook next to the black king on a diagonal.
void RecordQueenVersusRookPin(TChessboard* board)
{
    // Leaves the queen's field in m_cQueenVersusRookQueenField when the pattern fits and White
    // would mate if Black could pass. A field already recorded is kept, as a value of 0 or more
    // ends the function early. The range test on queen has to come before its use as an index into
    // m_cFields.
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint8_t* n = board->m_cFigureCounts;
    const int whiteKing = board->WhiteKingField(), blackKing = board->BlackKingField();
    const uint8_t queen = board->m_LastMove.m_cTo;
    if (KingDistance(whiteKing, blackKing) != 2 || board->m_cBlackKingCheck != -1 ||
        (board->m_nSpecialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) || c.m_cQueenVersusRookQueenField >= 0 || queen >= 64 ||
        board->m_cFields[queen] != WHITE_QUEEN)
        return;
    // The queen must stand exactly three diagonal steps from the king. Example: king a8 and queen
    // d5 give df = 3 and dr = -3, so the rook has to be on b7 and c6 has to be empty.
    const int df = FileOf(queen) - FileOf(blackKing), dr = RankOf(queen) - RankOf(blackKing);
    if (std::abs(df) != 3 || std::abs(dr) != 3)
        return;
    // The queen's presence on her field is already established, so a sum of one means that she is
    // White's only officer. Pawns of either side are not counted.
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 1 ||
        n[COUNT_BLACK_ROOKS] != 1 || n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 0)
        return;
    const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
    const int next = FieldOf(FileOf(blackKing) + sf, RankOf(blackKing) + sr);
    const int after = FieldOf(FileOf(blackKing) + 2 * sf, RankOf(blackKing) + 2 * sr);
    uint8_t attacker;
    if (board->m_cFields[next] != BLACK_ROOK || board->m_cFields[after] != 0 ||
        board->FindBlackAttackerOfField(FileOf(queen), RankOf(queen), &attacker))
        return;
    // Black's pass is built by hand on a copy: a king move from its field to the same field, one
    // ply less, no repetition entry for that ply and no check to the white king. The node's own
    // board stays as it was.
    TChessboard* passed = board->CopyToNextSlot();
    const uint8_t king = static_cast<uint8_t>(blackKing);
    passed->m_LastMove = TMove{king, king, 0, 0};
    --passed->m_shPliesLeft;
    c.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
    passed->m_cWhiteKingCheck = -1;
    if (passed->CanWhiteFigureMateWithBlackPassing(queen))
        c.m_cQueenVersusRookQueenField = static_cast<int8_t>(queen);
}

// One-colour play: with one bishop each on fields of different colours, White's plan works on
// its bishop's colour alone, so the black bishop is taken off for the rest of the line.
void ReduceToOneColourPlay(TChessboard* copy)
{
    // Changes the copy only if every test passes; each early return leaves it untouched. The mode
    // bits must still be zero, so the reduction happens at most once on a line. Once set, they let
    // Black pass at later nodes and keep the quicker-mate look of step 10 from running.
    const uint8_t* n = copy->m_cFigureCounts;
    if (!(copy->m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) || !copy->m_bWhiteFigureListsValid ||
        (copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0 || copy->m_shPliesLeft <= 12)
        return;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_KNIGHTS] != 0 ||
        n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_BLACK_BISHOPS] != 1)
        return;
    // If no black bishop is found, std::find returns the end pointer and the index becomes 64,
    // which the range test below rejects.
    const uint8_t* at = std::find(copy->m_cFields, copy->m_cFields + 64, BLACK_BISHOP);
    const uint8_t blackBishop = static_cast<uint8_t>(at - copy->m_cFields);
    const uint8_t whiteBishop = copy->m_cWhiteBishops[0];
    if (blackBishop >= 64 || whiteBishop >= 64 || FieldColour(blackBishop) == FieldColour(whiteBishop))
        return;
    // A bishop on the blocked-figure list must stay on the board while the heuristic forbids
    // unblocking, since the blockade counts on it. No more than eight list entries are read.
    const TAnalysisContext& c = *copy->m_pAnalysisContext;
    if (copy->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
        for (int i = 0; i < c.m_cBlockedFigureCount && i < 8; ++i)
            if (copy->m_cBlockedFigures[i] == blackBishop)
                return;
    if (!copy->HasBlackFigureMoreThanFourMoves(blackBishop))
        return;
    const int colour = FieldColour(whiteBishop);
    if (!copy->IsBlackBishopFitForOneColourPlay(blackBishop) || FieldColour(copy->WhiteKingField()) != colour ||
        !copy->AreWhiteKnightsFitForOneColourPlay() || !copy->ArePawnsFitForOneColourPlay(static_cast<uint8_t>(colour)))
        return;
    // Every white knight must stand on the bishop's colour, and the knights must also be close to
    // the black king. Without knights both tests fall away.
    if (n[COUNT_WHITE_KNIGHTS] != 0) {
        for (int f = 0; f < 64; ++f)
            if (copy->m_cFields[f] == WHITE_KNIGHT && FieldColour(f) != colour)
                return;
        if (!copy->AreWhiteKnightsCloseToBlackKing())
            return;
    }
    // The old mode bits are cleared before the new value goes in: 1 when the white bishop's field
    // has colour 1, otherwise 2. The heuristic key is then recomputed.
    copy->m_cCaptures = static_cast<uint8_t>((copy->m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | (colour == 1 ? 1 : 2));
    copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
    copy->m_cFields[blackBishop] = 0;
    --copy->m_cFigureCounts[COUNT_BLACK_BISHOPS];
}

namespace {

// Waits while the thread's scheduler level suspends it; true when a stop ends the wait. Out of
// line: the many nodes two plies from the end then keep the test of the pause alone.
[[gnu::noinline, gnu::cold]] bool IsStoppedWhileSuspended(const TAnalysisContext& c, const TChessProblem& pr)
{
    // A pause value of 1 keeps the thread here, 0 releases it and 2 or more ends the search. The
    // engine state is read in every round as well, so a stop meant for this thread gets through
    // while the pause still stands.
    while (RelaxedLoad(c.m_cSchedulerPause) != 0) {
        if (RelaxedLoad(c.m_cSchedulerPause) >= 2)
            return true;
        const TEngineStateView v = TEngineStateView::Read(pr);
        if (v.m_cState >= SCHEDULER_STOP && v.IsForThread(c.m_nThreadNumber))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The defender's step; bLastPly: two plies left, where neither the reply filter nor the
// registers nor the quicker-mate search run, so that copy's frame holds the reply loop alone.
// That copy gets its reply slot and IsFramelessLastPlyContext's answer from the caller; the
// other finds its slot itself.
template <bool bLogMoves, int nVariant, bool bLastPly>
[[gnu::always_inline]] inline int8_t DefendNode(TChessboard* board, [[maybe_unused]] TChessboard* const lastPlySlot,
                                                [[maybe_unused]] const bool bFramelessContext)
{
    TAnalysisContext& c = *board->m_pAnalysisContext;
    TChessProblem& pr = *board->m_pProblem;
    // In the last-ply copy p is the constant 2 and the board's own count is not consulted, so that
    // copy may only be entered with exactly two plies left.
    const uint16_t p = bLastPly ? 2 : board->m_shPliesLeft;
    const uint16_t R = board->m_shPliesAtRoot;
    const int32_t thread = c.m_nThreadNumber;
    uint16_t* repetition = c.m_shRepetitionPlies;

    // 1. Suspended by the thread's scheduler level.
    if (RelaxedLoad(c.m_cSchedulerPause) != 0 && IsStoppedWhileSuspended(c, pr)) [[unlikely]]
        return RESULT_NO_MATE;

    // 2. No plies left: only a checkmate counts.
    const bool bInCheck = board->m_cBlackKingCheck != -1;
    if (!bLastPly && p == 0)
        return bInCheck && !board->CanBlackAnswerCheck() ? RESULT_MATE : RESULT_NO_MATE;

    // 3. The replies: lazily, figure by figure, at the last Black move.
    TMove list[MAX_MOVES];
    TPlyListScope listScope(c, p, list);
    int count = 0;
    uint8_t cursor = 0;
    bool bMore = false;
    // Three sources fill the list. In check only the answers to it are generated; at the last
    // Black move the replies come in batches, so an early refutation saves generating the rest;
    // otherwise all figures are done at once, with bits &= bits - 1 removing the lowest field
    // after each. Without check, the moves may still be illegal.
    if (bInCheck) {
        count = board->GenerateBlackCheckReplies(list);
    } else if (bLastPly || p <= 2) {
        bMore = NextBlackFigureMoves(*board, list, count, cursor);
    } else {
        for (uint64_t bits = FieldsOfColour<FIGURE_BLACK>(board->m_cFields); bits; bits &= bits - 1)
            count += board->GenerateBlackFigureMoves(static_cast<uint8_t>(std::countr_zero(bits)), list + count);
    }

    if (!bLastPly && p >= 4) {
        // 4. The reply filter.
        const int32_t filtered = FilterDefences<true, bLogMoves, false>(board, count, list);
        // A negative value is a verdict on the whole node, otherwise it is the number of replies
        // kept. If a scheduler switch for this thread is pending and the deepening root lies below
        // the scheduler's ply, the verdict is not used and the node answers no mate.
        if (filtered < 0) {
            const TEngineStateView v = TEngineStateView::Read(pr);
            if (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(thread) && c.m_pDeepeningRoot &&
                c.m_pDeepeningRoot->m_shPliesLeft < pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed))
                return RESULT_NO_MATE;
            if (filtered <= RESULT_REPETITION) {
                // Plies count down from the root, so a start greater than p lies above this node.
                // The start is then copied to this ply for the caller to find and the code is
                // passed up. The clamp keeps it within int8_t: -300 would otherwise wrap to -44.
                if (repetition[p - 1] > p) {
                    repetition[p] = repetition[p - 1];
                    return static_cast<int8_t>(std::max<int32_t>(filtered, -128));
                }
                // The repetition does not reach above this node, so it ends here as a doubtful
                // result and not as a repetition code for the caller.
                return RESULT_DOUBTFUL;
            }
            const int8_t result = filtered == RESULT_REFUTED ? RESULT_NO_MATE : RESULT_DOUBTFUL;
            if constexpr (bLogMoves)
                board->LogResult(result);
            return result;
        }
        count = filtered;

        // 5. A queen-versus-rook pin after the key move.
        if (p + 1 == R)
            RecordQueenVersusRookPin(board);
    }

    // 6. In one-colour play Black may also pass.
    if ((board->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0 && !bInCheck && count < MAX_MOVES) {
        // The pass is written as a king move onto its own field. It is not offered in check, where
        // it would leave the king attacked. It is added once, before the loop, so with batched
        // replies it belongs to the first batch.
        const uint8_t king = static_cast<uint8_t>(board->BlackKingField());
        list[count++] = TMove{king, king, 0, 0};
    }

    // Tells stalemate from mate at the end: it is set once a reply has been made, whatever its
    // search then answers.
    bool bAnyLegal = false;
    // The replies share one slot: the context's spare slot does not change while the node runs.
    TChessboard* const replySlot = bLastPly ? lastPlySlot : board->NextSlot();
    // One round handles one batch. bMore is set only at the last Black move out of check, so in
    // all other cases the loop body runs once. The published pointer refers to the list in this
    // stack frame.
    for (;;) {
        // 7. The list is published for the progress view.
        RelaxedStore(c.m_pPlyMoveList[p], static_cast<TMove*>(list));
        RelaxedStore(c.m_cPlyMoveCount[p], static_cast<uint8_t>(count));

        // 8. The replies in order.
        for (int j = 0; j < count; ++j) {
            if (PollEngineState(board, list, count, j, false, true) != POLL_GO_ON)
                return RESULT_NO_MATE;

            TChessboard* copy = board->CopyToSlot(replySlot);
            TMove reply = list[j];
            // From four plies up the list has been through the reply filter and the legality test
            // can be left out; below that the moves are still unchecked. Zero means refused, and a
            // negative value that White can no longer mate after this reply, which refutes the
            // node.
            const int8_t made = copy->MakeBlackMove(reply, !bLastPly && p >= 4);
            if (made == 0)
                continue;
            bAnyLegal = true;
            RelaxedStore(c.m_cPlyMoveIndex[p], static_cast<uint8_t>(j));
            if constexpr (bLogMoves)
                copy->LogMove(&reply, made > 0);
            if (made < 0)
                return RESULT_NO_MATE;

            // Once a reply leaves the queen-versus-rook pattern, the heuristic is switched off for
            // the line below it and the key recomputed to match. Only the copy changes, so the
            // next reply starts from the node's own bits. Clearing the bit also opens step 10 for
            // this reply.
            if ((board->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && !copy->MatchesQueenVersusRookPattern()) {
                copy->m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
                copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
            }

            // One-colour play starts only with more than twelve plies left.
            if (!bLastPly && board->m_cPass == 1)
                ReduceToOneColourPlay(copy);

            bool bMated = false;
            bool bSettledByRegister = false;
            if (!bLastPly && p > 2) {
                // 9. The temporary register.
                const uint8_t mode = copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
                if (MayUseTemporaryRegisterAtWhiteNode(*copy)) {
                    const int8_t answer = static_cast<int8_t>(copy->LookUpTemporaryRegisterUnguarded(copy->m_shPliesLeft));
                    // A stored 0 settles the node at once, because one reply that is not mated is
                    // enough. A stored -1 does so only while m_cPass is at most 1; in later passes
                    // the reply is searched again. An answer of 1 settles this reply alone.
                    if (answer == 0 || (answer == -1 && board->m_cPass <= 1)) {
                        if constexpr (bLogMoves) {
                            c.m_nDoubtfulReason = answer;
                            copy->LogResult(answer);
                        }
                        return answer;
                    }
                    // The best-defence analysis trusts a register mate only for a position it
                    // searched itself, and counts that search again.
                    bool bTrusted = answer == 1;
                    // Outside that analysis, and inside a quicker-mate search, the stored mate is
                    // taken as it is. If the position is not among the analysed ones, the reply
                    // goes on to step 10 and the full search.
                    if (bTrusted && pr.m_bBlackDefenceRunning && c.m_cQuickerMateNesting == 0) {
                        if constexpr (nVariant == 2)
                            bTrusted = pr.AddNodeCountOfAnalysedPosition(copy->m_cFields, copy->m_nSpecialHeuristics,
                                                                         copy->m_nHeuristicParams);
                        else
                            bTrusted = pr.FindAnalysedPosition(copy->m_cFields, copy->m_nSpecialHeuristics,
                                                               copy->m_nHeuristicParams);
                    }
                    if (bTrusted) {
                        bSettledByRegister = true;
                        if constexpr (bLogMoves)
                            copy->LogText("Mate found (pos.in temp.reg.)");
                    }
                }
                // 10. The global register, else a quicker mate.
                if (!bSettledByRegister && !(copy->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && mode == 0) {
                    const bool bRegister = (copy->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && copy->HasNoCastlingOrEnPassantRights() &&
                                           TGlobalRegisterUse::IsAvailable(g_pGlobalRegisterContainer, *copy);
                    // An available global register replaces the quicker-mate look only. bMated
                    // then stays false, and the position goes on to FindMate.
                    if (!bRegister) {
                        if constexpr (nVariant == 0)
                            bMated = LookForQuickerMateBounded(copy);
                        else
                            bMated = LookForQuickerMateAdaptive<nVariant>(copy);
                    }
                    if constexpr (bLogMoves) {
                        if (bMated && c.m_bQuickerMateAdditionalMovesUsed)
                            copy->LogText("QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
                    }
                }
            }
            // This also skips step 8.8: a promotion settled by the register leaves its sister
            // promotions in the list, and each is examined for itself.
            if (bSettledByRegister)
                continue;

            if (!bMated) {
                // 8.6 The search, first keeping the blockade when the fallback asks for it.
                int8_t r;
                // Only near the root and with enough depth. With 23 plies at the root this covers
                // p = 22, 20 and 18; with 31 it covers 30, 28 and 26, since at 24 the distance is
                // already 7.
                if (!bLastPly && p >= 17 && R - p < 7 && c.m_bDLFUFallback && copy->IsBlockadeIntactAfterLastMove()) {
                    const uint32_t bits = copy->m_nSpecialHeuristics, key = copy->m_nHeuristicParams;
                    copy->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
                    copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
                    r = FindMate<bLogMoves, nVariant>(copy, true);
                    // Bits and key are put back together before the result is judged. A mate found
                    // under the restriction stands, but any other result only says that the
                    // blockade plan failed, so the unrestricted search decides.
                    copy->m_nSpecialHeuristics = bits;
                    copy->m_nHeuristicParams = key;
                    if (r <= 0)
                        r = FindMate<bLogMoves, nVariant>(copy, true);
                } else if constexpr (bLastPly && nVariant != 2) {
                    // FindMate's own last-ply way, here in line; a made reply leaves one ply.
                    if (CountFramelessLastPlyIn<false, true>(c, *copy, bFramelessContext))
                        r = copy->HasWhiteMateInOne() ? RESULT_MATE : RESULT_NO_MATE;
                    else
                        r = FindMate<bLogMoves, nVariant>(copy, true);
                } else {
                    r = FindMate<bLogMoves, nVariant>(copy, true);
                }
                // 8.7 Its result.
                if (r == RESULT_NO_MATE || r == RESULT_DOUBTFUL || r == RESULT_REFUTED) {
                    if constexpr (bLogMoves)
                        copy->LogResult(r);
                    // The first reply that is not mated ends the node, and the replies after it
                    // are not tried. Its code goes up unchanged, whereas the filter's
                    // RESULT_REFUTED in step 4 is turned into no mate.
                    return r;
                }
                if (r <= RESULT_REPETITION) {
                    // With p = 10 and a start of 14 the repetition began above this node: 14 is
                    // stored for ply 10 and the code returned. With a start of 10 or less it is
                    // settled here, as doubtful while m_cPass is at most 1 and as no mate
                    // afterwards.
                    const uint16_t start = repetition[p - 1];
                    if (start > p) {
                        repetition[p] = start;
                        return r;
                    }
                    return board->m_cPass <= 1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
                }
            }

            // 8.8 A mated promotion: with the shortcut flag the other promotions of the same
            // pawn move count as mated too, unless nothing else follows them.
            // By copies: the loop's index and count keep their registers.
            if ((reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 && c.m_bPromotionShortcut) {
                int n = count, k = j;
                DropRepeatedPromotions(c, p, reply, list, n, k);
                count = n;
                j = k;
            }
        }

        // 11. One more poll, then the next figure's replies or the verdict.
        int none = 0;
        // Polled again before any verdict, so that a stop arriving during the last reply's search
        // cannot end in a claimed mate.
        if (PollEngineState(board, list, count, none, false, false) != POLL_GO_ON)
            return RESULT_NO_MATE;
        if (!bMore)
            break;
        bMore = NextBlackFigureMoves(*board, list, count, cursor);
        if (count == 0)
            break;
    }
    // Getting here means that every reply made was mated. If none could be made, it is mate in
    // check and stalemate otherwise, and stalemate is no success for White.
    return bAnyLegal || bInCheck ? RESULT_MATE : RESULT_NO_MATE;
}

// The copy for more than two plies left, out of line as the other.
template <bool bLogMoves, int nVariant>
[[gnu::noinline]] int8_t DefendNodeAboveTwoPlies(TChessboard* board)
{
    return DefendNode<bLogMoves, nVariant, false>(board, nullptr, false);
}

} // namespace

template <bool bLogMoves, int nVariant>
[[gnu::noinline]] int8_t FindMateDefenceAtTwoPlies(TChessboard* board, TChessboard* replySlot, bool bFramelessContext)
{
    return DefendNode<bLogMoves, nVariant, true>(board, replySlot, bFramelessContext);
}

template <bool bLogMoves, int nVariant>
int8_t FindMateDefence(TChessboard* board)
{
    // The slot and the context test are worked out here and handed in, which lets a caller that
    // already has both enter the two-ply function directly.
    if (board->m_shPliesLeft == 2)
        return FindMateDefenceAtTwoPlies<bLogMoves, nVariant>(board, board->NextSlot(),
                                                              IsFramelessLastPlyContext<false>(*board->m_pAnalysisContext, true));
    return DefendNodeAboveTwoPlies<bLogMoves, nVariant>(board);
}

// Tries the defence with the black king held to the edge first. Only a positive result is accepted
// from that run; anything else leads to a second, unrestricted run whose answer is final. A node
// without a mate can therefore cost two full searches.
template <bool bLogMoves, int nVariant>
int8_t FindMateDefenceWithEdgeHeuristicFirst(TChessboard* board)
{
    auto defence = [board] {
        if constexpr (nVariant == 0)
            return FindMateDefence<bLogMoves>(board);
        else
            return FindMateDefenceVariant<nVariant, bLogMoves>(board);
    };
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint32_t savedBits = board->m_nSpecialHeuristics;
    const uint32_t savedKey = board->m_nHeuristicParams;
    const uint8_t savedStrict = c.m_bDontLetBlackKingMove;
    board->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
    c.m_bDontLetBlackKingMove = 1;
    // The key has to be computed after the new bit is set, so that it matches the restricted
    // search. Bits, key and the context's king flag are all restored before the second run, and
    // also when the first one succeeds.
    board->m_nHeuristicParams = board->ComputeHeuristicParams();
    int8_t r = defence();
    board->m_nSpecialHeuristics = savedBits;
    board->m_nHeuristicParams = savedKey;
    c.m_bDontLetBlackKingMove = savedStrict;
    if (r <= 0)
        r = defence();
    return r;
}

// The template bodies live in this source file, so a combination used from elsewhere needs its
// line here to link.
template int8_t FindMateDefenceAtTwoPlies<false, 0>(TChessboard*, TChessboard*, bool);
template int8_t FindMateDefenceAtTwoPlies<true, 0>(TChessboard*, TChessboard*, bool);
template int8_t FindMateDefence<false, 0>(TChessboard*);
template int8_t FindMateDefence<true, 0>(TChessboard*);
template int8_t FindMateDefence<false, 1>(TChessboard*);
template int8_t FindMateDefence<true, 1>(TChessboard*);
template int8_t FindMateDefence<false, 2>(TChessboard*);
template int8_t FindMateDefence<true, 2>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 0>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 0>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 1>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 1>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 2>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 2>(TChessboard*);
