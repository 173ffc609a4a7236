// The node features of the candidate evaluation, computed once per call in their fixed order.
#include "candidates/node_features.h"

#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>

namespace {

// The heuristics one of which must watch the black king before blocked figures are switched on.
constexpr uint32_t DYNAMIC_BLOCKING_HEURISTICS =
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK | SH_ASSERTBLACKKINGSURROUNDED;

int EdgeDistance(const TChessboard& b) { return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

bool IsRoot(const TChessboard& b) { return b.m_shPliesLeft == b.m_shPliesAtRoot; }

// Flights with the black king lifted, so that a line through its field covers the field behind.
uint8_t FlightsWithKingLifted(TChessboard& b)
{
    const uint8_t king = static_cast<uint8_t>(b.BlackKingField());
    b.m_cFields[king] = 0;
    const uint8_t flights = b.CountBlackKingFlightFields();
    b.m_cFields[king] = BLACK_KING;
    return flights;
}

uint8_t BlackFiguresNextToBlackKing(const TChessboard& b)
{
    uint8_t n = 0;
    for (uint8_t s : KING_NEIGHBOURS[b.BlackKingField()])
        if (b.m_cFields[s] & FIGURE_BLACK)
            ++n;
    return n;
}

// 4. The White king's march: whether it still holds, and its first step or the figure move
// that opens its route.
void ComputeMarch(TChessboard& b, TCandidateNodeFeatures& out)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const uint8_t king = static_cast<uint8_t>(b.BlackKingField());
    if ((b.m_nSpecialHeuristics & SH_KEYFIELD) && c.m_Heuristics.m_cKeyField < 64 && c.m_Heuristics.m_cKeyField != king)
        return;
    if (!(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && !IsRoot(b))
        return;
    // White has just taken a figure that was blocked two plies up: the march ends there.
    const TChessboard* p = b.m_pPrevious;
    if (p && (p->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && p->m_pPrevious) {
        const TChessboard* pp = p->m_pPrevious;
        const uint8_t to = p->m_LastMove.m_cTo;
        if (to < 64 && pp->m_cFields[to]) {
            const int n = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
            for (int i = 0; i < n; ++i)
                if (pp->m_cBlockedFigures[i] == to) {
                    b.m_shState &= ~STATE_KEY_FIELD;
                    out.m_bMarchMode = false;
                    return;
                }
        }
    }
    out.m_cKingMarchStepField = b.GetWhiteKingRouteStep();
    if (out.m_cKingMarchStepField != NO_FIELD)
        return;
    uint8_t trapped[64];
    const uint8_t n = b.ListTrappedWhiteFigures(trapped);
    const uint8_t whiteKing = static_cast<uint8_t>(b.WhiteKingField());
    for (int i = 0; i < n; ++i) {
        const uint8_t g = trapped[i];
        if (KingDistance(g, whiteKing) <= 1 && b.DoesFigureAttackField(whiteKing, g)) {
            const uint8_t x = FindFieldNotAttackedByBlackInBox(b, whiteKing, g);
            if (x != NO_FIELD && b.IsWhiteKingRouteStepWithoutFigure(g)) {
                out.m_cKingMarchStepField = x;
                return;
            }
        }
        TMove opening{};
        if (b.FindWhiteFigureMoveOpeningKingRoute(g, opening)) {
            out.m_cKingMarchMove[0] = opening.m_cFrom;
            out.m_cKingMarchMove[1] = opening.m_cTo;
            return;
        }
    }
}

int Material(const uint8_t* n, int side) // side 0 White, 1 Black
{
    return 9 * n[COUNT_WHITE_QUEENS + side] + 5 * n[COUNT_WHITE_ROOKS + side] + 3 * n[COUNT_WHITE_BISHOPS + side] +
           3 * n[COUNT_WHITE_KNIGHTS + side] + n[COUNT_WHITE_PAWNS + side];
}

// 6. The preconditions of switching blocked figures on below the root.
bool MayBlockDynamically(TChessboard& b)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const uint8_t* n = b.m_cFigureCounts;
    if (!(b.m_shState & STATE_NO_WHITE_MOVE_YET) || b.m_cPass != 1)
        return false;
    if ((b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !c.m_Heuristics.m_bApplyDLFUDynamically)
        return false;
    if (!(b.m_nSpecialHeuristics & DYNAMIC_BLOCKING_HEURISTICS))
        return false;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] > 2)
        return false;
    if (!n[COUNT_BLACK_QUEENS] && Material(n, 1) <= Material(n, 0))
        return false;
    if (IsRoot(b) || b.m_cWhiteKingCheck >= 0)
        return false;
    // Only the outermost evaluation, outside every quicker-mate and deepening search.
    if (c.m_Evaluation.m_cEvaluationNesting != c.m_Evaluation.m_bPreparingRoot + 1 || c.m_Heuristics.m_cQuickerMateNesting || c.m_Evaluation.m_cDeepeningNesting)
        return false;
    if (!c.m_Pass.m_pRootBoard || c.m_Pass.m_pRootBoard->BlackKingField() == b.BlackKingField())
        return false;
    if (!b.IsFieldAttackedByBlackExceptKing(b.m_cBlackKingFile, b.m_cBlackKingRank))
        return false;
    const bool bCloser = b.m_pPrevious && b.CountBlackOfficersNearBlackKing() > b.m_pPrevious->CountBlackOfficersNearBlackKing();
    if (!bCloser && !b.IsWhiteKingMarchPossible(false))
        return false;
    if (FlightsWithKingLifted(b) > 1)
        return false;
    return !b.CanWhiteWinBlackOfficerWithThreat();
}

// The dynamic blocked figures are taken back: the board's and the context's lists empty again.
void UndoDynamicBlocking(TChessboard& b, bool bKeyFieldSet)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    b.m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    if (bKeyFieldSet)
        b.m_nSpecialHeuristics &= ~SH_KEYFIELD;
    c.m_Evaluation.m_bBlockedFiguresDynamic = 0;
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    std::fill(std::begin(b.m_cBlockedFigures), std::end(b.m_cBlockedFigures), NO_FIELD);
    std::fill(std::begin(c.m_Heuristics.m_cBlockedFigureFields), std::end(c.m_Heuristics.m_cBlockedFigureFields), NO_FIELD);
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
}

void ApplyDynamicBlocking(TChessboard& b, TCandidateNodeFeatures& f, bool* pBlockedFiguresApplied)
{
    TAnalysisContext& c = *b.m_pAnalysisContext;
    if (!MayBlockDynamically(b))
        return;
    uint8_t fields[8];
    const uint8_t n = b.FindBlockableBlackFigures(fields, 1);
    if (n < 1)
        return;
    if (b.m_cFields[fields[0]] != BLACK_QUEEN && (n < 2 || !IsBlackRookOrQueenOnFields(b, n, fields)))
        return;
    b.SetBlockedFigures(n, fields);
    f.m_bDynamicBlocking = true;
    c.m_Evaluation.m_bBlockedFiguresDynamic = 1;
    bool bKeyFieldSet = false;
    const uint8_t king = static_cast<uint8_t>(b.BlackKingField());
    if (king == b.m_LastMove.m_cTo && !(b.m_nSpecialHeuristics & SH_KEYFIELD)) {
        // The king has just stepped next to a blocked figure it now guards: that field is the key.
        const uint8_t most = b.FindMostValuableBlockedBlackFigure();
        if (most < 64 && b.DoesFigureAttackField(king, most)) {
            b.m_nSpecialHeuristics |= SH_KEYFIELD;
            bKeyFieldSet = true;
            c.m_Heuristics.m_cKeyField = king;
            if (!b.m_cFigureCounts[COUNT_WHITE_KNIGHTS])
                b.KeepOnlyBlockedFigure(most);
        }
    }
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    if (b.IsWhiteKingMarchPossible(true)) {
        b.m_shState |= STATE_KEY_FIELD;
        f.m_bMarchMode = true;
        b.CollectMarchFields();
        f.m_cKingMarchStepField = b.GetWhiteKingRouteStep();
        // Worker threads of a multithreading level report nothing to the problem; a scheduler
        // worker stands for its node's thread and does.
        if (b.m_pProblem && (!c.m_Control.m_pParentSearchData || c.m_Pass.m_shSchedulerNodePlies != 0))
            b.m_pProblem->SetDynamicMarchSeen(1);
    } else if (b.CanReachWhiteKingMarchPosition(1)) {
        UndoDynamicBlocking(b, bKeyFieldSet);
        f.m_bDynamicBlocking = false;
        return;
    }
    if (pBlockedFiguresApplied)
        *pBlockedFiguresApplied = true;
}

// 7. The lone White queen: 1 the queen alone should do it, -1 blocked officers with a runner
// pawn, else 0.
int8_t LoneQueenMode(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_BISHOPS] || n[COUNT_WHITE_KNIGHTS])
        return 0;
    const int heavy = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS];
    const int minor = n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (heavy == 0 && minor <= 1) {
        const int e = EdgeDistance(b);
        const uint8_t near = BlackFiguresNextToBlackKing(b);
        const bool bCorner = (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) &&
                             (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
        if (near <= 2 && (e != 0 || (near <= 1 && !bCorner)))
            return 1;
        bool bPawnHigh = false;
        for (int s = 48; s < 64; ++s)
            bPawnHigh = bPawnHigh || IsWhitePawnFigure(b.m_cFields[s]);
        if (KingDistance(b.WhiteKingField(), b.BlackKingField()) > 3 && b.CountWhitePawnsInBlackKingBox() == 0 && !bPawnHigh)
            return 1;
        return (!n[COUNT_WHITE_PAWNS] && e != 0 && near <= 3) ? 1 : 0;
    }
    const TAnalysisContext& c = *b.m_pAnalysisContext;
    const bool bBlocked = c.m_Analysis.m_cRootBlockedQueens || c.m_Analysis.m_cRootBlockedRooks || c.m_Analysis.m_cRootBlockedBishops || c.m_Analysis.m_cRootBlockedKnights;
    if (bBlocked && b.CountMovableBlackFigures(0) <= 1 && b.FindRunnerBlackPawn() != NO_FIELD)
        return -1;
    return 0;
}

// 9. The lone queen behind a black bishop shield in front of the black king on a rook file.
bool IsQueenShield(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_PAWNS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_BISHOPS] ||
        n[COUNT_WHITE_KNIGHTS] || !b.m_bWhiteFigureListsValid)
        return false;
    if (!n[COUNT_BLACK_BISHOPS] || b.m_cWhiteKingCheck >= 0)
        return false;
    const int bk = b.BlackKingField(), q = b.m_cWhiteQueen;
    if (q >= 64 || (FileOf(bk) != 0 && FileOf(bk) != 7) || FileOf(q) != FileOf(bk) || RankOf(q) < RankOf(bk))
        return false;
    if (KingDistance(b.WhiteKingField(), bk) != 2)
        return false;
    const int sf = (FileOf(bk) > FileOf(q)) - (FileOf(bk) < FileOf(q));
    const int sr = (RankOf(bk) > RankOf(q)) - (RankOf(bk) < RankOf(q));
    int lastBishop = -1;
    for (int f = FileOf(q) + sf, r = RankOf(q) + sr; FieldOf(f, r) != bk; f += sf, r += sr) {
        const uint8_t code = b.m_cFields[FieldOf(f, r)];
        if (code == BLACK_BISHOP)
            lastBishop = FieldOf(f, r);
        else if (code)
            return false;
    }
    return lastBishop >= 0 && KingDistance(lastBishop, bk) == 1 && b.AreBlackPawnsHarmlessForQueen();
}

} // namespace

void ComputeCandidateNodeFeatures(TChessboard* board, TCandidateNodeFeatures& f, bool* pBlockedFiguresApplied)
{
    TChessboard& b = *board;
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const uint8_t* n = b.m_cFigureCounts;
    f = TCandidateNodeFeatures{};

    // 1. The key White figure's field, when that heuristic is on.
    f.m_cKeyFigureField = NO_FIELD;
    if (b.m_nSpecialHeuristics & SH_KEYWHITEFIGURE) {
        uint8_t pin[2] = {NO_FIELD, 0};
        b.FindKeyWhiteFigurePin(pin);
        f.m_cKeyFigureField = pin[0];
    }
    if (f.m_cKeyFigureField < 64)
        f.m_bKeyFigureAttacked = b.IsFieldAttackedByBlack(FileOf(f.m_cKeyFigureField), RankOf(f.m_cKeyFigureField));

    // 2. Safe mode and the move number.
    f.m_bSafeMode = b.m_pProblem && b.m_pProblem->m_bSafeMode;
    f.m_shMoveNumber = static_cast<int16_t>((b.m_shPliesAtRoot - b.m_shPliesLeft) / 2 + 1);

    // 3. The sort indications and the value bias.
    if (b.m_pProblem) {
        const TSortIndicationMap& indications = b.m_pProblem->Solving().m_mapActiveSortIndications;
        f.m_bIndication = !indications.empty() && !c.m_Heuristics.m_cQuickerMateNesting && f.m_shMoveNumber <= indications.rbegin()->first;
    }
    f.m_cValueBias = f.m_bIndication || ((b.m_shNodeFlags & NODE_FLAG_MAIN_LINE) && !c.m_Heuristics.m_cQuickerMateNesting);
    f.m_bFixedValueGiven = false;
    f.m_cKingMarchStepField = NO_FIELD;
    f.m_cKingMarchMove[0] = f.m_cKingMarchMove[1] = 0;

    // 4. The king march.
    f.m_bMarchMode = (b.m_shState & STATE_KEY_FIELD) != 0;
    if (f.m_bMarchMode)
        ComputeMarch(b, f);

    // 5. Material: safe White queens and the officers of each side.
    f.m_cSafeWhiteQueens = n[COUNT_WHITE_QUEENS];
    f.m_cWhiteOfficers = static_cast<uint8_t>(n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS]);
    f.m_cBlackOfficers = static_cast<uint8_t>(n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS]);
    constexpr uint16_t BOTH = NODE_FLAG_MATERIAL_JUDGED | NODE_FLAG_FIGURE_LIST_RULE;
    if (b.m_cWhiteKingCheck >= 0 && n[COUNT_WHITE_QUEENS] && (b.m_shNodeFlags & BOTH) == BOTH) {
        uint8_t once = 0;
        if (b.IsWhiteQueenEndangered(&once))
            f.m_cSafeWhiteQueens = static_cast<uint8_t>(n[COUNT_WHITE_QUEENS] - 1);
    }

    // 6. Dynamic blocking.
    f.m_bDynamicBlocking = false;
    ApplyDynamicBlocking(b, f, pBlockedFiguresApplied);

    // 7. The lone queen's mode.
    f.m_cLoneQueenMode = LoneQueenMode(b);

    // 8. The locked position left open; Black's pawn race classified.
    f.m_cLockedPosition = LOCKED_POSITION_UNKNOWN;
    const int8_t race = b.ClassifyBlackPawnRace();

    // 9. The queen's shield.
    f.m_bQueenShield = IsQueenShield(b);

    // 10. The pawn race's outcome, a capture into it and a first-rank rook against the pawns.
    f.m_bNegativeRace = race < 0;
    f.m_cPawnRaceClass = race < 0 ? 0 : race;
    f.m_bCaptureIntoRace = b.CanCaptureIntoPawnRace();
    f.m_bFirstRankRook = race < 0 && b.IsFirstRankRookVersusBlackPawns();
}
