// Where the white king of the sea snake heads next: at the approach field with the pendulum
// figure on its first field it takes on that field; otherwise the king region tells whether it
// turns back for a tempo, and hands the first step of its route on to the scoring.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/king_region.h"

bool TChessboard::ChooseSeaSnakeKingTarget(const TKingRegion* region, uint8_t P, bool& bAdvancesFirst, uint8_t& field)
{
    bAdvancesFirst = false;
    field = NO_FIELD;
    const TAnalysisContext* c = m_pAnalysisContext;
    if (!c)
        return false;
    const uint8_t f1 = c->m_cSeaSnakePendulumField1, A = c->m_cSeaSnakeApproachField;
    const int king = WhiteKingField();
    if (f1 < 64 && king == A) {
        const bool bOnField1 = c->m_bUseFigureList ? P < 64 && KingDistance(P, f1) > 1 : (m_cFields[f1] & FIGURE_BLACK) != 0;
        if (bOnField1) {
            field = f1;
            return false;
        }
    }
    if (!region)
        return false;
    for (int i = 0; i < region->m_cRegionFieldCount && i < 64; ++i) {
        const uint8_t s = region->m_cRegionFields[i];
        if (s < 64 && m_cFields[s] == WHITE_PAWN) {
            bAdvancesFirst = true;
            break;
        }
    }
    if (region->m_cFirstStep[king] < 64)
        field = region->m_cFirstStep[king];
    // The tempo manoeuvre: the king has reached the approach field and the turn-back field lies
    // open within the region.
    const uint8_t T = c->m_cSeaSnakeTurnBackField;
    return A < 64 && king == A && T < 64 && T != king && region->m_cFieldMap[T] > 0;
}
