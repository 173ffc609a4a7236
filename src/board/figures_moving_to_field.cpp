// Which figures can step onto a field without capturing (interpositions against a check), and
// the first-figure-on-a-line walkers.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

namespace {

// Pawn step, knights, then the first figure of each diagonal and line. Pins are not considered.
template <bool bBlack>
uint8_t ListFiguresMovingToField(const TChessboard& board, int file, int rank, uint8_t* pairs)
{
    constexpr uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    constexpr int forward = bBlack ? -8 : 8;
    constexpr int doubleStepRank = bBlack ? 4 : 3;
    constexpr int side = bBlack ? 1 : 0;
    const uint8_t* fields = board.m_cFields;
    const uint8_t* counts = board.m_cFigureCounts;
    const int target = file + 8 * rank;
    uint8_t count = 0;
    auto add = [&](int field) {
        pairs[2 * count] = static_cast<uint8_t>(FileOf(field));
        pairs[2 * count + 1] = static_cast<uint8_t>(RankOf(field));
        ++count;
    };

    // Only the exact pawn code steps; a pawn behind the field steps toward it.
    const int behind = target - forward;
    if (behind >= 0 && behind < 64) {
        if (fields[behind] == (colour | FIGURE_PAWN))
            add(behind);
        else if (rank == doubleStepRank && fields[behind] == 0 && fields[behind - forward] == (colour | FIGURE_PAWN))
            add(behind - forward);
    }
    if (counts[COUNT_WHITE_KNIGHTS + side]) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[target];
        for (int i = 0; i < row.m_cCount; ++i)
            if (fields[target + row.m_cOffsets[i]] == (colour | FIGURE_KNIGHT))
                add(target + row.m_cOffsets[i]);
    }
    ForEachFirstSliderOnRays(fields, counts, side, colour, target, add);
    return count;
}

bool IsFirstOnLine(const uint8_t* fields, int file, int rank, int fileStep, int rankStep, uint8_t mask)
{
    if (fileStep == 0 && rankStep == 0)
        return false;
    for (file += fileStep, rank += rankStep; file >= 0 && file < 8 && rank >= 0 && rank < 8; file += fileStep, rank += rankStep)
        if (const uint8_t code = fields[file + 8 * rank])
            return (code & mask) == mask;
    return false;
}

} // namespace

uint8_t TChessboard::ListBlackFiguresMovingToField(int file, int rank, uint8_t* pairs) const
{
    return ListFiguresMovingToField<true>(*this, file, rank, pairs);
}

uint8_t TChessboard::ListWhiteFiguresMovingToField(int file, int rank, uint8_t* pairs) const
{
    if (!m_bWhiteFigureListsValid)
        return ListFiguresMovingToField<false>(*this, file, rank, pairs);
    // With exact lists the sliders are taken from them; pawns and knights as in the scan.
    const uint8_t* fields = m_cFields;
    const uint8_t* counts = m_cFigureCounts;
    const int target = file + 8 * rank;
    uint8_t count = 0;
    auto add = [&](int field) {
        pairs[2 * count] = static_cast<uint8_t>(FileOf(field));
        pairs[2 * count + 1] = static_cast<uint8_t>(RankOf(field));
        ++count;
    };
    if (target >= 8) {
        if (fields[target - 8] == WHITE_PAWN)
            add(target - 8);
        else if (rank == 3 && fields[target - 8] == 0 && fields[target - 16] == WHITE_PAWN)
            add(target - 16);
    }
    if (counts[COUNT_WHITE_KNIGHTS]) {
        const TKnightOffsets& row = KNIGHT_OFFSETS[target];
        for (int i = 0; i < row.m_cCount; ++i)
            if (fields[target + row.m_cOffsets[i]] == WHITE_KNIGHT)
                add(target + row.m_cOffsets[i]);
    }
    auto offer = [&](uint8_t field, bool straight, bool diagonal) {
        if (field >= 64 || field == target)
            return;
        const int d = DirectionBetween(target, field);
        if (d < 0 || !(IsDiagonalDirection(d) ? diagonal : straight))
            return;
        if (IsLineEmptyBetween(fields, field, target))
            add(field);
    };
    if (counts[COUNT_WHITE_QUEENS])
        offer(m_cWhiteQueen, true, true);
    for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
        offer(m_cWhiteRooks[i], true, false);
    for (int i = 0; i < counts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
        offer(m_cWhiteBishops[i], false, true);
    return count;
}

bool TChessboard::IsBlackRookOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const
{
    return IsFirstOnLine(m_cFields, file, rank, fileStep, rankStep, BLACK_ROOK);
}

bool TChessboard::IsBlackBishopOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const
{
    return IsFirstOnLine(m_cFields, file, rank, fileStep, rankStep, BLACK_BISHOP);
}
