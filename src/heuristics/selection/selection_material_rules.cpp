// The first many-men rules of the heuristic selection: the contributing selection by material,
// the many-men node flags, blocked figures, the relaxation on captures, FindForcedMate, saving
// the last major figure, the promoted figures, the receding king and the black queen's checks.
#include "heuristics/selection/selection_rules.h"

namespace selection {

namespace {

// Rule 6: FindForcedMate, either the threat kind or the estimated one.
void SelectFindForcedMate(TSelection& s)
{
    TChessboard& b = s.b;
    TAnalysisContext& c = s.c;
    if (b.m_shPliesLeft < 11 || c.m_Control.m_cRootMovableBlackFigures == 0 || b.HasBlackFigureMoveEscapingNearLeavesMate() != 1)
        return;
    if (b.PrefersFFMWithOtherHeuristics(static_cast<int16_t>(s.Mw), static_cast<int16_t>(s.Mb), static_cast<uint8_t>(s.f))) {
        c.m_Heuristics.m_cFFMWithOtherHeuristics = 1;
        c.m_Control.m_cFindForcedMateRelaxations = 0;
        if (s.Mw <= s.Mb / 2) {
            bool bSkipNext = false;
            if (s.wQ + s.wR == 0 && s.Dkk == 2 && s.Mw / 2 + 2 * s.Mw < s.Mb && s.Flights() == 0) {
                c.m_Control.m_cFindForcedMateRelaxations = 3;
                bSkipNext = true;
            }
            if (!bSkipNext && s.WhiteFigures() == 1 && b.CountBlackFiguresNextToBlackKing() >= 2 &&
                b.CountBlackFiguresInBlackKingBox() >= 4)
                c.m_Control.m_cFindForcedMateRelaxations = 1;
        } else if (s.Mw + s.Mw / 2 <= s.Mb && s.WhiteFigures() <= 2 && s.Dkk == 2) {
            c.m_Control.m_cFindForcedMateRelaxations = 2;
        }
        c.m_Control.m_cFindForcedMateKind = 3;
        c.m_Control.m_cFindForcedMateKindSet = 3;
        s.On(SH_FINDFORCEDMATE);
        return;
    }
    const uint16_t k = b.EstimateFindForcedMateKind(static_cast<int16_t>(s.Mw), static_cast<int16_t>(s.Mb), static_cast<uint8_t>(s.f));
    if (k == 0)
        return;
    if (b.m_shPliesLeft >= 24 && c.m_Heuristics.m_bApplyDLFUDynamically && b.TestBlackHeavyFiguresForForcedMate() &&
        b.ProbeForcedMateWithCandidates(5, true))
        return;
    s.On(SH_FINDFORCEDMATE);
    b.SetFindForcedMateKind(k);
}

// Rule 8: the lone white queen is not to be lost.
void SelectSaveLoneQueen(TSelection& s)
{
    TChessboard& b = s.b;
    if (s.wQ != 1 || s.wR != 0 || s.Mw >= 22)
        return;
    if (s.Ws >= 4 && s.AllBlackFiguresBlocked())
        return;
    if (s.BlackKingInCorner() && s.wB + s.wN > 0) {
        bool bException = false;
        if (b.m_cBlackKingRank == 0 && s.wN == 0 && s.wB == 1) {
            int bishop = -1;
            for (int f = 0; f < 64 && bishop < 0; ++f)
                if (b.m_cFields[f] == WHITE_BISHOP)
                    bishop = f;
            const int corner = s.BlackKingField();
            bException = (bishop >= 0 && (FileOf(bishop) + RankOf(bishop)) % 2 != (FileOf(corner) + RankOf(corner)) % 2) || s.f > 0;
        }
        if (!bException)
            return;
    }
    // A seventh-rank pawn that promotes at once (a capture covered by a second pawn included).
    if (s.wP > 0 && b.CanWhitePromoteAtOnce())
        return;
    int g;
    {
        const uint8_t queen = b.TakeOffWhiteQueen();
        g = s.Flights();
        if (queen < 64) {
            b.m_cFields[queen] = WHITE_QUEEN;
            ++b.m_cFigureCounts[COUNT_WHITE_QUEENS];
        }
    }
    const int nFig = s.WhiteFigures();
    const bool bNoEffect = nFig >= 2 && g < nFig &&
                           (b.CountWhitePawnsInFrontOfBlackKing() >= 3 ||
                            (g + 2 < nFig && b.CountBlackFiguresWithMoveAvoidingMateInOne() <= nFig));
    const bool bUnless = nFig <= 3 && s.wQ + s.wR == 1 && s.Dkk >= 3 && !b.HasBlackFigureMoveAvoidingMateInOne();
    if (bNoEffect && !bUnless)
        return;
    s.On(SH_SAVEQUEENROOK);
}

} // namespace

void TSelection::MaterialRules()
{
    const bool bGlobalRegisterHit = (b.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0;
    // 1. The contributing selection by material.
    if (men < 13 || Fw + Pw < 7 || Fb < 3 || Fw < 3) {
        trialMark = true;
        b.SelectSpecialHeuristicsByMaterial(false, bGlobalRegisterHit, cache);
        A = b.CountBlackFiguresAroundBlackKing();
        if (A != 0 && (Ws == 0 || f >= 2))
            flags |= NODE_FLAG_BLACK_NEAR_KING;
    }
    // 2. The many-men node flags.
    if (Fw + Fb >= 12)
        flags |= NODE_FLAG_MANY_FIGURES;
    if (b.IsWhiteMaterialSmall())
        flags |= NODE_FLAG_SMALL_WHITE_MATERIAL;
    if (menB == 1)
        flags |= NODE_FLAG_BARE_BLACK_KING;
    // 3. Blocked figures.
    if (!Has(SH_DONTLETFIGUREUNBLOCK) && b.m_shPliesLeft >= 7 && (wR + Qs <= 2 || Mb > (2 * Mw) / 3) &&
        (c.m_Heuristics.m_cBlockedFigureCount > 0 || c.m_Analysis.m_BlockedFigureCandidates.m_cCount > 0))
        b.ApplyBlockedFigures();
    // 4. Relaxation on captures: queen against rook and minor figures.
    if (wQ == 1 && wR + wB + wN == 0 && bR == 1 && bQ == 0 && bB + bN >= 1) {
        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = static_cast<uint8_t>(bN + bB + 1);
        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
    }
    // 5 - 7. FindForcedMate and its preliminary edge pass.
    c.m_Heuristics.m_bFFMCustom = 0;
    SelectFindForcedMate(*this);
    c.m_Heuristics.m_bFFMPreliminaryEdgePass = Has(SH_FINDFORCEDMATE) && c.m_Heuristics.m_cFFMWithOtherHeuristics == -1 && b.m_shPliesLeft >= 61 && e <= 1;
    // 8. Save the lone queen.
    SelectSaveLoneQueen(*this);
    // 9. Save the lone rook.
    if (wQ == 0 && wR == 1) {
        const int m = wN + wB - (b.IsMinorBlockingPawnOnFirstRank() ? 1 : 0);
        if (m <= 1) {
            const bool bShutIn = !b.CanBlackNonPawnFigureMove() && b.CountUnattackedSecondRingFields() >= 6;
            const bool bPawnMass = b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank) &&
                                   b.CountMobileWhitePawnsOnSeventhRank() < 2 && Mb >= 18 && b.CountLowBlackPawns(false) >= 6;
            if (bShutIn || bPawnMass)
                On(SH_SAVEQUEENROOK);
        }
    }
    // 10. Promoted figures.
    if (bP > 0 && b.CanFirstBlackPawnPromoteInTime()) {
        if (Ws >= 2 || (Qs > 0 && Mw >= Mb) || (Ws == 0 && bQ + bR == 0))
            On(SH_DONTLETPROMOTEDQUEENMOVE);
        else
            On(SH_DONTLETPROMOTEDFIGUREMOVE);
    }
    // 11. The receding king.
    bool bBlackKingNear = false;
    if (Qs + wR == 0 && bR + bQ == 0 && !b.HasWhitePassedPawn(&bBlackKingNear) && Dkk == 2 && e >= 1 &&
        b.CountWhitePawnsInBlackKingBox() <= 3 && A == 0)
        On(SH_DONTRECEDEBLACKKING);
    // 12. The black queen's checks (the blockable queens count as -1 while the finder has not run).
    const int blockableQueens = c.m_Control.m_bBlockableFiguresFound ? c.m_Analysis.m_cRootBlockedQueens : -1;
    if (bQ - blockableQueens > 0)
        On(SH_DONTLETBLACKQUEENCHECKTWICE);
    if (bQ > 0) {
        // A doubtful probe keeps the bit, but the relaxation drops it early.
        const int8_t test = b.TestBlackQueenCheckTwice();
        if (test == 0)
            Off(SH_DONTLETBLACKQUEENCHECKTWICE);
        else if (test < 0)
            c.m_Heuristics.m_bBlackQueenCheckTwiceTentative = 1;
    }
    Rekey();
}

} // namespace selection
