// Special generators: the check answers of one White pawn, the queen promotions of a White pawn
// on the 7th rank, and the moves of a black king or pawn that stand between the White king and a black line figure and step off the
// line (discovered checks; legality is not tested).
#include "board/analysis_context.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/figure_move_scan.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

inline void PutMoveOrPromotions(TMove* out, uint8_t& count, int from, int to, bool bPromotes)
{
    if (bPromotes)
        PutPromotions(out, count, from, to);
    else
        PutMove(out, count, from, to);
}

// The White pawn's answers to a single check: taking the checker, stepping into a line check
// (bInterpositions), taking a checking pawn en passant. Every move passes the pin rule.
template <bool bInterpositions>
uint8_t WhitePawnCheckReplies(const TChessboard& board, int file, int rank, TMove* out)
{
    const int checker = board.m_cWhiteKingCheck;
    // Nothing in double check (64) or out of check; a pawn on the last rank has no move.
    if (checker < 0 || checker >= 64 || file < 0 || file > 7 || rank < 0 || rank > 6)
        return 0;
    const uint8_t* fields = board.m_cFields;
    const int from = FieldOf(file, rank);
    uint8_t count = 0;
    if (RankOf(checker) == rank + 1 && std::abs(FileOf(checker) - file) == 1 && !IsWhiteFigureHeldByPin(board, from, checker))
        PutMoveOrPromotions(out, count, from, checker, rank == 6);

    if constexpr (bInterpositions) {
        // A check along the king's file never crosses the pawn's path in front of it.
        const int front = from + 8;
        if ((fields[checker] & (FIGURE_BISHOP | FIGURE_ROOK)) && FileOf(checker) != board.m_cWhiteKingFile &&
            fields[front] == 0 && !IsWhiteFigureHeldByPin(board, from, front)) {
            const int king = board.WhiteKingField();
            const int step = DIRECTION_OFFSET[DirectionBetween(checker, king)];
            // The checking line crosses the pawn's file at one field at most.
            for (int s = checker + step; s != king; s += step) {
                if (FileOf(s) != file)
                    continue;
                if (s == front) {
                    PutMoveOrPromotions(out, count, from, front, rank == 6);
                    if (rank == 6)
                        return count;
                } else if (rank == 1) {
                    if (RankOf(s) == 3 && fields[front + 8] == 0)
                        PutMove(out, count, from, front + 8);
                    return count;
                }
                break;
            }
        }
    }

    // The checker is the black pawn beside that has just made its double step. It stands on no
    // line through the White king and the pawn (the king is a rank lower, next to it), so the pin
    // rule gives the same answer with it on the board or lifted.
    if (rank == 4 && RankOf(checker) == 4 && std::abs(FileOf(checker) - file) == 1 && fields[checker] == BLACK_PAWN &&
        board.m_pPrevious && board.m_LastMove.m_cFrom == checker + 16 && board.m_LastMove.m_cTo == checker &&
        !IsWhiteFigureHeldByPin(board, from, checker + 8))
        PutMove(out, count, from, checker + 8);
    return count;
}

} // namespace

uint8_t TChessboard::GenerateWhitePawnCheckReplies(int8_t file, int8_t rank, TMove* out) const
{
    return WhitePawnCheckReplies<true>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhitePawnCheckCaptures(int8_t file, int8_t rank, TMove* out) const
{
    return WhitePawnCheckReplies<false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteQueenPromotions(TMove* out, uint8_t field) const
{
    uint8_t count = 0;
    const int file = FileOf(field);
    const int check = m_cWhiteKingCheck;
    const int front = field + 8;
    if (front < 64 && m_cFields[front] == 0 &&
        (check == -1 || (check != 64 && IsFieldBetween(static_cast<uint8_t>(front), static_cast<uint8_t>(WhiteKingField()),
                                                        static_cast<uint8_t>(check)))) &&
        !IsWhiteFigureHeldByPin(*this, field, front))
        PutMove(out, count, field, front, FIGURE_QUEEN);
    for (const int to : {field + 7, field + 9}) {
        if (to >= 64 || std::abs(FileOf(to) - file) != 1 || !(m_cFields[to] & FIGURE_BLACK))
            continue;
        if ((check == -1 || check == to) && !IsWhiteFigureHeldByPin(*this, field, to))
            PutMove(out, count, field, to, FIGURE_QUEEN);
    }
    return count;
}

uint8_t TChessboard::GenerateBlackKingDiscoveringMoves(int8_t file, int8_t rank, TMove* out) const
{
    uint8_t count = 0;
    const int from = FieldOf(file, rank);
    const int wkRank = m_cWhiteKingRank;
    PutKingStepsOffKingLine<true>(*this, file, rank, out, count);
    // Castling from e8 toward a White king on the 8th rank with nothing between.
    if (from != E8 || m_cFields[E8] != BLACK_KING || wkRank != 7 || m_cBlackKingCheck != -1)
        return count;
    const int wk = WhiteKingField();
    for (int s = std::min(wk, static_cast<int>(E8)) + 1; s < std::max(wk, static_cast<int>(E8)); ++s)
        if (m_cFields[s])
            return count;
    const TChessboard* owner = m_pAnalysisContext ? m_pAnalysisContext->m_Pass.m_pOwnerBoard : nullptr;
    if (!owner || owner->m_cFields[E8] != BLACK_KING || HasLineMoveTo(this, E8, E8))
        return count;
    if (m_cFields[H8] == BLACK_ROOK && m_cFields[F8] == 0 && m_cFields[G8] == 0 && owner->m_cFields[H8] == BLACK_ROOK &&
        !HasLineMoveTo(this, H8, H8) && !IsFieldAttackedByWhite(5, 7) && !IsFieldAttackedByWhite(6, 7))
        PutMove(out, count, E8, G8);
    if (m_cFields[A8] == BLACK_ROOK && m_cFields[B8] == 0 && m_cFields[C8] == 0 && m_cFields[D8] == 0 &&
        owner->m_cFields[A8] == BLACK_ROOK && !HasLineMoveTo(this, A8, A8) && !IsFieldAttackedByWhite(3, 7) &&
        !IsFieldAttackedByWhite(2, 7))
        PutMove(out, count, E8, C8);
    return count;
}

uint8_t TChessboard::GenerateBlackPawnDiscoveringMoves(int8_t file, int8_t rank, TMove* out) const
{
    return ScanPawnMoves<true, false, true>(*this, file, rank, out);
}
