// Routines that other parts of the analysis provide; each keeps every line open until the real
// one replaces it.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

// STAND-IN: the real test tells whether the white figure is close enough to act on the black
// king; no keeps a captured attacker from counting as replaceable.
bool TChessboard::IsWhiteFigureNearBlackKing(int, int) const { return false; }


// STAND-IN: the real test tells whether White promotes without losing the new figure; no claims
// no promotion.
bool TChessboard::CanWhitePromoteSafely() { return false; }


// STAND-IN: the real test asks whether a black figure can move to the field; yes claims no
// unstoppable threat.
bool TChessboard::CanBlackFigureMoveToField(int, int) { return true; }



// STAND-IN: the real test asks whether a black figure can be brought to the field; yes lets
// Black stop a pawn.
bool TChessboard::CanBlackFigureReachField(int, int) { return true; }


// STAND-IN: the real test tells whether the pawn's promotion gives a check Black cannot meet by
// taking; no appends nothing.
bool TChessboard::CanWhitePawnPromoteWithSafeCheck(int, int, int, int) { return false; }

// STAND-IN: the real counts tell how many neighbour fields White controls; 0 lets no black
// figure look tied down.
uint8_t TChessboard::CountWhiteControlledBlackKingNeighbourFields(uint8_t) { return 0; }
uint8_t TChessboard::CountWhiteControlledOrthogonalNeighbourFields(uint8_t) { return 0; }

// STAND-IN: the real tests find a white figure without a safe way out; no counts every figure
// as free.
bool TChessboard::IsWhiteBishopTrapped(uint8_t) { return false; }
bool TChessboard::IsWhiteRookTrapped(uint8_t) { return false; }
bool TChessboard::IsWhiteKnightTrapped(uint8_t) { return false; }

// STAND-IN: the real test runs the pawn race; no claims no unstoppable pawn.
bool TChessboard::IsWhitePawnUnstoppable(uint8_t) { return false; }

// STAND-IN: the real routine values Black's best promotion next move; 0 scores none.
uint8_t TChessboard::GetBestBlackPawnPromotionValue() const { return 0; }

// STAND-IN: the real count belongs to the attacker family; this one counts the white figures
// other than pawns (the king included) within the radius of the black king.
uint8_t TChessboard::CountWhiteFiguresNearBlackKing(uint8_t radius) const
{
    uint8_t n = 0;
    const int king = BlackKingField();
    for (int s = 0; s < 64; ++s)
        n += (m_cFields[s] & FIGURE_WHITE) && (m_cFields[s] & FIGURE_TYPE_MASK) != FIGURE_PAWN && KingDistance(s, king) <= radius;
    return n;
}

// STAND-IN: the real test recognises the queen-and-pawn corner mate; no never holds a queen
// check back.
bool TChessboard::IsQueenAndPawnCornerMatePattern() const { return false; }



// STAND-IN: the real probe judges White's quick replies; non-zero only in check, so a Black
// node does not count White's grip as lost.
uint8_t TChessboard::ProbeQuickWhiteReply(uint8_t arg) { return arg == 0 && m_cWhiteKingCheck >= 0 ? 1 : 0; }


// STAND-IN: the real evaluation judges a white promotion; out[0] = 0 calls it impossible.
uint8_t* TChessboard::EvaluateWhitePromotionMove(uint8_t out[2], int, int, int, int)
{
    out[0] = 0;
    out[1] = 0;
    return out;
}

// STAND-IN: the real test values the best black figure White takes at once; 0 counts none.
uint8_t TChessboard::GetMaxValueWinnableByWhite() { return 0; }


// STAND-IN: the real search finds White's material win; none claims nothing.
bool TChessboard::CanWhiteWinMaterial(uint8_t, int16_t, int16_t) { return false; }

// STAND-IN: the real counts of the black king's box; 0 and "a figure moves" hold no grip.
uint8_t TChessboard::CountWhiteFiguresAttackingBlackKingZone() { return 0; }
uint8_t TChessboard::CanBlackFigureMoveAfterWhitePass() { return 1; }

// STAND-IN: the real routine lists the white sliders whose lines run through the field; none
// scores no unmasked line.
uint8_t TChessboard::CollectWhiteSlidersThroughField(uint8_t, uint8_t*, uint8_t*) { return 0; }

// STAND-IN: the real routine lists a black knight's moves to checking fields; none lets no
// knight count as covering.
uint8_t TChessboard::ListBlackKnightChecksFrom(int, int, TMove*) const { return 0; }


// STAND-IN: the real test tells whether White may use a field Black attacks on the king's route
// (a promotion field); no keeps the route off it.
bool TChessboard::TestWhitePromotionField(uint8_t) { return false; }



// STAND-IN: the real generator lists White's moves toward the field; none leaves the figure
// without help.
uint8_t TChessboard::GenerateWhiteMovesTowardField(uint8_t, TMove*) { return 0; }

// STAND-IN: the real probe lists White's answers to the pawn's move with a verdict each; an
// empty list establishes nothing.
uint8_t TChessboard::ProbeKeepKingOnTheEdge(uint8_t, uint8_t, uint8_t, uint8_t, TMove*) { return 0; }

// STAND-IN: the real routine lists the black figures that can move after a White pass; 2 with
// nothing listed counts Black as free.
uint8_t TChessboard::ListMovableBlackPiecesAfterWhitePass(uint8_t*) { return 2; }

// STAND-IN: the real test compares the board with the context's queen-and-rook record; no makes
// every reply count as leaving the pattern.
bool TChessboard::MatchesQueenVersusRookPattern() const { return false; }

// STAND-IN: the real test judges whether the promotion checks the black king; no marks none.
bool TChessboard::DoesWhitePromotionGiveCheck(const TMove&) { return false; }
