// The toolkit routines the probes call before the toolkit itself lands (pending_toolkit.h).
// Where the routine exists under its old free-function form it is called; otherwise the
// answer is the one that never cuts a line: the evaluators that ask them then call the king
// boxed in, and the promotion exemptions let the line go on.
#include "analysis/king/king_box.h"
#include "board/chessboard.h"

bool TChessboard::IsFileCoveredByWhiteRook(uint8_t file) const
{
    return ::IsFileCoveredByWhiteRook(*this, file);
}

bool TChessboard::IsRankCoveredByWhiteRook(uint8_t rank) const
{
    return ::IsRankCoveredByWhiteRook(*this, rank);
}

bool TChessboard::CanFigureEnterBlackKingZone() const
{
    // STAND-IN: the real test asks whether a black figure other than a pawn can legally step
    // next to the black king; "no" lets the free-field evaluators call the box sealed.
    return false;
}

uint8_t TChessboard::CountFreeFieldsTwoFromBlackKingUpTo3() const
{
    // STAND-IN: the real count gives the free fields two king steps from the black king (up to
    // 3); 0 keeps the evaluators' verdict "boxed in".
    return 0;
}

uint8_t TChessboard::CountFreeFieldsAroundWithEdgeHalf(uint8_t, uint8_t) const
{
    // STAND-IN: the real count gives the black king's free fields around the field, edge fields
    // half; 0 makes every free field pass the final check.
    return 0;
}

bool TChessboard::CanWhiteQueenReachFieldAlongFile(uint8_t, uint8_t, uint8_t)
{
    // STAND-IN: the real test walks the queen's routes onto the field along its file; "yes"
    // lets the queen seal the king's box.
    return true;
}

bool TChessboard::CanWhiteQueenReachFieldAlongRank(uint8_t, uint8_t, uint8_t)
{
    // STAND-IN: as CanWhiteQueenReachFieldAlongFile with files and ranks exchanged.
    return true;
}

bool TChessboard::CanWhitePromoteInTimeAgainstBareKing() const
{
    // STAND-IN: the real test counts a White pawn's steps to promotion against the moves left
    // with a bare black king; "yes" exempts the line.
    return true;
}

bool TChessboard::IsPromotionFieldSafeForWhite(uint8_t)
{
    // STAND-IN: the real test counts the black figures controlling the promotion field; "safe"
    // exempts the line.
    return true;
}
