// Pseudo-legal moves of one black figure. The most called generator of the engine: plain
// byte scans, no tables, no allocation. Only from, to and promotion of an entry are written;
// its value byte keeps whatever the caller's list held.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"

#include <algorithm>

namespace {

} // namespace

uint8_t TChessboard::GenerateBlackFigureMoves(uint8_t field, TMove* out) const
{
    // Exact codes only: a blocked pawn (0xA2) has no moves here, captures included.
    switch (m_cFields[field]) {
    case BLACK_KING:
        return GenerateBlackKingMoves(FileOf(field), RankOf(field), out);
    case BLACK_PAWN:
        return GenerateBlackPawnMoves(FileOf(field), RankOf(field), out);
    case BLACK_BISHOP:
        return GenerateBlackBishopMoves(field, out);
    case BLACK_ROOK:
        return GenerateBlackRookMoves(field, out);
    case BLACK_QUEEN: {
        const uint8_t count = GenerateBlackRookMoves(field, out);
        return static_cast<uint8_t>(count + GenerateBlackBishopMoves(field, out + count));
    }
    case BLACK_KNIGHT:
        return GenerateBlackKnightMoves(FileOf(field), RankOf(field), out);
    default:
        return 0;
    }
}

uint8_t TChessboard::GenerateBlackBishopMoves(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    WalkLine<+9, FIGURE_BLACK>(m_cFields, field, std::min(7 - file, 7 - rank), out, count);
    WalkLine<+7, FIGURE_BLACK>(m_cFields, field, std::min(file, 7 - rank), out, count);
    WalkLine<-7, FIGURE_BLACK>(m_cFields, field, std::min(7 - file, rank), out, count);
    WalkLine<-9, FIGURE_BLACK>(m_cFields, field, std::min(file, rank), out, count);
    return count;
}

uint8_t TChessboard::GenerateBlackRookMoves(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    WalkLine<+8, FIGURE_BLACK>(m_cFields, field, 7 - rank, out, count);
    WalkLine<-8, FIGURE_BLACK>(m_cFields, field, rank, out, count);
    WalkLine<+1, FIGURE_BLACK>(m_cFields, field, 7 - file, out, count);
    WalkLine<-1, FIGURE_BLACK>(m_cFields, field, file, out, count);
    return count;
}

uint8_t TChessboard::GenerateBlackKnightMoves(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    auto jump = [&](int df, int dr) {
        if (!IsOnBoard(file + df, rank + dr))
            return;
        const int to = from + df + 8 * dr;
        if (!(m_cFields[to] & FIGURE_BLACK))
            PutMove(out, count, from, to);
    };
    jump(-1, -2);
    jump(-1, +2);
    jump(-2, -1);
    jump(-2, +1);
    jump(+1, -2);
    jump(+1, +2);
    jump(+2, -1);
    jump(+2, +1);
    return count;
}

uint8_t TChessboard::GenerateBlackPawnMoves(int file, int rank, TMove* out) const
{
    // A black pawn on the first rank has nowhere to go; it never stands there in a valid
    // position, and the guard keeps the scan on the board.
    if (rank == 0)
        return 0;
    const int from = file + 8 * rank;
    const int below = from - 8;
    uint8_t count = 0;
    if (m_cFields[below] == 0) {
        if (rank == 1)
            PutPromotions(out, count, from, below);
        else {
            PutMove(out, count, from, below);
            if (rank == 6 && m_cFields[below - 8] == 0)
                PutMove(out, count, from, below - 8);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        if (!IsOnBoard(file + side, rank))
            continue;
        const int to = below + side;
        if (m_cFields[to] & FIGURE_WHITE) {
            if (rank == 1)
                PutPromotions(out, count, from, to);
            else
                PutMove(out, count, from, to);
        }
        // En passant only right after the white pawn's double step beside us; the root
        // board has no previous board and so never offers it.
        const int beside = from + side;
        if (rank == 3 && m_cFields[beside] == WHITE_PAWN && m_pPrevious && m_LastMove.m_cFrom == beside - 16 &&
            m_LastMove.m_cTo == beside)
            PutMove(out, count, from, to);
    }
    return count;
}

uint8_t TChessboard::GenerateBlackKingMoves(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    PutKingSteps<FIGURE_BLACK>(m_cFields, file, rank, out, count);

    // Castling rights are not stored: king and rook must stand at home now and at the root,
    // and no move of the line may have ended on either home field.
    if (from != E8 || m_cBlackKingCheck >= 0 || !m_pAnalysisContext)
        return count;
    const TChessboard* root = m_pAnalysisContext->m_pRootBoard;
    if (!root || root->m_cFields[E8] != m_cFields[E8])
        return count;
    if (m_cFields[F8] == 0 && m_cFields[G8] == 0 && m_cFields[H8] == BLACK_ROOK && root->m_cFields[H8] == BLACK_ROOK &&
        !HasLineMoveTo(this, H8, E8) && !IsFieldAttackedByWhite(FileOf(F8), 7) &&
        !IsFieldAttackedByWhite(FileOf(G8), 7))
        PutMove(out, count, E8, G8);
    if (m_cFields[D8] == 0 && m_cFields[C8] == 0 && m_cFields[B8] == 0 && m_cFields[A8] == BLACK_ROOK &&
        root->m_cFields[A8] == BLACK_ROOK && !HasLineMoveTo(this, A8, E8) &&
        !IsFieldAttackedByWhite(FileOf(D8), 7) && !IsFieldAttackedByWhite(FileOf(C8), 7))
        PutMove(out, count, E8, C8);
    return count;
}
