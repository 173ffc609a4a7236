// FindMate: the attacker's step of the mate search (White to move).
#include "board/geometry.h"
#include "search/node/find_mate.h"
#include "search/node/level_searches.h"

#include "global_register/global_register.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "global_register/global_register_use.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/scheduler_level.h"
#include "search/node/search_internal.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t FOUR_EDGE_BITS = SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE |
                                    SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t SPECIAL_LIST_BITS = SH_ZUGZWANGTRIANGLES | SH_SEASNAKE | SH_KEYWHITEFIGURE | SH_ZUGZWANG |
                                       SH_ONECOLORPLAYPOSSIBLE;
constexpr uint32_t MOVE_TEST_BITS = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                    SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED |
                                    SH_DONTLETPROMOTEDFIGUREMOVE;

uint64_t TickCount64()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The global-register probe of step 1: a result, or -1 to go on.
int8_t ProbeGlobalRegister(TChessboard* node, const TAnalysisContext& c, uint16_t p, uint16_t R)
{
    const TGlobalRegisterUse reg(g_pGlobalRegisterContainer, *node);
    if (!reg)
        return -1;
    bool bLookUp = c.m_Heuristics.m_cQuickerMateNesting == 0 || !reg->IsPacked() || R - c.m_Control.m_shQuickerMateRootPlies <= 13;
    if (!bLookUp && c.m_Heuristics.m_shQuickerMateAdditionalMoves >= 5) {
        const uint8_t* n = node->m_cFigureCounts;
        int pieces = 0;
        for (int i = COUNT_WHITE_QUEENS; i <= COUNT_BLACK_KNIGHTS; ++i)
            pieces += n[i];
        if (pieces <= 1) {
            const TChessboard* b = node;
            for (int k = 0; k < 13 && b->m_pPrevious && !bLookUp; ++k, b = b->m_pPrevious) {
                const TMove& m = b->m_LastMove;
                bLookUp = (m.m_cPromotion & FIGURE_TYPE_MASK) != 0 ||
                          (m.m_cTo < 64 && (b->m_pPrevious->m_cFields[m.m_cTo] & FIGURE_TYPE_MASK) >= FIGURE_BISHOP);
            }
        }
    }
    int8_t result = -1;
    if (bLookUp) {
        // Plies to mate, 0 no mate, -1 no data.
        const int length = static_cast<int16_t>(reg->IsMateByIndex(*node));
        if (length == 0) {
            result = RESULT_NO_MATE;
        } else if (length > p) {
            const int add = c.m_Heuristics.m_shQuickerMateAdditionalMoves;
            if (c.m_Heuristics.m_cQuickerMateNesting != 0 && add != 0 && length <= p + 2 * add) {
                node->m_pAnalysisContext->m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
                result = RESULT_MATE;
            } else {
                result = RESULT_NO_MATE;
            }
        } else if (length > 0) {
            result = RESULT_MATE;
        }
    }
    return result;
}

// The normal candidate list by plies left: staged generation or the full list with the
// evaluation flag.
enum class TListKind { Staged, FullFlag1, FullFlag0 };

TListKind NormalListKind(const TChessboard& node, uint16_t p)
{
    const uint32_t bits = node.m_nSpecialHeuristics;
    const uint8_t* n = node.m_cFigureCounts;
    const bool bNoneOfFour = (bits & FOUR_EDGE_BITS) == 0;
    auto asForNine = [&] { return bNoneOfFour ? TListKind::FullFlag1 : TListKind::Staged; };
    if (p <= 5)
        return TListKind::Staged;
    if (p == 7)
        return n[COUNT_WHITE_QUEENS] >= 3 && bNoneOfFour ? TListKind::FullFlag1 : TListKind::Staged;
    if (p == 9)
        return asForNine();
    if (p == 11)
        return !(node.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) &&
                       n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_BISHOPS] < 4
                   ? asForNine()
                   : TListKind::FullFlag0;
    if (p == 13)
        return (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) ? asForNine() : TListKind::FullFlag0;
    return TListKind::FullFlag0;
}

} // namespace

void StoreSearchResult(TChessboard& node, uint16_t plies, TStoreKind kind)
{
    TAggregatedTemporaryChessboardRegister& reg = node.m_pProblem->Solving().m_TemporaryRegister;
    if (kind == TStoreKind::Doubtful) {
        reg.InsertIntoSubregister(plies, node, node.m_nSpecialHeuristics, node.m_nHeuristicParams);
        return;
    }
    node.InsertIntoTemporaryRegister(plies, kind == TStoreKind::Mate);
}

namespace {

// A skip request of this thread (or of all, or of a worker one level below the node) whose ply
// lies below the node.
bool IsSkipRequestBelow(const TChessboard& node, const TEngineStateView& v, uint16_t ply)
{
    const int32_t thread = node.m_pAnalysisContext->m_Pass.m_shThreadNumber;
    return v.m_cState == SCHEDULER_SWITCH && (v.IsForThread(thread) || node.IsThreadOfNextLevel(v.m_nThread)) &&
           ply < node.m_shPliesLeft;
}

// Plies left even: Black is to move there.
constexpr bool IsBlackPly(uint16_t ply) { return ply % 2 == 0; }

} // namespace

bool ServeSkipAfterCall(const TChessboard& node)
{
    TChessProblem& pr = *node.m_pProblem;
    const uint16_t ply = pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
    if (!IsSkipRequestBelow(node, TEngineStateView::Read(pr), ply))
        return false;
    TSchedulerLockGuard guard(&pr);
    // A stop, or a pause set after another node served the request, stays in force.
    if (TEngineStateView::Read(pr).m_cState != SCHEDULER_SWITCH)
        return false;
    const TEngineStateView saved = TEngineStateView::ReadSaved(pr);
    StoreEngineStateLocked(&pr, saved.m_cState, saved.m_nThread);
    // Only the White node right below a skipped defence answers a mate for it, and that node is
    // the child of a node whose replies stand at the skip ply. Deeper down the request was still
    // in force when the call returned: its mate may rest on defences nobody asked to skip.
    return IsBlackPly(ply) && ply + 1 < node.m_shPliesLeft;
}

bool IsSkipRequestPendingBelow(const TChessboard& node)
{
    const TChessProblem& pr = *node.m_pProblem;
    const uint16_t ply = pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
    const TEngineStateView v = TEngineStateView::Read(pr);
    return v.m_cState == SCHEDULER_SWITCH && v.IsForThread(node.m_pAnalysisContext->m_Pass.m_shThreadNumber) && IsBlackPly(ply) &&
           ply < node.m_shPliesLeft;
}

int ServeSwitchAtNode(TChessboard* node, TMove* list, int count, int& i, bool bAttacker, bool bReorder)
{
    TChessProblem& pr = *node->m_pProblem;
    TAnalysisContext& c = *node->m_pAnalysisContext;
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    const uint16_t p = node->m_shPliesLeft;
    // The nodes below the request's ply give the move under analysis up.
    const uint16_t switchPly = pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
    if (p < switchPly)
        return bAttacker && p + 1 == switchPly ? POLL_MATE : POLL_NO_MATE;
    const uint8_t reorder = pr.Solving().m_cSchedulerReorder.load(std::memory_order_relaxed);
    if (bReorder && reorder != 0 && i > 0) {
        --i;
        if (reorder == 1) {
            std::swap(list[i], list[i + 1]);
        } else {
            const TMove abandoned = list[i];
            std::memmove(list + i, list + i + 1, sizeof(TMove) * (count - i - 1));
            list[count - 1] = abandoned;
        }
        RelaxedStore(c.m_Pass.m_pPlyMoveList[p], list);
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
    }
    for (;;) {
        const TEngineStateView saved = TEngineStateView::ReadSaved(pr);
        if (SetEngineState(&pr, saved.m_cState, saved.m_nThread))
            return POLL_GO_ON;
        const TEngineStateView now = TEngineStateView::Read(pr);
        if ((now.m_cState >= SCHEDULER_STOP && now.IsForThread(thread)) || RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return POLL_NO_MATE;
        std::this_thread::yield();
    }
}

int PollEngineStateHeld(TChessboard* node, TMove* list, int count, int& i, int flagsAndPause)
{
    const bool bAttacker = flagsAndPause & POLL_ATTACKER;
    const bool bReorder = flagsAndPause & POLL_REORDER;
    const int nPauseMs = flagsAndPause >> POLL_PAUSE_SHIFT;
    const TChessProblem& pr = *node->m_pProblem;
    const int32_t thread = node->m_pAnalysisContext->m_Pass.m_shThreadNumber;
    for (;;) {
        const TEngineStateView v = TEngineStateView::Read(pr);
        if (v.m_cState == SCHEDULER_RUN || !v.IsForThread(thread))
            return POLL_GO_ON;
        if (v.m_cState >= SCHEDULER_STOP)
            return POLL_NO_MATE;
        if (v.m_cState == SCHEDULER_WAIT) {
            std::this_thread::sleep_for(std::chrono::milliseconds(nPauseMs));
            continue;
        }
        const int served = ServeSwitchAtNode(node, list, count, i, bAttacker, bReorder);
        if (served != POLL_GO_ON)
            return served;
    }
}

namespace {

// FindMate from step 4 on, with more than one ply left. Out of line, so that the many last-ply
// nodes set up no frame for the move list and its bookkeeping. Steps 1 to 3 write none of the
// fields read here, so they read as at the node's entry; proofAtEntry is m_nNodeCount2 then.
// bNearLeaf: three plies left, the many nodes above the last Black ply; their copy knows the
// plies, so that the steps of deeper nodes drop out of it.
template <bool bLogMoves, int nVariant, bool bRecordMatingMove, bool bNearLeaf>
[[gnu::noinline]] int8_t SearchWhiteMoves(TChessboard* node, [[maybe_unused]] const uint64_t proofAtEntry)
{
    constexpr bool bProof = nVariant == 2;
    constexpr bool bRecordAnalysed = bProof || (bRecordMatingMove && nVariant == 1);
    // FindMate gives the search's own instance the near-leaf copy for three plies left, so its
    // other copy never has three; the instances for logging and recording run them too.
    constexpr bool bAboveThreePlies = !bLogMoves && nVariant == 0 && !bRecordMatingMove && !bNearLeaf;
    TAnalysisContext& c = *node->m_pAnalysisContext;
    TChessProblem& pr = *node->m_pProblem;
    const uint16_t p = bNearLeaf ? 3 : node->m_shPliesLeft;
    const uint16_t R = node->m_shPliesAtRoot;
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    const uint8_t presetFlagAtEntry = c.m_Control.m_cPresetMovesPending;
    uint16_t* repetition = c.m_Pass.m_shRepetitionPlies;
    const bool bQuickerMate = c.m_Heuristics.m_cQuickerMateNesting != 0;
    const uint8_t oneColourMode = node->m_cCaptures & CAPTURES_ONE_COLOUR_MODE;

    const uint32_t entryBits = node->m_nSpecialHeuristics;
    const bool bStrictEdge = (entryBits & SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove;
    const bool bBlackKingOnEdge = (node->m_shState & STATE_EDGE_DISTANCE) == 0;
    // The part of the edge heuristic's test that is the node's, read once for it and its children.
    const bool bEdgeFirstMayPay = p >= 17 && R - p <= 9 && !bStrictEdge && bBlackKingOnEdge;

    // 4. The edge heuristic first.
    if (bEdgeFirstMayPay && node->IsEdgeHeuristicFirstPromising()) {
        const int8_t r = FindMateWithEdgeHeuristicFirst<bLogMoves, nVariant>(node);
        if (r > 0)
            return r;
    }

    // 5. Progress report; a root move that another worker has finished stops this search.
    if (p % 16 == 9 && (p == 9 || R - p >= 9)) {
        if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed)) {
            callback(node, nullptr);
            c.m_Control.m_nLastProgressTick = TickCount64();
        }
        if (pr.m_pSolvingSlot && ContainsMove(pr.m_pSolvingSlot, &c.m_Control.m_RootMove)) {
            while (!RaiseEngineState(&pr, SCHEDULER_STOP, thread)) {
                const TEngineStateView v = TEngineStateView::Read(pr);
                if ((v.m_cState >= SCHEDULER_STOP && v.IsForThread(thread)) || RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
                    return RESULT_NO_MATE;
            }
            c.m_Control.m_bSelfStopRaised = 1;
        }
    }

    // 6. One-colour play: mated whatever square a black bishop is added on?
    if (!bRecordMatingMove && (oneColourMode == 1 || oneColourMode == 2) && node->m_cFigureCounts[COUNT_WHITE_KNIGHTS] != 0 &&
        !node->AreWhiteKnightsCloseToBlackKing() && FindMateAgainstAddedBlackBishop<bLogMoves, nVariant>(node))
        return RESULT_MATE;

    // 7. The candidate list.
    TMove list[MAX_MOVES];
    TPlyListScope listScope(c, p, list);
    int count = 0;
    int doubt = 0;
    int repetitions = 0;
    bool bStaged = false;
    bool bMore = false;
    uint8_t cursor = 0;
    uint64_t whiteLeft = 0;
    bool bPreset = false;
    bool bRerun = false;
    int evaluatedCount = -1;
    uint8_t marked = 0;

    auto takeAllMoves = [&] { count = node->GenerateAllWhiteMoves(list); };
    auto nextStage = [&] {
        uint8_t n = 0;
        bMore = NextWhiteFigureMoves(*node, list, n, cursor, whiteLeft);
        count = n;
    };
    auto takeNormalList = [&]() -> bool {
        const TListKind kind = NormalListKind(*node, p);
        // A staged list takes its first stage once the list is settled (below): nextStage is
        // then called only in the node's own frame, and reads its captures there directly.
        if (kind == TListKind::Staged) {
            bStaged = true;
            return false;
        }
        takeAllMoves();
        if (!(node->m_nSpecialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL)) {
            int settled = 0;
            count = EvaluateCandidateMoves(node, count, list, &settled, &marked, kind == TListKind::FullFlag1 ? 1 : 0, &bRerun);
            if (settled)
                return true;
            evaluatedCount = count;
            if (kind != TListKind::FullFlag1 && c.m_Control.m_bQueenTriangleMoveOrdering && node->MatchesQueenVersusRookPattern())
                MovePreferredMovesToFront(*node, static_cast<uint8_t>(count), list);
        }
        return false;
    };

    const uint32_t bits = node->m_nSpecialHeuristics;
    if (presetFlagAtEntry != 0) {
        c.m_Control.m_cPresetMovesPending = 0;
        count = std::min<int>(c.m_Control.m_cPresetMoveCount, MAX_MOVES);
        std::memcpy(list, c.m_Control.m_pPresetMoves, sizeof(TMove) * count);
        bPreset = true;
    } else if (!(bits & SPECIAL_LIST_BITS)) {
        if (takeNormalList())
            return RESULT_MATE;
    } else if (bits & SH_ZUGZWANGTRIANGLES) {
        count = node->GetZugzwangTriangleQueenMoves(list);
        if (count != 0)
            doubt = 1;
        else
            takeAllMoves();
    } else if (bits & SH_SEASNAKE) {
        const TChessboard* before = node->m_pPrevious ? node->m_pPrevious->m_pPrevious : nullptr;
        bool bCleared = false;
        if (p != R && before && node->m_cWhiteKingCheck == -1) {
            const TMove& white = node->m_pPrevious->m_LastMove;
            // A blocked pawn is a pawn here too: it only may not step.
            if (white.m_cTo < 64 && IsBlackPawnFigure(before->m_cFields[white.m_cTo])) {
                bool bPawnAbove = false;
                for (int f = white.m_cTo; f < 64; f += 8)
                    bPawnAbove |= IsBlackPawnFigure(node->m_cFields[f]);
                if (!bPawnAbove && node->HasTrackedPawnFreePathNearFile(white.m_cTo)) {
                    node->m_nSpecialHeuristics &= ~SH_SEASNAKE;
                    node->m_nHeuristicParams = node->ComputeHeuristicParams();
                    bCleared = true;
                    if (takeNormalList())
                        return RESULT_MATE;
                }
            }
        }
        if (!bCleared) {
            TSeaSnakeResult snake{};
            node->GenerateSeaSnakeWhiteMoves(&snake, list);
            if (snake.m_bSettled)
                return RESULT_MATE;
            count = snake.m_cMoveCount;
            if (p + 2 == R && !pr.Solving().m_setMoves.empty() && !pr.Solving().m_PreferredSecondMoves.empty())
                count = node->PrependPreferredSecondMoves(list, static_cast<uint8_t>(count), pr.Solving().m_PreferredSecondMoves);
            doubt = 1;
        }
    } else if (bits & SH_ZUGZWANG) {
        count = node->CollectMoveMapMoves(list);
        if (count != 0 || p > 13) {
            doubt = 1;
        } else {
            takeAllMoves();
            node->m_nSpecialHeuristics &= ~SH_ZUGZWANG;
            node->m_nHeuristicParams = node->ComputeHeuristicParams();
        }
    } else if (bits & SH_KEYWHITEFIGURE) {
        doubt = 1;
        uint8_t pin[2];
        if (p >= 8 && node->FindKeyWhiteFigurePin(pin)[1] == 1) {
            count = node->CollectKeyFigureWaitingMoves(list);
        } else if (takeNormalList()) {
            return RESULT_MATE;
        }
    } else {
        if (oneColourMode != 0)
            doubt = 1;
        if (takeNormalList())
            return RESULT_MATE;
    }
    if (bStaged)
        nextStage();

    const int multithreadingLevels = pr.m_cMultithreadingLevels;
    TChildrenRepetitionTest repeated(*node);
    TReplyRepetitionLine replyLine(*node);
    // Owned by the node: destroyed (its workers cancelled and waited for) on every return.
    // OpenSchedulerLevel opens none with fewer than 15 plies left, so the near-leaf copy never
    // has one and its move loop drops the tests of it. The form that reports its move opens one
    // too: a scheduled mate reports its candidate's move.
    constexpr bool bMayOpenLevel = nVariant == 0 && !bNearLeaf;
    std::unique_ptr<TSchedulerLevel> level;
    // 11. The defence's result for move (made into child): true when it mates. These helpers are
    // made once per node, not once per stage of a staged list.
    auto takeResult = [&](int8_t r, const TMove& move, TChessboard* child) -> bool {
        if (r == RESULT_NO_MATE || r == RESULT_REFUTED || r == SCHEDULER_NO_RESULT)
            return false;
        if (r == RESULT_DOUBTFUL) {
            ++doubt;
            return false;
        }
        if (r <= RESULT_REPETITION) {
            repetition[p] = std::max(repetition[p], repetition[p - 1]);
            ++repetitions;
            return false;
        }
        if constexpr (bProof) {
            // The moves tried in vain before the mating one are not part of the proof.
            const uint64_t now = pr.Solving().m_nNodeCount2.load(std::memory_order_relaxed);
            pr.Solving().m_nNodeCount2.exchange(pr.NodeCount2AtNodeEntry()[p / 2] + (now - pr.NodeCount2AtMoveStart()[p / 2]));
        }
        if (node->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES)
            c.m_Control.m_ZugzwangTriangleMateMove = move;
        if ((node->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0)
            c.m_Control.m_bPromotionShortcut = move.m_cTo == node->m_LastMove.m_cTo;
        if constexpr (bLogMoves)
            child->LogResult(RESULT_MATE);
        // The form that reports its move stores no result of a node given a preset list, its
        // mates included.
        if ((!bRecordMatingMove || presetFlagAtEntry < 2) && node->MayStoreInTemporaryRegister()) {
            const uint16_t n = static_cast<uint16_t>(p + (c.m_Control.m_bQuickerMateAdditionalMovesUsed ? 2 * c.m_Heuristics.m_shQuickerMateAdditionalMoves : 0));
            StoreSearchResult(*node, n, TStoreKind::Mate);
            if constexpr (bRecordAnalysed)
                pr.RecordAnalysedPosition(node->m_cFields, 0, 0, proofAtEntry);
        }
        if constexpr (bRecordMatingMove)
            c.m_Analysis.m_MatingMove = move;
        return true;
    };
    // What the children of a node share: the slot of their replies (the child's NextSlot, found
    // with the first child), and with three plies left the context's part of the replies'
    // last-ply test with their counting. By value: the helpers' captures by reference live in memory.
    [[maybe_unused]] TChessboard* replySlot = nullptr;
    if constexpr (bNearLeaf) {
        // The children have two plies left: their replies' slot is known before the first child,
        // and gets the context once, as every board copied into the context's slots has it.
        // The node has no scheduler level, so no child searches its replies in another slot.
        replySlot = TChessboard::NextSlotFor(c, static_cast<uint16_t>(p - 1));
        replySlot->m_pAnalysisContext = &c;
    }
    [[maybe_unused]] const TFramelessLastPlies framelessReplies =
        FramelessLastPliesOf(c, bNearLeaf && IsFramelessLastPlyContext<false>(c, true));
    // The problem makes its solving state once and keeps it: found here for the node's polls
    // and, through pSolving, for those of its children's replies.
    const TProblemSolvingState& solving = pr.Solving();
    [[maybe_unused]] const TProblemSolvingState* const pSolving = &solving;
    // The near-leaf node's black figures, read once, stand for each child's: a man its move took
    // (en passant too) leaves a field with a white man or none, for which the move scan gives no
    // moves, so the replies come the same, in the same order. The move loop copies the node's
    // fields unchanged into each child.
    [[maybe_unused]] const uint64_t blackFigures = bNearLeaf ? FieldsOfColour<FIGURE_BLACK>(node->m_cFields) : 0;
    // The first of them with moves and its moves, for the children whose move leaves them as they are.
    [[maybe_unused]] TFirstBlackMoves firstBlackMoves;
    if constexpr (bNearLeaf && nVariant == 0)
        MakeFirstBlackMoves(*node, blackFigures, firstBlackMoves);
    auto searchDefence = [&, framelessReplies, pSolving, bEdgeFirstMayPay, blackFigures](TChessboard* child,
                                                                                         [[maybe_unused]] TChessboard* childReplySlot) -> int8_t {
        if (bEdgeFirstMayPay && child->IsEdgeHeuristicFirstPromisingAfterWhiteMove())
            return FindMateDefenceWithEdgeHeuristicFirst<bLogMoves, nVariant>(child);
        if constexpr (bNearLeaf && nVariant == 0) {
            return DefendNode<bLogMoves, nVariant, true, true>(child, childReplySlot, framelessReplies, pSolving, &c, blackFigures,
                                                               &firstBlackMoves);
        } else if constexpr (nVariant == 0) {
            // The children's plies decide what FindMateDefence would dispatch on: two plies
            // left take the copy for them, with its own look-ups.
            if (bAboveThreePlies || p != 3)
                return FindMateDefenceAboveTwoPlies<bLogMoves, nVariant>(child, childReplySlot, pSolving);
            return FindMateDefence<bLogMoves>(child);
        } else {
            return FindMateDefenceVariant<nVariant, bLogMoves>(child);
        }
    };
    // The result r of candidate j, waited for (bCollected false) or collected: 1 the node mates,
    // 0 go on.
    auto takeScheduled = [&](int8_t r, int j, bool bCollected) -> bool {
        if (bCollected) {
            // A candidate known to mate decides the node, whatever the collected one says.
            const uint8_t mate = level->m_cMateCandidate.load(std::memory_order_acquire);
            if (r != RESULT_MATE && mate != 0) {
                r = RESULT_MATE;
                j = mate - 1;
            }
            if (r == SCHEDULER_NO_RESULT)
                return false;
        }
        if (r == WORKER_RESULT_FAILED) {
            // The worker failed: its candidate is searched here rather than taken for "no mate".
            TChessboard* again = node->CopyToNextSlot();
            TMove made = list[j];
            if (!again->MakeWhiteMove(made))
                return false;
            r = searchDefence(again, again->NextSlot());
        }
        if (r <= RESULT_REPETITION && r != WORKER_RESULT_FAILED)
            repetition[p - 1] = std::max(repetition[p - 1], level->m_ashRepetitionPly[j].load());
        return takeResult(r, list[j], &c.m_pBoards[p]);
    };
    auto stoppedHere = [&] {
        return RelaxedLoad(c.m_Control.m_cThreadControl) >= 2 || TEngineStateView::Read(pr).StopsThread(thread);
    };
    // Collects finished candidates: 1 mate, -1 stop, 0 go on.
    auto collect = [&](bool bMayGiveUp) -> int {
        for (;;) {
            const int16_t j = level->TakeFinishedCandidate(bMayGiveUp);
            if (j < 0)
                return 0;
            const int8_t r = level->WaitForCandidateResult(static_cast<uint8_t>(j));
            if (takeScheduled(r, j, true))
                return 1;
            if (stoppedHere())
                return -1;
        }
    };
    // The children share one slot: the one of the node's plies left.
    TChessboard* const childSlot = node->NextSlot();
    // A child has the node's plies (more than one) and, in childSlot, its context: within the
    // stack's slots their make-move need not guard them.
    const bool bChildInSlot = p <= POSITION_STACK_SLOTS;
    // The node's part of the quiet make-move's tests, the same for every child, made once. No
    // move of the loop writes the node.
    const bool bQuietNode = bChildInSlot && node->m_cWhiteKingCheck == -1 && !(node->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) &&
                            node->m_pReversibleLink == node->m_pPrevious && !(node->m_shState & STATE_NO_WHITE_MOVE_YET);
    // Where such a node's figures may open a line onto the White king: found once, so that its
    // children's make-move walks the lines of those fields alone.
    const uint64_t lineFields = bQuietNode ? node->WhiteFieldsOpeningKingLine() : ~0ull;
    // Only the pass drivers set a pass, on the root board between passes: the node's stays.
    const bool bFirstPass = node->m_cPass == 1;
    // The pre-checks' tests after a marked Black reply read the node's last move, the same for
    // every child: without the mark a child that holds none of the moved-figure bits passes them.
    const bool bAfterMarkedReply = node->m_LastMove.m_cPromotion & PROMOTION_FLAG_SORT_INDICATION;
    for (;;) {
        // 8. The split over worker threads.
        if ((static_cast<int>(R) - p) / 2 <= multithreadingLevels - 1 && !bQuickerMate && c.m_Evaluation.m_cDeepeningNesting == 0 &&
            p != R && !bPreset && count >= 2 && !bMore && c.m_BlackMoves.m_shBlockBlackPawnsLevel == BLACK_PAWN_BLOCK_OFF &&
            !(node->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && !c.m_Evaluation.m_bInFilterDefences && !c.m_Evaluation.m_cEvaluationNesting &&
            !pr.m_bBlackDefenceRunning && !pr.m_bSolvingFromPosition &&
            p >= ((node->m_shNodeFlags & NODE_FLAG_MANY_FIGURES) ? 11 : 13) && count <= 255) {
            const int8_t r = StartMultithreadingLevel<nVariant, bLogMoves>(node, static_cast<uint8_t>(count), list);
            if (r != RESULT_NOT_SPLIT) {
                if (r == RESULT_REPETITION)
                    repetition[p] = repetition[p - 1];
                return r;
            }
        }

        // 9. The scheduler level: the candidates of the nodes below the multithreading levels
        // run on workers of their own, one at a time. A re-run of the list gets a fresh level;
        // a copy that opens none has none to drop.
        if constexpr (bMayOpenLevel) {
            level.reset();
            if (!bQuickerMate && !bStaged && !bPreset && count >= 1 && c.m_Control.m_cZugzwangQueenField < 0 &&
                !((node->m_nSpecialHeuristics & SH_SINGLEQUEENMATE) && !pr.m_bSafeMode)) {
                int8_t stop = -1;
                level.reset(OpenSchedulerLevel(node, marked, bLogMoves, &stop));
                if (stop >= 0)
                    return stop;
            }
        }

        bool bStartsGivenUp = false;
        // Whether the level is open, kept beside it: the move loop tests it twice a move.
        bool bScheduled = bMayOpenLevel && level;

        // 10. The move loop, its children in childSlot. The slot gets the node's context here
        // (every board copied into the context's slots has it), so the copies leave that word.
        childSlot->m_pAnalysisContext = &c;
        RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
        for (int i = 0; i < count; ++i) {
            if constexpr (bProof)
                pr.NodeCount2AtMoveStart()[p / 2] = pr.Solving().m_nNodeCount2.load(std::memory_order_relaxed);
            // A scheduled node keeps its list in place: the level's candidates are its indices.
            const int poll = PollEngineStateOf(solving, node, list, count, i, true, !bScheduled);
            if (poll != POLL_GO_ON)
                return poll == POLL_MATE ? RESULT_MATE : RESULT_NO_MATE;

            // Read where used: the common move reads it once, for the copy it is made on; nothing
            // writes the list while the move runs.
            const TMove& move = list[i];
            if (bFirstPass && (node->m_nSpecialHeuristics & SH_DONTRECEDEBLACKKING) && move.m_cFrom < 64 &&
                move.m_cTo < 64 && node->m_cFields[move.m_cFrom] == WHITE_KING) {
                const int blackKing = node->BlackKingField();
                if (KingDistance(move.m_cTo, blackKing) > KingDistance(move.m_cFrom, blackKing) &&
                    !(node->m_cFields[move.m_cTo] & FIGURE_BLACK)) {
                    ++doubt;
                    continue;
                }
            }

            TChessboard* child = node->CopyToSlotKeepingContext(childSlot);
            TMove made = move;
            if (!(bQuietNode     ? child->MakeWhiteMoveInSlot<true>(made, lineFields)
                  : bChildInSlot ? child->MakeWhiteMoveInSlot(made)
                                 : child->MakeWhiteMove(made)))
                continue;

            const TChessboard* earlier = repeated.Find(*child);
            if (earlier && !IsRepetitionAccepted(*node, *child, *earlier, bRecordMatingMove))
                earlier = nullptr;
            if constexpr (bLogMoves)
                child->LogMove(&move, true);
            if (earlier) {
                if constexpr (bLogMoves)
                    child->LogResult(RESULT_REPETITION);
                repetition[p] = std::max(repetition[p], earlier->m_shPliesLeft);
                ++repetitions;
                continue;
            }

            if (bFirstPass && (child->m_nSpecialHeuristics & MOVE_TEST_BITS) &&
                (bAfterMarkedReply || (child->m_nSpecialHeuristics & SH_MOVED_FIGURE_TESTS))) {
                uint32_t cutBit = 0;
                if (child->FailsHeuristicPreChecks(&cutBit)) {
                    if constexpr (bLogMoves) {
                        c.m_Control.m_nDoubtfulReason = static_cast<int32_t>(cutBit);
                        child->LogResult(RESULT_DOUBTFUL);
                    }
                    ++doubt;
                    continue;
                }
            }

            if (bScheduled) {
                // The scheduled move: its own worker, waited for by quanta.
                bool bOwnSearch = false;
                for (;;) {
                    const int16_t open = level->FindUnfinishedCandidate();
                    // Earlier candidates may still run in the level's workers.
                    c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(i), static_cast<uint8_t>(open >= 0 && open < i ? open : i));
                    CSearchThread* worker = nullptr;
                    for (int attempt = 0; !worker; ++attempt) {
                        worker = level->StartWorkerThread(child, static_cast<uint8_t>(i), static_cast<uint8_t>(count));
                        if (worker)
                            break;
                        if (level->GetStopRequest())
                            return RESULT_NO_MATE;
                        if (attempt >= 3)
                            break;
                        pr.Solving().m_TemporaryRegister.EmptySomeDataWhenRegisterFull(true);
                    }
                    if (worker) {
                        int8_t r = level->WaitForCandidateResult(static_cast<uint8_t>(i));
                        if (i == 0 && RelaxedLoad(pr.m_bSchedulingDisabled)) {
                            // The evaluation turned the scheduler off: the first candidate's result,
                            // then the node searches on by itself.
                            while (r == SCHEDULER_NO_RESULT && !stoppedHere())
                                r = level->WaitForCandidateResult(0);
                            if (r == SCHEDULER_NO_RESULT)
                                return RESULT_NO_MATE;
                            if (takeScheduled(r, 0, false))
                                return RESULT_MATE;
                            level.reset();
                            bScheduled = false;
                            break;
                        }
                        if (r != SCHEDULER_NO_RESULT) {
                            if (takeScheduled(r, i, false))
                                return RESULT_MATE;
                        } else {
                            const int collected = collect(i + 1 < count && !bStartsGivenUp);
                            if (collected > 0)
                                return RESULT_MATE;
                            if (collected < 0)
                                return RESULT_NO_MATE;
                        }
                        if (stoppedHere())
                            return RESULT_NO_MATE;
                        break;
                    }
                    bStartsGivenUp = true;
                    if (level->m_cRunningWorkers.load() == 0) {
                        bOwnSearch = true;
                        break;
                    }
                    // Workers still run: collect them, then offer the move again.
                    const int collected = collect(false);
                    if (collected > 0)
                        return RESULT_MATE;
                    if (collected < 0)
                        return RESULT_NO_MATE;
                    child = node->CopyToNextSlot();
                    made = move;
                    if (!child->MakeWhiteMove(made)) {
                        bOwnSearch = false;
                        break;
                    }
                }
                if (!bOwnSearch)
                    continue;
            }

            c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(i));
            if constexpr (nVariant == 0 && !bNearLeaf) {
                if (!replySlot)
                    replySlot = child->NextSlot();
            }
            const int8_t r = searchDefence(child, replySlot);
            if (takeResult(r, move, child))
                return RESULT_MATE;
        }
        if (bScheduled) {
            // The candidates still open are all collected before the node decides. A stop is
            // served here too: one that the level above gave this thread alone does not reach
            // this level's workers, which the collection would otherwise run to their end.
            const int collected = collect(false);
            if (collected > 0)
                return RESULT_MATE;
            if (collected < 0)
                return RESULT_NO_MATE;
        }
        if (bStaged && bMore) {
            nextStage();
            if (count != 0 || bMore)
                continue;
        }

        // 12. The end of the node.
        const TEngineStateView v = TEngineStateView::Read(pr);
        if ((v.m_cState >= SCHEDULER_SWITCH && v.IsForThread(thread)) || RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return RESULT_NO_MATE;
        const bool bMayStore = presetFlagAtEntry < 2 && node->MayStoreInTemporaryRegister();
        // bRecord: the best-defence analysis records the growth of a stored result, under key
        // 0 for the main register and under the node's heuristics for a sub-register.
        auto store = [&](TStoreKind kind, bool bRecord = true) {
            if (!bMayStore)
                return;
            StoreSearchResult(*node, p, kind);
            if constexpr (bRecordAnalysed) {
                if (bRecord && kind == TStoreKind::Doubtful)
                    pr.RecordAnalysedPosition(node->m_cFields, node->m_nSpecialHeuristics, node->m_nHeuristicParams, proofAtEntry);
                else if (bRecord)
                    pr.RecordAnalysedPosition(node->m_cFields, 0, 0, proofAtEntry);
            }
        };
        auto logged = [&](int8_t result) {
            if constexpr (bLogMoves)
                node->LogResult(result);
            return result;
        };
        if (pr.m_bSafeMode) {
            if (repetition[p] > p) {
                repetition[p] = std::max(repetition[p], repetition[p - 1]);
                return logged(RESULT_REPETITION);
            }
            if (doubt == 0 && repetition[p] == 0) {
                store(TStoreKind::NoMate);
                return logged(RESULT_NO_MATE);
            }
            if (node->m_nSpecialHeuristics != 0)
                store(TStoreKind::Doubtful);
            else if (doubt == 0)
                store(TStoreKind::NoMate, false);
            return logged(doubt != 0 || node->m_nSpecialHeuristics != 0 ? RESULT_DOUBTFUL : RESULT_NO_MATE);
        }
        int8_t result;
        if (repetitions != 0) {
            result = RESULT_REPETITION;
            if (node->m_cPass == 1)
                ++doubt;
            repetition[p] = std::max(repetition[p], repetition[p - 1]);
        } else {
            result = doubt != 0 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
        }
        store(doubt != 0 ? TStoreKind::Doubtful : TStoreKind::NoMate);
        if (bRerun && (node->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && evaluatedCount >= 0) {
            bRerun = false;
            node->m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
            node->m_nHeuristicParams = node->ComputeHeuristicParams();
            count = evaluatedCount;
            continue;
        }
        return logged(result);
    }
}


// FindMate in full: every node that the short way of FindMate leaves to it.
template <bool bLogMoves, int nVariant, bool bRecordMatingMove>
[[gnu::noinline]] int8_t SearchNode(TChessboard* node, bool bUseTemporaryRegister)
{
    static_assert(nVariant >= 0 && nVariant <= 2);
    static_assert(!bRecordMatingMove || !bLogMoves);
    if constexpr (bRecordMatingMove)
        bUseTemporaryRegister = false;
    constexpr bool bProof = nVariant == 2; // m_nNodeCount2 measures White's proof
    // The long-line form of variant 1 records its stored results too (its nodes below count
    // in m_nNodeCount2 as variant 2).
    constexpr bool bRecordAnalysed = bProof || (bRecordMatingMove && nVariant == 1);
    TAnalysisContext& c = *node->m_pAnalysisContext;
    TChessProblem& pr = *node->m_pProblem;
    const uint16_t p = node->m_shPliesLeft;
    uint64_t proofAtEntry = 0;
    if constexpr (bRecordAnalysed)
        proofAtEntry = pr.Solving().m_nNodeCount2.load(std::memory_order_relaxed);
    // The outermost FindMate of the thread hands the thread's node count to the problem.
    struct TNesting {
        TAnalysisContext& m_Context;
        TChessProblem& m_Problem;
        explicit TNesting(TAnalysisContext& context, TChessProblem& problem) : m_Context(context), m_Problem(problem)
        {
            ++m_Context.m_Control.m_shFindMateNesting;
        }
        ~TNesting()
        {
            if (--m_Context.m_Control.m_shFindMateNesting == 0)
                FlushNodeCount(m_Context, m_Problem);
        }
    } nesting(c, pr);

    // 1. The global register.
    if (!bRecordMatingMove && (node->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && !pr.m_bBlackDefenceRunning &&
        node->HasNoCastlingOrEnPassantRights()) {
        const int8_t r = ProbeGlobalRegister(node, c, p, node->m_shPliesAtRoot);
        if (r >= 0)
            return r;
    }

    // 2. The temporary register.
    if (bUseTemporaryRegister && MayUseTemporaryRegisterAtWhiteNode(*node)) {
        const bool bQuickerMate = c.m_Heuristics.m_cQuickerMateNesting != 0;
        const TAggregatedTemporaryChessboardRegister& reg = pr.Solving().m_TemporaryRegister;
        const uint16_t add = c.m_Heuristics.m_shQuickerMateAdditionalMoves;
        const int8_t answer = static_cast<int8_t>(
            bQuickerMate && add != 0
                ? reg.IsMateInRange(p, static_cast<uint16_t>(p + 2 * add), *node, node->m_nSpecialHeuristics, node->m_nHeuristicParams)
                : node->LookUpTemporaryRegisterUnguarded(p));
        bool bUse = answer >= -1 && !(answer == -1 && node->m_cPass >= 2);
        // The best-defence analysis takes an answer only for a position it searched itself, and
        // counts that search again (variant 2 in both counters) where this thread's positions
        // count: a probe that leaves its own out, the long-line probe of a deepening among them,
        // leaves the recount out too.
        if (bUse && pr.m_bBlackDefenceRunning && !bQuickerMate) {
            if constexpr (bProof)
                bUse = pr.AddNodeCountOfAnalysedPosition(node->m_cFields, node->m_nSpecialHeuristics, node->m_nHeuristicParams,
                                                         c.m_Control.CountsNodes(), c.m_Control.CountsProof());
            else
                bUse = pr.FindAnalysedPosition(node->m_cFields, node->m_nSpecialHeuristics, node->m_nHeuristicParams,
                                               c.m_Control.CountsNodes());
        }
        if (bUse) {
            const int8_t result = answer == 2 ? RESULT_MATE : answer;
            if constexpr (bLogMoves) {
                c.m_Control.m_nDoubtfulReason = answer != 0 ? -1 : 0;
                node->LogResult(result);
            }
            if (answer == 2)
                c.m_Control.m_bQuickerMateAdditionalMovesUsed = 1;
            return result;
        }
    }

    // 3. The node counter and the last ply.
    if constexpr (bProof)
        pr.NodeCount2AtNodeEntry()[p / 2] = pr.Solving().m_nNodeCount2.load(std::memory_order_relaxed);
    if (p <= 3) {
        if (c.m_Control.m_cUncountedNesting == 0)
            AddNodeToCount(c, pr);
        if constexpr (bProof)
            if (c.m_Control.m_cUncountedNesting == c.m_Control.m_cProofCountedNesting)
                pr.Solving().m_nNodeCount2.fetch_add(1, std::memory_order_relaxed);
    }
    if (p <= 1) {
        if constexpr (bRecordMatingMove)
            return FindMatingMove(node) ? RESULT_MATE : RESULT_NO_MATE;
        return node->HasWhiteMateInOne() ? RESULT_MATE : RESULT_NO_MATE;
    }

    // The search's own instance only: the copies of the others would crowd the move loop's
    // helpers out of line.
    if (!bLogMoves && nVariant == 0 && !bRecordMatingMove && p == 3)
        return SearchWhiteMoves<bLogMoves, nVariant, bRecordMatingMove, true>(node, proofAtEntry);
    return SearchWhiteMoves<bLogMoves, nVariant, bRecordMatingMove, false>(node, proofAtEntry);
}

} // namespace

namespace {

// FindMate past its frameless way: the last-ply nodes that no register answers, with their
// nesting and count as the full way keeps them, then the full way.
template <bool bLogMoves, int nVariant, bool bRecordMatingMove>
[[gnu::noinline]] int8_t LastPlyOrSearchNode(TChessboard* node, bool bUseTemporaryRegister)
{
    constexpr bool bRecordAnalysed = nVariant == 2 || (bRecordMatingMove && nVariant == 1);
    if constexpr (!bRecordAnalysed) {
        if (node->m_shPliesLeft <= 1 && (bRecordMatingMove || !(node->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) &&
            (bRecordMatingMove || !bUseTemporaryRegister || !MayAskTemporaryRegister(*node))) {
            TAnalysisContext& c = *node->m_pAnalysisContext;
            ++c.m_Control.m_shFindMateNesting;
            if (c.m_Control.m_cUncountedNesting == 0)
                AddNodeToCount(c, *node->m_pProblem);
            bool bMate;
            if constexpr (bRecordMatingMove)
                bMate = FindMatingMove(node);
            else
                bMate = node->HasWhiteMateInOne();
            if (--c.m_Control.m_shFindMateNesting == 0)
                FlushNodeCount(c, *node->m_pProblem);
            return bMate ? RESULT_MATE : RESULT_NO_MATE;
        }
    }
    return SearchNode<bLogMoves, nVariant, bRecordMatingMove>(node, bUseTemporaryRegister);
}

} // namespace

template <bool bLogMoves, int nVariant, bool bRecordMatingMove>
int8_t FindMate(TChessboard* node, bool bUseTemporaryRegister)
{
    constexpr bool bRecordAnalysed = nVariant == 2 || (bRecordMatingMove && nVariant == 1);
    // The common last-ply node: no register to ask (the temporary one only in a quicker-mate
    // deepening with added moves), below another FindMate, and the count (if it counts) short
    // of its flush. Its nesting would come back to a count above 0 with no flush here nor in any
    // FindMate the test may run, so the node counts itself and ends in the test, without a frame.
    if constexpr (!bRecordAnalysed) {
        if (CountFramelessLastPly<bRecordMatingMove>(*node->m_pAnalysisContext, *node, bUseTemporaryRegister)) {
            if constexpr (bRecordMatingMove)
                return FindMatingMove(node) ? RESULT_MATE : RESULT_NO_MATE;
            else
                return node->HasWhiteMateInOne() ? RESULT_MATE : RESULT_NO_MATE;
        }
    }
    return LastPlyOrSearchNode<bLogMoves, nVariant, bRecordMatingMove>(node, bUseTemporaryRegister);
}

template int8_t FindMate<false, 0>(TChessboard*, bool);
template int8_t FindMate<true, 0>(TChessboard*, bool);
template int8_t FindMate<false, 1>(TChessboard*, bool);
template int8_t FindMate<true, 1>(TChessboard*, bool);
template int8_t FindMate<false, 2>(TChessboard*, bool);
template int8_t FindMate<true, 2>(TChessboard*, bool);
template int8_t FindMate<false, 0, true>(TChessboard*, bool);
template int8_t FindMate<false, 1, true>(TChessboard*, bool);
template int8_t FindMate<false, 2, true>(TChessboard*, bool);

int8_t FindMateWithMatingMove(TChessboard* board, uint8_t)
{
    return FindMate<false, 0, true>(board, false);
}

template <int nVariant>
int8_t FindMateWithMatingMoveVariant(TChessboard* board, uint8_t)
{
    static_assert(nVariant == 1 || nVariant == 2);
    return FindMate<false, nVariant, true>(board, false);
}

template int8_t FindMateWithMatingMoveVariant<1>(TChessboard*, uint8_t);
template int8_t FindMateWithMatingMoveVariant<2>(TChessboard*, uint8_t);
