// Check and reply questions of the cut-off rules about the position after a Black reply.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

bool TChessboard::CanWhiteParryCheckWithoutKingMove()
{
    const int check = m_cWhiteKingCheck;
    if (check < 0 || check >= 64)
        return false;
    const int cf = FileOf(check), cr = RankOf(check);
    // Taking the checking figure, free of pins.
    uint8_t attackers[16];
    const uint8_t n = ListWhiteAttackersWithPinFlags(cf, cr, attackers);
    for (int i = 0; i < n; ++i) {
        const int from = attackers[i] & 63;
        if (from != WhiteKingField() && !IsWhiteFigureHeldByPin(*this, from, check))
            return true;
    }
    // Interposing on a line check from afar.
    const int king = WhiteKingField();
    const int df = cf - m_cWhiteKingFile, dr = cr - m_cWhiteKingRank;
    const bool bLine = df == 0 || dr == 0 || df == dr || df == -dr;
    if (bLine && KingDistance(king, check) > 1) {
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = m_cWhiteKingFile + sf, r = m_cWhiteKingRank + sr; FieldOf(f, r) != check; f += sf, r += sr) {
            int8_t figure[2];
            if (FindWhiteFigureMovingToField(f, r, figure))
                return true;
        }
    }
    // En passant: the checking pawn has just made its double step beside a White pawn.
    if (cr == 4 && m_cFields[check] == BLACK_PAWN && m_LastMove.m_cTo == check && m_LastMove.m_cFrom == check + 16) {
        for (const int side : {-1, 1}) {
            const int f = cf + side;
            if (f < 0 || f > 7 || m_cFields[FieldOf(f, 4)] != WHITE_PAWN)
                continue;
            // Steps 1, 2 and 4 of the pin rule: a capture off the pawn's line to its king.
            const int kdf = f - m_cWhiteKingFile, kdr = 4 - m_cWhiteKingRank;
            const bool bOnKingLine = kdf == 0 || kdr == 0 || kdf == kdr || kdf == -kdr;
            bool bFree = !bOnKingLine || !IsFieldPinnedToWhiteKing(f, 4);
            if (bOnKingLine && (f == 0 || f == 7)) {
                const bool bKingOnEdge = m_cWhiteKingFile == 0 || m_cWhiteKingFile == 7 || m_cWhiteKingRank == 0 || m_cWhiteKingRank == 7;
                if (!bKingOnEdge || kdf != 0)
                    bFree = true;
            }
            if (bFree)
                return true;
        }
    }
    return false;
}
