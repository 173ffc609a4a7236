// Black-king zone tests of the surrounded-king rule: who guards the king's neighbourhood, and
// how the White queen gets into it along a line.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "heuristics/probes/probes_internal.h"

#include <cstdlib>

namespace {

// The queen's route to the target arriving along the target's file (bFile) or rank. Coordinates
// (u, v): u the coordinate the arrival line keeps (the file for bFile), v the other one.
template <bool bFile>
bool CanQueenArriveAlongLine(const TChessboard& board, int tu, int tv, int queen)
{
    auto fieldAt = [](int u, int v) { return bFile ? FieldOf(u, v) : FieldOf(v, u); };
    const uint8_t* fields = board.m_cFields;
    const int qu = bFile ? FileOf(queen) : RankOf(queen), qv = bFile ? RankOf(queen) : FileOf(queen);
    const int target = fieldAt(tu, tv);
    uint8_t attacker;
    if (qu == tu) {
        // Along the line itself: exactly one figure between, White or safely taken.
        const int step = tv > qv ? 1 : -1;
        int figure = -1, count = 0;
        for (int v = qv + step; v != tv; v += step)
            if (fields[fieldAt(qu, v)]) {
                ++count;
                figure = fieldAt(qu, v);
            }
        if (count != 1)
            return false;
        if (fields[figure] & FIGURE_WHITE)
            return true;
        if (IsWhiteFigureHeldByPin(board, queen, figure))
            return false;
        return !board.FindBlackAttackerOfField(FileOf(figure), RankOf(figure), &attacker);
    }
    // The corner on the queen's own line.
    const int c1 = fieldAt(tu, qv);
    if (IsLineEmptyBetween(fields, queen, c1) && IsLineEmptyBetween(fields, c1, target) && !(fields[c1] & FIGURE_WHITE) &&
        !IsWhiteFigureHeldByPin(board, queen, c1) && !board.FindBlackAttackerOfField(FileOf(c1), RankOf(c1), &attacker))
        return true;
    // The diagonal corners, without a pin check.
    const int n = std::abs(qu - tu);
    for (const int v : {qv + n, qv - n}) {
        if (v < 0 || v > 7)
            continue;
        const int c = fieldAt(tu, v);
        if (IsLineEmptyBetween(fields, queen, c) && IsLineEmptyBetween(fields, c, target) && !(fields[c] & FIGURE_WHITE) &&
            !board.FindBlackAttackerOfFieldInclKing(FileOf(c), RankOf(c), &attacker))
            return true;
    }
    return false;
}

} // namespace

uint8_t TChessboard::CountBlackGuardsOfBlackKingZone() const
{
    int count = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        uint8_t guards[16];
        const uint8_t n = ListBlackAttackersOfFieldLegal(FileOf(neighbour), RankOf(neighbour), guards);
        for (int i = 0; i < n; ++i)
            if (!IsBlackPawnFigure(m_cFields[guards[i] & 63]))
                ++count;
    }
    return static_cast<uint8_t>(count);
}

bool TChessboard::CanWhiteQueenReachFieldAlongFile(uint8_t targetFile, uint8_t targetRank, uint8_t queen) const
{
    return queen < 64 && targetFile < 8 && targetRank < 8 && CanQueenArriveAlongLine<true>(*this, targetFile, targetRank, queen);
}

bool TChessboard::CanWhiteQueenReachFieldAlongRank(uint8_t targetFile, uint8_t targetRank, uint8_t queen) const
{
    return queen < 64 && targetFile < 8 && targetRank < 8 && CanQueenArriveAlongLine<false>(*this, targetRank, targetFile, queen);
}
