// Reply, history and promotion probes of the cut-off rules: can Black spoil a White move, how
// free is Black, was a figure a pawn, does White promote in time.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"
#include "problems/chess_problem.h"

#include <cstring>

namespace {

using probes::LIST_SIZE;
// Answers small questions about a position by following the chain of boards both ways: back
// through m_pPrevious and m_LastMove for repetitions and promoted figures, and forward by making
// moves on the next trial slot. The forward tests ask HasTrialSlot first and answer false or 0
// without one, so a negative answer may mean that nothing was tried. The other tests count
// figures, legal moves or attackers on the present board. The search for a check that drives Black
// back joins both directions: it tries checks forward and looks back for repetitions.
constexpr int PROMOTION_TRACE_LIMIT = 33;

// The move moved no pawn and took nothing (the board after it, its previous board before).
bool IsQuietFigureMove(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    const TMove& m = after.m_LastMove;
    if (!before || m.m_cFrom >= 64 || m.m_cTo >= 64)
        return false;
    // Pawn moves and captures cannot be reversed, so no position from before one can come back;
    // the walk over earlier boards stops there.
    return (before->m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK) != FIGURE_PAWN && before->m_cFields[m.m_cTo] == 0;
}

bool HaveSameBlackCastling(const TChessboard& a, const TChessboard& b)
{
    // Rights matter only while the king is on e8 with a rook on a8 or h8. Looking at board a is
    // enough, because the caller has already found all 64 fields equal.
    const bool bRights = a.m_cFields[E8] == BLACK_KING && (a.m_cFields[A8] == BLACK_ROOK || a.m_cFields[H8] == BLACK_ROOK);
    return !bRights || a.GetBlackCastlingRights() == b.GetBlackCastlingRights();
}

// The step back R (on `after`) recreates a position of the solve: walk back four plies, then two
// at a time, over quiet figure moves only; the first equal position decides.
bool RepeatsPositionOfSolve(const TChessboard& after)
{
    const TChessboard* b = &after;
    for (int k = 0; k < 4; ++k) {
        // A passed test also proves that m_pPrevious is set, so b is not null after the step back.
        if (!IsQuietFigureMove(*b))
            return false;
        b = b->m_pPrevious;
    }
    const int solvePlies = after.m_pProblem ? after.m_pProblem->m_shSolvePlies : 0;
    for (;;) {
        // An equal position counts only with 1 to m_shSolvePlies plies left. Without a problem
        // solvePlies is 0, so the answer is then false.
        if (std::memcmp(b->m_cFields, after.m_cFields, 64) == 0 && HaveSameBlackCastling(after, *b))
            return b->m_shPliesLeft != 0 && b->m_shPliesLeft <= solvePlies;
        if (!IsQuietFigureMove(*b) || !IsQuietFigureMove(*b->m_pPrevious))
            return false;
        b = b->m_pPrevious->m_pPrevious;
    }
}

} // namespace

bool TChessboard::CanBlackSpoilWhiteMove()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t n = GenerateAllBlackMoves(moves);
    // The callback returns false as soon as either test gives a nonzero result; that ends the run
    // with a negative value, which is the "yes" of this method.
    return TestBlackReplies(*this, moves, n, [](TChessboard& after, const TMove&) {
        return IsMateDoubtfulByHeuristics(&after, nullptr) == 0 && after.SearchMateByDeepening(2, 2, true) == 0;
    }) < 0;
}

// Returns 1 for a single legal move or for mate, 2 for exactly two moves that are both pawn moves
// while the king has no flight field, and 0 otherwise, stalemate included.
uint8_t TChessboard::IsBlackNearlyImmobile()
{
    TMove moves[LIST_SIZE];
    uint8_t legal = 0;
    TMove first[2]{};
    if (m_cBlackKingCheck != -1) {
        uint8_t n = GenerateBlackCheckReplies(moves);
        legal = RemoveIllegalBlackMoves(moves, n);
        for (int i = 0; i < legal && i < 2; ++i)
            first[i] = moves[i];
    } else {
        for (int field = 0; field < 64 && legal < 3; ++field) {
            if (!(m_cFields[field] & FIGURE_BLACK))
                continue;
            uint8_t n = GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves);
            n = RemoveIllegalBlackMoves(moves, n);
            // Counting stops at three, since more makes no difference. With legal at 1 and five
            // new moves, the first goes into first[1], the second only raises legal to 3, and the
            // loop ends.
            for (int i = 0; i < n && legal < 3; ++i, ++legal)
                if (legal < 2)
                    first[legal] = moves[i];
        }
    }
    if (legal == 0)
        return m_cBlackKingCheck != -1 ? 1 : 0;
    if (legal == 1)
        return 1;
    if (legal > 2)
        return 0;
    auto isPawnMove = [&](const TMove& m) { return IsBlackPawnFigure(m_cFields[m.m_cFrom]); };
    if ((m_shState & STATE_EDGE_DISTANCE) == 0 && isPawnMove(first[0]) && isPawnMove(first[1]) &&
        !HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
        return 2;
    return 0;
}

bool TChessboard::IsPromotedBlackFigureWithinLimit(uint8_t field) const
{
    if (field >= 64)
        return false;
    // At the root depth there are no solving moves to trace, so the answer is false unless the
    // problem is solved from a position with earlier boards.
    if (m_shPliesLeft == m_shPliesAtRoot && !(m_pPrevious && m_pProblem && m_pProblem->m_bSolvingFromPosition))
        return false;
    int followed = field;
    if (m_pPrevious && m_LastMove.m_cTo == followed && m_LastMove.m_cFrom < 64) {
        followed = m_LastMove.m_cFrom;
        if (m_pPrevious->m_cFields[followed] == BLACK_PAWN)
            return true;
    }
    // Two boards at a time keeps to the moves of one side. Whenever such a move ended on the
    // followed field, the trace continues from where it started; a black pawn there on the board
    // before proves the promotion.
    const TChessboard* b = m_pPrevious ? m_pPrevious->m_pPrevious : nullptr;
    for (int steps = 0; b && b->m_pPrevious && steps < PROMOTION_TRACE_LIMIT; ++steps) {
        if (b->m_LastMove.m_cTo == followed && b->m_LastMove.m_cFrom < 64) {
            followed = b->m_LastMove.m_cFrom;
            if (b->m_pPrevious->m_cFields[followed] == BLACK_PAWN)
                return true;
        }
        b = b->m_pPrevious->m_pPrevious;
    }
    return false;
}

bool TChessboard::CanWhitePromoteInTimeAgainstBareKing() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] == 0 || n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] < 2)
        return false;
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] + n[COUNT_BLACK_PAWNS] != 0)
        return false;
    // Five plies left give White three moves, so a pawn on rank index 4 is in time (7 - 4 = 3) and
    // one on index 3 is not. A double step is not counted.
    const int movesLeft = (m_shPliesLeft + 1) / 2;
    for (int field = 0; field < 64; ++field)
        if (IsWhitePawnFigure(m_cFields[field]) && 7 - RankOf(field) <= movesLeft)
            return true;
    return false;
}

bool TChessboard::IsPromotionFieldSafeForWhite(uint8_t file)
{
    if (file > 7)
        return false;
    const int p = FieldOf(file, 7);
    uint8_t guards[16];
    const uint8_t n = ListBlackAttackersOfFieldWithXRay(FileOf(p), RankOf(p), guards);
    int count = 0, a = -1;
    // The black king is left out of the count; if he is the sole attacker, the field passes as
    // safe.
    for (int i = 0; i < n; ++i)
        if (m_cFields[guards[i] & 63] != BLACK_KING) {
            ++count;
            a = guards[i] & 63;
        }
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    // The white king is lifted while the attacker's field is tested, because he could otherwise
    // hide a black line that runs through him to that field. The lambda's scope ends the lifting
    // before the later attacker search.
    const bool bKingTakes = [&] {
        if (KingDistance(WhiteKingField(), a) != 1)
            return false;
        TFieldRestore lifted(*this, static_cast<uint8_t>(WhiteKingField()), 0);
        return !IsFieldAttackedByBlack(FileOf(a), RankOf(a));
    }();
    // When the check comes from another field, taking the attacker with any other figure would
    // leave the king in check, so only the king's own capture counts.
    if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck != a)
        return bKingTakes;
    if (bKingTakes)
        return true;
    uint8_t attacker;
    return FindWhiteAttackerOfField(FileOf(a), RankOf(a), &attacker);
}

uint8_t TChessboard::FindWhiteCheckForcingBlackBack(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    const TMove last = m_LastMove;
    TMove checks[LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard* w = CopyToNextSlot();
        TMove check = checks[i];
        if (!w->MakeWhiteMove(check))
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t m = w->GenerateAllBlackMoves(replies);
        const bool bHarmless = TestBlackReplies(*w, replies, m, [&](TChessboard& r, const TMove& reply) {
            // The exact reversal of Black's last move is accepted unless it repeats a position of
            // the solve. Any other reply must land on the field that move left, with more than one
            // ply remaining, and must pass the escape test below.
            if (reply.m_cFrom == last.m_cTo && reply.m_cTo == last.m_cFrom)
                return !RepeatsPositionOfSolve(r);
            if (reply.m_cTo != last.m_cFrom || r.m_shPliesLeft <= 1)
                return false;
            const bool bEscape = (r.m_nSpecialHeuristics & SH_SEASNAKE) ? r.HasBlackFigureMoveAvoidingQuickMate() != 0
                                                                         : r.HasBlackFigureMoveAvoidingMateInOne() != 0;
            return !bEscape;
        }) >= 0;
        // A check without a legal reply also arrives here, as zero made replies is not negative.
        // The generated entry is handed out, not the copy given to MakeWhiteMove.
        if (bHarmless) {
            out[0] = checks[i];
            return 1;
        }
    }
    return 0;
}
