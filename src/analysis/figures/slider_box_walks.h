// The walks of CountSliderFieldsNextToField, and the same count on the occupied fields as bits:
// the figure replies have the bits at hand, and a bit scan finds a walk's end at once.
#pragma once

#include "board/figures.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

// The walks of a slider toward the box around a target (the target and its neighbours), by the
// target's file and rank offset from the slider: the same for every pair with those offsets, up
// to the edge. Steps first..last of a walk lie in the box (a line crosses it in one stretch);
// the rook's walks come first, then the bishop's.
struct TBoxWalk {
    uint8_t m_cDirection, m_cFirst, m_cLast;
};
// Sixteen bytes, so that an entry's address is a shift of its index.
struct alignas(16) TBoxWalks {
    uint8_t m_cStraight, m_cDiagonal;
    TBoxWalk m_Walks[4];
};

// The offsets as the difference of the fields' 0x88 numbers (file + 16 * rank), so that a
// lookup costs a subtraction: dx + 7 + 16 * (dy + 7).
constexpr int BoxWalksIndex(int field) { return field + (field & 0x38); }

constexpr std::array<TBoxWalks, 240> BuildBoxWalks()
{
    std::array<TBoxWalks, 240> table{};
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy) {
            TBoxWalks& walks = table[dx + 7 + 16 * (dy + 7)];
            int n = 0;
            auto add = [&](int sf, int sr) {
                if (!sf && !sr)
                    return false;
                int first = 1, last = 8;
                for (auto [step, ahead] : {std::pair{sf, dx}, std::pair{sr, dy}}) {
                    if (step == 0) {
                        if (ahead > 1 || ahead < -1)
                            return false;
                        continue;
                    }
                    first = std::max(first, ahead * step - 1);
                    last = std::min(last, ahead * step + 1);
                }
                if (first > last)
                    return false;
                walks.m_Walks[n++] = {static_cast<uint8_t>(DirectionOfSteps(sf, sr)), static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
                return true;
            };
            const int df = (dx > 0) - (dx < 0), dr = (dy > 0) - (dy < 0);
            // The walks the line count has always made: the rook's along the file when the target
            // is at most one file off, along the rank likewise; the bishop's by these offset tests.
            if (dx >= -1 && dx <= 1)
                walks.m_cStraight = static_cast<uint8_t>(walks.m_cStraight + add(0, dr));
            if (dy >= -1 && dy <= 1)
                walks.m_cStraight = static_cast<uint8_t>(walks.m_cStraight + add(df, 0));
            const bool bFirst = dy - dx >= -2 && dy - dx <= 2, bSecond = dy + dx >= -2 && dy + dx <= 2;
            if (df && dr) {
                // Both tests name the same diagonal.
                if (bFirst || bSecond)
                    walks.m_cDiagonal = static_cast<uint8_t>(walks.m_cDiagonal + add(df, dr));
            } else {
                if (bFirst)
                    walks.m_cDiagonal = static_cast<uint8_t>(walks.m_cDiagonal + add(df ? df : dr, dr ? dr : df));
                if (bSecond)
                    walks.m_cDiagonal = static_cast<uint8_t>(walks.m_cDiagonal + add(df ? df : -dr, dr ? dr : -df));
            }
        }
    return table;
}
inline constexpr std::array<TBoxWalks, 240> BOX_WALKS = BuildBoxWalks();

// The walks of a figure on figureField toward the target.
inline const TBoxWalks& BoxWalksToward(uint8_t target, uint8_t figureField)
{
    return BOX_WALKS[BoxWalksIndex(target) - BoxWalksIndex(figureField) + 7 + 16 * 7];
}

// The fields of the walks from a figure field toward a target, by the target and the figure
// field: the rook's walks' fields, the bishop's.
struct TBoxWalkFields {
    uint64_t m_nStraight, m_nDiagonal;
};

constexpr std::array<std::array<TBoxWalkFields, 64>, 64> BuildBoxWalkFields()
{
    std::array<std::array<TBoxWalkFields, 64>, 64> table{};
    for (int target = 0; target < 64; ++target)
        for (int figure = 0; figure < 64; ++figure) {
            const TBoxWalks& walks = BOX_WALKS[BoxWalksIndex(target) - BoxWalksIndex(figure) + 7 + 16 * 7];
            for (int i = 0; i < walks.m_cStraight + walks.m_cDiagonal; ++i) {
                const TBoxWalk& walk = walks.m_Walks[i];
                const int d = walk.m_cDirection;
                uint64_t& fields = i < walks.m_cStraight ? table[target][figure].m_nStraight : table[target][figure].m_nDiagonal;
                for (int k = walk.m_cFirst; k <= walk.m_cLast && k <= RAY_LENGTH[figure][d]; ++k)
                    fields |= uint64_t(1) << (figure + k * DIRECTION_OFFSET[d]);
            }
        }
    return table;
}
inline constexpr std::array<std::array<TBoxWalkFields, 64>, 64> BOX_WALK_FIELDS = BuildBoxWalkFields();

// The walk fields of `fields` (from figureField) with no figure before them on their walk.
[[gnu::always_inline]] inline uint8_t CountOpenWalkFields(uint64_t fields, uint64_t occupied, uint8_t figureField)
{
    const auto& between = FIELDS_BETWEEN[figureField];
    int n = 0;
    for (; fields != 0; fields &= fields - 1)
        n += (between[static_cast<unsigned>(std::countr_zero(fields))] & occupied) == 0;
    return static_cast<uint8_t>(n);
}

// CountSliderFieldsNextToField for a figure with the code on figureField, the board's occupied
// fields given as bits (bit i for field i): a walk's field counts when no figure stands before
// it on the walk.
inline uint8_t CountSliderFieldsNextToFieldOnBits(uint64_t occupied, uint8_t code, uint8_t target, uint8_t figureField)
{
    const TBoxWalkFields& walks = BOX_WALK_FIELDS[target][figureField];
    return CountOpenWalkFields(((code & FIGURE_ROOK) ? walks.m_nStraight : 0) | ((code & FIGURE_BISHOP) ? walks.m_nDiagonal : 0),
                               occupied, figureField);
}

// The same for a figure code the caller knows (a rook's or queen's reply keeps its code): a copy
// per code, which tests only the walks of its lines.
template <uint8_t code>
[[gnu::always_inline]] inline uint8_t CountSliderFieldsNextToFieldOnBits(uint64_t occupied, uint8_t target, uint8_t figureField)
{
    const TBoxWalkFields& walks = BOX_WALK_FIELDS[target][figureField];
    return CountOpenWalkFields(((code & FIGURE_ROOK) ? walks.m_nStraight : 0) | ((code & FIGURE_BISHOP) ? walks.m_nDiagonal : 0),
                               occupied, figureField);
}
