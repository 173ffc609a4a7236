// The reply filter's tests of a checking Black reply.
#include "filters/checking_replies.h"

#include "board/geometry.h"

// A capture is tried with the king first, with White's other figures only when no other check
// stands. The verdict on a checking reply uses this among its cheap early exits, ahead of the
// tests of White's moves. Flight fields are counted on the board before the reply.
bool CanWhiteTakeOnField(TChessboard& board, int field)
{
    // A double check, held as 64, equals no field and so counts as a check from elsewhere.
    return CanWhiteTakeOnField(board, field, board.m_cWhiteKingCheck != -1 && board.m_cWhiteKingCheck != field);
}

bool CanWhiteTakeOnField(TChessboard& board, int field, bool bCheckedElsewhere)
{
    const int king = board.WhiteKingField();
    // With the king's own field emptied, a line figure checking him also covers the field behind
    // him.
    const bool bKingTakes = KingDistance(king, field) == 1 &&
                            !board.IsFieldAttackedByBlackWithFieldEmptied(FileOf(field), RankOf(field), static_cast<uint8_t>(king));
    if (bCheckedElsewhere)
        return bKingTakes;
    uint8_t attacker;
    return bKingTakes || board.FindWhiteAttackerOfField(FileOf(field), RankOf(field), &attacker);
}

bool IsCheckingReplyTooStrong(TChessboard& node, TChessboard& after, bool bCapture)
{
    const int plies = node.m_shPliesLeft;
    if (plies < 17)
        return false;

    const int checker = after.m_cWhiteKingCheck;
    // 64 is past the last field, so it must be ruled out before the checker indexes the board.
    const bool bDouble = checker == 64;
    // A queen close to the king checks dangerously however free the king stands.
    const bool bNearQueen =
        !bDouble && after.m_cFields[checker] == BLACK_QUEEN && KingDistance(checker, after.WhiteKingField()) <= 2;
    int flights = -1; // of the white king before the reply, counted once
    if (!bDouble && !bNearQueen) {
        flights = node.CountWhiteKingFlightFields();
        if (flights > 3)
            return false;
    }
    if (!bDouble && !bCapture && CanWhiteTakeOnField(after, checker))
        return false;

    if (!after.HasWhiteMoveSafeFromBlackChecks())
        return true;
    if (plies < 29)
        return false;
    // Still -1 after a double check or near queen, which skip the limit of 3 above.
    if (flights < 0)
        flights = node.CountWhiteKingFlightFields();
    return flights <= 2 && !after.HasWhiteMoveWithoutMateThreat();
}
