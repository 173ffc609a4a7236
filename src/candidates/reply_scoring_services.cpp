// Position services the reply-analysis scoring asks: what White can still do after a given Black
// reply, a safe White capture and the uncontrolled fields of a ray.
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>

namespace {

// The board after a White move with the Black reply made on the next stack slot; null when the
// reply cannot be made.
TChessboard* MakeReplyOnCopy(const TChessboard& after, const TMove& reply)
{
    if (after.m_shPliesLeft < 2)
        return nullptr;
    TChessboard* copy = after.CopyToNextSlot();
    TMove move{reply.m_cFrom, reply.m_cTo, static_cast<uint8_t>(reply.m_cPromotion & FIGURE_TYPE_MASK), 0};
    return copy->MakeBlackMove(move, false) > 0 ? copy : nullptr;
}

} // namespace

bool TChessboard::CanWhiteFigureMoveAfterReply(uint8_t field, const TMove& reply) const
{
    TChessboard* board = MakeReplyOnCopy(*this, reply);
    if (!board || !(board->m_cFields[field] & FIGURE_WHITE))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = board->GenerateWhiteFigureMoves(field, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* trial = board->CopyToNextSlot();
        if (trial->MakeWhiteMove(moves[i]))
            return true;
    }
    return false;
}

bool TChessboard::HasCheckingMateAfterReply(const TMove& reply) const
{
    TChessboard* board = MakeReplyOnCopy(*this, reply);
    if (!board)
        return false;
    // A check, a Black answer and the mate: three plies at most. The lower slots stay free.
    board->m_shPliesLeft = std::min<uint16_t>(board->m_shPliesLeft, 3);
    return board->HasWhiteMateByChecks();
}

bool TChessboard::HasSafeWhiteCapture(uint8_t field)
{
    if (!(m_cFields[field] & FIGURE_BLACK) || m_shPliesLeft < 1)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = ListLegalWhiteMovesOntoField(field, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        if (after->MakeWhiteMove(moves[i]) && !after->CanBlackCaptureOnField(FileOf(field), RankOf(field)))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountRayFieldsWithoutBlackGuard(int file, int rank, int df, int dr) const
{
    if (df == 0 && dr == 0)
        return 0;
    uint8_t count = 0;
    uint8_t attackers[64];
    for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
        const uint8_t n = ListBlackAttackersOfFieldInclKing(f, r, attackers);
        bool bControlled = false;
        for (uint8_t i = 0; i < n && !bControlled; ++i) {
            const uint8_t s = attackers[i] & 0x3F;
            bControlled = (m_cFields[s] & ~FIGURE_BLOCKED) != BLACK_PAWN || IsFieldAttackedByBlack(FileOf(s), RankOf(s));
        }
        if (!bControlled)
            ++count;
    }
    return count;
}
