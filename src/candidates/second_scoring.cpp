// The frame of the second scoring path: the loop head with its fixed verdicts, the chain of
// rules for the other moves, the value bytes and the final ordering.
#include "candidates/second_scoring.h"

#include "board/analysis_context.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// The move that led to the board moved no pawn and took nothing.
bool IsQuietMove(const TChessboard& board)
{
    const TChessboard* before = board.m_pPrevious;
    const uint8_t to = board.m_LastMove.m_cTo;
    if (!before || to >= 64)
        return false;
    return (board.m_cFields[to] & FIGURE_TYPE_MASK) != FIGURE_PAWN && before->m_cFields[to] == 0;
}

bool HasBlackCastlingFigures(const TChessboard& board)
{
    return board.m_cFields[E8] == BLACK_KING && (board.m_cFields[A8] == BLACK_ROOK || board.m_cFields[H8] == BLACK_ROOK);
}

uint8_t CheckLevel(const TChessboard& after)
{
    return after.m_cBlackKingCheck == -1 ? 0 : after.m_cBlackKingCheck == 64 ? 2 : 1;
}

// The move's own fields for the rules, on the board made for it.
void StartMove(const TSecondScoringNode& node, TSecondScoringMove& move, const TMove& entry, TChessboard* after)
{
    move = TSecondScoringMove{};
    move.m_Move = entry;
    move.m_cFrom = entry.m_cFrom;
    move.m_cTo = entry.m_cTo;
    move.m_cFromFile = static_cast<uint8_t>(FileOf(entry.m_cFrom));
    move.m_cFromRank = static_cast<uint8_t>(RankOf(entry.m_cFrom));
    move.m_cToFile = static_cast<uint8_t>(FileOf(entry.m_cTo));
    move.m_cToRank = static_cast<uint8_t>(RankOf(entry.m_cTo));
    move.m_cMovedFigure = node.m_pBoard->m_cFields[entry.m_cFrom & 63];
    move.m_pAfter = after;
}

// Makes the move on the position stack and gives its fixed value, when a verdict decides it.
bool FindFixedValue(TSecondScoringNode& node, const TMove& entry, TSecondScoringMove& move, int8_t& value)
{
    TChessboard& b = *node.m_pBoard;
    TCandidateNodeFeatures& f = *node.m_pFeatures;
    TChessboard* after = b.CopyToNextSlot();
    TMove made = entry;
    if (!after->MakeWhiteMove(made)) {
        --node.m_nLiveCount;
        value = SECOND_VALUE_REFUSED;
        return true;
    }
    const TChessProblem* problem = b.m_pProblem;
    if (f.m_bSafeMode && RepeatsPositionOfLine(*after)) {
        value = SECOND_VALUE_REPETITION;
        return true;
    }
    const int8_t known = after->AreAllBlackRepliesKnownMates();
    if (known == 0 || known == 1) {
        value = known ? SECOND_VALUE_KNOWN_MATE : SECOND_VALUE_KNOWN_NO_MATE;
        return true;
    }
    // Most moves get their value from the registers or the make-move routine above: the fields
    // of the move that the indications and the rules read are set from here on.
    StartMove(node, move, entry, after);
    if (!f.m_cValueBias)
        return false;
    if (f.m_bIndication && problem) {
        const TSortIndicationMap& map = problem->Solving().m_mapActiveSortIndications;
        for (const int16_t key : {f.m_shMoveNumber, int16_t(0)}) {
            if (const std::vector<TSortIndication>* items = FindSortIndicationsForMove(map, key))
                for (const TSortIndication& item : *items)
                    if (DoesSortIndicationMatchMove(item, move, key, map)) {
                        f.m_bFixedValueGiven = true;
                        value = item.m_bNegative ? SECOND_VALUE_KNOWN_NO_MATE : SECOND_VALUE_INDICATED;
                        return true;
                    }
            if (key == 0)
                break;
        }
    }
    if (problem && (b.m_shNodeFlags & NODE_FLAG_MAIN_LINE) && problem->Solving().m_cMainLineFigure[move.m_cFrom] == move.m_cMovedFigure &&
        problem->Solving().m_cMainLineTo[move.m_cFrom] == static_cast<int8_t>(move.m_cTo) &&
        (problem->Solving().m_cMainLineBlackKingField == 0xFF || problem->Solving().m_cMainLineBlackKingField == b.BlackKingField())) {
        f.m_bFixedValueGiven = true;
        value = SECOND_VALUE_INDICATED;
        return true;
    }
    return false;
}

} // namespace

bool RepeatsPositionOfLine(const TChessboard& after)
{
    const TChessboard* b = &after;
    // The moves that led to N, B, P2 and P3 moved no pawn and took nothing; P4 is the first
    // candidate.
    for (int k = 0; k < 4; ++k) {
        if (!IsQuietMove(*b))
            return false;
        b = b->m_pPrevious;
    }
    const bool bCastlingFigures = HasBlackCastlingFigures(after);
    for (;;) {
        if (std::memcmp(b->m_cFields, after.m_cFields, 64) == 0) {
            const uint8_t then = bCastlingFigures ? b->GetBlackCastlingRights() : 0;
            if (then == 0 || then == after.GetBlackCastlingRights()) {
                const int taskPlies = after.m_pProblem ? after.m_pProblem->m_shSolvePlies : 0;
                return ((b->m_shPliesLeft ^ after.m_shPliesLeft) & 1) == 0 && b->m_shPliesLeft != 0 &&
                       b->m_shPliesLeft <= taskPlies;
            }
        }
        if (!IsQuietMove(*b) || !IsQuietMove(*b->m_pPrevious))
            return false;
        b = b->m_pPrevious->m_pPrevious;
    }
}

bool DoesSortIndicationMatchMove(const TSortIndication& item, const TSecondScoringMove& move, int16_t key,
                                 const TSortIndicationMap& map)
{
    const TChessboard& after = *move.m_pAfter;
    if (item.m_cTo != move.m_cTo || (item.m_cFrom != 0xFF && item.m_cFrom != move.m_cFrom))
        return false;
    if (item.m_cCapture != 0xFF && item.m_cCapture != (after.m_pPrevious->m_cFields[move.m_cTo] ? 1 : 0))
        return false;
    if (item.m_cFigure && item.m_cFigure != move.m_cMovedFigure)
        return false;
    if (CheckLevel(after) < item.m_cCheck)
        return false;
    if (item.m_cPromotion && item.m_cPromotion != (move.m_Move.m_cPromotion & FIGURE_TYPE_MASK))
        return false;
    return !item.m_bFollowsLine || DoesLineMatchSortIndications(map, key, &after);
}

int8_t ComputeSecondLoopValue(int8_t mainScore, uint8_t fineScore, uint8_t valueBias, uint8_t tablebaseByte)
{
    // The fine part with the bias is an 8-bit sum read as a signed byte: 127 + 1 is -128. Only the
    // order of the moves follows from it, and the whole value is held within its range below.
    int t = static_cast<int8_t>(static_cast<uint8_t>(fineScore + valueBias)) + 4 * mainScore;
    if (tablebaseByte != 255)
        t += tablebaseByte - 5;
    return static_cast<int8_t>(std::clamp(t, SECOND_VALUE_MIN, SECOND_VALUE_MAX));
}

int RunSecondScoringLoop(TSecondScoringNode& node)
{
    TCandidateNodeFeatures& f = *node.m_pFeatures;
    const bool bTablebase = node.m_pTablebase && node.m_pTablebase->m_bValid;
    TSecondScoringMove move;
    bool bRestart;
    do {
        bRestart = false;
        node.m_nLiveCount = node.m_nMoves;
        for (node.m_nMoveIndex = 0; node.m_nMoveIndex < node.m_nMoves; ++node.m_nMoveIndex) {
            TMove& entry = node.m_pMoves[node.m_nMoveIndex];
            int8_t value = 0;
            if (FindFixedValue(node, entry, move, value)) {
                entry.m_cValue = static_cast<uint8_t>(value);
                continue;
            }
            ScoreCapturesAndThreats(node, move);
            ScoreFigureMoveRules(node, move);
            ScoreKingMoveAndClosingRules(node, move);
            if (ScoreKingRuleAndBlackPawnRules(node, move) && !node.m_pLoop->m_bLoopRestarted) {
                node.m_pLoop->m_bLoopRestarted = true;
                bRestart = true;
                break;
            }
            ApplyFinalMoveAdjustments(node, move);
            ApplyNoMoveDataBonus(node, move);
            const uint8_t tablebaseByte = bTablebase ? node.m_pTablebase->m_cValues[node.m_nMoveIndex] : 255;
            entry.m_cValue =
                static_cast<uint8_t>(ComputeSecondLoopValue(move.m_cMainScore, move.m_cFineScore, f.m_cValueBias, tablebaseByte));
        }
    } while (bRestart);

    if (f.m_cValueBias && !f.m_bFixedValueGiven)
        for (int i = 0; i < node.m_nMoves; ++i)
            node.m_pMoves[i].m_cValue = static_cast<uint8_t>(static_cast<int8_t>(node.m_pMoves[i].m_cValue) - 1);
    // Equal values keep their generation order; sorted in place, without a buffer to allocate.
    SortMovesByValue(node.m_pMoves, node.m_nMoves);
    return SkipWorstWhiteMoves(*node.m_pBoard, node.m_nLiveCount);
}

int RunSecondScoringPath(TChessboard& board, int nMoves, TMove* pMoves, TCandidateNodeFeatures& features,
                         const TTablebaseValues& tablebase)
{
    TSecondLoopFeatures loop;
    ComputeSecondLoopFeatures(board, features, loop);
    TSecondScoringNode node;
    node.m_pBoard = &board;
    node.m_pMoves = pMoves;
    node.m_nMoves = nMoves;
    node.m_pFeatures = &features;
    node.m_pLoop = &loop;
    node.m_pTablebase = &tablebase;
    return RunSecondScoringLoop(node);
}
