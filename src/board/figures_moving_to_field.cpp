// Which figures can step onto a field without capturing (interpositions against a check), and
// the first-figure-on-a-line walkers.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <bit>

namespace {

// The knight list reads its jumps as a set, lowest field first: that is the jump table's order
// only while each row's offsets rise.
static_assert([] {
    for (const TKnightOffsets& row : KNIGHT_OFFSETS)
        for (int i = 1; i < row.m_cCount; ++i)
            if (row.m_cOffsets[i] <= row.m_cOffsets[i - 1])
                return false;
    return true;
}());

// Pawn step, knights, then the first figure of each diagonal and line. Pins are not considered.
// bFromLists: the white sliders are taken from the exact figure lists instead of the rays.
template <bool bBlack, bool bFromLists>
uint8_t ListFiguresMovingToField(const TChessboard& board, int file, int rank, uint8_t* pairs)
{
    static_assert(!(bBlack && bFromLists), "only White keeps figure lists");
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
    // The knights a jump away as one set, lowest field first: the jumps' order, as the offsets
    // rise, with no test per jump.
    if (counts[COUNT_WHITE_KNIGHTS + side])
        for (uint64_t knights = FieldsWithCode(fields, colour | FIGURE_KNIGHT) & KNIGHT_JUMP_FIELDS[target]; knights;
             knights &= knights - 1)
            add(std::countr_zero(knights));
    if constexpr (bFromLists) {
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
            offer(board.m_cWhiteQueen, true, true);
        for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            offer(board.m_cWhiteRooks[i], true, false);
        for (int i = 0; i < counts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            offer(board.m_cWhiteBishops[i], false, true);
    } else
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

uint8_t TChessboard::ListBlackFiguresReachingField(int file, int rank, uint8_t* pairs) const
{
    return ListFiguresMovingToField<true, false>(*this, file, rank, pairs);
}

uint8_t TChessboard::ListWhiteFiguresReachingField(int file, int rank, uint8_t* pairs) const
{
    if (m_bWhiteFigureListsValid)
        return ListFiguresMovingToField<false, true>(*this, file, rank, pairs);
    return ListFiguresMovingToField<false, false>(*this, file, rank, pairs);
}

bool TChessboard::IsBlackRookOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const
{
    return IsFirstOnLine(m_cFields, file, rank, fileStep, rankStep, BLACK_ROOK);
}

bool TChessboard::IsBlackBishopOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const
{
    return IsFirstOnLine(m_cFields, file, rank, fileStep, rankStep, BLACK_BISHOP);
}
