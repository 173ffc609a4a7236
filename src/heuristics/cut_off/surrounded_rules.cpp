// The rule block that keeps the black king hemmed in: a line in which the king gets too many open
// fields is doubtful, unless a capture, a promotion, the white king's approach or a queen
// exchange is under way.
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/probes/probes_internal.h"

using namespace probes;

namespace {

// The board k moves back, or null.
const TChessboard* Back(const TChessboard& b, int k)
{
    const TChessboard* p = &b;
    for (int i = 0; i < k && p; ++i)
        p = p->m_pPrevious;
    return p;
}

// What the move into Back(k) took: the figure on its to-field one board earlier (0 for nothing
// or a missing board).
uint8_t CapturedInto(const TChessboard& b, int k)
{
    const TChessboard* into = Back(b, k);
    const TChessboard* before = into ? into->m_pPrevious : nullptr;
    return before ? before->m_cFields[into->m_LastMove.m_cTo] : 0;
}

bool IsRookOrQueenCode(uint8_t code) { return (code & FIGURE_ROOK) != 0 && (code & FIGURE_KNIGHT) == 0; }
bool IsQueenCode(uint8_t code) { return (code & FIGURE_QUEEN) == FIGURE_QUEEN && (code & FIGURE_KNIGHT) == 0; }
bool IsNonPawnFigureCode(uint8_t code)
{
    const uint8_t type = code & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED;
    return code != 0 && type != FIGURE_PAWN && type != FIGURE_KING;
}

} // namespace

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlackKingSurrounded()
{
    // Every count below is of free fields next to the king, and no variant cuts with three
    // of them or fewer (the strict one with two): a king with so few fields not held by its
    // own men needs no count.
    if (IsBlackKingSurroundedQuiet(m_Node, m_Context))
        return RULE_GO_ON;
    return BlackKingSurroundedInFull();
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::BlackKingSurroundedInFull()
{
    TChessboard& b = m_Node;
    const TAnalysisContext& c = m_Context;
    const uint8_t* n = b.m_cFigureCounts;
    const int blackKing = b.BlackKingField();
    const auto emptyKingFlights = [&]() {
        return b.CountBlackKingFlightFieldsFrom(b.m_cBlackKingFile, b.m_cBlackKingRank);
    };
    const bool bStrict = c.m_Heuristics.m_bAssertBlackKingSurroundedStrict;

    if (bStrict)
        return emptyKingFlights() > 2 && !b.HasWhiteMateInOne() ? RULE_DOUBTFUL : RULE_GO_ON;

    const int whitePieces = WhiteOfficers(b), blackPieces = BlackOfficers(b);
    const int d = KingDistance(b.WhiteKingField(), blackKing);
    const uint8_t lastCaptured = CapturedInto(b, 0);
    const uint8_t previousCaptured = CapturedInto(b, 1);
    const bool bPreviousTookMajor = IsRookOrQueenCode(previousCaptured);

    if (b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) {
        const int8_t flag = !(b.m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] != 0 &&
                                    whitePieces >= 3
                                ? 1
                                : 0;
        if (b.EvaluateBlackKingFreeFields(3, flag) > 3 && !bPreviousTookMajor && !b.HasWhiteDoubleCheckLeavingFewFlights())
            return RULE_DOUBTFUL;
        return RULE_GO_ON;
    }

    int limit = 3;
    if (blackPieces == 0 && whitePieces >= 3)
        limit = 4 + (d < 4) + (previousCaptured != 0);
    uint8_t v;
    if (n[COUNT_WHITE_QUEENS] < 3) {
        v = b.EvaluateBlackKingFreeFields(static_cast<uint8_t>(limit), -1);
    } else {
        limit += whitePieces <= 4;
        v = b.EvaluateBlackKingFreeFieldsEdgeHalf(static_cast<uint8_t>(limit));
    }
    if (v <= limit || b.IsLastMovedFigureEnPrise())
        return RULE_GO_ON;

    // Captures in progress and promotions.
    const bool bLoneQueen = n[COUNT_WHITE_QUEENS] == 1 && whitePieces == 1;
    if (!(b.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) && blackPieces < 4 && !bLoneQueen) {
        if (bPreviousTookMajor)
            return RULE_GO_ON;
        if (Back(b, 3) && Back(b, 4) && IsNonPawnFigureCode(previousCaptured) && IsNonPawnFigureCode(CapturedInto(b, 3)))
            return RULE_GO_ON;
        if (b.CanWhitePawnPromoteSafelyAfterPromotion())
            return RULE_GO_ON;
    }
    if (lastCaptured != 0 && (b.m_shPliesLeft <= 1 || b.CanWhiteReplaceCapturedAttacker()))
        return RULE_GO_ON;
    if (blackPieces == 0 && n[COUNT_BLACK_PAWNS] == 0 && b.CountFreeBlackKingSecondRingFields(2) <= 3)
        return RULE_GO_ON;
    if (b.HasWhiteDoubleCheckLeavingFewFlights())
        return RULE_GO_ON;
    // A pawn of the seventh rank that promotes now; a queen promoted earlier in the line is
    // no promotion (the capture exceptions above judge the one just made).
    if (b.CanSeventhRankPawnPromoteSafely())
        return RULE_GO_ON;

    // The white king comes close.
    if (d < 4) {
        uint8_t discoveries[64];
        const uint8_t count = b.ListWhiteKingDiscoveryFields(discoveries);
        for (int i = 0; i < count; ++i)
            if (discoveries[i] < 64 && KingDistance(discoveries[i], blackKing) == 2)
                return RULE_GO_ON;
    }
    if (!(b.m_nSpecialHeuristics & SH_SEASNAKE) && d == 3 && b.CanWhiteKingApproachBlackKing())
        return RULE_GO_ON;

    // The white queen.
    if (b.m_shPliesLeft > 1 && whitePieces >= 2 && n[COUNT_WHITE_QUEENS] != 0) {
        int queen = -1;
        if (b.m_bWhiteFigureListsValid && b.m_cWhiteQueen < 64)
            queen = b.m_cWhiteQueen;
        for (int f = 0; f < 64 && queen < 0; ++f)
            if (b.m_cFields[f] == WHITE_QUEEN)
                queen = f;
        if (queen >= 0 && b.CountFiguresOnCheckLine(static_cast<uint8_t>(queen)) != 0)
            return RULE_GO_ON;
        if (b.CountBlackGuardsOfBlackKingZone() == 0) {
            const int8_t capture = b.m_bWhiteFigureListsValid ? b.FindSafeWhiteQueenCapture() : b.FindSafeWhiteQueenCaptureByScan();
            if (capture >= 0)
                return RULE_GO_ON;
        }
    }
    if (n[COUNT_WHITE_QUEENS] != 0 && whitePieces >= 4 && (b.m_shPliesLeft <= 1 || b.HasWhiteQueenSafeMove()))
        return RULE_GO_ON;

    // A checking knight taken next to the king.
    const TChessboard* back1 = Back(b, 1);
    const TChessboard* back2 = Back(b, 2);
    if (back1 && back2 && (lastCaptured & ~FIGURE_BLOCKED) == WHITE_KNIGHT) {
        const int to = b.m_LastMove.m_cTo;
        const int came = back1->m_LastMove.m_cFrom;
        if ((back1->m_cBlackKingCheck == to || back1->m_cBlackKingCheck == 64) && back1->m_LastMove.m_cTo == to &&
            KingDistance(came, blackKing) == 1 && !back2->IsFieldAttackedByWhite(FileOf(came), RankOf(came)))
            return RULE_GO_ON;
    }
    if (whitePieces >= 3 && b.m_shPliesLeft <= 1)
        return RULE_GO_ON;

    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] > 2)
        return HasMateInTwoByChecksWithinThreePlies(b) ? RULE_ACCEPT : RULE_DOUBTFUL;
    if (n[COUNT_WHITE_QUEENS] != 0 && n[COUNT_BLACK_QUEENS] == 0) {
        if (IsQueenCode(previousCaptured) && (previousCaptured & FIGURE_BLACK))
            return RULE_GO_ON;
        const TChessboard* back3 = Back(b, 3);
        if (back2 && back3 && back2->m_cWhiteKingCheck != -1 && IsQueenCode(CapturedInto(b, 3)))
            return RULE_GO_ON;
    }
    return RULE_DOUBTFUL;
}

VELMORA_CUT_OFF_RULE_INSTANCES(BlackKingSurrounded)
VELMORA_CUT_OFF_RULE_INSTANCES(BlackKingSurroundedInFull)
