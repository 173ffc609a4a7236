// The ordering after the reply-analysis loop: the list sorted by its unsigned value bytes, the
// tie rules for the leaders, the re-analysis of a large group of equal leaders and the hand-over
// of a list whose values say little to the second scoring path.
#include "board/analysis_context.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/reply_scoring.h"
#include "candidates/second_scoring.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint8_t EDGE_DISTANCE[8] = {0, 1, 2, 3, 3, 2, 1, 0};

bool IsInnerField(uint8_t field)
{
    const int f = FileOf(field), r = RankOf(field);
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

int ManhattanDistance(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) + std::abs(RankOf(a) - RankOf(b)); }

// Two queen moves from one field of equal value near the black king: true when the result is
// to be returned at once. Under SH_FINDFORCEDMATE with queen and bishop alone the move toward
// more fields Black does not guard goes first.
bool ApplyQueenPairRule(TReplyScoringNode& node, int kept)
{
    const TChessboard& b = *node.m_pBoard;
    TMove* moves = node.m_pMoves;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if (bCorner || EDGE_DISTANCE[kf] + EDGE_DISTANCE[kr] >= 3)
        return false;
    if (!IsInnerField(moves[0].m_cTo) || !IsInnerField(moves[1].m_cTo) || moves[0].m_cFrom != moves[1].m_cFrom ||
        b.m_cFields[moves[0].m_cFrom] != WHITE_QUEEN || moves[0].m_cValue != moves[1].m_cValue)
        return false;
    if (kept < 3 && node.m_cCount > 2 && moves[2].m_cValue <= moves[0].m_cValue)
        return true;
    const uint8_t* n = b.m_cFigureCounts;
    if (!(b.m_nSpecialHeuristics & SH_FINDFORCEDMATE) || n[COUNT_WHITE_PAWNS] != 0 || n[COUNT_WHITE_QUEENS] != 1 ||
        n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_KNIGHTS] != 0)
        return false;
    const int king = b.BlackKingField();
    const int d = (b.m_shState & STATE_EDGE_DISTANCE) == 0 ? 2 : 1;
    if (ManhattanDistance(moves[0].m_cTo, king) != d || ManhattanDistance(moves[1].m_cTo, king) != d)
        return false;
    const int cf = ClampCoordinateToInnerSquare(static_cast<uint8_t>(kf)), cr = ClampCoordinateToInnerSquare(static_cast<uint8_t>(kr));
    uint8_t c[2];
    for (int j = 0; j < 2; ++j)
        c[j] = b.CountRayFieldsWithoutBlackGuard(cf, cr, FileOf(moves[j].m_cTo) - cf, RankOf(moves[j].m_cTo) - cr);
    if (c[1] < c[0])
        std::swap(moves[0], moves[1]);
    return false;
}

// Each of the first m moves gets the count of its safe refutations from a second analysis.
void ReanalyseEqualLeaders(TReplyScoringNode& node, int m)
{
    TChessboard& b = *node.m_pBoard;
    const TReplyPathFeatures& p = *node.m_pPathFeatures;
    const bool bQuickFirst = b.m_shPliesLeft < 42 && p.m_cPromotionCandidate == NO_FIELD;
    uint8_t low = 255, high = 0;
    for (int i = 0; i < m; ++i) {
        TMove& entry = node.m_pMoves[i];
        TReplyAnalysis record{};
        InitCandidateReplyRecord(record, &entry, p.m_bPassed ? 1 : 0, p.m_cPromotionCandidate, static_cast<uint16_t>(p.m_shZonePressure));
        if (node.m_bRecordWhiteAnswers)
            b.AnalyseReplies<true, false>(record, bQuickFirst, node.m_bWhitePin, node.m_bJudgeCheckingReplies);
        else
            b.AnalyseReplies<false, false>(record, bQuickFirst, node.m_bWhitePin, node.m_bJudgeCheckingReplies);
        entry.m_cValue = record.m_cSafeRefutations;
        low = std::min(low, entry.m_cValue);
        high = std::max(high, entry.m_cValue);
    }
    if (low != high)
        SortMovesByUnsignedValue(node.m_pMoves, m);
}

int CountAllOfficers(const TChessboard& b)
{
    return WhiteOfficers(b) + BlackOfficers(b);
}

} // namespace

int OrderRepliedCandidates(TReplyScoringNode& node)
{
    TChessboard& b = *node.m_pBoard;
    TCandidateNodeFeatures& f = *node.m_pFeatures;
    TMove* moves = node.m_pMoves;
    const int n = node.m_cCount;

    // The list order the tablebase values belong to.
    TMove listed[256];
    std::copy(moves, moves + n, listed);

    // No item or main-line move matched: the bias goes again (a best value stays best).
    if (f.m_cValueBias && !f.m_bFixedValueGiven)
        for (int i = 0; i < n; ++i)
            if (moves[i].m_cValue != 0)
                --moves[i].m_cValue;
    SortMovesByUnsignedValue(moves, n);

    const int kept = n - node.m_cDropped;
    if (kept < 2)
        return SkipWorstWhiteMoves(b, std::max(kept, 0));

    if (moves[1].m_cValue == 0 && node.m_bMateSeen) {
        for (int i = 1; i < kept && moves[i].m_cValue == 0; ++i)
            if (AreMovesEqual(moves[i], node.m_MatingMove)) {
                std::swap(moves[0], moves[i]);
                break;
            }
    } else if (ApplyQueenPairRule(node, kept)) {
        return SkipWorstWhiteMoves(b, kept);
    }
    if (kept < 6)
        return SkipWorstWhiteMoves(b, kept);

    if (moves[0].m_cValue > 4) {
        const int m = CountLeadingEqualValues(moves, kept);
        if (m > 5)
            ReanalyseEqualLeaders(node, m);
    }

    if (node.m_bAtRoot && kept >= 16 && CountAllOfficers(b) <= 3 && LongestEqualValueRun(moves, kept) > 7 * kept / 10 &&
        !b.IsCheckingMove(moves[0])) {
        TTablebaseValues tablebase;
        tablebase.m_bValid = node.m_pTablebase && node.m_pTablebase->m_bValid;
        if (tablebase.m_bValid)
            for (int i = 0; i < kept; ++i) {
                tablebase.m_cValues[i] = 255;
                for (int j = 0; j < n; ++j)
                    if (AreMovesEqual(listed[j], moves[i])) {
                        tablebase.m_cValues[i] = node.m_pTablebase->m_cValues[j];
                        break;
                    }
            }
        return RunSecondScoringPath(b, kept, moves, f, tablebase);
    }
    return SkipWorstWhiteMoves(b, kept);
}
