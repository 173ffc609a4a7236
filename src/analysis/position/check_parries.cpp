// White's answers to a check given by a Black reply: whether there is one at all, whether a line
// check wins the white figure behind the king, and whether White can put a figure in between.
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

bool AreOnOneLine(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return (df != 0 || dr != 0) && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

// The figure behind the king is White's last of its class, so even an equal exchange on its
// field leaves White without that kind of figure.
bool IsLastOfItsClass(const TChessboard& board, uint8_t code)
{
    const uint8_t* counts = board.m_cFigureCounts;
    const int queens = counts[COUNT_WHITE_QUEENS], rooks = counts[COUNT_WHITE_ROOKS];
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_QUEEN:
        return queens == 1;
    case FIGURE_ROOK:
        return queens == 0 && rooks == 1;
    default:
        return queens == 0 && rooks == 0 && counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_KNIGHTS] == 1;
    }
}

} // namespace

bool TChessboard::CanWhiteParryCheck()
{
    if (m_cWhiteKingCheck == -1)
        return true; // nothing to parry
    // A flight also covers the king taking the checking figure.
    return HasWhiteKingFlightField() || CanWhiteParryCheckWithoutKingMove();
}

uint8_t TChessboard::FindSkeweredWhiteFigure() const
{
    // In double check the figure that moved is the one whose line is followed.
    const int checker = m_cWhiteKingCheck == 64 ? m_LastMove.m_cTo : m_cWhiteKingCheck;
    const int king = WhiteKingField();
    if (checker < 0 || checker >= 64 || !(m_cFields[checker] & FIGURE_QUEEN) || !AreOnOneLine(king, checker))
        return NO_FIELD;
    const int sf = Sign(FileOf(king) - FileOf(checker)), sr = Sign(RankOf(king) - RankOf(checker));
    for (int f = m_cWhiteKingFile + sf, r = m_cWhiteKingRank + sr; IsOnBoard(f, r); f += sf, r += sr) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        if ((code & (FIGURE_WHITE | FIGURE_KNIGHT | FIGURE_QUEEN)) < WHITE_KING)
            return NO_FIELD; // a black figure, a white pawn
        const uint8_t value = FigureValue(code), checkerValue = FigureValue(m_cFields[checker]);
        if (value > checkerValue || (value == checkerValue && IsLastOfItsClass(*this, code)))
            return FieldOf(f, r);
        return IsFieldAttackedByWhite(f, r) ? NO_FIELD : FieldOf(f, r);
    }
    return NO_FIELD;
}

bool TChessboard::CanWhiteInterposeCheck() const
{
    const int checker = m_cWhiteKingCheck;
    if (checker < 0 || checker >= 64)
        return false;
    const int king = WhiteKingField();
    if (KingDistance(king, checker) <= 1 || !AreOnOneLine(king, checker))
        return false;
    const int sf = Sign(FileOf(checker) - FileOf(king)), sr = Sign(RankOf(checker) - RankOf(king));
    for (int f = m_cWhiteKingFile + sf, r = m_cWhiteKingRank + sr; FieldOf(f, r) != checker; f += sf, r += sr) {
        int8_t figure[2];
        if (FindWhiteFigureMovingToField(f, r, figure))
            return true;
    }
    return false;
}
