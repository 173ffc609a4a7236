// Black's attack on a field reads only the fields on the field's eight lines and its knight
// jumps (and the king beside it, which stands on a line): where a reply changes none of them,
// the node's answer holds after the reply too, and the filter need not ask the board again.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

constexpr std::array<uint64_t, 64> BuildAttackReach()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field) {
        for (int d = 0; d < 8; ++d)
            table[field] |= RAY_FIELDS[field][d];
        for (int i = 0; i < KNIGHT_OFFSETS[field].m_cCount; ++i)
            table[field] |= uint64_t(1) << (field + KNIGHT_OFFSETS[field].m_cOffsets[i]);
    }
    return table;
}
inline constexpr std::array<uint64_t, 64> ATTACK_REACH = BuildAttackReach();

// The part of that reach on a board with the given occupied fields: each line up to its first
// figure (the whole line when it is open), and the knight jumps. A change outside it leaves the
// first figure of every line where it was, so the answer stays.
inline uint64_t AttackReachOn(uint64_t occupied, int field)
{
    uint64_t reach = ATTACK_REACH[field];
    // The eight rays written out: with its direction a constant, each takes its bit scan in line.
    auto cut = [&]<int... D>(std::integer_sequence<int, D...>) __attribute__((always_inline)) {
        auto ray = [&](int d) __attribute__((always_inline)) {
            const uint64_t blockers = occupied & RAY_FIELDS[field][d];
            if (blockers)
                reach &= ~RAY_FIELDS[NearestOnRay(blockers, d)][d];
        };
        (ray(D), ...);
    };
    cut(std::make_integer_sequence<int, 8>{});
    return reach;
}

// The fields a Black reply touched, from the move alone: its from and to fields, except where
// castling moves the rook or en passant takes a pawn beside the to field.
inline uint64_t ReplyChangedFields(const uint8_t* node, const uint8_t* after, int from, int to)
{
    const uint8_t type = node[from] & FIGURE_TYPE_MASK;
    const bool bCastling = type == FIGURE_KING && (to - from == 2 || from - to == 2);
    const bool bEnPassant = type == FIGURE_PAWN && node[to] == 0 && ((to - from) & 7) != 0;
    if (bCastling || bEnPassant)
        return ChangedFields(node, after);
    return (uint64_t(1) << from) | (uint64_t(1) << to);
}

// Black's attack on the field after a reply that moved one figure from `from` to `to` and
// changed no other field, where Black did not attack it before (`occupied`: the fields after the
// reply): only the figure on its new field, or a line figure behind its old one, can attack it
// now. IsFieldAttackedByBlackOn's answer there, without the walk of every line.
[[gnu::always_inline]] inline bool IsAttackedAfterMoveFromNo(const TChessboard& after, uint64_t occupied, int field, int from, int to)
{
    const uint8_t* fields = after.m_cFields;
    const uint8_t code = fields[to];
    const uint64_t toBit = uint64_t(1) << to;
    // The pawn, knight and king tests read the figure on the new field alone; the pawn's two
    // fields and the king's step fields are those the test reads beside the field.
    if ((code & BLACK_PAWN) == BLACK_PAWN) {
        if (RankOf(field) <= 5 && ((to == field + 7 && FileOf(field) > 0) || (to == field + 9 && FileOf(field) < 7)))
            return true;
    } else if (code == BLACK_KNIGHT) {
        if (KNIGHT_JUMP_FIELDS[field] & toBit)
            return true;
    } else if ((code & BLACK_KING) == BLACK_KING) {
        if (std::abs(after.m_cBlackKingFile - FileOf(field)) <= 1 && std::abs(after.m_cBlackKingRank - RankOf(field)) <= 1)
            return true;
    }
    // A line figure on the new field with nothing between.
    const int toLine = DIRECTION_BETWEEN[field][to];
    if (toLine >= 0 && (FIELDS_BETWEEN[field][to] & occupied) == 0) {
        const uint8_t mask = IsDiagonalDirection(toLine) ? BLACK_BISHOP : BLACK_ROOK;
        if ((code & mask) == mask)
            return true;
    }
    // The first figure behind the old field, on its line from the field.
    const int fromLine = DIRECTION_BETWEEN[field][from];
    if (fromLine < 0)
        return false;
    const uint64_t onRay = occupied & RAY_FIELDS[field][fromLine];
    if (onRay == 0)
        return false;
    const uint8_t mask = IsDiagonalDirection(fromLine) ? BLACK_BISHOP : BLACK_ROOK;
    return (fields[NearestOnRay(onRay, fromLine)] & mask) == mask;
}
