// The moves of one white pawn that answer a single check: taking the checking figure, stepping
// into the checking line, taking a checking pawn en passant. A pinned pawn answers nothing.
#include "board/chessboard.h"
#include "board/move_list_writer.h"

#include <cstdlib>

namespace {

// The checking figure is the black pawn that has just made its double step beside the pawn on
// (file, 5th rank).
bool IsCheckingPawnTakenEnPassant(const TChessboard& board, int file, int rank, int checker)
{
    return rank == 4 && RankOf(checker) == 4 && std::abs(FileOf(checker) - file) == 1 &&
           board.m_cFields[checker] == BLACK_PAWN && board.m_pPrevious && board.m_LastMove.m_cFrom == checker + 16 &&
           board.m_LastMove.m_cTo == checker;
}

} // namespace

uint8_t TChessboard::TestEnPassantCheckEvasion(int file, int rank, TMove* out) const
{
    const int checker = m_cWhiteKingCheck;
    // No answer by a pawn in double check; a pawn on the last rank cannot stand there.
    if (checker < 0 || checker >= 64 || rank >= 7)
        return 0;
    // A pinned pawn moves only along its pin line, which never meets the checking line.
    if (IsFieldPinnedToWhiteKing(file, rank))
        return 0;
    const int from = file + 8 * rank;
    uint8_t count = 0;
    if (RankOf(checker) == rank + 1 && std::abs(FileOf(checker) - file) == 1 && (m_cFields[checker] & FIGURE_BLACK)) {
        if (rank == 6)
            PutPromotions(out, count, from, checker);
        else
            PutMove(out, count, from, checker);
    }
    if (m_cFields[checker] & (FIGURE_BISHOP | FIGURE_ROOK)) {
        const uint8_t king = static_cast<uint8_t>(WhiteKingField());
        const int front = from + 8;
        if (m_cFields[front] == 0) {
            if (IsFieldBetween(static_cast<uint8_t>(front), king, static_cast<uint8_t>(checker))) {
                if (rank == 6)
                    PutPromotions(out, count, from, front);
                else
                    PutMove(out, count, from, front);
            }
            if (rank == 1 && m_cFields[front + 8] == 0 &&
                IsFieldBetween(static_cast<uint8_t>(front + 8), king, static_cast<uint8_t>(checker)))
                PutMove(out, count, from, front + 8);
        }
    }
    if (IsCheckingPawnTakenEnPassant(*this, file, rank, checker))
        PutMove(out, count, from, checker + 8);
    return count;
}

uint8_t TChessboard::GenerateWhitePawnCapturesInCheck(int file, int rank, TMove* out) const
{
    const int checker = m_cWhiteKingCheck;
    if (checker < 0 || checker >= 64 || rank >= 7)
        return 0;
    const int from = file + 8 * rank;
    const int checkerFile = FileOf(checker);
    uint8_t count = 0;
    if (RankOf(checker) == rank + 1 && std::abs(checkerFile - file) == 1 && (m_cFields[checker] & FIGURE_BLACK) &&
        !IsFieldPinnedToWhiteKing(file, rank, checkerFile)) {
        if (rank == 6)
            PutPromotions(out, count, from, checker);
        else
            PutMove(out, count, from, checker);
    }
    // The taken pawn need not be lifted for the pin test: it checks the king from the pawn's
    // rank, so the king stands a rank lower and no line through king and pawn meets its field.
    if (IsCheckingPawnTakenEnPassant(*this, file, rank, checker) && !IsFieldPinnedToWhiteKing(file, rank, checkerFile))
        PutMove(out, count, from, checker + 8);
    return count;
}
