// Two tests on the sea-snake pendulum figure: can a black line figure check the white king at
// once, and is pendulum field 1 free of black attacks (the pendulum figure not counted)?
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/sea_snake_records.h"

#include <cstdlib>

namespace {

int Sign(int n) { return (n > 0) - (n < 0); }

// Two fields on one file, rank or diagonal: the fields strictly between them, counted.
int CountBetween(const uint8_t* fields, int a, int b, int* last = nullptr)
{
    const int sf = Sign(FileOf(b) - FileOf(a)), sr = Sign(RankOf(b) - RankOf(a));
    int count = 0;
    for (int f = FileOf(a) + sf, r = RankOf(a) + sr; f != FileOf(b) || r != RankOf(b); f += sf, r += sr)
        if (fields[FieldOf(f, r)]) {
            ++count;
            if (last)
                *last = FieldOf(f, r);
        }
    return count;
}

bool AreCollinear(int a, int b, int c)
{
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(a)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(a));
}

} // namespace

bool TChessboard::CanBlackLineFigureCheckWhiteKing(int8_t q) const
{
    if (q < 0 || q >= 64)
        return false;
    const uint8_t code = m_cFields[q];
    if (!(code & FIGURE_BLACK))
        return false;
    const int k = WhiteKingField(), bk = m_cBlackKingFile + 8 * m_cBlackKingRank;
    const bool bPinned = IsFieldPinnedToBlackKing(FileOf(q), RankOf(q));
    auto mayGo = [&](int g) { return !bPinned || AreCollinear(q, bk, g); };
    // A corner or meeting field g from which the figure would check along an open line.
    auto viaField = [&](int f, int r) {
        if (!IsOnBoard(f, r))
            return false;
        const int g = FieldOf(f, r);
        return CountBetween(m_cFields, q, g) == 0 && CountBetween(m_cFields, g, k) == 0 && !(m_cFields[g] & FIGURE_BLACK) &&
               mayGo(g);
    };
    // On one line with the king: exactly one figure between, a white one, that could step away.
    auto throughOneWhite = [&]() {
        if (KingDistance(q, k) <= 1)
            return false;
        int between = -1;
        if (CountBetween(m_cFields, k, q, &between) != 1 || !(m_cFields[between] & FIGURE_WHITE))
            return false;
        return mayGo(k);
    };
    if (code & FIGURE_ROOK) {
        if (FileOf(q) == FileOf(k) || RankOf(q) == RankOf(k))
            return throughOneWhite();
        return viaField(FileOf(q), RankOf(k)) || viaField(FileOf(k), RankOf(q));
    }
    if (!(code & FIGURE_BISHOP))
        return false;
    const int qs = FileOf(q) + RankOf(q), ks = FileOf(k) + RankOf(k);
    if ((qs & 1) != (ks & 1))
        return false;
    const int qd = FileOf(q) - RankOf(q), kd = FileOf(k) - RankOf(k);
    if (qs == ks || qd == kd)
        return throughOneWhite();
    return viaField((qd + ks) / 2, (ks - qd) / 2) || viaField((qs + kd) / 2, (qs - kd) / 2);
}

bool TChessboard::IsPendulumField1Unattacked()
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context)
        return false;
    const uint8_t f2 = context->m_cSeaSnakePendulumField2, f1 = context->m_cSeaSnakePendulumField1;
    if (f1 >= 64)
        return false;
    const uint8_t figure = context->m_SeaSnake.m_cSeaSnakePendulumFigure;
    uint8_t at = NO_FIELD;
    if (f2 < 64 && m_cFields[f2] == figure)
        at = f2;
    else if (m_cFields[f1] == figure)
        at = f1;
    else
        at = FindSeaSnakePendulumFigure(*this, context->SeaSnakeRecord());
    if (at >= 64 || at == f1)
        return !IsFieldAttackedByBlack(FileOf(f1), RankOf(f1));
    // The figure is taken off for the test: field, counts and white lists come back whole.
    TPositionRestore restore(*this);
    const int index = FigureCountIndex(m_cFields[at]);
    m_cFields[at] = 0;
    if (index >= 0 && m_cFigureCounts[index])
        --m_cFigureCounts[index];
    return !IsFieldAttackedByBlack(FileOf(f1), RankOf(f1));
}
