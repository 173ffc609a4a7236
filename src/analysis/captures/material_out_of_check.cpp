// White's gain of material with the answer to a check.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

// The king's own captures are tried first because they remain possible under double check; only
// then is a single checker weighed against its cheapest legal capturer. The check field steers
// this: -1 means no check, 0 to 63 the checker's field, 64 or more a double check.
bool TChessboard::CanWhiteWinMaterialOutOfCheck()
{
    if (m_cWhiteKingCheck == -1)
        return false;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    for (const uint8_t s : KING_NEIGHBOURS[king]) {
        const uint8_t code = m_cFields[s];
        if ((code & FIGURE_BLACK) && code != BLACK_KING && !IsFieldAttackedByBlackWithFieldEmptied(FileOf(s), RankOf(s), king))
            return true;
    }
    if (m_cWhiteKingCheck >= 64)
        return false; // a double check is answered by the king alone
    const uint8_t checker = static_cast<uint8_t>(m_cWhiteKingCheck);
    uint8_t attackers[64];
    const uint8_t count = ListWhiteAttackersOfFieldLegal(FileOf(checker), RankOf(checker), attackers);
    if (count == 0)
        return false;
    uint8_t cheapest = 255, cheapestValue = 255;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t from = attackers[i] & 63;
        const uint8_t value = FigureValue(m_cFields[from]);
        if (value < cheapestValue) {
            cheapest = from;
            cheapestValue = value;
        }
    }
    const uint8_t gain = FigureValue(m_cFields[checker]);
    // A checker worth no more than its capturer is a gain only if Black cannot retake. The
    // capturer's field counts as empty, so a line opened by its leaving is seen.
    return gain > cheapestValue || !IsFieldAttackedByBlackWithFieldEmptied(FileOf(checker), RankOf(checker), cheapest);
}
