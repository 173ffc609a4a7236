// The builder flags and the quicker-mate pre-check of a FindMateFFM node: before the node lists
// its own moves, the plain FindMate looks for a mate within a few plies, with the FindForcedMate
// restriction lifted and the other heuristics changed by the node's VerifyHeuristics flavour.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/node/quicker_mate.h"
#include "search_template/ffm_node_phase_rules.h"

#include <algorithm>

// Each pre-check runs in a fixed order: the builder flags are worked out, a scope object swaps the
// node's heuristics, a depth and bound are chosen under the swapped heuristics, the matching
// search runs, and the scope object puts the heuristics back. The flags reach the caller even
// where no search is made. The bound stays 0 unless a mate is found.
TFFMBuilderFlags ComputeBuilderFlagsFFM(const TChessboard& node)
{
    TFFMBuilderFlags flags;
    // The kind the line would widen a kind-0 node to tells which of the two holds.
    const uint8_t widened = GetWidenedCandidateKind(node, 0);
    flags.m_bRepeatsLessPawn = widened == 2;
    flags.m_bRepeatsLessPawnMoveAgo = widened == 1;
    return flags;
}

bool IsQueenCheckWorthDeepLook(const TChessboard& node)
{
    // The range test has to come before the board is read, as the value can lie outside 0-63.
    const int check = node.m_cWhiteKingCheck;
    if (check < 0 || check >= 64 || node.m_cFields[check] != BLACK_QUEEN)
        return false;
    uint8_t attackers[64];
    uint8_t n = node.ListWhiteAttackersWithPinFlags(FileOf(check), RankOf(check), attackers);
    // In the pre-check these are the swapped heuristics, so flavour 0, which clears them, does not
    // narrow the attackers to rooks.
    if (node.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK)
        node.KeepOnlyWhiteRookAttackers(attackers, n);
    if (n == 0)
        return false;
    const uint8_t cheapest = GetFieldOfLeastValuableFigure(node, n, attackers);
    if (cheapest == NO_FIELD)
        return false;
    // A cheaper figure gains material even if it is taken back, so Black's defenders need no look.
    if (FigureValue(node.m_cFields[cheapest]) < FigureValue(BLACK_QUEEN))
        return true;
    // Only a queen or the king can take her: that wins only while nothing takes back.
    uint8_t defender[2];
    if (node.FindBlackAttackerOfField(FileOf(check), RankOf(check), defender))
        return false;
    // With one attacker, a black king next to the queen (distance 1) can still take back. With two
    // or more he may not step onto a field that stays attacked.
    return n != 1 || KingDistance(node.BlackKingField(), check) > 1;
}

namespace {

constexpr bool IsCornerField(int field) { return field == A1 || field == H1 || field == A8 || field == H8; }
// Leaves out the whole edge: a king coming from a1 qualifies on b2, but not on a2 or b1.
constexpr bool IsInnerField(int field)
{
    return FileOf(field) >= 1 && FileOf(field) <= 6 && RankOf(field) >= 1 && RankOf(field) <= 6;
}

// White's last move took a queen: the field it went to held one on the board before it.
bool DidWhiteTakeQueenLastMove(const TChessboard& node)
{
    // Black has just moved at the node, so White's move is stored one board back and the position
    // before it two back. Near the start of a line either may be missing.
    const TChessboard* afterWhite = node.m_pPrevious;
    const TChessboard* beforeWhite = afterWhite ? afterWhite->m_pPrevious : nullptr;
    if (!beforeWhite)
        return false;
    const uint8_t to = afterWhite->m_LastMove.m_cTo;
    return to < 64 && (beforeWhite->m_cFields[to] & FIGURE_QUEEN) == FIGURE_QUEEN;
}

// The first full move of the line took the black king out of its corner into the board.
bool DidBlackKingLeaveCorner(const TChessboard& node)
{
    // Two plies below the root means exactly one move by each side, e.g. 19 plies left of 21.
    if (node.m_shPliesLeft + 2 != node.m_shPliesAtRoot)
        return false;
    const uint8_t from = node.m_LastMove.m_cFrom, to = node.m_LastMove.m_cTo;
    return to < 64 && node.m_cFields[to] == BLACK_KING && IsCornerField(from) && IsInnerField(to);
}

// The bound can be lower than the depth: depth 9 with 7 plies left gives bound 7.
TFFMQuickerMateChoice Search(uint16_t depth, uint16_t bound, bool bRookOrQueenProbe = false)
{
    return TFFMQuickerMateChoice{false, depth, bound, bRookOrQueenProbe};
}

bool RunQuickerMateSearch(TChessboard& node, const TFFMQuickerMateChoice& choice)
{
    if (choice.m_bByDepth)
        return LookForQuickerMateByDepth(&node, choice.m_shDepth);
    // Turns the chosen depth into a template argument. A depth added to the chooser needs its case
    // here too, otherwise the pre-check would answer "no mate" without searching.
    switch (choice.m_shDepth) {
    case 3: return LookForQuickerMate<3>(&node);
    case 9: return LookForQuickerMate<9>(&node);
    case 11: return LookForQuickerMate<11>(&node);
    case 13: return LookForQuickerMate<13>(&node);
    default: return false;
    }
}

} // namespace

template <int16_t nQuickerMateDepth>
TFFMQuickerMateChoice ChooseQuickerMateSearchFFM(const TChessboard& node, uint16_t pliesBudget,
                                                  const TFFMBuilderFlags& flags)
{
    static_assert(nQuickerMateDepth == 9 || nQuickerMateDepth == 11 || nQuickerMateDepth == 3);
    const uint16_t p = node.m_shPliesLeft;
    // A short budget (8 moves or fewer) bounds the look by itself.
    if (pliesBudget <= 15) {
        // Looks two plies short of the budget, with a cap of 11: a budget of 15 plies gives 11,
        // one of 9 gives 7, less if fewer plies are left. The node answers reaches of 3 plies or
        // fewer earlier, so the subtraction does not wrap.
        const uint16_t d = std::min<uint16_t>({static_cast<uint16_t>(pliesBudget - 2), p, uint16_t{11}});
        return TFFMQuickerMateChoice{true, d, d, false};
    }
    if constexpr (nQuickerMateDepth == 11) {
        return Search(11, std::min<uint16_t>(p, 11));
    } else if constexpr (nQuickerMateDepth == 3) {
        if (p == 11)
            return Search(11, 11);
        return Search(3, std::min<uint16_t>(p, 3));
    } else {
        if (p == 11)
            return Search(11, 11);
        if (p <= 9)
            return Search(9, p);
        // The count must be 0, so a capture that leaves Black another queen does not earn the
        // deeper look.
        const bool bQueenTaken = node.m_cFigureCounts[COUNT_BLACK_QUEENS] == 0 && p != node.m_shPliesAtRoot &&
                                 DidWhiteTakeQueenLastMove(node);
        if (flags.m_bRepeatsLessPawn || flags.m_bRepeatsLessPawnMoveAgo || bQueenTaken || IsQueenCheckWorthDeepLook(node))
            return Search(13, 13);
        // Checks that failed the queen test above end up here, two plies shallower.
        if (node.m_cWhiteKingCheck >= 0 || DidBlackKingLeaveCorner(node))
            return Search(11, 11);
        // The extra rook-or-queen probe is asked for only here, with more than 15 plies left.
        return Search(9, 9, p > 15);
    }
}

template <int8_t nVerifyHeuristics>
TFFMPreCheckHeuristics<nVerifyHeuristics>::TFFMPreCheckHeuristics(TChessboard& node)
    : m_Node(node), m_nSavedHeuristics(node.m_nSpecialHeuristics), m_nSavedParams(node.m_nHeuristicParams)
{
    static_assert(nVerifyHeuristics >= -1 && nVerifyHeuristics <= 1);
    TAnalysisContext& c = *node.m_pAnalysisContext;
    uint32_t set = 0;
    // Flavour 0 drops every heuristic; the other two drop the forced-mate restriction and keep the
    // rest.
    if constexpr (nVerifyHeuristics != 0) {
        set = m_nSavedHeuristics & ~SH_FINDFORCEDMATE;
        if (c.m_Heuristics.m_bFFMCustom)
            set &= ~SH_ASSERTBLACKKINGSURROUNDED;
    }
    if constexpr (nVerifyHeuristics == -1) {
        // "Partially": the edge heuristic gives way where White's figures mate the king in the
        // open as well.
        if (set & SH_KEEPKINGONTHEEDGE) {
            const uint8_t* n = node.m_cFigureCounts;
            const int queens = n[COUNT_WHITE_QUEENS], rooks = n[COUNT_WHITE_ROOKS];
            const int officers = queens + rooks + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
            bool bSwap;
            if (c.m_Heuristics.m_bDontLetBlackKingMove) {
                // This flag sits in the analysis context, not in the node, so it is cleared for
                // the whole search below, even when no swap follows.
                c.m_Heuristics.m_bDontLetBlackKingMove = 0;
                m_bStrictEdgeCleared = true;
                bSwap = officers == 2 && queens == 1 && n[COUNT_WHITE_BISHOPS] == 1;
            } else {
                // For example a rook, two bishops and a knight, with the kings at least three
                // fields apart.
                bSwap = queens == 0 && rooks <= 1 && officers >= 4 &&
                        KingDistance(node.WhiteKingField(), node.BlackKingField()) >= 3;
            }
            if (bSwap)
                set = (set & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
        }
    }
    node.m_nSpecialHeuristics = set;
    // Recomputed after the new bits are in place, so that the parameters match them.
    node.m_nHeuristicParams = node.ComputeHeuristicParams();
}

template <int8_t nVerifyHeuristics>
TFFMPreCheckHeuristics<nVerifyHeuristics>::~TFFMPreCheckHeuristics()
{
    m_Node.m_nSpecialHeuristics = m_nSavedHeuristics;
    m_Node.m_nHeuristicParams = m_nSavedParams;
    // Set again only if this object cleared it; a flag found off stays off.
    if (m_bStrictEdgeCleared)
        m_Node.m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove = 1;
}

template class TFFMPreCheckHeuristics<-1>;
template class TFFMPreCheckHeuristics<0>;
template class TFFMPreCheckHeuristics<1>;

template TFFMQuickerMateChoice ChooseQuickerMateSearchFFM<9>(const TChessboard&, uint16_t, const TFFMBuilderFlags&);
template TFFMQuickerMateChoice ChooseQuickerMateSearchFFM<11>(const TChessboard&, uint16_t, const TFFMBuilderFlags&);
template TFFMQuickerMateChoice ChooseQuickerMateSearchFFM<3>(const TChessboard&, uint16_t, const TFFMBuilderFlags&);

template <int8_t nVerifyHeuristics, int16_t nQuickerMateDepth>
bool RunQuickerMatePreCheckFFM(TChessboard& node, uint16_t pliesBudget, TFFMBuilderFlags& flags,
                               uint16_t& shPreCheckBound, TProgressTick eTick)
{
    flags = ComputeBuilderFlagsFFM(node);
    shPreCheckBound = 0;
    // Depth -11 (the kind-2 search on a root of kinds 7-9) and depth 0 (the doubt test's kind-3
    // retry) only widen the kind; they look for no quicker mate.
    if constexpr (nQuickerMateDepth != 9 && nQuickerMateDepth != 11 && nQuickerMateDepth != 3) {
        return false;
    } else {
        if constexpr (nQuickerMateDepth != 11) {
            if (IsProgressReportDueFFM(node)) {
                // The report is tried whatever the tick mode; the mode only decides whether the
                // time is noted.
                const bool bReported = ReportProgressFFM(node);
                if (eTick == TProgressTick::WhenDue || (eTick == TProgressTick::WhenReported && bReported))
                    node.m_pAnalysisContext->m_Control.m_nLastProgressTick = GetTickCount64();
            }
        }
        bool bMate;
        TFFMQuickerMateChoice choice;
        {
            // The inner block keeps the swap alive for the choice, the search and the probe, and
            // ends it before the result is handed out.
            const TFFMPreCheckHeuristics<nVerifyHeuristics> heuristics(node);
            choice = ChooseQuickerMateSearchFFM<nQuickerMateDepth>(node, pliesBudget, flags);
            bMate = RunQuickerMateSearch(node, choice);
            if (!bMate && choice.m_bRookOrQueenProbe && node.HasRookOrQueenMoveNextToBlackKing()) {
                bMate = true;
                // The probe's mate is claimed within 11 plies, not the 9 of the failed search.
                choice.m_shBound = 11;
            }
        }
        // The node records its mate under this bound.
        if (bMate)
            shPreCheckBound = choice.m_shBound;
        return bMate;
    }
}

#define VELMORA_FFM_PRE_CHECK(VH)                                                                                          \
    template bool RunQuickerMatePreCheckFFM<VH, 9>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&, TProgressTick);   \
    template bool RunQuickerMatePreCheckFFM<VH, 11>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&, TProgressTick);  \
    template bool RunQuickerMatePreCheckFFM<VH, -11>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&, TProgressTick); \
    template bool RunQuickerMatePreCheckFFM<VH, 0>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&, TProgressTick);   \
    template bool RunQuickerMatePreCheckFFM<VH, 3>(TChessboard&, uint16_t, TFFMBuilderFlags&, uint16_t&, TProgressTick);
// Five depths for each flavour, 15 instances in all.
VELMORA_FFM_PRE_CHECK(-1)
VELMORA_FFM_PRE_CHECK(0)
VELMORA_FFM_PRE_CHECK(1)
