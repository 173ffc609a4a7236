// Routines that other parts of the analysis provide; each keeps every line open until the real
// one replaces it.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"





// STAND-IN: the real test asks whether a black figure can move to the field; yes claims no
// unstoppable threat.
bool TChessboard::CanBlackFigureMoveToField(int, int) { return true; }






// STAND-IN: the real counts tell how many neighbour fields White controls; 0 lets no black
// figure look tied down.
uint8_t TChessboard::CountWhiteControlledBlackKingNeighbourFields(uint8_t) { return 0; }
uint8_t TChessboard::CountWhiteControlledOrthogonalNeighbourFields(uint8_t) { return 0; }


// STAND-IN: the real test runs the pawn race; no claims no unstoppable pawn.
bool TChessboard::IsWhitePawnUnstoppable(uint8_t) { return false; }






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





// STAND-IN: the real routine lists the white sliders whose lines run through the field; none
// scores no unmasked line.
uint8_t TChessboard::CollectWhiteSlidersThroughField(uint8_t, uint8_t*, uint8_t*) { return 0; }



// STAND-IN: the real test tells whether White may use a field Black attacks on the king's route
// (a promotion field); no keeps the route off it.
bool TChessboard::TestWhitePromotionField(uint8_t) { return false; }







// STAND-IN: the real test judges whether the promotion checks the black king; no marks none.
bool TChessboard::DoesWhitePromotionGiveCheck(const TMove&) { return false; }
