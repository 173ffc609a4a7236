// The check state of the opponent's king after a move, shared by the two make-move routines:
// defined here so that each routine gets its own inlined copy (it runs once per move made).
#pragma once

#include "board/chessboard.h"
#include "board/tables.h"

#include <cstdint>
#include <cstdlib>

template <bool bWhiteMoved>
inline void TChessboard::UpdateCheckStateAfterMove(uint8_t from, uint8_t to, bool bEnPassant)
{
    int8_t& check = bWhiteMoved ? m_cBlackKingCheck : m_cWhiteKingCheck;
    check = -1;
    const int kingFile = bWhiteMoved ? m_cBlackKingFile : m_cWhiteKingFile;
    const int kingRank = bWhiteMoved ? m_cBlackKingRank : m_cWhiteKingRank;
    if (kingFile < 0 || kingFile > 7 || kingRank < 0 || kingRank > 7)
        return;
    constexpr uint8_t diagonalMask = bWhiteMoved ? 0x44 : 0x84;
    constexpr uint8_t straightMask = bWhiteMoved ? 0x48 : 0x88;
    constexpr int ownQueens = bWhiteMoved ? COUNT_WHITE_QUEENS : COUNT_BLACK_QUEENS;
    constexpr int ownRooks = bWhiteMoved ? COUNT_WHITE_ROOKS : COUNT_BLACK_ROOKS;
    constexpr int ownBishops = bWhiteMoved ? COUNT_WHITE_BISHOPS : COUNT_BLACK_BISHOPS;
    const int kingField = kingFile + 8 * kingRank;
    const uint8_t* const fields = m_cFields;
    // Kept in a register and stored once: the record's bytes alias everything.
    int checker = -1;
    auto addChecker = [&checker](int field) {
        if (checker == -1)
            checker = field;
        else if (checker != field)
            checker = 64;
    };
    // Every field strictly between the king and the field on the ray d is empty.
    auto isLineOpen = [fields, kingField](int d, int field) {
        const int step = DIRECTION_OFFSET[d];
        for (int s = kingField + step; s != field; s += step)
            if (fields[s])
                return false;
        return true;
    };
    // The first figure beyond 'through' seen from the king, when it is one of the moving side's
    // sliders of the line's kind other than the moved figure.
    auto scanDiscovered = [&](int through) {
        const int d = DIRECTION_BETWEEN[kingField][through];
        if (d < 0)
            return;
        const bool bStraight = !IsDiagonalDirection(d);
        const uint8_t* n = m_cFigureCounts;
        if (bStraight ? n[ownQueens] + n[ownRooks] == 0 : n[ownQueens] + n[ownBishops] == 0)
            return;
        const int step = DIRECTION_OFFSET[d];
        int s = kingField;
        for (int left = RAY_LENGTH[kingField][d]; left > 0; --left) {
            s += step;
            if (const uint8_t code = fields[s]) {
                const uint8_t mask = bStraight ? straightMask : diagonalMask;
                if ((code & mask) == mask && s != to)
                    addChecker(s);
                return;
            }
        }
    };

    const uint8_t code = fields[to];
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING:
        if (std::abs(FileOf(to) - FileOf(from)) > 1) {
            const int rook = (FileOf(to) == 6 ? 5 : 3) + 8 * RankOf(to);
            const int d = DIRECTION_BETWEEN[kingField][rook];
            if (d >= 0 && !IsDiagonalDirection(d) && isLineOpen(d, rook))
                addChecker(rook);
        }
        break;
    case FIGURE_PAWN:
        if (kingRank == RankOf(to) + (bWhiteMoved ? 1 : -1) && std::abs(FileOf(to) - kingFile) == 1)
            addChecker(to);
        if (bEnPassant)
            scanDiscovered(FieldOf(FileOf(to), RankOf(from)));
        break;
    case FIGURE_BISHOP:
    case FIGURE_ROOK:
    case FIGURE_QUEEN: {
        const int d = DIRECTION_BETWEEN[kingField][to];
        // The figure's own kind of line: bishop bit for diagonals, rook bit for the others.
        if (d >= 0 && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)) && isLineOpen(d, to))
            addChecker(to);
        break;
    }
    case FIGURE_KNIGHT: {
        const int fileDiff = std::abs(FileOf(to) - kingFile), rankDiff = std::abs(RankOf(to) - kingRank);
        if (fileDiff * rankDiff == 2)
            addChecker(to);
        break;
    }
    default:
        break;
    }
    scanDiscovered(from);
    check = static_cast<int8_t>(checker);
}
