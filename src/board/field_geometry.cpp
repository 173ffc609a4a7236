// Small answers about fields and lines.
#include "board/field_geometry.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Both ends are excluded and may come in either order; equal ends leave nothing between them.
bool IsStrictlyBetween(int value, int a, int b) { return a < b ? a < value && value < b : b < value && value < a; }

int Sign(int value) { return (value > 0) - (value < 0); }

bool AreOnOneDiagonal(int a, int b)
{
    return std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

} // namespace

bool IsFieldBetween(uint8_t field, uint8_t end1, uint8_t end2)
{
    if (RankOf(end1) == RankOf(end2))
        return RankOf(field) == RankOf(end1) && IsStrictlyBetween(FileOf(field), FileOf(end1), FileOf(end2));
    if (FileOf(end1) == FileOf(end2))
        return FileOf(field) == FileOf(end1) && IsStrictlyBetween(RankOf(field), RankOf(end1), RankOf(end2));
    // Fields on one diagonal with both ends lie on the line through the ends, since the crossing
    // diagonals of two such ends never meet. The file alone then settles the order.
    if (!AreOnOneDiagonal(end1, end2) || !AreOnOneDiagonal(field, end1) || !AreOnOneDiagonal(field, end2))
        return false;
    return IsStrictlyBetween(FileOf(field), FileOf(end1), FileOf(end2));
}

bool AreFieldsOnOneDiagonal(uint8_t field, uint16_t pair)
{
    // Both differences must divide by the same step. Field 27 with 18 and 36 gives 9 and -9 and
    // passes; with 18 and 34 it gives 9 and -7 and fails.
    const int d1 = static_cast<int8_t>(field - (pair & 0xFF));
    const int d2 = static_cast<int8_t>(field - (pair >> 8));
    if (d1 % 9 == 0 && d2 % 9 == 0)
        return true;
    return d1 % 7 == 0 && d2 % 7 == 0;
}

bool TChessboard::IsFieldBetweenBlackKingAndWhiteSlider(uint8_t field) const
{
    const int king = BlackKingField();
    const int d = DirectionBetween(field, king);
    if (d < 0)
        return false;
    // The king is known to lie on this line, so the walk needs no edge test.
    const int step = DIRECTION_OFFSET[d];
    for (int s = field + step; s != king; s += step)
        if (m_cFields[s])
            return false;
    const int away = OPPOSITE_DIRECTION[d];
    const uint8_t mask = IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK;
    int s = field;
    for (int n = RAY_LENGTH[field][away]; n > 0; --n) {
        s += DIRECTION_OFFSET[away];
        // Only the first figure behind the field counts. The result exceeds FIGURE_WHITE only when
        // the white bit and at least one further bit of the mask are set, so a black figure there
        // answers false.
        if (const uint8_t code = m_cFields[s])
            return (code & mask) > FIGURE_WHITE;
    }
    return false;
}

// Of the move only the target is read, and the fields are taken as they stand: a figure still on
// its start field blocks lines like any other.
bool IsBlackSliderBehindFieldFromMoveTarget(const uint8_t* fields, const TMove& move, uint8_t field)
{
    const int target = move.m_cTo;
    if (field == target)
        return false;
    const int d = DirectionBetween(target, field);
    if (d < 0 || !IsLineEmptyBetween(fields, target, field))
        return false;
    const uint8_t mask = IsDiagonalDirection(d) ? BLACK_BISHOP : BLACK_ROOK;
    int s = field;
    for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
        s += DIRECTION_OFFSET[d];
        if (const uint8_t code = fields[s])
            return (code & mask) == mask;
    }
    return false;
}

bool IsFieldOnTwoBlackSliderLines(const TChessboard& board, const TMove& move)
{
    const int target = move.m_cTo;
    const uint8_t* fields = board.m_cFields;
    if (fields[target] & FIGURE_BLACK)
        return false;
    int recorded[8];
    int count = 0;
    for (int d = 0; d < 8; ++d) {
        const uint8_t mask = IsDiagonalDirection(d) ? BLACK_BISHOP : BLACK_ROOK;
        int s = target;
        for (int n = RAY_LENGTH[target][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (const uint8_t code = fields[s]) {
                // The field next to the target on the far side, where the line goes on.
                const int opposite = OPPOSITE_DIRECTION[d];
                // On the edge a line may have no field beyond the target; its slider is then not
                // recorded.
                if ((code & mask) == mask && RAY_LENGTH[target][opposite] > 0)
                    recorded[count++] = target + DIRECTION_OFFSET[opposite];
                break;
            }
        }
    }
    // One line through the target has just two directions, so three sliders cannot share it.
    if (count >= 3)
        return true;
    if (count < 2)
        return false;
    // Two sliders facing each other across the target share one line. With target 27, sliders on
    // its rank at 24 and 31 record 28 and 26, which gives false; sliders at 24 and 45 record 28
    // and 18, which gives true.
    const int c = recorded[0], e = recorded[1];
    if ((FileOf(c) == FileOf(e) && FileOf(c) == FileOf(target)) || (RankOf(c) == RankOf(e) && RankOf(c) == RankOf(target)))
        return false;
    if (AreOnOneDiagonal(c, e) && AreOnOneDiagonal(c, target) && AreOnOneDiagonal(e, target))
        return false;
    return true;
}

// The first leg runs along a rank or file and the second along a diagonal. With the king on file
// 4, rank 7 and the start on file 4, rank 4, the candidates are files 1 and 7 of rank 4.
bool CanReachFieldViaDiagonalCheckField(const TChessboard& board, uint8_t start, uint8_t target)
{
    const uint8_t* fields = board.m_cFields;
    const int kingFile = board.m_cBlackKingFile, kingRank = board.m_cBlackKingRank;
    const bool onFile = FileOf(start) == kingFile;
    if (!onFile && RankOf(start) != kingRank)
        return false;
    for (int i = 0; i < 8; ++i) {
        // X on the start's rank (king's file) or file (king's rank), on a diagonal through the king.
        const int x = onFile ? FieldOf(i, RankOf(start)) : FieldOf(FileOf(start), i);
        if (!AreOnOneDiagonal(x, FieldOf(kingFile, kingRank)) || !AreOnOneDiagonal(x, target))
            continue;
        if (x != start && !IsLineEmptyBetween(fields, x, start))
            continue;
        // When X is the target itself, the first leg already arrives and there is no second line
        // to test.
        if (x != target && !IsLineEmptyBetween(fields, x, target))
            continue;
        return true;
    }
    return false;
}

// The board is changed during the call, and `field` must be empty beforehand because it is set to
// 0 at the end, not to its former code. The ends are not tested, so adjacent or equal ends count
// as free.
bool TChessboard::IsLineFreeWithFigurePlaced(int fromFile, int fromRank, int toFile, int toRank, uint8_t code,
                                             uint8_t field)
{
    m_cFields[field] = code;
    const int fileStep = Sign(toFile - fromFile), rankStep = Sign(toRank - fromRank);
    bool free = true;
    // Ends off one line never meet: the walk stops at the edge and answers false.
    for (int f = fromFile + fileStep, r = fromRank + rankStep; f != toFile || r != toRank; f += fileStep, r += rankStep)
        if (f < 0 || f > 7 || r < 0 || r > 7 || m_cFields[f + 8 * r]) {
            free = false;
            // Leaving by break, not return, lets the placed figure be taken off again.
            break;
        }
    m_cFields[field] = 0;
    return free;
}

bool IsBlackRookOrQueenOnListedField(const uint8_t* fields, uint8_t count, const uint8_t* list)
{
    for (int i = 0; i < count; ++i)
        if ((fields[list[i]] & BLACK_ROOK) == BLACK_ROOK)
            return true;
    return false;
}

// Collects the fields one king step from both a and b, which exist without a or b themselves
// counting only at a distance of two. At another distance the set is left empty.
uint8_t GetKingStepFieldsBetween(uint8_t a, uint8_t b, TSmallFieldSet& out)
{
    out.Clear();
    const int af = FileOf(a), ar = RankOf(a), bf = FileOf(b), br = RankOf(b);
    const int df = std::abs(af - bf), dr = std::abs(ar - br);
    if (std::max(df, dr) != 2)
        return 0;
    // Drops fields off the board: for fields 0 and 2 the candidates are 9, 1 and one below the
    // first rank, so two remain.
    auto put = [&](int f, int r) {
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            out.Add(FieldOf(f, r));
    };
    const int mf = (af + bf) / 2, mr = (ar + br) / 2;
    if (df == 2 && dr == 2) {
        put(mf, mr);
    } else if (df == 2 && dr == 1) {
        // The middle file touches both ends, but only on the two ranks the ends stand on; a third
        // rank would be two steps from one of them.
        put(mf, ar);
        put(mf, br);
    } else if (df == 2) {
        put(mf, ar + 1);
        put(mf, ar);
        put(mf, ar - 1);
    } else if (df == 1) {
        put(af, mr);
        put(bf, mr);
    } else {
        put(af - 1, mr);
        put(af, mr);
        put(af + 1, mr);
    }
    return out.m_cCount;
}
