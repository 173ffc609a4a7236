// White figures beside the White king that a Black reply wins: pinned, attacked twice (once by
// the figure that has just moved), unprotected, and with no White move that helps.
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A pawn next to its king that can still step or take off the pin line is no loss.
bool CanPawnBesideKingMove(const TChessboard& board, int file, int rank)
{
    const int kingFile = board.m_cWhiteKingFile;
    if (rank != board.m_cWhiteKingRank + 1)
        return false;
    if (file == kingFile)
        return board.m_cFields[FieldOf(file, rank + 1)] == 0;
    if (file == 0 || file == 7)
        return true;
    const int beyond = file + (file - kingFile);
    return (board.m_cFields[FieldOf(beyond, rank + 1)] & FIGURE_BLACK) != 0;
}

// A direct attacker that moves along the line from the figure's field toward its king: a queen,
// a bishop beside a diagonal or rank neighbour, a rook beside a file neighbour.
bool HasLineAttackerTowardKing(const TChessboard& board, int field, uint8_t count, const uint8_t* attackers)
{
    const bool bOdd = ((field - board.WhiteKingField()) & 1) != 0;
    for (int i = 0; i < count; ++i) {
        if (attackers[i] >= 64)
            continue;
        const uint8_t code = board.m_cFields[attackers[i]];
        if ((code & FIGURE_TYPE_MASK) == FIGURE_QUEEN || (bOdd ? (code & FIGURE_BISHOP) : (code & FIGURE_ROOK)))
            return true;
    }
    return false;
}

template <bool bStrict>
uint8_t AnalyseNeighbourhood(TChessboard& board)
{
    const int kingFile = board.m_cWhiteKingFile;
    const int kingRank = board.m_cWhiteKingRank;
    const uint8_t mover = board.m_LastMove.m_cTo;
    if (mover >= 64 || !(board.m_cFields[mover] & FIGURE_BLACK))
        return 0;

    uint8_t fields[8];
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int file = kingFile + df;
            const int rank = kingRank + dr;
            if ((df || dr) && IsOnBoard(file, rank) && (board.m_cFields[FieldOf(file, rank)] & FIGURE_WHITE))
                fields[count++] = FieldOf(file, rank);
        }

    uint8_t result = 0;
    int safeMove = -1; // White's safe move with Black passing, asked once
    uint8_t found;
    for (int i = 0; i < count; ++i) {
        const uint8_t x = fields[i];
        const int file = FileOf(x);
        const int rank = RankOf(x);
        const uint8_t code = board.m_cFields[x];
        if (FigureValue(code) <= result)
            continue; // cannot raise the result
        if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN && CanPawnBesideKingMove(board, file, rank))
            continue;
        if (!board.IsWhiteFigurePinnedOnLine(file, rank) || !board.DoesFigureAttackField(x, mover) ||
            board.FindWhiteAttackerOfField(file, rank, &found))
            continue;
        uint8_t attackers[32];
        const uint8_t attackerCount = board.ListBlackAttackersOfFieldInclKingWithXRay(file, rank, attackers);
        if (attackerCount < 2 || board.FindWhiteAttackerOfField(FileOf(mover), RankOf(mover), &found))
            continue;
        // The king cannot take the mover either.
        if (KingDistance(mover, board.WhiteKingField()) == 1 &&
            !board.FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(mover), RankOf(mover), &found))
            continue;
        if constexpr (bStrict) {
            if (!HasLineAttackerTowardKing(board, x, attackerCount, attackers))
                continue;
        }
        if (attackerCount <= 2) {
            // Taking the second attacker would leave the figure attacked once.
            int other = -1;
            for (int a = 0; a < attackerCount; ++a)
                if ((attackers[a] & 0x3F) != mover)
                    other = attackers[a] & 0x3F;
            if (other >= 0 && board.IsFieldAttackedByWhite(FileOf(other), RankOf(other)))
                continue;
        }
        if (board.CanWhiteMoveProtectField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
            continue;
        if (safeMove < 0)
            safeMove = board.SearchWhiteMateWithBlackPassing() ? 1 : 0;
        if (safeMove)
            continue;
        result = FigureValue(code);
    }
    return result;
}

} // namespace

uint8_t TChessboard::AnalyseWhiteKingNeighbourhood() { return AnalyseNeighbourhood<false>(*this); }

uint8_t TChessboard::AnalyseWhiteKingNeighbourhoodStrict() { return AnalyseNeighbourhood<true>(*this); }
