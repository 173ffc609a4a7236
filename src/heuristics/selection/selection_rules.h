// The state one call of TChessboard::SelectSpecialHeuristics shares between its rule files: the
// counts of the root position taken once, the marks the rules hand on, and the trial cache.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"
#include "heuristics/selection/trial_cache.h"
#include "problems/chess_problem.h"

namespace selection {

struct TSelection {
    TChessboard& b;
    TAnalysisContext& c;
    TChessProblem& problem;
    const TRootMoveGroups& groups;
    THeuristicTrialCache cache;

    // Counts of the root position (notation of the rules).
    int wQ = 0, wR = 0, wB = 0, wN = 0, wP = 0;
    int bQ = 0, bR = 0, bB = 0, bN = 0, bP = 0;
    bool q = false; // the white queen is endangered
    int Qs = 0, QRs = 0, Ws = 0; // Q*, QR*, W*: less one for an endangered queen
    int men = 0, Fw = 0, Fb = 0, Pw = 0, menB = 0;
    int Mw = 0, Mb = 0;
    int f = 0; // black king flights with its field emptied
    int e = 0; // black king's distance from the edge
    int Dkk = 0;
    bool T = false; // White promotes safely
    bool Z = false; // distant single-queen mating fields
    int A = 0;      // black figures around the black king (contributing material call only)
    bool trialMark = false;
    int E = 1;       // the edge treatment is still open
    uint8_t z = 0;   // zugzwang and threat probes
    uint8_t memoExtEdge = 0xFF;
    uint8_t memoEdge[2] = {0xFF, 0xFF};        // edge(1, x) by x
    uint8_t memoEdgeUnstrict[2] = {0xFF, 0xFF}; // edge(0, x) by x
    uint8_t memoEdgePromo[2] = {0xFF, 0xFF};    // edge+promo(1, x, 0) by x
    uint8_t memoEdgePromoUnstrict[2] = {0xFF, 0xFF};
    uint16_t flags = 0;

    TSelection(TChessboard& board, const TRootMoveGroups& g)
        : b(board), c(*board.m_pAnalysisContext), problem(*board.m_pProblem), groups(g)
    {
    }

    bool Has(uint32_t bit) const { return (b.m_nSpecialHeuristics & bit) != 0; }
    void On(uint32_t bits) { b.m_nSpecialHeuristics |= bits; }
    void Off(uint32_t bits) { b.m_nSpecialHeuristics &= ~bits; }
    void Rekey() { b.m_nHeuristicParams = b.ComputeHeuristicParams(); }
    int WhiteFigures() const { return wQ + wR + wB + wN; }
    int BlackFigures() const { return bQ + bR + bB + bN; }
    int BlackKingField() const { return b.BlackKingField(); }
    bool BlackKingInCorner() const
    {
        return (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) && (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
    }
    uint8_t Flights() const { return BlackKingFlightsKingLifted(b); }
    // Every black queen, rook, bishop and knight is blocked.
    bool AllBlackFiguresBlocked();
    // The memoised trials of the edge rules.
    bool TrialEdge(bool bStrict, bool x);
    bool TrialEdgePromo(bool bStrict, bool x, bool bPromo);
    bool TrialExtEdge();
    void SwitchEdgeStrict(); // SH_KEEPKINGONTHEEDGE with m_bDontLetBlackKingMove, surrounded off, E = 0

    void MaterialRules();  // the many-men material rules
    void EdgeRules();      // how the black king is held
    void KeyFigureBlocks(); // the blockable figures of a key white figure
    void LateRules();      // the late corrections (non-empty groups only)
    void DropSeaSnakePendulumFromBlockedList(); // rule 36 of the late corrections
};

} // namespace selection
