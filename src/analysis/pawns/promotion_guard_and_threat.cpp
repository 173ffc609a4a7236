// Two promotion questions around a white capture or a rook's raid: whether taking a pawn gives
// up the only guard of another pawn's promotion field, and whether Black has a promotion threat
// away from a file.
#include "board/board_guards.h"
#include "board/chessboard.h"

bool TChessboard::IsCaptureClearOfPromotionGuard(uint8_t capturer, uint8_t field)
{
    if (capturer >= 64 || field >= 64 || !m_cFigureCounts[COUNT_BLACK_PAWNS] || !(m_cFields[capturer] & FIGURE_WHITE))
        return true;
    for (int pawn = 8; pawn < 16; ++pawn) {
        const int promotion = pawn - 8;
        if (pawn == field || m_cFields[pawn] != BLACK_PAWN || m_cFields[promotion])
            continue;
        const int f = FileOf(promotion), r = RankOf(promotion);
        if (!IsFieldAttackedByWhite(f, r))
            continue;
        {
            TTemporaryFigureRemoval lifted(*this, capturer);
            if (IsFieldAttackedByWhite(f, r))
                continue; // another guard stays
        }
        TTemporaryMove capture(*this, capturer, field, 0);
        if (!IsFieldAttackedByWhite(f, r) && !IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank))
            return false;
    }
    return true;
}

bool TChessboard::HasBlackPromotionThreat(uint8_t file)
{
    // The two lowest black pawns off the file, in field order.
    int low[2] = {-1, -1};
    for (int s = 8; s < 64 && low[1] < 0; ++s)
        if (m_cFields[s] == BLACK_PAWN && FileOf(s) != file)
            (low[0] < 0 ? low[0] : low[1]) = s;
    for (const int pawn : low) {
        if (pawn < 0 || RankOf(pawn) > 2)
            continue;
        for (const int side : {-1, 1}) {
            const int f = FileOf(pawn) + side;
            if (f < 0 || f > 7 || m_cFields[FieldOf(f, 2)] != BLACK_PAWN)
                continue;
            // A black figure backs the pawn's way down: it can take on the file's first field.
            if (IsFieldAttackedByBlack(f, 0))
                return true;
        }
    }
    return false;
}
