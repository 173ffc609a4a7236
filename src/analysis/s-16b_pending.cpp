// Routines of other analysis work that the sea-snake machinery calls before they exist.
#include "analysis/king_region.h"
#include "board/chessboard.h"
#include "board/sea_snake_records.h"

#include <cstring>

// STAND-IN: the real test looks for a black reply (other than taking the move back) that escapes
// White's short mates; "Black holds" claims no win for White.
bool TChessboard::HasBlackReplyAvoidingQuickMate(const TMove&) { return true; }

// STAND-IN: the real search finds a king path over unattacked fields from one field to another;
// no path makes the step count unknown (255), which the scoring treats as no estimate.
bool TChessboard::FindUnattackedKingPath(uint8_t, uint8_t*, uint8_t, uint8_t, uint8_t*, const uint8_t*) { return false; }

// STAND-IN: the real per-field probe runs the mini search whether the white king may use the
// field; "may not" keeps the king off it and lists no move.
bool TChessboard::ProbeFieldForWhiteKing(int, int, const TSeaSnakeRecord&, TSmallFieldSet&, uint8_t, bool* out)
{
    if (out)
        *out = false;
    return false;
}
