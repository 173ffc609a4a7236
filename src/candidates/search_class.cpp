// The search class of a candidate move, with the tests it rests on: the safe field, the
// promotion-ready pawn and the tempo echo.
#include "candidates/search_class.h"

#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/reversible_plies.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool IsPawnCode(uint8_t code) { return (code & FIGURE_TYPE_MASK) == FIGURE_PAWN; }

// On A: Black cannot take a White figure standing on the field.
bool IsSafeField(TChessboard& after, int field) { return !after.CanBlackCaptureOnField(FileOf(field), RankOf(field)); }

// The pawn's step or capture to the target leaves no line open onto the White king.
bool IsUnpinnedFor(const TChessboard& after, uint8_t pawn, uint8_t target)
{
    return !after.IsFieldPinnedToWhiteKing(FileOf(pawn), RankOf(pawn), FileOf(target));
}

// The move into the board can be undone: the figure now on its to-field is no pawn free to step
// and the field was empty before (a pass lands on the king's own field: not reversible). A board
// at the root or above it counts its own move as reversible.
bool IsReversible(const TChessboard& b)
{
    return b.m_shPliesLeft >= b.m_shPliesAtRoot || !b.IsLastMoveIrreversible();
}

bool IsSamePosition(const TChessboard& a, const TChessboard& b)
{
    return std::memcmp(a.m_cFields, b.m_cFields, 64) == 0 && DoCastlingStandingsAgree(a, b);
}

// The walk compares z with the boards 3, 5, 7 and 9 plies back, an odd distance, so a match means
// the same figures with the tempo shifted. An irreversible move or the end of the line stops it
// with false.
bool HasEcho(const TChessboard& z)
{
    if (!IsReversible(z))
        return false;
    const int16_t solvePlies = z.m_pProblem ? z.m_pProblem->m_shSolvePlies : INT16_MAX;
    const TChessboard* current = z.m_pPrevious;
    for (int pair = 0; pair < 4; ++pair) {
        if (!current || !IsReversible(*current))
            return false;
        const TChessboard* middle = current->m_pPrevious;
        if (!middle || !IsReversible(*middle))
            return false;
        const TChessboard* earlier = middle->m_pPrevious;
        if (!earlier)
            return false;
        // The parity test confirms the shifted tempo: 23 and 20 plies left differ in the lowest
        // bit, 24 and 20 do not. A match ends the walk in either case, with false when a condition
        // fails.
        if (IsSamePosition(*earlier, z))
            return ((earlier->m_shPliesLeft ^ z.m_shPliesLeft) & 1) && earlier->m_shPliesLeft != 0 &&
                   earlier->m_shPliesLeft <= solvePlies;
        current = earlier;
    }
    // Nine reversible plies without a match.
    return true;
}

// bPush = false leaves the step forward out at compile time. The pawn must stand on the seventh
// rank, fields 48 to 55: from 52 the front field is 60 and the captures go to 59 and 61.
template <bool bPush>
bool IsPromotionReadyPawnT(TChessboard& after, uint8_t pawn)
{
    // The pawn is lifted so that lines through its field are open in the attack tests, as they
    // will be once it has moved.
    TFieldRestore lifted(after, pawn, 0);
    const int f = FileOf(pawn);
    const uint8_t front = static_cast<uint8_t>(pawn + 8);
    if constexpr (bPush) {
        if (!after.m_cFields[front] && IsSafeField(after, front) && IsUnpinnedFor(after, pawn, front))
            return true;
    }
    const int checker = after.m_cWhiteKingCheck;
    for (int side : {-1, 1}) {
        if ((side < 0 && f == 0) || (side > 0 && f == 7))
            continue;
        const uint8_t target = static_cast<uint8_t>(front + side);
        if (!(after.m_cFields[target] & FIGURE_BLACK) || after.m_cFields[target] == BLACK_KING)
            continue;
        // In check only the capture of the checker answers it.
        if (checker != -1 && checker != target)
            continue;
        if (IsSafeField(after, target)) {
            if (IsUnpinnedFor(after, pawn, target))
                return true;
            // A pinned safe capture towards the h-file ends the test.
            if (side > 0)
                return false;
            continue;
        }
        // On an unsafe target a second White pawn can make up for the loss: Black takes the
        // promoted figure with his one attacker, and the other pawn retakes and promotes. Two
        // Black attackers would be one too many.
        if (checker == -1 &&
            after.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(target)), static_cast<int8_t>(RankOf(target)))) {
            // The backing pawn two files away is lifted for the count of Black's attackers.
            const int far = f + 2 * side;
            uint8_t attackers[40];
            uint8_t n;
            if (far >= 0 && far <= 7) {
                TFieldRestore second(after, FieldOf(far, RankOf(pawn)), 0);
                n = after.ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), attackers);
            } else {
                n = after.ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), attackers);
            }
            if (n < 2)
                return true;
        }
    }
    return false;
}

} // namespace

bool IsPromotionReadyPawn(TChessboard& after, uint8_t pawn)
{
    return IsPromotionReadyPawnT<true>(after, pawn);
}

bool CanPromotionReadyPawnCapture(TChessboard& board, uint8_t pawn)
{
    return IsPromotionReadyPawnT<false>(board, pawn);
}

bool HasPromotionReadyPawn(TChessboard& after)
{
    for (int p = 48; p < 56; ++p) {
        const uint8_t code = after.m_cFields[p];
        if (!IsWhitePawnFigure(code))
            continue;
        // A blocked pawn cannot push, but its captures still promote.
        const uint8_t pawn = static_cast<uint8_t>(p);
        if (code == WHITE_PAWN ? IsPromotionReadyPawn(after, pawn) : CanPromotionReadyPawnCapture(after, pawn))
            return true;
    }
    return false;
}

// The board itself is asked first, so 1 wins over 2. A 2 means that the echo was found for the
// board two plies earlier, after White's previous move.
uint8_t GetTempoEcho(const TChessboard& after)
{
    if (HasEcho(after))
        return 1;
    const TChessboard* node = after.m_pPrevious;
    if (node && node->m_pPrevious && HasEcho(*node->m_pPrevious))
        return 2;
    return 0;
}

// The board after must be node with the move already made. The branches are ranked and the first
// match gives the class; the capture raise and the one-colour limit then work on that result.
uint8_t ChooseSearchClass(TChessboard& node, TChessboard& after, const TMove& move, bool bQuickFirst, bool bForRootPreparation,
                          bool bPawnReady, int replies)
{
    TAnalysisContext& c = *node.m_pAnalysisContext;
    const uint8_t to = move.m_cTo;
    const uint8_t taken = node.m_cFields[to];
    const uint8_t takenType = taken & FIGURE_TYPE_MASK;
    const bool bCapture = taken != 0 && !IsPassMove(move);
    const int afterReply = after.m_shPliesLeft - 1;
    // One ply goes to Black's reply, and the rest is held within 0 to 7: with 5 plies left the
    // value is 4, with 12 it is 7, and with 0 it is 0 instead of -1.
    const uint8_t capped = static_cast<uint8_t>(std::clamp(afterReply, 0, 7));
    const uint8_t* bn = node.m_cFigureCounts;
    const int bk = after.BlackKingField();
    uint8_t cls;

    const auto promotesWithCheck = [&] {
        if (after.m_cFields[to] != WHITE_PAWN || RankOf(to) != 6)
            return false;
        const uint8_t front = static_cast<uint8_t>(to + 8);
        // The pawn's own field counts as empty here, since the pawn leaves it. The black king is
        // excluded and tested next: he may stand beside the promotion field only when White covers
        // it.
        if (after.m_cFields[front] || !IsSafeField(after, to) ||
            after.IsFieldAttackedByBlackExceptKingWithFieldEmptied(FileOf(front), RankOf(front), to))
            return false;
        if (KingDistance(bk, front) == 1 && !after.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(front), RankOf(front), to))
            return false;
        // The new queen checks along a rank, file or diagonal through the promotion field.
        return DirectionBetween(front, bk) >= 0 && IsLineEmptyBetween(after.m_cFields, front, bk, to);
    };
    const auto boxedCapture = [&] {
        if (!bCapture || takenType == FIGURE_PAWN || takenType == FIGURE_KING || !(taken & FIGURE_BLACK))
            return false;
        const int officers = bn[COUNT_WHITE_QUEENS] + bn[COUNT_WHITE_ROOKS] + bn[COUNT_WHITE_BISHOPS] + bn[COUNT_WHITE_KNIGHTS];
        return KingDistance(node.WhiteKingField(), node.BlackKingField()) == 2 && officers <= 2 && c.m_Evaluation.m_cSecondBlockedFigureCount &&
               node.IsBlockedFigureInFieldSet(to) && IsSafeField(after, to);
    };
    const int allOfficers = bn[COUNT_WHITE_QUEENS] + bn[COUNT_WHITE_ROOKS] + bn[COUNT_WHITE_BISHOPS] + bn[COUNT_WHITE_KNIGHTS] +
                            bn[COUNT_BLACK_QUEENS] + bn[COUNT_BLACK_ROOKS] + bn[COUNT_BLACK_BISHOPS] + bn[COUNT_BLACK_KNIGHTS];

    if (promotesWithCheck()) {
        cls = capped;
    } else if (after.m_cFigureCounts[COUNT_WHITE_QUEENS] >= 4 && bCapture && (takenType == FIGURE_ROOK || takenType == FIGURE_QUEEN)) {
        cls = capped;
    } else if (boxedCapture()) {
        cls = capped;
    } else if (bQuickFirst) {
        cls = bPawnReady ? 3 : 1;
    } else if (node.m_shPliesLeft > 61 || (bForRootPreparation && node.m_shPliesLeft > 12 && allOfficers > 10)) {
        const TChessboard* before = node.m_pPrevious;
        const TMove& last = node.m_LastMove;
        // The board before Black's last move shows whether he captured: an occupied to-field there
        // gives class 7, an empty one 5. With no previous board the class is 5.
        const bool bBlackTook = before && last.m_cTo < 64 && !IsPassMove(last) && before->m_cFields[last.m_cTo];
        cls = bBlackTook ? 7 : 5;
    } else if (node.m_shPliesLeft == node.m_shPliesAtRoot) {
        // At 21 plies, a mate in eleven, a root move without check that leaves at most ten replies
        // gets the zugzwang class. The next case bars queens on both sides, so its two heavy
        // figures must be rooks.
        if (node.m_shPliesAtRoot >= 21 && after.m_cBlackKingCheck < 0 && replies <= 10)
            cls = SEARCH_CLASS_ZUGZWANG;
        else if (node.m_shPliesAtRoot >= 23 && KingDistance(node.WhiteKingField(), node.BlackKingField()) == 2 &&
                 bn[COUNT_WHITE_QUEENS] + bn[COUNT_WHITE_ROOKS] >= 2 && bn[COUNT_WHITE_QUEENS] + bn[COUNT_BLACK_QUEENS] == 0 &&
                 node.TestRookMaterialBalance() >= 2)
            cls = 7;
        else
            cls = 3;
    } else {
        cls = 3;
    }

    // A capture Black cannot take back is searched deeper, most of all near the root.
    if (bCapture && cls < 5 && !after.IsFieldAttackedByBlack(FileOf(to), RankOf(to))) {
        // The two raises can add up: class 1 with 15 plies left under a root of 17 becomes 3 and
        // then 5. Class 3 reaches 5 at once, which bars the second raise.
        if (node.m_shPliesLeft >= 13)
            cls = static_cast<uint8_t>(cls + 2);
        if (cls < 5 && node.m_shPliesLeft + 2 == node.m_shPliesAtRoot)
            cls = static_cast<uint8_t>(cls + 2);
    }
    if (cls > 3 && (node.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (node.m_cCaptures & CAPTURES_ONE_COLOUR_MODE))
        cls = 3;
    c.m_Evaluation.m_shReplySearchClass = cls == SEARCH_CLASS_ZUGZWANG ? 9 : cls;
    return cls;
}

// A test that fails returns searchClass unchanged. With class 3, 17 plies left, echo 2, the moved
// figure en prise and one Black figure with safe moves, the result is 9.
uint8_t GetReplySearchClass(TChessboard& node, TChessboard& after, TChessboard& reply, const TMove& blackMove, uint8_t searchClass,
                            uint8_t echo, int& safeMoves, bool& stackUsed)
{
    stackUsed = false;
    if (!echo || node.m_shPliesLeft <= 16 || node.m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting || searchClass >= 7)
        return searchClass;
    if (IsPawnCode(reply.m_cFields[blackMove.m_cTo]) && (reply.m_cFields[blackMove.m_cTo] & FIGURE_BLACK))
        return searchClass;
    if (!reply.IsLastMovedFigureEnPrise())
        return searchClass;
    // A negative safeMoves asks for the count. The result is written back, so a later call with
    // the same variable skips the work; stackUsed is true only for the call that really counted.
    if (safeMoves < 0) {
        safeMoves = after.CountBlackFiguresWithSafeMoves();
        stackUsed = true;
    }
    if (safeMoves > 1)
        return searchClass;
    return echo == 1 ? 7 : 9;
}

// The zugzwang class lasts only while the unanswered replies are Black pawn moves that end
// blocked; their from-fields are collected. Another reply lowers the class to 3, and later calls
// with it return at once.
void NoteUnansweredReplyForClass(TChessboard& reply, const TMove& blackMove, uint8_t& searchClass, TSmallFieldSet& zugzwangFields)
{
    if (searchClass != SEARCH_CLASS_ZUGZWANG)
        return;
    const uint8_t code = reply.m_cFields[blackMove.m_cTo];
    if ((code & FIGURE_BLACK) && IsPawnCode(code) && reply.IsBlackPawnPathBlocked(blackMove.m_cTo, true)) {
        zugzwangFields.Add(blackMove.m_cFrom);
        return;
    }
    // Both copies must fall together, or the context would still hold the 9 that ChooseSearchClass
    // stored for zugzwang.
    searchClass = 3;
    reply.m_pAnalysisContext->m_Evaluation.m_shReplySearchClass = 3;
}
