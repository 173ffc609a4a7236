// Routines the sea-snake move generator calls before they exist.
#include "board/analysis_context.h"
#include "board/chessboard.h"

// STAND-IN: the real test also finds an uncapturable queen promotion and a White move after
// which every black reply passes its inner mate test; a mate in one alone is a short win too.
bool TChessboard::HasWhiteShortWin() { return HasWhiteMateInOne(); }

// STAND-IN: the real choice decides from the king region whether the white king makes its
// turn-back manoeuvre and whether a white pawn stands in the region; here only the pendulum
// figure on field 1 with the king on the approach field is recognised, else the king heads for
// the approach field with no field handed on to the scoring.
bool TChessboard::ChooseSeaSnakeKingTarget(const TKingRegion*, uint8_t, bool& bAdvancesFirst, uint8_t& field)
{
    bAdvancesFirst = false;
    field = NO_FIELD;
    const TAnalysisContext* c = m_pAnalysisContext;
    if (c && c->m_cSeaSnakePendulumField1 < 64 && (m_cFields[c->m_cSeaSnakePendulumField1] & FIGURE_BLACK) &&
        WhiteKingField() == c->m_cSeaSnakeApproachField)
        field = c->m_cSeaSnakePendulumField1;
    return false;
}

