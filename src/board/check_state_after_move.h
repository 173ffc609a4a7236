// The check state of the opponent's king after a move, shared by the two make-move routines:
// defined here so that each routine gets its own inlined copy (it runs once per move made).
#pragma once

#include "board/chessboard.h"
#include "board/tables.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace check_state {

// The checker list after one more checking field: the first one, or 64 for a second.
constexpr int AddChecker(int checker, int field)
{
    if (field < 0 || checker == field)
        return checker;
    return checker < 0 ? field : 64;
}

// The first figure beyond 'through' seen from the king, when it is one of the moving side's
// sliders of the line's kind other than the moved figure (on 'to'); -1 otherwise.
template <bool bWhiteMoved>
[[gnu::always_inline]] inline int DiscoveredChecker(const uint8_t* fields, const uint8_t* counts, int king, int through, int to)
{
    const int d = DIRECTION_BETWEEN[king][through];
    if (d < 0)
        return -1;
    constexpr int ownQueens = bWhiteMoved ? COUNT_WHITE_QUEENS : COUNT_BLACK_QUEENS;
    const bool bStraight = !IsDiagonalDirection(d);
    if (counts[ownQueens] + counts[bStraight ? (bWhiteMoved ? COUNT_WHITE_ROOKS : COUNT_BLACK_ROOKS)
                                             : (bWhiteMoved ? COUNT_WHITE_BISHOPS : COUNT_BLACK_BISHOPS)] ==
        0)
        return -1;
    const uint8_t mask = bStraight ? (bWhiteMoved ? 0x48 : 0x88) : (bWhiteMoved ? 0x44 : 0x84);
    const int step = DIRECTION_OFFSET[d];
    int s = king;
    for (int left = RAY_LENGTH[king][d]; left > 0; --left) {
        s += step;
        if (const uint8_t code = fields[s])
            return (code & mask) == mask && s != to ? s : -1;
    }
    return -1;
}

// The fields a black pawn on each field gives check to: the rank below, one file aside.
constexpr std::array<uint64_t, 64> BuildBlackPawnCheckFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 8; field < 64; ++field)
        for (int side : {-1, 1})
            if (FileOf(field) + side >= 0 && FileOf(field) + side < 8)
                table[field] |= uint64_t{1} << (field - 8 + side);
    return table;
}
inline constexpr std::array<uint64_t, 64> BLACK_PAWN_CHECK_FIELDS = BuildBlackPawnCheckFields();

// The moving side has no queen, rook or bishop by the counts: then nothing it moves away can
// open a line. One word read for the three counts of its colour.
template <bool bWhiteMoved>
inline bool HasNoSliders(const uint8_t* counts)
{
    static_assert(COUNT_WHITE_QUEENS == 0 && COUNT_BLACK_QUEENS == 1 && COUNT_WHITE_ROOKS == 2 && COUNT_BLACK_ROOKS == 3 &&
                  COUNT_WHITE_BISHOPS == 4 && COUNT_BLACK_BISHOPS == 5);
    constexpr uint64_t mask = bWhiteMoved ? 0x0000'00FF'00FF'00FFull : 0x0000'FF00'FF00'FF00ull;
    uint64_t word;
    std::memcpy(&word, counts, sizeof(word));
    return (word & mask) == 0;
}

// Every field strictly between the king and the field on the ray d is empty.
[[gnu::always_inline]] inline bool IsRayOpenTo(const uint8_t* fields, int king, int d, int field)
{
    const int step = DIRECTION_OFFSET[d];
    for (int s = king + step; s != field; s += step)
        if (fields[s])
            return false;
    return true;
}

} // namespace check_state

// Always inlined: the black routine calls it twice, and the call's register saves cost as much
// as the common case's work.
template <bool bWhiteMoved, bool bLinesShut>
[[gnu::always_inline]] inline void TChessboard::UpdateCheckStateAfterMove(uint8_t from, uint8_t to, bool bEnPassant, bool bKingMoved,
                                                                          int movedCode)
{
    using namespace check_state;
    // White's quiet king copy stores the state once, on each way out: a -1 stored first is
    // stored again, as the compiler cannot keep the byte apart from the fields read in between.
    // So do the copies for lines kept shut, which read no field after the moved man's own
    // check. The other copies keep the first store: without it their code came out longer.
    int8_t& check = bWhiteMoved ? m_cBlackKingCheck : m_cWhiteKingCheck;
    const bool bStoreOnExit = (bWhiteMoved && bKingMoved) || bLinesShut;
    if (!bStoreOnExit)
        check = -1;
    // A king step (no castling) of a side without sliders gives no check: the bare king's moves.
    if (bKingMoved && static_cast<unsigned>(FileOf(to) - FileOf(from) + 1) <= 2u && HasNoSliders<bWhiteMoved>(m_cFigureCounts)) {
        if (bStoreOnExit)
            check = -1;
        return;
    }
    // Read as bytes: a negative value sets the high bit, so one test finds both on the board, and
    // the field needs no sign extension.
    const uint8_t kingFile = static_cast<uint8_t>(bWhiteMoved ? m_cBlackKingFile : m_cWhiteKingFile);
    const uint8_t kingRank = static_cast<uint8_t>(bWhiteMoved ? m_cBlackKingRank : m_cWhiteKingRank);
    if ((kingFile | kingRank) > 7) {
        if (bStoreOnExit)
            check = -1;
        return;
    }
    const int king = kingFile + 8 * kingRank;
    const uint8_t* const fields = m_cFields;

    // The moved figure's own check first, then what its leaving opens. A known king move skips
    // the field's code; the kinds are told apart by tests, pawns first, then the sliders: a
    // compare or two each, where a jump table's dispatch cost more than the common case's work.
    int checker = -1;
    const uint8_t code = bKingMoved ? FIGURE_KING : movedCode >= 0 ? static_cast<uint8_t>(movedCode) : fields[to];
    const uint8_t type = code & FIGURE_TYPE_MASK;
    constexpr uint32_t SLIDERS = 1u << FIGURE_BISHOP | 1u << FIGURE_ROOK | 1u << FIGURE_QUEEN;
    if (type == FIGURE_PAWN) {
        // Black's pawn moves are most of its quiet replies: one bit of a table, as for knights.
        if constexpr (bWhiteMoved) {
            if (kingRank == RankOf(to) + 1 && std::abs(FileOf(to) - kingFile) == 1)
                checker = to;
        } else if ((BLACK_PAWN_CHECK_FIELDS[to & 63] >> king) & 1) {
            checker = to;
        }
        if (bEnPassant)
            checker = AddChecker(checker, DiscoveredChecker<bWhiteMoved>(fields, m_cFigureCounts, king,
                                                                         FieldOf(FileOf(to), RankOf(from)), to));
        // A black pawn's step on the king's file, the king's only line through the field left,
        // keeps that file closed: the walk below would find a slider on it only where the king
        // already stood in check. Asked where the caller knows the figure (the quiet copies).
        if (!bWhiteMoved && movedCode >= 0 && !bEnPassant && kingFile == FileOf(from) && to + 8 == from) {
            check = static_cast<int8_t>(checker);
            return;
        }
    } else if ((SLIDERS >> type) & 1) {
        const int d = DIRECTION_BETWEEN[king][to];
        // The figure's own kind of line: bishop bit for diagonals, rook bit for the others.
        if (d >= 0 && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)) && IsRayOpenTo(fields, king, d, to))
            checker = to;
    } else if (type == FIGURE_KNIGHT) {
        // One bit of the jump table, where the file and rank distances cost two abs and a multiply:
        // knights make most of the quiet figure moves of the forced-mate searches.
        if ((KNIGHT_JUMP_FIELDS[to & 63] >> king) & 1)
            checker = to;
    } else if (type == FIGURE_KING) {
        // More than one file apart, in one unsigned comparison: only castling moves so far.
        if (static_cast<unsigned>(FileOf(to) - FileOf(from) + 1) > 2u) {
            const int rook = (FileOf(to) == 6 ? 5 : 3) + 8 * RankOf(to);
            const int d = DIRECTION_BETWEEN[king][rook];
            if (d >= 0 && !IsDiagonalDirection(d) && IsRayOpenTo(fields, king, d, rook))
                checker = rook;
        }
    }
    if constexpr (bLinesShut)
        check = static_cast<int8_t>(checker);
    else
        check = static_cast<int8_t>(AddChecker(checker, DiscoveredChecker<bWhiteMoved>(fields, m_cFigureCounts, king, from, to)));
}
