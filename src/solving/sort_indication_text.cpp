// The main variant of a problem as the sort indications of a solve.
#include "problems/variant.h"

#include "board/chessboard.h"
#include "board/interface_moves.h"
#include "board/text.h"

std::string TVariant::ToSortIndicationText(TChessboard& board) const
{
    std::string text;
    TChessboard* current = &board;
    for (size_t i = 0; i < m_vMoves.size(); ++i) {
        TMove move = m_vMoves[i].m_Move;
        if (move.m_cFrom >= 64 || move.m_cTo >= 64)
            break;
        const uint8_t figure = current->m_cFields[move.m_cFrom];
        const bool bCapture = current->m_cFields[move.m_cTo] != 0 ||
                              ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
        TChessboard* next = CopyToStackSlot(*current);
        if (!next)
            break; // no plies left
        const bool bWhite = i % 2 == 0;
        // The front end's make-moves: a Black move after which the material rules leave White
        // no mate (-1) ends the walk as a refused one does.
        const bool bMade = bWhite ? next->MakeWhiteMove<true>(move) : next->MakeBlackMove<false, true>(move) > 0;
        if (!bMade)
            break;
        if (bWhite) {
            char moveText[MOVE_TEXT_SIZE + 1] = {};
            Move2String(move, moveText, figure, bCapture);
            if (!text.empty())
                text += "; ";
            text += std::to_string(i / 2 + 1) + "." + moveText;
            if (next->m_cBlackKingCheck != -1)
                text += "+";
        }
        current = next;
    }
    return text;
}
