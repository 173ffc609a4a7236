// Board probes of the reply-analysis scoring that are not built yet; each answers so that the
// score rule asking it leaves the score as it found it.
#include "board/chessboard.h"

uint8_t TChessboard::FindRecentBlackFigureMove() const
{
    // STAND-IN: the real probe walks back over Black's last moves for an officer that still
    // stands where it went; none found.
    return NO_FIELD;
}

bool TChessboard::HasBlockedBlackPawnOnFile(int) const
{
    // STAND-IN: the real probe looks for a black pawn standing on a figure with no White figure
    // beside it; none found.
    return false;
}

uint8_t TChessboard::FindPawnBelowOnFile(int, int, bool&) const
{
    // STAND-IN: the real probe gives the rank of the first pawn below the field; none found.
    return 0;
}

bool TChessboard::WasMovePossibleTwoPliesEarlier(const TChessboard&, const TMove&) const
{
    // STAND-IN: the real probe tests the move on the board two plies back; taken as possible,
    // so the back-and-forth rule stays out.
    return true;
}
