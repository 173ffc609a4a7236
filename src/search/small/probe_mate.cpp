// The probe search: ProbeMate (White to move) and ProbeMateDefence (Black to move).
#include "search/small/probe_mate.h"
#include "platform/relaxed.h"

#include "analysis/analysis_guards.h"
#include "board/field_words.h"
#include "board/special_heuristic_bits.h"
#include "filters/filter_defences.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/node/search_internal.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>

namespace {

constexpr uint16_t NO_REPETITION = 599;

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsForThread(const TEngineStateView& v, const TAnalysisContext& c) { return v.IsForThread(c.m_Pass.m_shThreadNumber); }

// A skip request for this thread whose ply lies above the outermost deepening's root.
bool IsSkipAboveDeepeningRoot(const TChessProblem& pr, const TAnalysisContext& c)
{
    const TEngineStateView v = TEngineStateView::Read(pr);
    return v.m_cState == SCHEDULER_SWITCH && IsForThread(v, c) && c.m_Evaluation.m_pDeepeningRoot &&
           c.m_Evaluation.m_pDeepeningRoot->m_shPliesLeft < pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
}

// The global register's answer for the node as a probe code, or -1 to go on.
int ProbeGlobalRegister(const TChessboard& node)
{
    const TGlobalRegisterUse reg(g_pGlobalRegisterContainer, node);
    if (!reg)
        return -1;
    const int v = static_cast<int16_t>(reg->IsMateByIndex(node));
    if (v == -1)
        return -1;
    return v == 0 || v > node.m_shPliesLeft ? PROBE_NO_MATE : PROBE_NO_REFUTATION;
}

// The temporary register's answer for the node as a probe code, or -1 to go on.
int ProbeTemporaryRegister(const TChessboard& node, uint16_t depth)
{
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    const TAggregatedTemporaryChessboardRegister& reg = node.m_pProblem->Solving().m_TemporaryRegister;
    const uint16_t L = node.m_shPliesLeft;
    if (!node.MayUseTemporaryRegister())
        return -1;
    const uint8_t r = node.LookUpTemporaryRegisterUnguarded(L);
    if (r == TEMPREG_MATE)
        return PROBE_NO_REFUTATION;
    if (r == TEMPREG_NO_MATE || r == TEMPREG_NO_MATE_UNDER_HEURISTICS)
        return PROBE_DOUBTFUL;
    // What earlier probes found under the node's heuristics.
    uint8_t v = TEMPREG_NO_ENTRY;
    {
        CSharedSpinLock::LockShared lock(reg.m_Lock);
        const auto it = reg.m_mapSubregisters.find(HeuristicsKey(node.m_nSpecialHeuristics, node.m_nHeuristicParams));
        if (it != reg.m_mapSubregisters.end())
            v = it->second->LookupDepth(L, static_cast<uint16_t>(depth + 1), node, TChessboard::CalculateHash(node));
    }
    if (v != TEMPREG_MATE)
        return -1;
    const bool bKingMayLeaveEdge = (node.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && !c.m_Heuristics.m_bDontLetBlackKingMove &&
                                   (node.m_shState & STATE_EDGE_DISTANCE) != 0;
    return bKingMayLeaveEdge ? -1 : PROBE_NO_REFUTATION;
}

void StoreProbeResult(const TChessboard& node, uint16_t plies, bool bNoMate)
{
    if (node.MayStoreInTemporaryRegister())
        node.m_pProblem->Solving().m_TemporaryRegister.InsertResultIntoSubregister(plies, node, node.m_nSpecialHeuristics,
                                                                          node.m_nHeuristicParams, bNoMate);
}

// The key-figure rule: a key figure on a line with the black king keeps to that line. False
// cuts the move; otherwise the pin field follows the figure.
bool KeepsKeyFigureLine(const TChessboard& node, const TMove& move, uint8_t pin)
{
    TAnalysisContext& c = *node.m_pAnalysisContext;
    if (move.m_cFrom != pin || pin >= 64) {
        c.m_Evaluation.m_cKeyWhiteFigurePinField = pin;
        return true;
    }
    const int dx = node.m_cBlackKingFile - FileOf(pin), dy = node.m_cBlackKingRank - RankOf(pin);
    const bool bOnLine = c.m_BlackMoves.m_bKeyWhiteFigureIsRook ? (dx == 0 || dy == 0) : std::abs(dx) == std::abs(dy);
    if (bOnLine) {
        const int mx = Sign(FileOf(move.m_cTo) - FileOf(move.m_cFrom)), my = Sign(RankOf(move.m_cTo) - RankOf(move.m_cFrom));
        const bool bAlong = (mx == Sign(dx) && my == Sign(dy)) || (mx == -Sign(dx) && my == -Sign(dy));
        if (!bAlong && !IsWhiteBatteryOnRayFromBlackKing(node, -Sign(dx), -Sign(dy)))
            return false;
    }
    c.m_Evaluation.m_cKeyWhiteFigurePinField = move.m_cTo;
    return true;
}

} // namespace

// The front figure of such a battery may leave the line: the one behind keeps it.
bool IsWhiteBatteryOnRayFromBlackKing(const TChessboard& node, int fileStep, int rankStep)
{
    if (fileStep == 0 && rankStep == 0)
        return false;
    const uint8_t bits = fileStep != 0 && rankStep != 0 ? (FIGURE_WHITE | FIGURE_BISHOP) : (FIGURE_WHITE | FIGURE_ROOK);
    int count = 0;
    for (int f = node.m_cBlackKingFile + fileStep, r = node.m_cBlackKingRank + rankStep; IsOnBoard(f, r);
         f += fileStep, r += rankStep)
        if ((node.m_cFields[FieldOf(f, r)] & bits) == bits)
            ++count;
    return count > 1;
}

template <bool bBlack>
int GenerateProbeFigureMoves(const TChessboard& node, TMove* list)
{
    // Most probe nodes hold a handful of figures: a colour mask visits them in field order
    // without reading the 64 fields one by one.
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    int count = 0;
    for (uint64_t figures = FieldsOfColour<colour>(node.m_cFields); figures && count < MAX_MOVES; figures &= figures - 1) {
        const uint8_t field = static_cast<uint8_t>(std::countr_zero(figures));
        if constexpr (bBlack)
            count += node.GenerateBlackFigureMoves(field, list + count);
        else
            count += node.GenerateWhiteFigureMoves(field, list + count);
    }
    return count;
}

template int GenerateProbeFigureMoves<false>(const TChessboard& node, TMove* list);
template int GenerateProbeFigureMoves<true>(const TChessboard& node, TMove* list);

uint8_t ProbeRegisterOrShortMate(TChessboard& after, uint16_t depth)
{
    constexpr uint8_t UNKNOWN = 254;
    const uint16_t L = after.m_shPliesLeft;
    if (after.MayUseTemporaryRegister()) {
        const uint8_t r = after.m_pProblem->Solving().m_TemporaryRegister.Lookup(L, after, TChessboard::CalculateHash(after));
        if (r == TEMPREG_MATE)
            return 1;
        if (r == TEMPREG_NO_MATE)
            return 0;
    }
    if (depth < 6 || L == 0)
        return UNKNOWN;
    // The short tests search their own number of moves, so they run with no more plies than
    // the position has left.
    if (after.HasWhiteMateInOne())
        return 1;
    if (L <= 2)
        return UNKNOWN;
    if (L == 3)
        return after.HasWhiteMateInTwo() ? 1 : UNKNOWN;
    if (!HasTrialSlot(after))
        return UNKNOWN;
    TChessboard* capped = after.CopyToNextSlot();
    capped->m_shPliesLeft = 3;
    return capped->HasWhiteMateInTwo() ? 1 : UNKNOWN;
}

uint8_t ProbeMate(TChessboard* node, uint16_t depth)
{
    TAnalysisContext& c = *node->m_pAnalysisContext;
    TChessProblem& pr = *node->m_pProblem;
    const uint16_t L = node->m_shPliesLeft;
    uint16_t* repetition = c.m_Pass.m_shRepetitionPlies;

    // Too close to the end of the line for a White move, a reply and a mate in one: nothing is
    // shown. A depth beyond the plies left probes to the end of the line.
    if (L < 3)
        return PROBE_NO_REFUTATION;
    const uint16_t d = std::min<uint16_t>(depth, static_cast<uint16_t>(L - 1));

    // 1. The global register.
    if ((node->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && !pr.m_bBlackDefenceRunning &&
        node->HasNoCastlingOrEnPassantRights()) {
        const int r = ProbeGlobalRegister(*node);
        if (r >= 0)
            return static_cast<uint8_t>(r);
    }

    // 2. The temporary register.
    if (const int r = ProbeTemporaryRegister(*node, d); r >= 0)
        return static_cast<uint8_t>(r);

    // 3. The moves.
    TMove list[MAX_MOVES];
    int count = 0;
    const uint32_t bits = node->m_nSpecialHeuristics;
    if ((bits & SH_FINDFORCEDMATE) && d + 2 >= c.m_Control.m_cFindForcedMateKind && !c.m_Heuristics.m_bFFMPreliminaryEdgePass) {
        // Under FindForcedMate the probe tries the kind's candidates only; none shows no mate.
        count = node->BuildCandidateMoveListForKind(list, node->IsRepetitionAfterWhiteKnightChecks(8));
    } else if (node->m_cWhiteKingCheck != -1) {
        count = node->GenerateWhiteCheckReplies(list);
    } else {
        count = GenerateProbeFigureMoves<false>(*node, list);
    }

    // 4. Promising moves first on the deeper probes.
    if (d >= 4)
        count = node->OrderProbeWhiteMoves(static_cast<uint8_t>(count), list);

    // 5. The key figure's pin.
    const bool bKeyFigure = (bits & SH_KEYWHITEFIGURE) != 0;
    uint8_t pinRecord[2];
    const uint8_t pin = bKeyFigure ? node->FindKeyWhiteFigurePin(pinRecord)[0] : NO_FIELD;
    if (static_cast<int8_t>(c.m_Heuristics.m_cKeyWhiteFigureField) >= 0)
        c.m_Evaluation.m_cKeyWhiteFigurePinField = pin;

    // 6. No move at all.
    if (count == 0)
        return PROBE_NO_MATE;

    // 7. The moves in order.
    uint16_t minRep = NO_REPETITION;
    bool bRepetition = false, bCut = false, bMade = false;
    for (int i = 0; i < count; ++i) {
        for (;;) {
            const TEngineStateView v = TEngineStateView::Read(pr);
            if (v.m_cState == SCHEDULER_RUN || !IsForThread(v, c))
                break;
            if (v.m_cState >= SCHEDULER_SWITCH)
                return PROBE_INTERRUPTED;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }

        TChessboard* child = node->CopyToNextSlot();
        TMove move = list[i];
        if (!child->MakeWhiteMove(move))
            continue;
        bMade = true;

        if (const uint16_t earlier = child->GetRepetitionPly()) {
            bRepetition = true;
            minRep = std::min(minRep, earlier);
            continue;
        }

        // The move tests of the attacker's step, here in every pass and for any bits.
        if (child->FailsHeuristicPreChecks()) {
            bCut = true;
            continue;
        }

        if (bKeyFigure && !KeepsKeyFigureLine(*node, list[i], pin)) {
            bCut = true;
            continue;
        }

        const uint8_t r = ProbeMateDefence(child, static_cast<uint16_t>(d - 1));
        if (r == PROBE_NO_REFUTATION) {
            StoreProbeResult(*node, static_cast<uint16_t>(d + 1), false);
            return PROBE_NO_REFUTATION;
        }
        if (r == PROBE_DOUBTFUL) {
            bCut = true;
        } else if (r == PROBE_INTERRUPTED) {
            if (IsSkipAboveDeepeningRoot(pr, c))
                return PROBE_INTERRUPTED;
            bRepetition = true;
            minRep = std::min(minRep, repetition[L - 1]);
        }
    }

    // 8. Every move is refuted.
    if (!bMade)
        return PROBE_NO_MATE;
    if (bRepetition && minRep > L && minRep != NO_REPETITION) {
        repetition[L] = minRep;
        return PROBE_INTERRUPTED;
    }
    StoreProbeResult(*node, L, true);
    return bRepetition || bCut ? PROBE_DOUBTFUL : PROBE_NO_MATE;
}

uint8_t ProbeMateDefence(TChessboard* node, uint16_t depth)
{
    TAnalysisContext& c = *node->m_pAnalysisContext;
    TChessProblem& pr = *node->m_pProblem;
    const uint16_t L = node->m_shPliesLeft;
    uint16_t* repetition = c.m_Pass.m_shRepetitionPlies;
    // A reply and White's mate in one need two plies.
    if (L < 2)
        return PROBE_NO_REFUTATION;

    // 1. Suspended by the thread's scheduler level.
    while (RelaxedLoad(c.m_Control.m_cThreadControl) != 0) {
        if (RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return PROBE_NO_REFUTATION;
        const TEngineStateView v = TEngineStateView::Read(pr);
        if (v.m_cState == SCHEDULER_STOP && IsForThread(v, c))
            return PROBE_NO_REFUTATION;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // 2. The replies.
    TMove list[MAX_MOVES];
    int count = 0;
    const bool bInCheck = node->m_cBlackKingCheck != -1;
    if (bInCheck) {
        count = node->GenerateBlackCheckReplies(list);
    } else {
        count = GenerateProbeFigureMoves<true>(*node, list);
        if ((node->m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (node->m_cCaptures & 3) != 0 && count < MAX_MOVES)
            list[count++] = TMove{0, 0, 0, 0};
    }

    // 3. The reply filter.
    if (depth >= 2) {
        const int n = FilterDefences<true, false, false>(node, count, list);
        if (n < 0) {
            if (n < -2 && repetition[L - 1] > L) {
                repetition[L] = repetition[L - 1];
                return PROBE_INTERRUPTED;
            }
            return PROBE_DOUBTFUL;
        }
        count = n;
    }

    // 4. No reply worth searching.
    if (count == 0)
        return bInCheck ? PROBE_NO_REFUTATION : PROBE_NO_MATE;

    // 5. The replies in order.
    bool bMade = false;
    for (int i = 0; i < count; ++i) {
        if (PollEngineState(node, list, count, i, false, true) != POLL_GO_ON)
            return PROBE_INTERRUPTED;

        TChessboard* after = node->CopyToNextSlot();
        TMove reply = list[i];
        const int8_t made = after->MakeBlackMove(reply, false);
        if (made == 0)
            continue;
        if (made < 0)
            return PROBE_NO_MATE;
        bMade = true;

        if (after->HasWhiteMateInOne())
            continue;

        if (depth <= 1) {
            // The last Black ply: a reply that is neither mated nor doubtful counts as answered.
            if (const uint16_t earlier = after->GetRepetitionPly()) {
                repetition[L] = earlier;
                return PROBE_INTERRUPTED;
            }
            const int code = IsMateDoubtfulByHeuristics(after, nullptr);
            if (code > 0)
                return static_cast<uint8_t>(code);
            continue;
        }

        const uint8_t q = ProbeRegisterOrShortMate(*after, static_cast<uint16_t>(depth - 1));
        if (q == 1)
            continue;
        if (q == 0) {
            StoreProbeResult(*after, after->m_shPliesLeft, true);
            return PROBE_DOUBTFUL;
        }
        const uint8_t r = ProbeMate(after, static_cast<uint16_t>(depth - 1));
        if (r == PROBE_NO_REFUTATION)
            continue;
        if (r == PROBE_INTERRUPTED) {
            if (IsSkipAboveDeepeningRoot(pr, c))
                return PROBE_INTERRUPTED;
            if (repetition[L - 1] > L) {
                repetition[L] = repetition[L - 1];
                return PROBE_INTERRUPTED;
            }
            return PROBE_DOUBTFUL;
        }
        StoreProbeResult(*after, after->m_shPliesLeft, true);
        return r;
    }

    // 6. Every reply is answered; no legal reply is mate or stalemate.
    if (bMade)
        return PROBE_NO_REFUTATION;
    return bInCheck ? PROBE_NO_REFUTATION : PROBE_NO_MATE;
}
