// Controlled-field sets: the fields one figure controls (pins taken into account), a set sorted
// by distance from a field, and the inner fields of a figure code.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// A full set takes no more: a queen in the open controls up to 27 fields, the set holds 23.
void AddIfRoom(TSmallFieldSet& set, int field)
{
    if (set.m_cCount < sizeof(set.m_cFields) || set.Contains(static_cast<uint8_t>(field)))
        set.Add(static_cast<uint8_t>(field));
}

bool IsHeldByPin(const TChessboard& board, bool bWhite, int from, int to)
{
    return bWhite ? IsWhiteFigureHeldByPin(board, from, to) : IsBlackFigureHeldByPin(board, from, to);
}

} // namespace

void TChessboard::AddFieldsControlledByFigure(uint8_t field, TSmallFieldSet& set) const
{
    const uint8_t code = m_cFields[field];
    if (!code)
        return;
    const bool bWhite = (code & FIGURE_WHITE) != 0;
    const int file = FileOf(field), rank = RankOf(field);
    auto walk = [&](int fileStep, int rankStep) {
        for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
            AddIfRoom(set, FieldOf(f, r));
            if (m_cFields[FieldOf(f, r)])
                return;
        }
    };
    // A direction is open when its first step keeps the figure on its pin line (if any).
    auto free = [&](int fileStep, int rankStep) {
        const int f = file + fileStep, r = rank + rankStep;
        return !IsOnBoard(f, r) || !IsHeldByPin(*this, bWhite, field, FieldOf(f, r));
    };
    const uint8_t type = code & FIGURE_TYPE_MASK;
    if (type == FIGURE_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        if (IsHeldByPin(*this, bWhite, field, field + jumps.m_cOffsets[0]))
            return;
        for (int i = 0; i < jumps.m_cCount; ++i)
            AddIfRoom(set, field + jumps.m_cOffsets[i]);
        return;
    }
    if (type == FIGURE_KING) {
        for (const uint8_t neighbour : KING_NEIGHBOURS[field])
            AddIfRoom(set, neighbour);
        return;
    }
    if (type == FIGURE_PAWN) {
        const int forward = bWhite ? 1 : -1;
        if (!IsOnBoard(file, rank + forward))
            return;
        for (const int df : {-1, 1}) {
            const int target = FieldOf(file + df, rank + forward);
            if (IsOnBoard(file + df, rank + forward) && !IsHeldByPin(*this, bWhite, field, target))
                AddIfRoom(set, target);
        }
        return;
    }
    if (type & FIGURE_ROOK) {
        // An axis is open or closed as a whole: both its directions lie on one line.
        const bool bHorizontal = (IsOnBoard(file - 1, rank) ? free(-1, 0) : free(1, 0));
        if (bHorizontal) {
            walk(-1, 0);
            walk(1, 0);
        }
        const bool bVertical = (IsOnBoard(file, rank - 1) ? free(0, -1) : free(0, 1));
        if (bVertical) {
            walk(0, -1);
            walk(0, 1);
        }
    }
    if (type & FIGURE_BISHOP) {
        constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto& step : steps)
            if (free(step[0], step[1]))
                walk(step[0], step[1]);
    }
}

void SortFieldsByDistance(TSmallFieldSet& set, uint8_t field)
{
    // Stable by king distance, then by the sum of file and rank distances.
    const int file = FileOf(field), rank = RankOf(field);
    auto key = [&](uint8_t s) {
        const int d = std::abs(FileOf(s) - file), r = std::abs(RankOf(s) - rank);
        return 16 * std::max(d, r) + d + r;
    };
    TSmallFieldSet sorted;
    sorted.Clear();
    for (int k = 0; k < 128 && sorted.m_cCount < set.m_cCount; ++k)
        for (int i = 0; i < set.m_cCount; ++i)
            if (key(set.m_cFields[i]) == k && !sorted.Contains(set.m_cFields[i]))
                sorted.Add(set.m_cFields[i]);
    for (int i = 0; i < sorted.m_cCount; ++i)
        set.m_cFields[i] = sorted.m_cFields[i];
}

void CollectInnerFieldsOfFigure(const uint8_t fields[64], TFieldSet& set, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (fields[s] == code && FileOf(s) >= 1 && FileOf(s) <= 6 && RankOf(s) >= 1 && RankOf(s) <= 6)
            set.Add(static_cast<uint8_t>(s));
}
