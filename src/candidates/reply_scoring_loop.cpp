// The reply-analysis scoring loop: every candidate is analysed reply by reply, the moves that
// leave the key figure's line, stalemate or repeat get fixed values, indicated moves are put
// first, and the others go through the score chain into their value bytes.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_analysis_internal.h"
#include "candidates/reply_score_chain.h"
#include "candidates/reply_scoring.h"
#include "candidates/root_answer_counts.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication_lines.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

uint8_t CheckLevel(const TChessboard& after)
{
    return after.m_cBlackKingCheck == -1 ? 0 : after.m_cBlackKingCheck == 64 ? 2 : 1;
}

// The first sort-indication item (under the node's move number, then under 0) naming the move
// made from the node to `after`; null when none does.
const TSortIndication* FindIndicationForMove(const TReplyScoringNode& node, const TMove& move, const TChessboard& after)
{
    const TChessboard& b = *node.m_pBoard;
    if (!b.m_pProblem)
        return nullptr;
    const TSortIndicationMap& map = b.m_pProblem->Solving().m_mapActiveSortIndications;
    const int16_t number = node.m_pFeatures->m_shMoveNumber;
    const uint8_t check = CheckLevel(after);
    for (const int16_t key : {number, int16_t(0)}) {
        if (const std::vector<TSortIndication>* items = FindSortIndicationsForMove(map, key))
            for (const TSortIndication& item : *items)
                if (IndicationMatchesMove(item, b, move, check) &&
                    (!item.m_bFollowsLine || DoesLineMatchSortIndications(map, number, &after)))
                    return &item;
        if (key == 0)
            break;
    }
    return nullptr;
}

// The problem's main-line move from the from-field, for this black king.
bool IsMainLineMove(const TChessboard& b, const TMove& move)
{
    const TChessProblem* problem = b.m_pProblem;
    if (!problem || !(b.m_shNodeFlags & NODE_FLAG_MAIN_LINE))
        return false;
    const uint8_t from = move.m_cFrom & 63;
    return problem->Solving().m_cMainLineFigure[from] == b.m_cFields[from] && problem->Solving().m_cMainLineTo[from] == static_cast<int8_t>(move.m_cTo) &&
           (problem->Solving().m_cMainLineBlackKingField == NO_FIELD || problem->Solving().m_cMainLineBlackKingField == b.BlackKingField());
}

enum class EKeyLine { Stays, Leaves };

// A move of the key figure off the line that runs from it to the black king.
EKeyLine TestKeyFigureLine(const TReplyScoringNode& node, const TMove& move, int& sF, int& sR)
{
    const TChessboard& b = *node.m_pBoard;
    const uint8_t key = node.m_pFeatures->m_cKeyFigureField;
    if (key == NO_FIELD || move.m_cFrom != key)
        return EKeyLine::Stays;
    const int dF = b.m_cBlackKingFile - FileOf(key), dR = b.m_cBlackKingRank - RankOf(key);
    const bool bRook = b.m_pAnalysisContext && b.m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook;
    if (bRook ? (dF != 0 && dR != 0) : std::abs(dF) != std::abs(dR))
        return EKeyLine::Stays;
    sF = Sign(dF);
    sR = Sign(dR);
    const int tF = FileOf(move.m_cTo) - FileOf(key), tR = RankOf(move.m_cTo) - RankOf(key);
    const bool bStays = (sF == 0 && tF == 0) || (sR == 0 && tR == 0) || (sF != 0 && sR != 0 && Sign(tF) * sR == Sign(tR) * sF);
    return bStays ? EKeyLine::Stays : EKeyLine::Leaves;
}

// An indication that the key figure may leave its line: the move is legal and a plain item names it.
bool IsKeyFigureMoveIndicated(const TReplyScoringNode& node, const TMove& move)
{
    if (!node.m_pFeatures->m_bIndication || !HasTrialSlot(*node.m_pBoard))
        return false;
    TChessboard* after = node.m_pBoard->CopyToNextSlot();
    TMove made = move;
    if (!after->MakeWhiteMove(made))
        return false;
    const TSortIndication* item = FindIndicationForMove(node, move, *after);
    return item && !item->m_bNegative;
}

void Mark(TReplyScoringNode& node, TMove& entry, const TReplyAnalysis& record)
{
    if (!record.m_bReplyInTempRegister)
        entry.m_cPromotion |= PROMOTION_FLAG_SORT_INDICATION;
    ++*node.m_pMarked;
}

enum class EMoveOutcome { Stored, Restart };

// One candidate from the key-figure test to its stored value.
EMoveOutcome ScoreCandidate(TReplyScoringNode& node, uint8_t position, TReplyAnalysis& record)
{
    TChessboard& b = *node.m_pBoard;
    TCandidateNodeFeatures& f = *node.m_pFeatures;
    const TReplyPathFeatures& p = *node.m_pPathFeatures;
    TMove& entry = node.m_pMoves[position];

    int sF = 0, sR = 0;
    if (TestKeyFigureLine(node, entry, sF, sR) == EKeyLine::Leaves && !b.CountWhiteLineFiguresOnRay(-sF, -sR) &&
        !IsKeyFigureMoveIndicated(node, entry)) {
        if (node.m_bAtRoot) {
            entry.m_cValue = REPLY_VALUE_ROOT_OFF_LINE;
        } else {
            entry.m_cValue = REPLY_VALUE_DROPPED;
            ++node.m_cDropped;
        }
        return EMoveOutcome::Stored;
    }

    InitCandidateReplyRecord(record, &entry, p.m_bPassed ? 1 : 0, p.m_cPromotionCandidate, static_cast<uint16_t>(p.m_shZonePressure));
    const int16_t result = node.m_bRecordWhiteAnswers
                               ? b.AnalyseReplies<true, false>(record, node.m_bReplyProbe, node.m_bWhitePin, node.m_bJudgeCheckingReplies)
                               : b.AnalyseReplies<false, false>(record, node.m_bReplyProbe, node.m_bWhitePin, node.m_bJudgeCheckingReplies);
    if (result < 0) {
        // The analysis also refuses a legal move when the line is too short for it (or the stack
        // has no slot): such a move stays, last among the scored ones.
        TMove made = entry;
        if (!HasTrialSlot(b) || b.CopyToNextSlot()->MakeWhiteMove(made)) {
            entry.m_cValue = REPLY_VALUE_NEGATED;
        } else {
            entry.m_cValue = REPLY_VALUE_DROPPED;
            ++node.m_cDropped;
        }
        return EMoveOutcome::Stored;
    }
    const TChessboard& after = *record.m_pBoardAfter;

    TReplyMoveScore m{};
    m.m_Move = entry;
    m.m_cListPosition = position;
    m.m_pRecord = &record;
    m.m_shScore = result;
    m.m_cMoverCode = b.m_cFields[entry.m_cFrom];
    m.m_cMoverValue = static_cast<uint8_t>(ReplyFigureValue(m.m_cMoverCode));
    m.m_cCapturedCode = b.m_cFields[entry.m_cTo];
    m.m_cCaptureClass = reply_chain::CaptureClassOf(b, m.m_cCapturedCode);
    m.m_cTrapLevel = REPLY_TRAP_LEVEL_UNKNOWN;

    // Moves the problem names.
    if (f.m_cValueBias) {
        const TSortIndication* item = f.m_bIndication ? FindIndicationForMove(node, entry, after) : nullptr;
        if (item || IsMainLineMove(b, entry)) {
            f.m_bFixedValueGiven = true;
            if (item && item->m_bNegative) {
                entry.m_cValue = REPLY_VALUE_NEGATED;
            } else {
                entry.m_cValue = 0;
                if (m.m_shScore < 2)
                    Mark(node, entry, record);
            }
            return EMoveOutcome::Stored;
        }
    }

    if (p.m_bSafeMode && record.m_bRepetition) {
        entry.m_cValue = REPLY_VALUE_STALEMATE;
        return EMoveOutcome::Stored;
    }
    if (m.m_shScore < 1 && record.m_cReplies == 0 && after.m_cBlackKingCheck == -1) {
        const uint8_t mode = b.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
        if (!((b.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (mode == 1 || mode == 2))) {
            entry.m_cValue = REPLY_VALUE_STALEMATE;
            return EMoveOutcome::Stored;
        }
    }
    // An interposition answers a check less well than a king move or the capture of the checker.
    if (m.m_shScore >= 1 && b.m_cWhiteKingCheck >= 0 && m.m_cMoverCode != WHITE_KING && entry.m_cTo != b.m_cWhiteKingCheck)
        ++m.m_shScore;

    m.m_bCheckingMate = true;
    bool bTailOnly = false;
    if (record.m_bKingFlightPairProbe) {
        entry.m_cPromotion |= PROMOTION_FLAG_SORT_INDICATION;
        m.m_bMarked = true;
        if (m.m_shScore > 1)
            ++*node.m_pMarked;
    }
    if (m.m_shScore <= 1) {
        m.m_bMarked = true;
        Mark(node, entry, record);
        if (record.m_bCheck && m.m_cMoverCode == WHITE_QUEEN)
            m.m_bQueenCheck = m.m_shScore == 0 || after.CanWhiteFigureMoveAfterReply(entry.m_cTo, record.m_LastUnansweredReply);
        if (m.m_shScore == 1) {
            m.m_bOneReply = true;
            if ((b.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && b.m_pAnalysisContext &&
                b.m_pAnalysisContext->m_Control.m_cFindForcedMateKind <= 3 && !node.m_bAtRoot && b.m_cFigureCounts[COUNT_WHITE_ROOKS] > 1)
                m.m_bCheckingMate = after.HasCheckingMateAfterReply(record.m_LastUnansweredReply);
        } else {
            if (record.m_bMate) {
                node.m_bMateSeen = true;
                node.m_MatingMove = entry;
            }
            bTailOnly = true;
        }
    }
    m.m_Move = entry;

    if (!bTailOnly) {
        ComputeBaseMoveScore(node, m);
        ScoreMoveByFigureAndMaterial(node, m);
        ScoreMoveByHeuristicsAndRookPlay(node, m);
        // The edge-play cap stores its score as it is, but by the one store rule: a negative
        // score must not become one of the marks 254 and 255.
        if (m.m_bStoreUnchanged) {
            entry.m_cValue = StoreReplyScore(m.m_shScore, 0, 255);
            return EMoveOutcome::Stored;
        }
    }
    if (ScoreMoveTail(node, m) && !node.m_Corner.m_bRestarted)
        return EMoveOutcome::Restart;

    entry.m_cValue = StoreReplyScore(m.m_shScore, f.m_cValueBias,
                                     node.m_pTablebase && node.m_pTablebase->m_bValid ? node.m_pTablebase->m_cValues[position] : 255);
    return EMoveOutcome::Stored;
}

} // namespace

uint8_t StoreReplyScore(int score, uint8_t valueBias, uint8_t tablebaseValue)
{
    int value = score + valueBias;
    if (tablebaseValue != 255)
        value *= (tablebaseValue + 1) >> 2;
    // A score below zero is a very good move, not a wrapped byte at the end of the list.
    return static_cast<uint8_t>(std::clamp(value, 0, int(REPLY_VALUE_NEGATED)));
}

void ScoreCandidatesByReplies(TReplyScoringNode& node)
{
    TReplyAnalysis record{};
    for (;;) {
        node.m_cDropped = 0;
        bool bRestart = false;
        for (uint8_t i = 0; i < node.m_cCount && !bRestart; ++i)
            bRestart = ScoreCandidate(node, i, record) == EMoveOutcome::Restart;
        if (!bRestart)
            return;
        node.m_Corner.m_bRestarted = true;
        node.m_pBoard->m_shState |= STATE_CAPPED_QUICKER_MATE_DEPTH;
    }
}
