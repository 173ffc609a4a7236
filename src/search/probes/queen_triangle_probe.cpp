// The queen-triangle zugzwang probe (a lone White queen pins a Black rook against the Black
// king on a diagonal; Black, in zugzwang, loses to a tempo triangle of the queen) and the root
// move into a mate the global register proves.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/white_pass.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/node/level_searches.h"
#include "search/node/quicker_mate.h"
#include "board/search_results.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;
constexpr int MAX_PROVING_DEPTH = 14;

// The queen and the Black king on one diagonal, not next to each other, with only Black rooks
// between them, one of them next to the king.
bool IsQueenPinningRookOnDiagonal(const TChessboard& board, int queen)
{
    const int king = board.BlackKingField();
    const int df = FileOf(king) - FileOf(queen), dr = RankOf(king) - RankOf(queen);
    if (df == 0 || std::abs(df) != std::abs(dr) || std::abs(df) < 2)
        return false;
    const int step = (df > 0 ? 1 : -1) + 8 * (dr > 0 ? 1 : -1);
    for (int s = queen + step; s != king; s += step)
        if (board.m_cFields[s] != 0 && board.m_cFields[s] != BLACK_ROOK)
            return false;
    return board.m_cFields[king - step] == BLACK_ROOK;
}

// The scheduler asks this thread (or all) to switch or stop.
bool IsSwitchOrStopRequested(const TChessboard& board)
{
    const TEngineStateView view = TEngineStateView::Read(*board.m_pProblem);
    return view.m_cState >= SCHEDULER_SWITCH && view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

// Puts the node's special heuristics and the probe's context words back on every way out.
class TTriangleProbeRestore {
public:
    explicit TTriangleProbeRestore(TChessboard& node)
        : m_Node(node), m_nHeuristics(node.m_nSpecialHeuristics), m_nParams(node.m_nHeuristicParams)
    {
    }
    ~TTriangleProbeRestore()
    {
        m_Node.m_nSpecialHeuristics = m_nHeuristics;
        m_Node.m_nHeuristicParams = m_nParams;
        TAnalysisContext& c = *m_Node.m_pAnalysisContext;
        // Also after a stop or skip: a problem can switch SH_USEBLOCKBLACKPAWNSLEVEL on for its
        // whole pass, and a level left behind would refuse Black's pawn moves at that ply.
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        c.m_Control.m_bQueenTriangleSearchActive = 0;
    }
    TTriangleProbeRestore(const TTriangleProbeRestore&) = delete;
    TTriangleProbeRestore& operator=(const TTriangleProbeRestore&) = delete;

private:
    TChessboard& m_Node;
    uint32_t m_nHeuristics;
    uint32_t m_nParams;
};

bool IsBlackPawnBlockOn(const TAnalysisContext& c)
{
    // A context never reset for a pass holds 0, which blocks nothing either.
    return c.m_BlackMoves.m_shBlockBlackPawnsLevel != BLACK_PAWN_BLOCK_OFF && c.m_BlackMoves.m_shBlockBlackPawnsLevel != 0;
}

} // namespace

bool TChessboard::ProbeQueenTriangleZugzwang(TMove* out)
{
    const uint16_t p = m_shPliesLeft;
    if (!m_bWhiteFigureListsValid || m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 || m_cPass == 2 ||
        m_cWhiteKingCheck != -1 || p <= 20 || !IsWhiteToMove())
        return false;
    if (!m_pProblem || !HasTrialSlot(*this))
        return false;
    TAnalysisContext& c = *m_pAnalysisContext;
    if (m_pPrevious && (m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0 && m_LastMove.m_cTo < 64 &&
        !CanWhiteCaptureOnFieldSafely(FileOf(m_LastMove.m_cTo), RankOf(m_LastMove.m_cTo)))
        return false;
    const uint8_t queen = m_cWhiteQueen;
    if (queen >= 64 || m_cFields[queen] != WHITE_QUEEN || !IsQueenPinningRookOnDiagonal(*this, queen))
        return false;
    if (c.m_Control.m_bQueenTriangleSearchActive || IsBlackPawnBlockOn(c) || CanBlackPawnCaptureWhiteFigure() ||
        CanBlackPawnMoveUnblockFigure())
        return false;

    TTriangleProbeRestore restore(*this);
    m_nSpecialHeuristics &= ~SH_REDUCTIONTOGLOBREGPOS;
    m_nHeuristicParams = ComputeHeuristicParams();
    m_cBlackKingCheck = -1;

    const int d = (p / 3) | 1;
    const int limit = d < 3 ? 4 : std::min(d + 1, MAX_PROVING_DEPTH);
    for (int i = 2; i <= limit; i += 2) {
        // Black to move in the node's position: White passes, the line is cut to i plies (the
        // plies played kept), and White passes again; Black's pawns may not move at first.
        TChessboard* passed = CopyToNextSlot();
        RecordWhitePass(*passed);
        TChessboard* middle = passed->CopyToNextSlot();
        middle->m_shPliesAtRoot = static_cast<uint16_t>(middle->m_shPliesAtRoot + i - passed->m_shPliesLeft);
        middle->m_shPliesLeft = static_cast<uint16_t>(i);
        const uint32_t middleParams = middle->m_nHeuristicParams;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = static_cast<uint16_t>(i);
        middle->m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        middle->m_nHeuristicParams = middle->ComputeHeuristicParams();
        middle->m_shPliesLeft = static_cast<uint16_t>(i + 1);
        TChessboard* blackToMove = middle->CopyToNextSlot();
        RecordWhitePass(*blackToMove);
        const int8_t proved = FindMateDefence(blackToMove);
        middle->m_nHeuristicParams = middleParams;
        if (IsSwitchOrStopRequested(*this))
            return false;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        middle->m_nSpecialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
        if (proved != RESULT_MATE)
            continue;

        // Black is in zugzwang; a node that is simply mated is left to the ordinary search.
        TChessboard* direct = &c.m_pBoards[i + 4];
        *direct = *this;
        direct->m_shPliesLeft = static_cast<uint16_t>(i + 3);
        direct->m_shPliesAtRoot = static_cast<uint16_t>(m_shPliesAtRoot + i + 3 - p);
        // It follows the node in its line; at the root of the search it starts a line of its own.
        direct->m_pPrevious = m_shPliesAtRoot == p ? nullptr : this;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = static_cast<uint16_t>(i + 3);
        direct->m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        direct->m_nHeuristicParams = direct->ComputeHeuristicParams();
        const int8_t directResult = FindMate(direct, true);
        if (IsSwitchOrStopRequested(*this))
            return false;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        direct->m_nSpecialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
        if (directResult == RESULT_MATE)
            return false;

        TQueenRookTriangle& triangle = c.m_Analysis.m_QueenRookTriangle;
        GetCheckFieldsAcrossDiagonal(triangle, queen);
        if (triangle.m_cQueenField != NO_FIELD) {
            m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
            c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(triangle.m_cQueenField);
            c.m_Control.m_shZugzwangQueenPlies = p;
        }
        if (triangle.m_cMirrorField != NO_FIELD) {
            triangle.m_cSpare = static_cast<uint8_t>(i + 1); // the proving depth
            std::memcpy(triangle.m_cFields, direct->m_cFields, 64);
            std::memcpy(c.m_Heuristics.m_cZugzwangTriangleFields, &triangle.m_cMirrorField, sizeof c.m_Heuristics.m_cZugzwangTriangleFields);
            c.m_Control.m_bQueenTriangleSearchActive = 1;
            c.m_Control.m_bQueenTriangleMoveOrdering = 1;
            m_nSpecialHeuristics |= SH_ZUGZWANGTRIANGLES;
            m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
            m_nHeuristicParams = ComputeHeuristicParams();
            const int8_t mated = FindMateWithMatingMove(this, 1);
            m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
            m_nHeuristicParams = ComputeHeuristicParams();
            c.m_Control.m_bQueenTriangleSearchActive = 0;
            if (mated == 1) {
                if (out)
                    *out = c.m_Analysis.m_MatingMove;
                return true;
            }
            c.m_Control.m_bQueenTriangleMoveOrdering = 0;
        } else if (triangle.m_cQueenField == NO_FIELD) {
            m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
            c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(queen);
            c.m_Control.m_shZugzwangQueenPlies = p;
        }
        return false;
    }
    return false;
}

namespace {

// The copy of a board cut to `plies` with the plies played kept; at the root of that line it
// has no previous board.
TChessboard* CutToPlies(TChessboard* copy, const TChessboard* previous, uint16_t plies)
{
    copy->m_shPliesAtRoot = static_cast<uint16_t>(copy->m_shPliesAtRoot + plies - copy->m_shPliesLeft);
    copy->m_shPliesLeft = plies;
    copy->m_pPrevious = copy->m_shPliesAtRoot == plies ? nullptr : const_cast<TChessboard*>(previous);
    return copy;
}

} // namespace

template <int nVariant>
bool ProbeQueenTriangleZugzwangVariant(TChessboard* node)
{
    static_assert(nVariant == 1 || nVariant == 2);
    TChessboard& B = *node;
    const uint16_t p = B.m_shPliesLeft;
    if (!B.m_bWhiteFigureListsValid || B.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 || B.m_cPass == 2 ||
        B.m_cWhiteKingCheck != -1 || p <= 20 || !B.IsWhiteToMove() || !B.m_pProblem || !HasTrialSlot(B) ||
        p + 1 >= POSITION_STACK_SLOTS)
        return false;
    TAnalysisContext& c = *B.m_pAnalysisContext;
    const TMove& last = B.m_LastMove;
    if (B.m_pPrevious && (last.m_cPromotion & FIGURE_TYPE_MASK) != 0 && last.m_cTo < 64 &&
        !B.CanWhiteCaptureOnFieldSafely(FileOf(last.m_cTo), RankOf(last.m_cTo)))
        return false;
    const uint8_t queen = B.m_cWhiteQueen;
    if (queen >= 64 || B.m_cFields[queen] != WHITE_QUEEN || !IsQueenPinningRookOnDiagonal(B, queen))
        return false;
    if (c.m_Control.m_bQueenTriangleSearchActive || c.m_BlackMoves.m_shBlockBlackPawnsLevel != BLACK_PAWN_BLOCK_OFF ||
        B.CanBlackPawnCaptureWhiteFigure() || B.CanBlackPawnMoveUnblockFigure())
        return false;

    // B's key is recomputed only where B itself is searched: the inner boards get their own.
    TTriangleProbeRestore restore(B);
    B.m_nSpecialHeuristics &= ~SH_REDUCTIONTOGLOBREGPOS;

    const int d = (p / 3) | 1;
    const int count = d >= 3 ? std::min(d + 1, MAX_PROVING_DEPTH) : 4;
    for (int i = 2; i <= count; i += 2) {
        // The zugzwang test at depth i: White passes, the line is cut to i plies, White passes
        // again; Black, to move, may not move a pawn at first.
        TChessboard* P = B.CopyToNextSlot();
        RecordWhitePass(*P);
        TChessboard* Q = CutToPlies(P->CopyToNextSlot(), P, static_cast<uint16_t>(i));
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = static_cast<uint16_t>(i);
        Q->m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        const uint32_t qParams = Q->m_nHeuristicParams;
        Q->m_nHeuristicParams = Q->ComputeHeuristicParams();
        Q->m_shPliesLeft = static_cast<uint16_t>(i + 1);
        TChessboard* R = Q->CopyToNextSlot();
        RecordWhitePass(*R);
        const int8_t u = FindMateDefenceVariant<nVariant, false>(R);
        Q->m_nHeuristicParams = qParams;
        if (IsSwitchOrStopRequested(B))
            return false;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        Q->m_nSpecialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
        if (u != RESULT_MATE)
            continue;

        // Black is in zugzwang; a node White mates as quickly by playing on is no case for it.
        // The copy follows the node in its line, in the slot of i + 4 plies.
        TChessboard* S = B.CopyToSlot(TChessboard::NextSlotFor(c, static_cast<uint16_t>(i + 4)));
        CutToPlies(S, &B, static_cast<uint16_t>(i + 3));
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = static_cast<uint16_t>(i + 3);
        S->m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        const uint32_t sParams = S->m_nHeuristicParams;
        S->m_nHeuristicParams = S->ComputeHeuristicParams();
        const int8_t v = FindMate<false, nVariant>(S, true);
        S->m_nHeuristicParams = sParams;
        if (IsSwitchOrStopRequested(B))
            return false;
        c.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        S->m_nSpecialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
        if (v == RESULT_MATE)
            return false;

        TQueenRookTriangle& triangle = c.m_Analysis.m_QueenRookTriangle;
        B.GetCheckFieldsAcrossDiagonal(triangle, queen);
        c.m_Control.m_bQueenTriangleMoveOrdering = 0;
        if (triangle.m_cQueenField != NO_FIELD) {
            B.m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
            c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(triangle.m_cQueenField);
            c.m_Control.m_shZugzwangQueenPlies = p;
        }
        if (triangle.m_cMirrorField == NO_FIELD) {
            if (triangle.m_cQueenField == NO_FIELD) {
                B.m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
                c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(queen);
                c.m_Control.m_shZugzwangQueenPlies = p;
            }
            return false;
        }
        triangle.m_cSpare = static_cast<uint8_t>(i + 1); // the proving depth
        std::memcpy(triangle.m_cFields, S->m_cFields, 64);
        std::memcpy(c.m_Heuristics.m_cZugzwangTriangleFields, &triangle.m_cMirrorField, sizeof c.m_Heuristics.m_cZugzwangTriangleFields);
        c.m_Control.m_bQueenTriangleSearchActive = 1;
        c.m_Control.m_bQueenTriangleMoveOrdering = 1;
        B.m_nSpecialHeuristics |= SH_ZUGZWANGTRIANGLES;
        B.m_shNodeFlags |= NODE_FLAG_ZUGZWANG_QUEEN_FIELD;
        B.m_nHeuristicParams = B.ComputeHeuristicParams();
        const int8_t w = FindMateWithMatingMoveVariant<nVariant>(&B, 1);
        B.m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
        B.m_nHeuristicParams = B.ComputeHeuristicParams();
        c.m_Control.m_bQueenTriangleSearchActive = 0;
        if (w == RESULT_MATE)
            return true;
        c.m_Control.m_bQueenTriangleMoveOrdering = 0;
        return false;
    }
    return false;
}

template bool ProbeQueenTriangleZugzwangVariant<1>(TChessboard*);
template bool ProbeQueenTriangleZugzwangVariant<2>(TChessboard*);

TMove TChessboard::FindWhiteMoveToRegisteredMate(TMove& out)
{
    out = TMove{0, 0, 0, 0};
    // Below three plies the budget (plies left - 2) would leave White no move.
    if (!HasTrialSlot(*this) || !IsWhiteToMove() || m_shPliesLeft < 3 || !MayLookUpShortMate(*this))
        return out;
    TMove moves[LIST_SIZE];
    uint8_t count = 0;
    if (m_cWhiteKingCheck != -1) {
        count = GenerateWhiteCheckReplies(moves);
    } else {
        for (int field = 0; field < 64 && count < MAX_MOVES; ++field)
            if (m_cFields[field] & FIGURE_WHITE)
                count = static_cast<uint8_t>(count + GenerateWhiteFigureMoves(static_cast<uint8_t>(field), moves + count));
    }
    const uint16_t budget = static_cast<uint16_t>(m_shPliesLeft - 2);
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        if (after->IsMateKnownAfterEveryBlackReply(budget) > 0) {
            out = moves[i];
            return out;
        }
    }
    return out;
}
