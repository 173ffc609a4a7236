// The sea-snake routines not built yet, each in its least sound form: it never claims a mate and
// never cuts a line until the real routine replaces it here.
#include "analysis/sea_snake/king_region.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/sea_snake_records.h"

#include <cstring>

// STAND-IN: the real per-field probe runs the mini search whether the white king may use the
// field; "may not" keeps the king off it and lists no move.
bool TChessboard::ProbeFieldForWhiteKing(int, int, const TSeaSnakeRecord&, TSmallFieldSet&, uint8_t, bool* out)
{
    if (out)
        *out = false;
    return false;
}

// STAND-IN: the real probe lists White's answers to the check that also stop the pawn (the
// king's unmasking steps among them), marked as the probe marks its answers; an empty list
// establishes nothing.
uint8_t TChessboard::ProbeKeepKingOnTheEdgeInCheck(uint8_t, uint8_t, uint8_t, uint8_t, TMove*) { return 0; }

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

// STAND-IN: the real test accepts a file or rank between two fields that holds only straight
// movers, at most one of the other colour; no line is accepted, so no partner adds to a rating.
bool TChessboard::IsRookLineBetweenSound(int, int, int, int) { return false; }
