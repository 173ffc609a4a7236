// The quick tests of the active special heuristics on a White move, run before the move is
// searched any further in the pass with heuristics.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A line index (file or rank) on the edge of the board.
bool IsEdgeLine(int i) { return (i + 1) % 8 <= 1; }


bool IsQueenCode(uint8_t code) { return code != 0 && (code & FIGURE_QUEEN) == FIGURE_QUEEN; }

int SignedSum(const uint8_t* n, int a, int b, int c, int d)
{
    return static_cast<int8_t>(n[a]) + static_cast<int8_t>(n[b]) + static_cast<int8_t>(n[c]) + static_cast<int8_t>(n[d]);
}

// The first black pawn in field order (a1, b1, ... h8), -1 when none.
int FirstBlackPawn(const TChessboard& board)
{
    for (int f = 0; f < 64; ++f)
        if (IsBlackPawnFigure(board.m_cFields[f]))
            return f;
    return -1;
}

enum class TSweep { Pass, Reject, Stop };

} // namespace

uint8_t TChessboard::FindBlackFigureOnRankTowardBlackKing(uint8_t field) const
{
    const int rank = RankOf(field), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (FileOf(field) == kf)
        return 0;
    const int step = kf > FileOf(field) ? 1 : -1;
    for (int x = FileOf(field) + step; x >= 0 && x < 8; x += step) {
        const uint8_t code = m_cFields[FieldOf(x, rank)];
        if (!code)
            continue;
        if (!(code & FIGURE_BLACK) || code == BLACK_KING)
            return 0;
        // A figure on the king's own rank is not asked for.
        if (!MayFieldBePinnedToKing<true>(*this, x, rank) || rank == kr)
            return 0;
        return IsFieldPinnedToBlackKing(x, rank) ? FieldOf(x, rank) : 0;
    }
    return 0;
}

bool TChessboard::CanWhitePawnAdvanceToLastRank()
{
    const int king = BlackKingField();
    for (int f = 0; f < 8; ++f) {
        const uint8_t pawn = FieldOf(f, 6);
        if (m_cFields[pawn] != WHITE_PAWN)
            continue;
        // The step, then the captures toward the a- and the h-file; with the pawn gone a slider
        // behind it may reach the new figure.
        for (const int t : {f, f - 1, f + 1}) {
            if (t < 0 || t > 7)
                continue;
            const uint8_t x = FieldOf(t, 7);
            const uint8_t code = m_cFields[x];
            if (t == f ? code != 0 : (!(code & FIGURE_BLACK) || code == BLACK_KING))
                continue;
            if (KingDistance(x, king) > 1 && !IsFieldAttackedByBlackExceptKingWithFieldEmptied(t, 7, pawn))
                return true;
        }
    }
    return false;
}

namespace {

// The black king's flights with the king lifted off its field. The children of one White node
// ask it of that node, so the last answer is kept with the fields it was for: the count reads
// nothing else.
int LiftedKingFlights(const TChessboard& board)
{
    struct TLast {
        uint8_t m_cFields[64];
        int m_nFlights = -1;
    };
    thread_local TLast last;
    if (last.m_nFlights >= 0 && std::memcmp(last.m_cFields, board.m_cFields, sizeof last.m_cFields) == 0)
        return last.m_nFlights;
    std::memcpy(last.m_cFields, board.m_cFields, sizeof last.m_cFields);
    last.m_nFlights = board.CountBlackKingFlightFieldsFrom(board.m_cBlackKingFile, board.m_cBlackKingRank);
    return last.m_nFlights;
}

// T3: a bishop on the black king's diagonal under the edge heuristic stays on it.
bool LeavesMainDiagonal(const TChessboard& c)
{
    const int f = c.m_LastMove.m_cFrom, t = c.m_LastMove.m_cTo;
    const int bf = c.m_cBlackKingFile, br = c.m_cBlackKingRank;
    return (c.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && (c.m_nSpecialHeuristics & SH_DONTLEAVEMAINDIAGONAL) &&
           c.m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove && c.m_cFields[t] == WHITE_BISHOP &&
           std::abs(FileOf(f) - bf) == std::abs(RankOf(f) - br) && std::abs(FileOf(t) - bf) != std::abs(RankOf(t) - br);
}

// The tests on the White figure just moved: the heuristic bit that turns the move down, 0 when
// none does. freeNeighbours: the black king's neighbours free of black men, when the
// surrounded-king test runs (no move here changes them).
[[gnu::noinline]] uint32_t FigureTestRejectionInFull(TChessboard& c, const uint64_t freeNeighbours)
{
    TChessboard& p = *c.m_pPrevious;
    TChessboard* g = p.m_pPrevious;
    TChessboard* gg = g ? g->m_pPrevious : nullptr;
    TAnalysisContext& context = *c.m_pAnalysisContext;
    const TMove m = c.m_LastMove;
    const int f = m.m_cFrom, t = m.m_cTo;
    const uint8_t x = p.m_cFields[t];
    const int bf = c.m_cBlackKingFile, br = c.m_cBlackKingRank;
    const int bk = c.BlackKingField();
    const uint8_t* n = c.m_cFigureCounts;
    const int wQ = n[COUNT_WHITE_QUEENS], wR = n[COUNT_WHITE_ROOKS], bQ = n[COUNT_BLACK_QUEENS];
    const int whitePieces = SignedSum(n, COUNT_WHITE_QUEENS, COUNT_WHITE_ROOKS, COUNT_WHITE_BISHOPS, COUNT_WHITE_KNIGHTS);
    const int blackPieces = SignedSum(n, COUNT_BLACK_QUEENS, COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS);
    const bool bInCheck = c.m_cBlackKingCheck != -1;
    const int edgeDistance = (c.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;

    // T1: the sweeping white rook.
    if ((c.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) && !(blackPieces == 0 && whitePieces >= 1)) {
        TSweep sweep = TSweep::Pass;
        if (c.m_cFields[t] == WHITE_ROOK && RankOf(t) != 0) {
            const bool bProbe = context.m_Heuristics.m_cQuickerMateNesting != 0;
            const bool bFromKingEdgeLine =
                (FileOf(f) == bf && IsEdgeLine(bf)) || (RankOf(f) == br && IsEdgeLine(br));
            bool bApplies = !bProbe || bFromKingEdgeLine;
            if (bApplies && !(RankOf(f) == 0 || bFromKingEdgeLine) &&
                ((FileOf(t) == bf && IsEdgeLine(bf)) || (RankOf(t) == br && IsEdgeLine(br))))
                bApplies = false;
            if (bApplies && (bInCheck || c.FindBlackFigureOnRankTowardBlackKing(static_cast<uint8_t>(t))))
                bApplies = false;
            if (bApplies) {
                if (x == 0) {
                    const bool bSpared = RankOf(t) == br && !c.IsLastMovedWhiteFigureEnPrise() && bProbe &&
                                         (c.m_cBlackKingCheck == t || c.HasWhiteMateThreat());
                    const int pawn = FirstBlackPawn(c);
                    if (!bSpared && pawn >= 0 && RankOf(pawn) <= RankOf(t))
                        return SH_SWEEPINGWHITEROOK;
                }
                uint8_t attacker;
                if (c.FindBlackAttackerOfField(FileOf(t), RankOf(t), &attacker))
                    return SH_SWEEPINGWHITEROOK;
                if (KingDistance(t, bk) == 1 && !c.IsFieldAttackedByWhite(FileOf(t), RankOf(t)))
                    return SH_SWEEPINGWHITEROOK;
                const int pawn = FirstBlackPawn(c);
                if (IsBlackPawnFigure(x) && pawn >= 0 && RankOf(pawn) <= 1) {
                    TChessboard* passed = c.CopyToNextSlot();
                    if (!(passed->MakeBlackPass() && passed->HasWhiteMateInOne()))
                        return SH_SWEEPINGWHITEROOK;
                }
            }
        }
        if (IsOfficerType(x) && (x & FIGURE_BLACK)) {
            if (RankOf(t) == 0) {
                if (!g)
                    sweep = TSweep::Stop;
                else if (p.m_LastMove.m_cTo == t &&
                         (context.m_Evaluation.m_cEvaluationNesting != 0 || (p.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0))
                    sweep = TSweep::Stop;
            }
            if (sweep != TSweep::Stop && !c.HasBlackKingFlightFieldFrom(bf, br))
                sweep = TSweep::Stop;
            if (sweep != TSweep::Stop) {
                if (bInCheck && c.m_cBlackKingCheck != t) {
                    if (KingDistance(t, bk) > 1 ||
                        c.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(t), RankOf(t), static_cast<uint8_t>(bk)))
                        c.m_nSpecialHeuristics &= ~SH_SWEEPINGWHITEROOK;
                } else if (!(KingDistance(t, bk) <= 1 && !c.IsFieldAttackedByWhite(FileOf(t), RankOf(t)))) {
                    uint8_t attacker;
                    if (!c.FindBlackAttackerOfField(FileOf(t), RankOf(t), &attacker))
                        c.m_nSpecialHeuristics &= ~SH_SWEEPINGWHITEROOK;
                }
            }
        }
    }

    // T2: the black king stays surrounded.
    if ((c.m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) &&
        !((c.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && context.m_Heuristics.m_bFFMCustom)) {
        [[maybe_unused]] const bool bDone = [&]() -> bool {
            if (context.m_Heuristics.m_bAssertBlackKingSurroundedStrict)
                return c.HasMoreBlackKingFlightsThan(2);
            if (c.m_cBlackKingCheck == 64)
                return false;
            int a = bInCheck ? 3 : 2;
            if (!bInCheck && (c.m_nSpecialHeuristics & SH_SAVEQUEENROOK) && whitePieces == 1)
                a = 3;
            // Looked for only where it decides.
            auto hasWhitePawnHigh = [&c] {
                for (int s = A7; s <= H8; ++s)
                    if (IsWhitePawnFigure(c.m_cFields[s]))
                        return true;
                return false;
            };
            if (wQ >= 2 || (c.m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) ||
                (wR >= 1 && edgeDistance == 0 && (wQ == 1 || (wQ == 0 && hasWhitePawnHigh())))) {
                ++a;
                if (wQ >= 3 && whitePieces < 5)
                    ++a;
            }
            int b = a + ((m.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN) + IsOfficerType(x);
            if (c.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) {
                const int kingsNear = KingDistance(c.WhiteKingField(), bk) <= 3 ? 1 : 0;
                if ((wQ == 0 && wR == 0) || whitePieces + kingsNear < 3)
                    return c.HasBlackKingMoreFlightFieldsThan(static_cast<uint8_t>(b));
                return c.HasMoreBlackKingFlightsThan(static_cast<uint8_t>(b));
            }
            // The box count lists only the king's neighbours free of black figures: with no more
            // of them than the allowance it cannot pass it, so neither count need run.
            // The set's lowest `allowance` bits dropped one by one (an empty set stays empty).
            auto hasMoreFreeNeighboursThan = [freeNeighbours](int allowance) {
                uint64_t rest = freeNeighbours;
                for (int i = 0; i < allowance; ++i)
                    rest &= rest - 1;
                return rest != 0;
            };
            // White took a black queen: the pass then or one move earlier out of check.
            const bool bQueenTaken =
                wQ >= 1 && bQ == 0 &&
                (IsQueenCode(x) ||
                 (p.m_cWhiteKingCheck != -1 && g && gg && IsQueenCode(gg->m_cFields[g->m_LastMove.m_cTo])));
            if (!bInCheck) {
                if (blackPieces == 0 && whitePieces >= 3) {
                    ++b;
                    if (IsBlackPawnFigure(x))
                        ++b;
                }
                if (!hasMoreFreeNeighboursThan(b))
                    return false;
                const int heavy = (wR >= 1 ? 1 : 0) + wQ;
                const int8_t k = heavy >= 2 ? 1 : heavy == 1 ? (c.CanWhitePawnAdvanceToLastRank() ? 1 : 0) : 0;
                const int r = c.CountBlackKingBoxFlights(static_cast<uint8_t>(b), k);
                if (r <= b || bQueenTaken)
                    return false;
                if (b < 3 && r == b + 1 && wR >= 1 && edgeDistance == 1) {
                    bool bCornerFound = false;
                    auto tryRook = [&](int rook) {
                        const int corners[2] = {FieldOf(FileOf(rook), br), FieldOf(bf, RankOf(rook))};
                        for (int corner : corners) {
                            if (c.m_cFields[corner] & FIGURE_WHITE)
                                continue;
                            if (!IsLineEmptyBetween(c.m_cFields, corner, bk) || !IsLineEmptyBetween(c.m_cFields, rook, corner))
                                continue;
                            if (c.IsFieldAttackedByBlack(FileOf(corner), RankOf(corner)))
                                continue;
                            return true;
                        }
                        return false;
                    };
                    if (c.m_bWhiteFigureListsValid) {
                        for (int i = 0; i < wR && i < 2 && !bCornerFound; ++i)
                            bCornerFound = tryRook(c.m_cWhiteRooks[i]);
                    } else {
                        for (int s = 0; s < 64 && !bCornerFound; ++s)
                            if (c.m_cFields[s] == WHITE_ROOK)
                                bCornerFound = tryRook(s);
                    }
                    if (bCornerFound && c.HasBlackKingCentralFlight() == 0)
                        return false;
                }
                if (r < LiftedKingFlights(p))
                    return false;
                if (wQ == 0 || edgeDistance > 1 || !c.HasUndefendedBlackFigureNextToKing())
                    return true;
                return c.CountBlackKingBoxFlightsEdgeWeighted(static_cast<uint8_t>(b), k) > b;
            }
            if (!hasMoreFreeNeighboursThan(b))
                return false;
            const int r = c.CountBlackKingBoxFlights(static_cast<uint8_t>(b), -2);
            if (r <= b || bQueenTaken)
                return false;
            const int checker = c.m_cBlackKingCheck;
            if (checker == t && c.m_cFields[t] == WHITE_QUEEN && RankOf(f) == 7 && g &&
                (g->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN)
                return false;
            return c.m_cFields[checker] != WHITE_QUEEN || whitePieces + (edgeDistance == 0 ? 1 : 0) < 4;
        }();
        if (bDone)
            return SH_ASSERTBLACKKINGSURROUNDED;
    }

    return LeavesMainDiagonal(c) ? SH_DONTLEAVEMAINDIAGONAL : 0;
}

// FigureTestRejectionInFull, its set-up skipped where only the diagonal test can answer: without
// the rook's bit, and with no more than two neighbours of the black king free of black men. Each
// count of the surrounded-king test counts flights among those, against an allowance of two at
// least, so that test turns nothing down there. Apart, so the nodes that run none of them skip
// it all.
[[gnu::noinline]] uint32_t FigureTestRejection(TChessboard& c)
{
    const uint32_t bits = c.m_nSpecialHeuristics;
    const uint64_t freeNeighbours =
        bits & SH_ASSERTBLACKKINGSURROUNDED ? KING_STEP_FIELDS[c.BlackKingField()] & ~FieldsOfColour<FIGURE_BLACK>(c.m_cFields) : 0;
    // The set without its two lowest fields.
    const uint64_t beyondOne = freeNeighbours & (freeNeighbours - 1);
    const uint64_t beyondTwo = beyondOne & (beyondOne - 1);
    if (!(bits & SH_SWEEPINGWHITEROOK) && beyondTwo == 0)
        return LeavesMainDiagonal(c) ? SH_DONTLEAVEMAINDIAGONAL : 0;
    return FigureTestRejectionInFull(c, freeNeighbours);
}

// The tests after a Black move the reply lists marked, likewise.
[[gnu::noinline]] uint32_t ReplyListRejection(TChessboard& c)
{
    TChessboard& p = *c.m_pPrevious;
    TChessboard* g = p.m_pPrevious;
    const TAnalysisContext& context = *c.m_pAnalysisContext;
    const int t = c.m_LastMove.m_cTo;
    if (context.m_Control.m_bDontLetPromotedMoveStrict) {
        if (c.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
            for (int i = 0; i < context.m_Heuristics.m_cBlockedFigureCount && i < 8; ++i)
                if (c.m_cBlockedFigures[i] != NO_FIELD && c.m_cBlockedFigures[i] != context.m_Heuristics.m_cBlockedFigureFields[i])
                    return SH_DONTLETFIGUREUNBLOCK;
        if ((c.m_shState & STATE_BLACK_PROMOTIONS) != 0 && g) {
            const uint8_t pt = p.m_LastMove.m_cTo, pf = p.m_LastMove.m_cFrom;
            if ((c.m_nSpecialHeuristics & SH_DONTLETPROMOTEDQUEENMOVE) && p.m_cFields[pt] == BLACK_QUEEN &&
                !IsBlackPawnFigure(g->m_cFields[pf]) &&
                ((c.m_pProblem && c.m_pProblem->m_cStartBlackQueens == 0) ||
                 p.IsPromotedBlackFigureNotReplacingQueen(static_cast<int8_t>(pt))) &&
                t != pt)
                return SH_DONTLETPROMOTEDQUEENMOVE;
            const uint8_t moved = g->m_cFields[pf];
            if ((c.m_nSpecialHeuristics & SH_DONTLETPROMOTEDFIGUREMOVE) && moved != BLACK_KING &&
                !IsBlackPawnFigure(moved) && p.IsPromotedBlackFigureNotReplacingQueen(static_cast<int8_t>(pt)) && t != pt)
                return SH_DONTLETPROMOTEDFIGUREMOVE;
        }
    }

    // T5: the lost-figure mark.
    if ((c.m_nSpecialHeuristics & SH_DONTLOSEANYFIGURES) && g) {
        const uint8_t lost = g->m_cFields[p.m_LastMove.m_cTo];
        if ((lost & FIGURE_WHITE) && IsOfficerType(lost))
            c.m_shState |= STATE_FIGURE_LOST;
    }
    return 0;
}

} // namespace

bool TChessboard::FailsHeuristicPreChecks(uint32_t* reason)
{
    auto reject = [reason](uint32_t bit) {
        if (reason)
            *reason = bit;
        return true;
    };

    // Each figure test runs only under its own bit (the diagonal one under the edge bit as well).
    if (m_nSpecialHeuristics & SH_MOVED_FIGURE_TESTS)
        if (const uint32_t bit = FigureTestRejection(*this))
            return reject(bit);

    // T4: only after a Black move the reply lists marked.
    if (!(m_pPrevious->m_LastMove.m_cPromotion & PROMOTION_FLAG_SORT_INDICATION))
        return false;
    if (const uint32_t bit = ReplyListRejection(*this))
        return reject(bit);
    return false;
}
