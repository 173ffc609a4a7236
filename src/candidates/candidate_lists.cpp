// The candidate lists of the FindForcedMate search: one chain of steps per kind and flavour,
// told once. Kinds 0 to 2 start from every legal White move, kinds 3 to 9 collect forcing moves
// only. The node form appends every step's moves; the root form adds the root threat moves and
// the root move; the quick form of the reply filters returns at the first step that yields a
// move and takes the first-move appenders.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "candidates/ffm_tests.h"

namespace {

enum class TListForm { Node, Root, Quick };

// Kinds 1 and 2 in check add the kind-3 forcing moves unless the check repeats one of two plies
// ago by other means than a hanging figure Black just moved that White can take without
// stalemate.
bool AddsForcingMovesInCheck(TChessboard& b)
{
    const TChessboard* previous = b.m_pPrevious;
    const TChessboard* twoBack = previous ? previous->m_pPrevious : nullptr;
    if (!twoBack || twoBack->m_cWhiteKingCheck == -1)
        return true;
    const uint8_t to = b.m_LastMove.m_cTo;
    return b.m_cWhiteKingCheck == to && !IsBlackPawnFigure(b.m_cFields[to]) && b.IsLastMovedFigureHanging() &&
           !b.DoesEveryCaptureOnFieldStalemate(to);
}

// White's last move took a queen.
bool DidWhiteJustTakeQueen(const TChessboard& b)
{
    const TChessboard* previous = b.m_pPrevious;
    const TChessboard* before = previous ? previous->m_pPrevious : nullptr;
    return before && previous->m_LastMove.m_cTo < 64 &&
           (before->m_cFields[previous->m_LastMove.m_cTo] & FIGURE_QUEEN) == FIGURE_QUEEN;
}

// The root move, unless listed, when it threatens mate: a king step from afar to two fields
// from the black king by the kind-8 test, any other move by the mate-in-one test.
uint8_t AppendRootMoveIfThreat(TChessboard& root, uint8_t count, TMove* list, const TMove& move)
{
    if (ContainsMove(count, list, move) || move.m_cFrom >= 64 || move.m_cTo >= 64 || !HasTrialSlot(root))
        return count;
    TChessboard* after = root.CopyToNextSlot();
    TMove made = move;
    if (!after->MakeWhiteMove(made))
        return count;
    const int king = root.BlackKingField();
    const bool bKingApproach = root.m_cFields[move.m_cFrom] == WHITE_KING && KingDistance(move.m_cFrom, king) > 2 &&
                               KingDistance(move.m_cTo, king) == 2;
    if (bKingApproach ? after->ThreatensMateFFM<8>() : after->ThreatensMateInOne())
        list[count++] = move;
    return count;
}

template <uint8_t nKind, uint8_t nFlavour, TListForm form>
uint8_t BuildListFFM(TChessboard& b, TMove* list, bool bAddForcingMoves, const TMove* rootMove)
{
    static_assert(nKind <= 9 && nFlavour <= 1);
    constexpr bool bQuick = form == TListForm::Quick;
    // A quick list ends at the first step that found a move.
#define VELMORA_STEP_EXIT                                                                                              \
    if constexpr (bQuick)                                                                                              \
        if (n != 0)                                                                                                    \
            return n;
    const uint8_t* counts = b.m_cFigureCounts;
    uint8_t n = 0;
    if constexpr (nKind <= 2) {
        n = b.GenerateAllWhiteMoves(list);
        if (n != 0)
            n = b.RemoveIllegalWhiteMoves(list, n);
        VELMORA_STEP_EXIT
    }
    if constexpr (nKind >= 1) {
        if (CountLiftedBlackKingFlights(b) <= 2) {
            n = b.AppendWhitePawnAdvancesFromSixthRank(n, list);
            VELMORA_STEP_EXIT
        }
        if (b.m_cWhiteKingCheck != -1) {
            n = b.AppendWhiteCheckReplies(n, list);
            VELMORA_STEP_EXIT
        }
    }
    if constexpr (nKind == 1 || nKind == 2) {
        n = b.AppendSafeWhiteCapturesThreateningMate<bQuick>(n, list);
        VELMORA_STEP_EXIT
        if constexpr (nKind == 2) {
            n = b.AppendQuietWhitePawnMovesThreateningMate<bQuick>(n, list);
            VELMORA_STEP_EXIT
        }
        n = b.AppendSafeWhiteBishopMovesThreateningMate<bQuick>(n, list);
        VELMORA_STEP_EXIT
        if (b.m_cWhiteKingCheck != -1 && AddsForcingMovesInCheck(b)) {
            n = b.AppendForcingWhiteMovesFFM<3, 0>(n, list);
            VELMORA_STEP_EXIT
        }
        if (bAddForcingMoves)
            n = b.AppendForcingWhiteMovesFFM<6, nFlavour, bQuick>(n, list);
    }
    if constexpr (nKind >= 3) {
        // Near the root of a long task kind 5 takes the kind-6 forcing moves.
        if (nKind == 5 && b.m_shPliesAtRoot >= 23 && b.m_shPliesLeft >= b.m_shPliesAtRoot - 5)
            n = b.AppendForcingWhiteMovesFFM<6, nFlavour, bQuick>(n, list);
        else
            n = b.AppendForcingWhiteMovesFFM<nKind, nFlavour, bQuick>(n, list);
        VELMORA_STEP_EXIT
        n = b.AppendWhiteBatteryMoves(n, list);
        VELMORA_STEP_EXIT
        n = b.AppendCapturesOfLoneBlackQueen(n, list);
        VELMORA_STEP_EXIT
        if (DidWhiteJustTakeQueen(b)) {
            n = b.AppendWhitePawnAdvancesFFM<nKind>(n, list);
            VELMORA_STEP_EXIT
        }
    }
#undef VELMORA_STEP_EXIT
    if constexpr (form == TListForm::Root) {
        n = b.AppendRootThreatMoves(n, list);
        n = AppendRootMoveIfThreat(b, n, list, *rootMove);
    }
    if (counts[COUNT_WHITE_QUEENS] >= 2)
        n = b.AppendNonCheckingCapturesOfQueenOrChecker<bQuick>(n, list);
    if constexpr (nKind >= 5)
        if (b.m_pAnalysisContext->m_Control.m_bFFMAddCapturesNearBlackKing)
            n = b.AppendCapturesNearBlackKing(n, list);
    if constexpr (nKind >= 1) {
        const int queens = counts[COUNT_WHITE_QUEENS];
        const int officers = counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_KNIGHTS];
        if (queens == 0 || (queens == 1 && officers < 3))
            n = b.AppendWhitePawnPromotions(n, list);
    }
    return n;
}

} // namespace

template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildCandidateMoveListFFM(TChessboard& board, TMove* list, bool bAddForcingMoves)
{
    static_assert(nFlavour == FFMListFlavour(nKind, nFlavour));
    return BuildListFFM<nKind, nFlavour, TListForm::Node>(board, list, bAddForcingMoves, nullptr);
}

template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildRootMoveListFFM(TChessboard& root, TMove* list, const TMove* rootMove, bool bAddForcingMoves)
{
    static_assert(nFlavour == FFMListFlavour(nKind, nFlavour));
    return BuildListFFM<nKind, nFlavour, TListForm::Root>(root, list, bAddForcingMoves, rootMove);
}

template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildFirstCandidateGroupFFM(TChessboard& board, TMove* list, bool bAddForcingMoves)
{
    static_assert(nKind >= 1);
    return BuildListFFM<nKind, nFlavour, TListForm::Quick>(board, list, bAddForcingMoves, nullptr);
}

template <uint8_t nFlavour>
uint8_t DispatchCandidateMoveListFFM(TChessboard& board, uint8_t kind, TMove* list, bool bAddForcingMoves)
{
    switch (kind) {
    case 0: return BuildCandidateMoveListFFM<0, FFMListFlavour(0, nFlavour)>(board, list);
    case 1: return BuildCandidateMoveListFFM<1, nFlavour>(board, list, bAddForcingMoves);
    case 2: return BuildCandidateMoveListFFM<2, nFlavour>(board, list, bAddForcingMoves);
    case 3: return BuildCandidateMoveListFFM<3, nFlavour>(board, list);
    case 4: return BuildCandidateMoveListFFM<4, nFlavour>(board, list);
    case 5: return BuildCandidateMoveListFFM<5, nFlavour>(board, list);
    case 6: return BuildCandidateMoveListFFM<6, nFlavour>(board, list);
    case 7: return BuildCandidateMoveListFFM<7, nFlavour>(board, list);
    case 8: return BuildCandidateMoveListFFM<8, nFlavour>(board, list);
    case 9:
    case 10:
    case 11:
    case 12: return BuildCandidateMoveListFFM<9, nFlavour>(board, list);
    default: return 0;
    }
}

#define VELMORA_LIST_COPIES(kind, flavour)                                                                             \
    template uint8_t BuildCandidateMoveListFFM<kind, flavour>(TChessboard&, TMove*, bool);                            \
    template uint8_t BuildRootMoveListFFM<kind, flavour>(TChessboard&, TMove*, const TMove*, bool);
#define VELMORA_QUICK_COPIES(kind)                                                                                     \
    template uint8_t BuildFirstCandidateGroupFFM<kind, 0>(TChessboard&, TMove*, bool);                                \
    template uint8_t BuildFirstCandidateGroupFFM<kind, 1>(TChessboard&, TMove*, bool);
VELMORA_LIST_COPIES(0, 1)
VELMORA_LIST_COPIES(1, 0)
VELMORA_LIST_COPIES(1, 1)
VELMORA_LIST_COPIES(2, 0)
VELMORA_LIST_COPIES(2, 1)
VELMORA_LIST_COPIES(3, 0)
VELMORA_LIST_COPIES(3, 1)
VELMORA_LIST_COPIES(4, 0)
VELMORA_LIST_COPIES(4, 1)
VELMORA_LIST_COPIES(5, 0)
VELMORA_LIST_COPIES(5, 1)
VELMORA_LIST_COPIES(6, 0)
VELMORA_LIST_COPIES(6, 1)
VELMORA_LIST_COPIES(7, 0)
VELMORA_LIST_COPIES(7, 1)
VELMORA_LIST_COPIES(8, 0)
VELMORA_LIST_COPIES(8, 1)
VELMORA_LIST_COPIES(9, 0)
VELMORA_LIST_COPIES(9, 1)
VELMORA_QUICK_COPIES(1)
VELMORA_QUICK_COPIES(2)
VELMORA_QUICK_COPIES(3)
VELMORA_QUICK_COPIES(4)
VELMORA_QUICK_COPIES(5)
VELMORA_QUICK_COPIES(6)
VELMORA_QUICK_COPIES(7)
VELMORA_QUICK_COPIES(8)
VELMORA_QUICK_COPIES(9)
template uint8_t DispatchCandidateMoveListFFM<0>(TChessboard&, uint8_t, TMove*, bool);
template uint8_t DispatchCandidateMoveListFFM<1>(TChessboard&, uint8_t, TMove*, bool);
#undef VELMORA_LIST_COPIES
#undef VELMORA_QUICK_COPIES
