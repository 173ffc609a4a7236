/*
 * Readies a board for a solve: the ply budget is set, the position is checked, and the counters
 * and starting material of the attached problem are renewed. An illegal king check ends the
 * preparation with an exception before the problem is touched. The same board also supplies the
 * queen's next moves for the zugzwang-triangle heuristic, read from the analysis context. A
 * separate test tells whether a byte is an acceptable field code.
 */
#include "search/passes/task_preparation.h"

#include "board/chess_exception.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "problems/chess_problem.h"

namespace {

// Indices of the zugzwang-triangle fields in the context.
constexpr int TRIANGLE_T1 = 0;
constexpr int TRIANGLE_T2 = 1;
constexpr int TRIANGLE_T3 = 2;
constexpr int TRIANGLE_T0 = 3;

} // namespace

void TChessboard::PrepareTask(uint16_t plies, bool bResetHeuristics, const TChessboard* materialBoard)
{
    m_shPliesLeft = m_shPliesAtRoot = plies;
    RecountAndValidate(bResetHeuristics);
    ValidateMaterialForMoveLists();
    ValidatePawnCounts();
    EnsureAnalysisContext();
    // The parity tells who moves first, since White makes the last ply: 5 plies is a mate in 3
    // with White to move, 4 plies starts with Black. The side that has just moved may not have
    // left its king attacked.
    if (plies & 1) {
        if (IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank))
            throw ChessException("Black king cannot be checked in the mate task starting postition.");
    } else if (IsFieldAttackedByBlack(m_cWhiteKingFile, m_cWhiteKingRank)) {
        throw ChessException("White king cannot be checked in the mate-defence task starting postition.");
    }
    if (TChessProblem* problem = m_pProblem) {
        problem->m_fProgressPercent.exchange(0.0f);
        problem->Solving().m_nNodeCount.exchange(0);
        problem->Solving().m_nNodeCount2.exchange(0);
        // The material may come from another board, but the black queens and the lost-figure
        // balance below are still taken from this one.
        const TChessboard& material = materialBoard ? *materialBoard : *this;
        uint8_t figures, pawns, whiteFigures, whitePawns;
        material.CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
        TStartMaterial& m = problem->Solving().m_cStartMaterial;
        m.m_cFigures = figures;
        m.m_cPawns = pawns;
        m.m_cWhiteFigures = whiteFigures;
        m.m_cWhitePawns = whitePawns;
        // Black's share is what White leaves: 7 figures with 4 white and 5 pawns with 3 white give
        // Black 3 and 2, so 5 of the 12 men.
        m.m_cBlackFigures = static_cast<uint8_t>(figures - whiteFigures);
        m.m_cBlackPawns = static_cast<uint8_t>(pawns - whitePawns);
        m.m_cMen = static_cast<uint8_t>(figures + pawns);
        m.m_cWhiteMen = static_cast<uint8_t>(whiteFigures + whitePawns);
        m.m_cBlackMen = static_cast<uint8_t>(m.m_cBlackFigures + m.m_cBlackPawns);
        problem->m_cStartBlackQueens = m_cFigureCounts[COUNT_BLACK_QUEENS];
        // The balance of lost figures counts from the board the solve starts on, which for a
        // solve from a shown position is not the material board.
        if (&material == this) {
            problem->m_cStartWhiteFigures = whiteFigures;
            problem->m_cStartBlackFigures = m.m_cBlackFigures;
        } else {
            uint8_t ownFigures, ownPawns, ownWhiteFigures, ownWhitePawns;
            CountFiguresAndPawns(ownFigures, ownPawns, ownWhiteFigures, ownWhitePawns);
            problem->m_cStartWhiteFigures = ownWhiteFigures;
            problem->m_cStartBlackFigures = static_cast<uint8_t>(ownFigures - ownWhiteFigures);
        }
    }
}

void TChessboard::CountFiguresAndPawns(uint8_t& figures, uint8_t& pawns, uint8_t& whiteFigures, uint8_t& whitePawns) const
{
    figures = pawns = whiteFigures = whitePawns = 0;
    for (const uint8_t code : m_cFields) {
        if (!code)
            continue;
        // The blocked flag is masked out so that blocked pawns still count as pawns; kings count
        // as figures.
        const bool bPawn = (code & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN;
        const bool bWhite = (code & FIGURE_WHITE) != 0;
        (bPawn ? pawns : figures)++;
        if (bWhite)
            (bPawn ? whitePawns : whiteFigures)++;
    }
}

uint8_t TChessboard::GetZugzwangTriangleQueenMoves(TMove out[2])
{
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 || m_cFigureCounts[COUNT_BLACK_ROOKS] == 0) {
        // The parameters key is recomputed with the bit cleared, so that it keeps matching the
        // heuristics in force.
        m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
        m_nHeuristicParams = ComputeHeuristicParams();
        return 0;
    }
    const uint8_t* t = m_pAnalysisContext->m_Heuristics.m_cZugzwangTriangleFields;
    const uint8_t queen = m_cWhiteQueen;
    out[0] = out[1] = TMove{queen, 0, 0, 0};
    // The queen circles: from T0 to T3 or T2, from there to T1, then back to T0. From any field
    // outside the triangle she also heads for T1.
    if (queen != t[TRIANGLE_T0]) {
        out[0].m_cTo = queen == t[TRIANGLE_T1] ? t[TRIANGLE_T0] : t[TRIANGLE_T1];
        return 1;
    }
    uint8_t count = 0;
    // 0xFF marks an unset corner; with both unset the count stays 0 while the heuristic remains
    // on.
    if (t[TRIANGLE_T3] != 0xFF)
        out[count++].m_cTo = t[TRIANGLE_T3];
    if (t[TRIANGLE_T2] != 0xFF)
        out[count++].m_cTo = t[TRIANGLE_T2];
    // The move that mates after the first reply leaving the pattern goes first.
    if (count == 2 && !DoesWhiteMoveMateFirstOpenReply(out[0]))
        std::swap(out[0], out[1]);
    return count;
}

bool IsValidFigureCode(uint8_t code)
{
    if (code == 0 || code == BLACK_BLOCKED_PAWN)
        return true;
    if (code < 64)
        return false;
    const uint8_t colour = code & (FIGURE_WHITE | FIGURE_BLACK);
    if (colour != FIGURE_WHITE && colour != FIGURE_BLACK)
        return false;
    // Exactly one colour bit is set here, so the subtraction leaves the bare type, and any extra
    // bit ends in the default.
    switch (code - colour) {
    case FIGURE_KING:
    case FIGURE_PAWN:
    case FIGURE_BISHOP:
    case FIGURE_ROOK:
    case FIGURE_QUEEN:
    case FIGURE_KNIGHT: return true;
    default: return false;
    }
}
