#include "search/node/quicker_mate.h"

#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

bool HasOneWhitePieceAndNoBlackPiece(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1 &&
           n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0;
}

constexpr uint32_t EDGE_FOUR_BITS = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL | SH_DONTLETFIGUREUNBLOCK |
                                    SH_ASSERTBLACKKINGSURROUNDED;

// A White bishop, rook, queen or knight shut in behind pawns.
bool IsWhiteFigureTrapped(TChessboard& board, uint8_t field)
{
    switch (board.m_cFields[field]) {
    case WHITE_BISHOP: return board.IsWhiteBishopTrapped(field);
    case WHITE_ROOK: return board.IsWhiteRookTrapped(field);
    case WHITE_QUEEN: return board.AreAllLinesFromFieldClosed(field);
    case WHITE_KNIGHT: return board.IsWhiteKnightTrapped(field);
    default: return false;
    }
}

int WhiteFigureCount(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

// Was the black queen on the field (before White's last move) promoted in this line? The field
// is followed back through Black's moves. A blocked pawn is a pawn here, as in every test of the
// bound: the mark only stops its step ahead.
bool WasCapturedQueenPromoted(const TChessboard& board, uint8_t field)
{
    const TChessboard* beforeWhite = board.m_pPrevious ? board.m_pPrevious->m_pPrevious : nullptr;
    if (!beforeWhite)
        return false;
    const TChessProblem& pr = *board.m_pProblem;
    if (board.m_shPliesAtRoot - board.m_shPliesLeft <= 2)
        return false;
    const bool bRoot = beforeWhite->m_shPliesLeft == board.m_shPliesAtRoot;
    if (bRoot && !(beforeWhite->m_pPrevious && pr.m_bSolvingFromPosition))
        return false;
    for (const TChessboard* b = beforeWhite; b && b->m_pPrevious; b = b->m_pPrevious->m_pPrevious) {
        const TMove& m = b->m_LastMove;
        if (m.m_cTo != field || m.m_cFrom >= 64)
            continue;
        field = m.m_cFrom;
        const uint8_t code = b->m_pPrevious->m_cFields[field];
        if (IsBlackPawnFigure(code))
            return true;
    }
    return false;
}

// The deepening itself: the search at 1, 3, 5 ... maxI plies (with bDeepestOnly at maxI alone),
// with the one-time probe at its place; the board and the context come back as they were.
// 1 for a mate; otherwise the deepest step's word: negative when that search could not tell
// (a heuristic kept moves out, or it ran into its depth limit), else 0.
// Inside another probe, bNestedCutsAddUp keeps each step's cut on top of the earlier steps'
// until the call ends; without it a step cuts the outer probes' moves plus its own alone.
template <class TProbe, class TSearch>
int8_t DeepenForQuickerMate(TChessboard* board, int maxDepth, TProbe probe, TSearch search, bool bDeepestOnly = false,
                            bool bNestedCutsAddUp = true)
{
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint16_t p = board->m_shPliesLeft;

    ++c.m_Heuristics.m_cQuickerMateNesting;
    // The probe's own positions stay out of the node counter; other threads keep counting.
    ++c.m_Control.m_cUncountedNesting;
    const int16_t savedMoves = c.m_Heuristics.m_shQuickerMateMovesCut;
    const uint16_t savedAdditional = c.m_Heuristics.m_shQuickerMateAdditionalMoves;
    const int maxI = std::min<int>(maxDepth, p);
    const bool bOutermost = c.m_Heuristics.m_cQuickerMateNesting == 1;

    bool bProbeBarred = board->m_cPass > 1 || board->m_cWhiteKingCheck != -1 || c.m_Control.m_bQueenTriangleSearchActive ||
                        p <= ((board->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) ? 13 : 11) ||
                        (board->m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK);
    if (bOutermost) {
        c.m_Heuristics.m_shQuickerMateMovesCut = 0;
        c.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
        c.m_Control.m_shQuickerMateRootPlies = p;
        c.m_Control.m_pQuickerMateRoot = board;
    }

    // Each step gives the board back as it was copied, so one copy serves every step; only the
    // probe, run once, may leave the board changed before a step.
    TChessboard saved;
    bool bSaved = false;
    bool bFound = false;
    bool bDoubtful = false;
    for (int i = bDeepestOnly ? std::max(maxI, 1) : 1; i <= maxI && !bFound; i += 2) {
        if (!bProbeBarred && board->m_bWhiteFigureListsValid && (i >= p / 3 || i >= maxI - 1) && c.m_Control.m_cHeuristicTestNesting == 0) {
            board->m_shPliesLeft = p;
            --c.m_Heuristics.m_cQuickerMateNesting;
            const bool bMate = probe(board);
            ++c.m_Heuristics.m_cQuickerMateNesting;
            if (bMate) {
                bFound = true;
                break;
            }
            bProbeBarred = true;
            bSaved = false;
        }

        if (!bSaved) {
            saved = *board;
            bSaved = true;
        }
        const uint16_t u = static_cast<uint16_t>((p - i) / 2);
        uint16_t stepAddition = 0;
        if (bOutermost) {
            c.m_Heuristics.m_shQuickerMateMovesCut = static_cast<int16_t>(u);
            if (i + 6 == maxI) {
                if ((!c.m_Control.m_bLimitQuickerMateAdditionalMoves || HasOneWhitePieceAndNoBlackPiece(*board)) && p - i > 14 &&
                    !(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) {
                    c.m_Control.m_bQuickerMateAdditionalMovesUsed = 0;
                    c.m_Heuristics.m_shQuickerMateAdditionalMoves = u;
                }
            } else if (i + 6 > maxI && c.m_Heuristics.m_shQuickerMateAdditionalMoves > 0) {
                c.m_Heuristics.m_shQuickerMateAdditionalMoves = u;
            }
        } else {
            // Either each step adds its own cut and leaves it there (the sum lasts until the call
            // ends), or the step's cut stands beside the outer probes' alone, so that the king-route
            // bounds match the node's real budget.
            c.m_Heuristics.m_shQuickerMateMovesCut =
                static_cast<int16_t>((bNestedCutsAddUp ? c.m_Heuristics.m_shQuickerMateMovesCut : savedMoves) + u);
            if (c.m_Heuristics.m_shQuickerMateAdditionalMoves != 0) {
                stepAddition = u;
                c.m_Heuristics.m_shQuickerMateAdditionalMoves = static_cast<uint16_t>(c.m_Heuristics.m_shQuickerMateAdditionalMoves + u);
            }
        }

        c.m_Pass.m_shRepetitionPlies[i] = c.m_Pass.m_shRepetitionPlies[p];
        board->m_shPliesLeft = static_cast<uint16_t>(i);
        const int8_t r = search(board);
        *board = saved;
        c.m_Heuristics.m_shQuickerMateAdditionalMoves = static_cast<uint16_t>(c.m_Heuristics.m_shQuickerMateAdditionalMoves - stepAddition);
        bFound = r > 0;
        bDoubtful = r < 0;
    }

    board->m_shPliesLeft = p;
    if (bOutermost) {
        c.m_Heuristics.m_shQuickerMateMovesCut = 0;
        c.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
    } else {
        c.m_Heuristics.m_shQuickerMateMovesCut = savedMoves;
        c.m_Heuristics.m_shQuickerMateAdditionalMoves = savedAdditional;
    }
    --c.m_Control.m_cUncountedNesting;
    --c.m_Heuristics.m_cQuickerMateNesting;
    return bFound ? int8_t(1) : bDoubtful ? int8_t(-1) : int8_t(0);
}

template <int N>
int8_t DeepenWithZugzwangProbe(TChessboard* board)
{
    static_assert(N >= 1 && N <= 19 && N % 2 == 1);
    // The members of 1, 3, 5 and 9 plies cut no more than the node's budget when nested; the
    // deeper ones add up the cuts of their steps.
    constexpr bool bNestedCutsAddUp = !(N == 1 || N == 3 || N == 5 || N == 9);
    return DeepenForQuickerMate(board, N, [](TChessboard* b) { return b->ProbeQueenTriangleZugzwang(nullptr); },
                                [](TChessboard* b) { return FindMate(b, true); }, false, bNestedCutsAddUp);
}

} // namespace

template <int N>
bool LookForQuickerMate(TChessboard* board)
{
    return DeepenWithZugzwangProbe<N>(board) > 0;
}

template <int N>
int8_t LookForQuickerMateOrDoubt(TChessboard* board)
{
    return DeepenWithZugzwangProbe<N>(board);
}

bool LookForQuickerMateSingleDepth(TChessboard* board)
{
    return DeepenForQuickerMate(board, 9, [](TChessboard* b) { return b->ProbeQueenTriangleZugzwang(nullptr); },
                                [](TChessboard* b) { return FindMate(b, true); }, true, false) > 0;
}

template bool LookForQuickerMate<1>(TChessboard*);
template bool LookForQuickerMate<3>(TChessboard*);
template bool LookForQuickerMate<5>(TChessboard*);
template bool LookForQuickerMate<7>(TChessboard*);
template bool LookForQuickerMate<9>(TChessboard*);
template bool LookForQuickerMate<11>(TChessboard*);
template bool LookForQuickerMate<13>(TChessboard*);
template bool LookForQuickerMate<15>(TChessboard*);
template bool LookForQuickerMate<17>(TChessboard*);
template bool LookForQuickerMate<19>(TChessboard*);
template int8_t LookForQuickerMateOrDoubt<9>(TChessboard*);
template int8_t LookForQuickerMateOrDoubt<11>(TChessboard*);
template int8_t LookForQuickerMateOrDoubt<13>(TChessboard*);

int GetQuickerMateDepthBound(const TChessboard& board, const TQuickerMateDepthRules& rules)
{
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const int p = board.m_shPliesLeft;
    const uint32_t sh = board.m_nSpecialHeuristics;
    const uint8_t* n = board.m_cFigureCounts;
    const int figures = WhiteFigureCount(board);
    const int queens = n[COUNT_WHITE_QUEENS];

    // 1. Start: below the node's own plies, at most 13.
    int d;
    if ((sh & SH_SWEEPINGWHITEROOK) && board.m_cBlackKingRank != 0 && c.m_Heuristics.m_cQuickerMateNesting <= rules.m_cSweepingRookNesting)
        d = std::min(p, 13);
    else
        d = p == 0 ? rules.m_nStartWithoutPlies : std::min(p - 1, 13);

    // 2. Deeper than 11 only where the heuristics and the material promise a quick mate.
    bool bCap = (board.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) || sh == 0 || (queens >= 2 && figures >= 3);
    if (!bCap) {
        const bool bPromising = (sh & rules.m_nEdgeHeuristics) || p >= board.m_shPliesAtRoot - 4 || (queens >= 1 && figures >= 2) ||
                                (queens == 1 && figures == 1 &&
                                 (KingDistance(board.WhiteKingField(), board.BlackKingField()) <= 3 ||
                                  board.IsWhitePawnNextToBlackKing()));
        bCap = !bPromising;
    }
    if (bCap)
        d = std::min(d, 11);

    // 3. Zugzwang, one-colour play and the sweeping rook halve it.
    if (sh & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((sh & SH_ONECOLORPLAYPOSSIBLE) || (board.m_shNodeFlags & NODE_FLAG_LONE_WHITE_BISHOP))
            d = (d / 2 + 3 < p && d <= 9) ? d / 2 + 3 : d / 2 + 1;
        if ((sh & SH_ZUGZWANG) && !(sh & rules.m_nZugzwangExceptions))
            d = std::min(d, 11);
    }

    // 4. A depth capped at the node: at most 11.
    if (board.m_shState & STATE_CAPPED_QUICKER_MATE_DEPTH)
        d = std::min(d, 11);

    // 5. Before White's first move the per-reply analysis bounds it.
    if (board.m_shState & STATE_NO_WHITE_MOVE_YET) {
        if (!(sh & SH_ZUGZWANG))
            d = std::min<int>(d, c.m_Control.m_shReplyAnalysisDepthBound);
        else if (p == board.m_shPliesAtRoot - 2 && board.IsReplyListedForPreviousMove())
            return -1;
    }

    // 6. Many queens on a thin board mate soon or not at all (the men counted only then).
    if (queens >= 3 && std::popcount(OccupiedFields(board.m_cFields)) < 16)
        d = std::min(d, 9);

    // 7. A black queen just taken that was not promoted in this line.
    const TChessboard* afterWhite = board.m_pPrevious;
    if (afterWhite && afterWhite->m_pPrevious && p + 1 >= 2 * d) {
        const uint8_t to = afterWhite->m_LastMove.m_cTo;
        if (to < 64 && afterWhite->m_pPrevious->m_cFields[to] == BLACK_QUEEN && n[COUNT_BLACK_QUEENS] == 0 &&
            (sh & rules.m_nEdgeHeuristics) && queens >= 1 && figures >= 2 && figures <= 3 &&
            !WasCapturedQueenPromoted(board, to)) {
            d += 6;
            while (d > p)
                d -= 2;
        }
    }

    // 8. A fresh queen while another white pawn waits on the 7th rank: one figure more to mate with.
    if (d <= 13 && afterWhite && (afterWhite->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN &&
        n[COUNT_WHITE_PAWNS] != 0) {
        bool bSeventh = false;
        for (int f = 48; f < 56; ++f)
            bSeventh |= IsWhitePawnFigure(board.m_cFields[f]);
        if (bSeventh) {
            int mobile = 0;
            for (uint8_t f = 0; f < 64; ++f) {
                const uint8_t code = board.m_cFields[f];
                // Bishops, rooks, queens and knights: a blocked pawn is none of them.
                const bool bFigure = (code & FIGURE_TYPE_MASK) > FIGURE_PAWN;
                if ((code & FIGURE_WHITE) && bFigure && !IsWhiteFigureTrapped(const_cast<TChessboard&>(board), f))
                    ++mobile;
            }
            if (mobile <= 1)
                d += 2;
        }
    }
    return rules.m_bNeverBelowZero ? std::max(d, 0) : d;
}

int GetAdaptiveQuickerMateDepthBound(const TChessboard& board)
{
    if (!board.m_pProblem->m_bAdaptiveQuickerMateDepth)
        return board.m_shPliesLeft - 2;
    return GetQuickerMateDepthBound(board, {.m_nEdgeHeuristics = EDGE_FOUR_BITS,
                                            .m_nZugzwangExceptions = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                                                     SH_ASSERTBLACKKINGSURROUNDED,
                                            .m_cSweepingRookNesting = 0,
                                            .m_nStartWithoutPlies = -1,
                                            .m_bNeverBelowZero = false});
}

template <int nVariant>
bool LookForQuickerMateAdaptive(TChessboard* board)
{
    static_assert(nVariant == 1 || nVariant == 2);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    if (c.m_Evaluation.m_cDeepeningNesting != 0)
        return false;
    const int d = GetAdaptiveQuickerMateDepthBound(*board);
    if (d < 0) {
        if (c.m_Heuristics.m_cQuickerMateNesting == 0) {
            c.m_Heuristics.m_shQuickerMateMovesCut = 0;
            c.m_Heuristics.m_shQuickerMateAdditionalMoves = 0;
        }
        return false;
    }
    // Variant 1 keeps the node counter as it found it but not White's proof: a reply the probe
    // mates is charged with the proof the probe found.
    if constexpr (nVariant == 1)
        ++c.m_Control.m_cProofCountedNesting;
    const bool bMate = DeepenForQuickerMate(board, d, [](TChessboard* b) { return ProbeQueenTriangleZugzwangVariant<nVariant>(b); },
                                            [](TChessboard* b) { return FindMate<false, nVariant>(b, true); }) > 0;
    if constexpr (nVariant == 1)
        --c.m_Control.m_cProofCountedNesting;
    return bMate;
}

template bool LookForQuickerMateAdaptive<1>(TChessboard*);
template bool LookForQuickerMateAdaptive<2>(TChessboard*);

bool LookForQuickerMateByDepth(TChessboard* board, uint16_t depth)
{
    switch (depth) {
    case 1: case 2: return LookForQuickerMate<1>(board);
    case 3: case 4: return LookForQuickerMate<3>(board);
    case 5: case 6: return LookForQuickerMate<5>(board);
    case 7: case 8: return LookForQuickerMate<7>(board);
    case 9: case 10: return LookForQuickerMate<9>(board);
    case 11: case 12: return LookForQuickerMate<11>(board);
    case 13: case 14: return LookForQuickerMate<13>(board);
    case 15: case 16: return LookForQuickerMate<15>(board);
    case 17: case 18: return LookForQuickerMate<17>(board);
    default: return false;
    }
}

bool LookForQuickerMateToBound(TChessboard* board, uint16_t bound)
{
    // The bound itself ends the deepening, even or not: the step that grants the additional
    // moves is six plies short of it, so an even bound never grants them.
    if (bound == 0)
        return false;
    return DeepenForQuickerMate(board, bound, [](TChessboard* b) { return b->ProbeQueenTriangleZugzwang(nullptr); },
                                [](TChessboard* b) { return FindMate(b, true); }) > 0;
}
