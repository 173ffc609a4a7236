// Black's moves that check the white king, directly or by uncovering a black line figure, read
// off the geometry between each black figure and the white king; no move is made. Per figure
// its direct checks come first, then its discovered ones; a move that does both is listed twice.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

inline int Sign(int value) { return (value > 0) - (value < 0); }

class TBlackCheckWriter {
public:
    TBlackCheckWriter(const TChessboard& board, TMove* out)
        : m_Board(board), m_pFields(board.m_cFields), m_pOut(out), m_nKing(board.WhiteKingField()),
          m_nKingFile(board.m_cWhiteKingFile), m_nKingRank(board.m_cWhiteKingRank)
    {
    }

    uint8_t Run()
    {
        for (int field = 0; field < 64; ++field) {
            const uint8_t code = m_pFields[field];
            // Exact codes: a blocked pawn gives none.
            switch (code) {
            case BLACK_KING: KingChecks(field); break;
            case BLACK_PAWN: PawnChecks(field); break;
            case BLACK_BISHOP: BishopChecks(field); break;
            case BLACK_ROOK: RookChecks(field); break;
            case BLACK_QUEEN: QueenChecks(field); break;
            case BLACK_KNIGHT: KnightChecks(field); break;
            default: continue;
            }
            if (code != BLACK_QUEEN)
                DiscoveredChecks(field, code);
        }
        return m_nCount;
    }

private:
    void Put(int from, int to, uint8_t promotion = 0) { PutMove(m_pOut, m_nCount, from, to, promotion); }

    // Writes the generated moves as they stand.
    void PutAll(const TMove* moves, uint8_t count)
    {
        for (uint8_t i = 0; i < count; ++i)
            Put(moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion);
    }

    bool IsOnKingLine(int field) const
    {
        const int df = std::abs(FileOf(field) - m_nKingFile), dr = std::abs(RankOf(field) - m_nKingRank);
        return field != m_nKing && (df == 0 || dr == 0 || df == dr);
    }

    // Castling whose rook lands on the white king's file (f or d) under an open file.
    void KingChecks(int from)
    {
        if (from != E8)
            return;
        if (m_nKingFile == 5 && m_nKing != F8 && IsLineEmptyBetween(m_pFields, F8, m_nKing) && CanCastle<true, true>(m_Board))
            Put(E8, G8);
        if (m_nKingFile == 3 && m_nKing != D8 && IsLineEmptyBetween(m_pFields, D8, m_nKing) && CanCastle<true, false>(m_Board))
            Put(E8, C8);
    }

    // The white pawn that has just double-stepped beside the black pawn on `from`, or -1.
    int DoubleSteppedPawnBeside(int from) const
    {
        if (RankOf(from) != 3 || !m_Board.m_pPrevious)
            return -1;
        const TMove& last = m_Board.m_LastMove;
        const int to = last.m_cTo;
        if (to - last.m_cFrom != 16 || m_pFields[to] != WHITE_PAWN || RankOf(to) != 3 || std::abs(FileOf(to) - FileOf(from)) != 1)
            return -1;
        return to;
    }

    void PawnChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        const int taken = DoubleSteppedPawnBeside(from);

        // En passant that opens the taken pawn's line (the white king's rank, where both pawns
        // leave, or a diagonal) toward a black line figure.
        if (taken >= 0) {
            uint8_t mask = 0;
            if (m_nKingRank == 3)
                mask = BLACK_ROOK;
            else if (std::abs(m_nKingFile - FileOf(taken)) == std::abs(m_nKingRank - 3))
                mask = BLACK_BISHOP;
            if (mask) {
                const int d = DirectionBetween(m_nKing, taken);
                const int step = DIRECTION_OFFSET[d];
                int s = m_nKing;
                for (int n = RAY_LENGTH[m_nKing][d]; n > 0; --n) {
                    s += step;
                    const uint8_t code = m_pFields[s];
                    if (!code || s == taken || s == from)
                        continue;
                    if ((code & mask) == mask)
                        Put(from, taken - 8);
                    break;
                }
            }
        }

        if (rank - m_nKingRank == 2) {
            if (std::abs(m_nKingFile - file) == 1 && m_pFields[from - 8] == 0) {
                Put(from, from - 8);
            } else {
                if (m_nKingFile == file) {
                    if (file > 0 && (m_pFields[from - 9] & FIGURE_WHITE))
                        Put(from, from - 9);
                    if (file < 7 && (m_pFields[from - 7] & FIGURE_WHITE))
                        Put(from, from - 7);
                } else if (std::abs(m_nKingFile - file) == 2) {
                    const int to = from - 8 + Sign(m_nKingFile - file);
                    if (m_pFields[to] & FIGURE_WHITE)
                        Put(from, to);
                }
                if (taken >= 0 && std::abs(m_nKingFile - FileOf(taken)) == 1)
                    Put(from, taken - 8);
            }
        } else if (rank == 6 && rank - m_nKingRank == 3) {
            if (std::abs(m_nKingFile - file) == 1 && m_pFields[from - 8] == 0 && m_pFields[from - 16] == 0)
                Put(from, from - 16);
        } else if (rank == 1) {
            if (m_pFields[from - 8] == 0)
                PromotionChecks(from, from - 8);
            if (file < 7 && (m_pFields[from - 7] & FIGURE_WHITE))
                PromotionChecks(from, from - 7);
            if (file > 0 && (m_pFields[from - 9] & FIGURE_WHITE))
                PromotionChecks(from, from - 9);
        }
    }

    // The promotions onto `to` (1st rank) whose new figure attacks the white king; the pawn's
    // own field is empty after the move.
    void PromotionChecks(int from, int to)
    {
        if (to == m_nKing)
            return;
        const int df = std::abs(m_nKingFile - FileOf(to)), dr = std::abs(m_nKingRank - RankOf(to));
        if (df == 0 || dr == 0) {
            if (IsLineEmptyBetween(m_pFields, to, m_nKing, from)) {
                Put(from, to, FIGURE_QUEEN);
                Put(from, to, FIGURE_ROOK);
            }
        } else if (df == dr) {
            if (IsLineEmptyBetween(m_pFields, to, m_nKing, from)) {
                Put(from, to, FIGURE_QUEEN);
                Put(from, to, FIGURE_BISHOP);
            }
        } else if (df * dr == 2) {
            Put(from, to, FIGURE_KNIGHT);
        }
    }

    // On the king's line, the capture of the first figure between when it is White and the
    // rest of the line up to the king is clear.
    void ScreenCapture(int from)
    {
        const int step = DIRECTION_OFFSET[DirectionBetween(from, m_nKing)];
        int s = from + step;
        while (s != m_nKing && !m_pFields[s])
            s += step;
        if (s != m_nKing && (m_pFields[s] & FIGURE_WHITE) && IsLineEmptyBetween(m_pFields, s, m_nKing))
            Put(from, s);
    }

    void BishopChecks(int from)
    {
        if (FieldColour(from) != FieldColour(m_nKing))
            return;
        if (std::abs(FileOf(from) - m_nKingFile) == std::abs(RankOf(from) - m_nKingRank)) {
            ScreenCapture(from);
            return;
        }
        TMove moves[16];
        const uint8_t count = m_Board.GenerateBlackBishopMoves(static_cast<uint8_t>(from), moves);
        for (uint8_t i = 0; i < count; ++i) {
            const int to = moves[i].m_cTo;
            if (to != m_nKing && std::abs(FileOf(to) - m_nKingFile) == std::abs(RankOf(to) - m_nKingRank) &&
                IsLineEmptyBetween(m_pFields, to, m_nKing))
                Put(from, to);
        }
    }

    void RookChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        if (file == m_nKingFile || rank == m_nKingRank) {
            ScreenCapture(from);
            return;
        }
        // The two corners of the rectangle spanned by rook and king.
        const int corners[2] = {FieldOf(file, m_nKingRank), FieldOf(m_nKingFile, rank)};
        for (const int corner : corners)
            if (!(m_pFields[corner] & FIGURE_BLACK) && IsLineEmptyBetween(m_pFields, from, corner) &&
                IsLineEmptyBetween(m_pFields, corner, m_nKing))
                Put(from, corner);
    }

    void QueenChecks(int from)
    {
        for (int d = 0; d < 8; ++d) {
            const int step = DIRECTION_OFFSET[d];
            int s = from;
            for (int n = RAY_LENGTH[from][d]; n > 0; --n) {
                s += step;
                const uint8_t code = m_pFields[s];
                if ((code & FIGURE_BLACK) || s == m_nKing)
                    break;
                if (IsOnKingLine(s) && IsLineEmptyBetween(m_pFields, s, m_nKing, from))
                    Put(from, s);
                if (code)
                    break;
            }
        }
    }

    void KnightChecks(int from)
    {
        TMove moves[8];
        const uint8_t count = m_Board.GenerateBlackKnightMoves(FileOf(from), RankOf(from), moves);
        for (uint8_t i = 0; i < count; ++i) {
            const int to = moves[i].m_cTo;
            if (std::abs((FileOf(to) - m_nKingFile) * (RankOf(to) - m_nKingRank)) == 2)
                Put(from, to);
        }
    }

    // A figure screening a black line figure from the white king checks by leaving the line.
    void DiscoveredChecks(int from, uint8_t code)
    {
        if (!IsOnKingLine(from) || !IsLineEmptyBetween(m_pFields, m_nKing, from))
            return;
        const bool diagonal = FileOf(from) != m_nKingFile && RankOf(from) != m_nKingRank;
        // A bishop on a diagonal or a rook on a line with the king would be checking already.
        if (code == (diagonal ? BLACK_BISHOP : BLACK_ROOK))
            return;
        const int d = DirectionBetween(m_nKing, from);
        const int step = DIRECTION_OFFSET[d];
        int s = from;
        int n = RAY_LENGTH[from][d];
        for (; n > 0; --n) {
            s += step;
            if (m_pFields[s])
                break;
        }
        const uint8_t mask = diagonal ? BLACK_BISHOP : BLACK_ROOK;
        if (n == 0 || (m_pFields[s] & mask) != mask)
            return;

        TMove moves[32];
        const auto file = static_cast<int8_t>(FileOf(from)), rank = static_cast<int8_t>(RankOf(from));
        uint8_t count = 0;
        switch (code) {
        case BLACK_KING: count = m_Board.GenerateBlackKingDiscoveringMoves(file, rank, moves); break;
        case BLACK_PAWN: count = m_Board.GenerateBlackPawnDiscoveringMoves(file, rank, moves); break;
        case BLACK_BISHOP: count = m_Board.GenerateBlackBishopMoves(static_cast<uint8_t>(from), moves); break;
        case BLACK_ROOK: count = m_Board.GenerateBlackRookMoves(static_cast<uint8_t>(from), moves); break;
        case BLACK_KNIGHT: count = m_Board.GenerateBlackKnightMoves(file, rank, moves); break;
        default: return;
        }
        PutAll(moves, count);
    }

    const TChessboard& m_Board;
    const uint8_t* m_pFields;
    TMove* m_pOut;
    const int m_nKing;
    const int m_nKingFile;
    const int m_nKingRank;
    uint8_t m_nCount = 0;
};

} // namespace

uint8_t TChessboard::GenerateBlackCheckingMoves(TMove* out)
{
    return TBlackCheckWriter(*this, out).Run();
}
