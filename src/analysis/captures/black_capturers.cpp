// Black capturers of a field by figure type (each only when it may leave its field without
// exposing the black king), and three small predicates around a field or the black king.
#include "board/chessboard.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <algorithm>

namespace {

// Walks outwards from the target field, so the first figure met in each direction is the one that
// could reach it. Only a figure of exactly the given code counts; another figure, black or white,
// closes that direction.
template <int nSteps>
bool IsFirstFigureFreeToTake(const TChessboard& board, int file, int rank, const int (&steps)[nSteps][2], uint8_t code)
{
    const int target = FieldOf(file, rank);
    for (const auto& step : steps) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const uint8_t there = board.m_cFields[FieldOf(f, r)];
            if (!there)
                continue;
            // A pinned figure only closes its own direction.
            if (there == code && !IsBlackFigureHeldByPin(board, FieldOf(f, r), target))
                return true;
            // Leaves the inner loop only: a second figure behind the first cannot take yet, but
            // the remaining directions are still tried.
            break;
        }
    }
    return false;
}

constexpr int KNIGHT_STEPS[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

} // namespace

bool TChessboard::CanBlackKnightCaptureOnField(int8_t file, int8_t rank) const
{
    if (m_cFigureCounts[COUNT_BLACK_KNIGHTS] == 0)
        return false;
    for (const auto& step : KNIGHT_STEPS) {
        const int f = file + step[0], r = rank + step[1];
        // IsOnBoard has to come first, because FieldOf on a file outside 0 to 7 would index a
        // wrong field.
        if (IsOnBoard(f, r) && m_cFields[FieldOf(f, r)] == BLACK_KNIGHT && !IsBlackFigureHeldByPin(*this, FieldOf(f, r), FieldOf(file, rank)))
            return true;
    }
    return false;
}

bool TChessboard::CanBlackBishopCaptureOnField(int8_t file, int8_t rank) const
{
    constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return m_cFigureCounts[COUNT_BLACK_BISHOPS] != 0 && IsFirstFigureFreeToTake(*this, file, rank, steps, BLACK_BISHOP);
}

bool TChessboard::CanBlackRookCaptureOnField(int8_t file, int8_t rank) const
{
    constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    return m_cFigureCounts[COUNT_BLACK_ROOKS] != 0 && IsFirstFigureFreeToTake(*this, file, rank, steps, BLACK_ROOK);
}

bool TChessboard::CanBlackQueenCaptureOnField(int8_t file, int8_t rank) const
{
    constexpr int steps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return m_cFigureCounts[COUNT_BLACK_QUEENS] != 0 && IsFirstFigureFreeToTake(*this, file, rank, steps, BLACK_QUEEN);
}

// True when each jump field on the board holds a black figure other than the king; an empty or
// white field ends the scan with false. From file 0, rank 0 only (1, 2) and (2, 1) are looked at.
bool TChessboard::AreKnightJumpFieldsHeldByBlackFigures(int8_t file, int8_t rank) const
{
    for (const auto& step : KNIGHT_STEPS) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING)
            return false;
    }
    return true;
}

bool TChessboard::HasBlackPawnSafeMove()
{
    // Black pawns move towards lower fields. Starting at 8 keeps s - 8 on the board, and the file
    // tests below do the same for s - 9 and s - 7.
    for (int s = 8; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        // A blocked pawn may not step, but it still takes.
        const int file = FileOf(s), front = s - 8;
        if (!(code & FIGURE_BLOCKED) && m_cFields[front] == 0 && !IsBlackFigureHeldByPin(*this, s, front)) {
            // The pawn is lifted so that both attack tests see the lines its departure opens. Its
            // code goes back before the result is used, so an early return leaves the board
            // unchanged.
            m_cFields[s] = 0;
            // The step is good enough when White does not attack the front field, or when Black
            // covers it.
            const bool bSafe = !IsFieldAttackedByWhiteByScan(file, RankOf(front)) || IsFieldAttackedByBlack(file, RankOf(front));
            m_cFields[s] = code;
            if (bSafe)
                return true;
        }
        // A capture counts as soon as no pin forbids it; the guards of the taken field are not
        // asked.
        if (file > 0 && (m_cFields[s - 9] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, s, s - 9))
            return true;
        if (file < 7 && (m_cFields[s - 7] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, s, s - 7))
            return true;
    }
    return false;
}

bool TChessboard::HasWhitePawnReadyToPromoteNearBlackKing() const
{
    // The clamp keeps the king's file and its neighbours on the board: a king on file 0 gives
    // files 0 and 1. The king's rank plays no part.
    for (int f = std::max(0, m_cBlackKingFile - 1); f <= std::min(7, m_cBlackKingFile + 1); ++f)
        if (IsWhitePawnFigure(m_cFields[FieldOf(f, 6)]) && m_cFields[FieldOf(f, 7)] == 0)
            return true;
    return false;
}
