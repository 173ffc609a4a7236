// Attack tests run with one field emptied, pins of white figures that cannot move along their
// pin line, ray tests and the cheapest capturer of an attacker list.
#include "board/attacker_scan.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// From the field (exclusive) by the steps: the first occupied field, or -1 at the edge.
int FirstOccupiedOnRay(const uint8_t* fields, int file, int rank, int fileStep, int rankStep)
{
    for (file += fileStep, rank += rankStep; file >= 0 && file < 8 && rank >= 0 && rank < 8;
         file += fileStep, rank += rankStep)
        if (fields[file + 8 * rank])
            return file + 8 * rank;
    return -1;
}

} // namespace

bool TChessboard::IsFieldAttackedByBlackWithFieldEmptied(int file, int rank, uint8_t field)
{
    TFieldRestore emptied(*this, field, 0);
    return IsFieldAttackedByBlack(file, rank);
}

bool TChessboard::IsFieldAttackedByBlackExceptKingWithFieldEmptied(int file, int rank, uint8_t field)
{
    TFieldRestore emptied(*this, field, 0);
    return IsFieldAttackedByBlackExceptKing(file, rank);
}

bool TChessboard::FindBlackAttackerOfFieldInclKingWithFieldEmptied(int file, int rank, uint8_t* out, uint8_t field)
{
    TFieldRestore emptied(*this, field, 0);
    return FindBlackAttackerOfFieldInclKingWithPinFlag(file, rank, out);
}

bool TChessboard::IsWhiteFigurePinnedOnLine(int file, int rank) const
{
    const uint8_t code = m_cFields[file + 8 * rank];
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    const int df = file - kf, dr = rank - kr;
    if (df == 0 && dr == 0)
        return false;
    const bool straight = df == 0 || dr == 0;
    if (!straight && std::abs(df) != std::abs(dr))
        return false;
    // A figure that moves along the line keeps the king covered whatever it does there.
    if (code & (straight ? FIGURE_ROOK : FIGURE_BISHOP))
        return false;
    const int fileStep = (df > 0) - (df < 0), rankStep = (dr > 0) - (dr < 0);
    if (FirstOccupiedOnRay(m_cFields, kf, kr, fileStep, rankStep) != file + 8 * rank)
        return false;
    const int pinner = FirstOccupiedOnRay(m_cFields, file, rank, fileStep, rankStep);
    const uint8_t mask = straight ? BLACK_ROOK : BLACK_BISHOP;
    return pinner >= 0 && (m_cFields[pinner] & mask) == mask;
}

bool TChessboard::IsWhiteRookOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const
{
    const int field = FirstOccupiedOnRay(m_cFields, file, rank, fileStep, rankStep);
    return field >= 0 && (m_cFields[field] & WHITE_ROOK) == WHITE_ROOK;
}

bool TChessboard::IsWhiteBishopOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const
{
    const int field = FirstOccupiedOnRay(m_cFields, file, rank, fileStep, rankStep);
    return field >= 0 && (m_cFields[field] & WHITE_BISHOP) == WHITE_BISHOP;
}

uint8_t GetFieldOfLeastValuableFigure(const TChessboard& board, uint8_t count, const uint8_t* attackers)
{
    uint8_t best = NO_FIELD;
    int bestValue = 99;
    for (int i = 0; i < count; ++i) {
        // Pinned and x-ray capturers cannot take first.
        if (attackers[i] >= ATTACKER_PINNED)
            continue;
        const int value = FigureValue(board.m_cFields[attackers[i]]);
        if (value < bestValue) {
            bestValue = value;
            best = attackers[i];
        }
    }
    return best;
}
