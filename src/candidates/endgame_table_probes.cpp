// The first phases of the candidate evaluation: the guard of a lone promoted queen, and the
// endgame tables of a node near the root (the system's own precalculated data, else the online
// tablebase, whose answer orders the list).
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/lichess_move_filters.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"

void GuardPromotedQueen(TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    // The guard is a heuristic: a line it cuts is settled only by a later pass, so the pass
    // without heuristics (an empty set) must stay exhaustive.
    if (board.m_nSpecialHeuristics == 0 || (board.m_nSpecialHeuristics & SH_SAVEQUEENROOK) ||
        n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 1)
        return;
    const TChessboard* previous = board.m_pPrevious;
    if (!previous || !previous->m_pPrevious || (previous->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != FIGURE_QUEEN)
        return;
    const uint8_t promotionField = previous->m_LastMove.m_cTo;
    // Black's reply took the new queen.
    if (board.m_LastMove.m_cTo == promotionField || promotionField >= 64)
        return;
    const uint8_t flights = board.CountBlackKingFlightFieldsFrom(board.m_cBlackKingFile, board.m_cBlackKingRank);
    if (flights == 0 || (flights == 1 && !board.HasBlackPawnMove()))
        return;
    uint8_t attackers[32];
    if (board.ListBlackAttackersOfFieldWithXRay(FileOf(promotionField), RankOf(promotionField), attackers) != 0)
        return;
    board.m_nSpecialHeuristics |= SH_SAVEQUEENROOK;
    board.m_nHeuristicParams = board.ComputeHeuristicParams();
}

namespace {

// The online tablebase is asked only in the first moves of a long problem with few men.
bool IsEndgameTableGateOpen(const TChessboard& board)
{
    const int moves = (board.m_shPliesAtRoot - board.m_shPliesLeft) / 2;
    const TChessProblem* problem = board.m_pProblem;
    const int problemLevels = problem ? problem->m_shLichessLevelsOption : -1;
    if (!(moves < g_ProgramOptions.LichessLevels || (problemLevels >= 1 && moves < problemLevels)))
        return false;
    return CountLiChessMen(board) <= 7 && board.m_shPliesLeft >= 2 * moves + 13;
}

} // namespace

bool ProbeEndgameTables(TChessboard& board, int nMoves, TMove* pMoves, TTablebaseValues& values)
{
    values.m_bValid = false;
    if (!IsEndgameTableGateOpen(board))
        return false;
    // The system's own data for the material are at hand: no need to wait for the network.
    if (board.UpdateGlobalRegisterFlag(false))
        return false;

    QueryLiChessNow(board);
    TLiChessAnswer answer;
    if (!FindLiChessCacheAnswer(board, answer))
        return false;
    TLiChessScoredMoves scores;
    if (!GroupLiChessMovesByScore(&answer, scores, board))
        return false;
    // The answer orders the list and nothing more: a move it rates as a mate is tried first and
    // proved by the search, and a move it rates as lost is tried last.
    const TLiChessOrder order = OrderMovesByLiChessScoresWithDtz(board, pMoves, nMoves, scores);
    if (order.m_nMatesInTime > 0)
        return true;
    for (int i = 0; i < nMoves && i < 256; ++i)
        values.m_cValues[i] = pMoves[i].m_cValue;
    values.m_bValid = true;
    return false;
}
