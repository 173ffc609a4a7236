// Whether the figure on one field attacks another field, from geometry alone.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

} // namespace

bool TChessboard::DoesFigureAttackField(uint8_t target, uint8_t figureField) const
{
    const uint8_t code = m_cFields[figureField];
    const int df = std::abs(FileOf(target) - FileOf(figureField));
    const int dr = RankOf(target) - RankOf(figureField);
    const int adr = std::abs(dr);
    // The figure's own field: kings and sliders count it, as the walk has nothing to cross.
    const bool same = target == figureField;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING:
        return df <= 1 && adr <= 1;
    case FIGURE_PAWN:
        return df == 1 && dr == ((code & FIGURE_WHITE) ? 1 : -1);
    case FIGURE_KNIGHT:
        return df * adr == 2;
    case FIGURE_BISHOP:
        return same || (df == adr && IsLineEmptyBetween(m_cFields, figureField, target));
    case FIGURE_ROOK:
        return same || ((df == 0 || adr == 0) && IsLineEmptyBetween(m_cFields, figureField, target));
    case FIGURE_QUEEN:
        return same || ((df == 0 || adr == 0 || df == adr) && IsLineEmptyBetween(m_cFields, figureField, target));
    default:
        return false;
    }
}

bool TChessboard::DoesFigureAttackFieldWithFieldEmptied(uint8_t target, uint8_t figureField, uint8_t fieldToEmpty)
{
    const uint8_t saved = m_cFields[fieldToEmpty];
    m_cFields[fieldToEmpty] = 0;
    const bool result = DoesFigureAttackField(target, figureField);
    m_cFields[fieldToEmpty] = saved;
    return result;
}
