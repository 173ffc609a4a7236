// The geometry both sides' checking-move writers share: which moves of a pawn, a rook or a
// castling king check the other side's king, and whether a figure screens a line figure of its
// own side. Written once for both colours; each writer adds its own figures and its own lists.
#pragma once

#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"
#include "board/tables.h"

#include <cstdlib>

template <bool bBlack>
class TCheckingGeometry {
protected:
    static constexpr uint8_t OWN = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    static constexpr uint8_t FOE = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    static constexpr uint8_t OWN_ROOK = bBlack ? BLACK_ROOK : WHITE_ROOK;
    static constexpr uint8_t OWN_BISHOP = bBlack ? BLACK_BISHOP : WHITE_BISHOP;
    static constexpr int FORWARD = bBlack ? -8 : 8;
    static constexpr int RANK_STEP = bBlack ? -1 : 1;

    TCheckingGeometry(const TChessboard& board, TMove* out, const TChessboard* castlingRoot = nullptr)
        : m_Board(board), m_pCastlingRoot(castlingRoot), m_pFields(board.m_cFields), m_pOut(out),
          m_nKing(bBlack ? board.WhiteKingField() : board.BlackKingField()),
          m_nKingFile(bBlack ? board.m_cWhiteKingFile : board.m_cBlackKingFile),
          m_nKingRank(bBlack ? board.m_cWhiteKingRank : board.m_cBlackKingRank)
    {
    }

    static int Sign(int value) { return (value > 0) - (value < 0); }

    void Put(int from, int to, uint8_t promotion = 0) { PutMove(m_pOut, m_nCount, from, to, promotion); }

    // Writes the move unless the same figure has listed it already.
    void PutOnce(int from, int to, uint8_t promotion = 0)
    {
        const TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion, 0};
        for (int i = m_nSectionStart; i < m_nCount; ++i)
            if (AreMovesEqual(m_pOut[i], move))
                return;
        Put(from, to, promotion);
    }

    // Castling with the rook landing on the king's file (f or d) under an open file.
    void KingChecks(int from)
    {
        constexpr int home = bBlack ? 56 : 0;
        if (from != home + 4)
            return;
        if (m_nKingFile == 5 && m_nKing != home + 5 && IsLineEmptyBetween(m_pFields, home + 5, m_nKing) &&
            CanCastle<bBlack, true>(m_Board, m_pCastlingRoot))
            Put(home + 4, home + 6);
        if (m_nKingFile == 3 && m_nKing != home + 3 && IsLineEmptyBetween(m_pFields, home + 3, m_nKing) &&
            CanCastle<bBlack, false>(m_Board, m_pCastlingRoot))
            Put(home + 4, home + 2);
    }

    // The other side's pawn that has just double-stepped beside the pawn on `from`, or -1.
    int DoubleSteppedPawnBeside(int from) const
    {
        constexpr int rankBeside = bBlack ? 3 : 4;
        constexpr uint8_t foePawn = bBlack ? WHITE_PAWN : BLACK_PAWN;
        if (RankOf(from) != rankBeside || !m_Board.m_pPrevious)
            return -1;
        const TMove& last = m_Board.m_LastMove;
        const int to = last.m_cTo;
        if (last.m_cFrom - to != 2 * FORWARD || m_pFields[to] != foePawn || RankOf(to) != rankBeside ||
            std::abs(FileOf(to) - FileOf(from)) != 1)
            return -1;
        return to;
    }

    void PawnChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        const int taken = DoubleSteppedPawnBeside(from);

        // En passant that opens the taken pawn's line (a diagonal, or the rank where both pawns
        // leave) toward a line figure of the pawn's side.
        if (taken >= 0) {
            constexpr int rankBeside = bBlack ? 3 : 4;
            uint8_t mask = 0;
            if (m_nKingRank == rankBeside)
                mask = OWN_ROOK;
            else if (std::abs(m_nKingFile - FileOf(taken)) == std::abs(m_nKingRank - rankBeside))
                mask = OWN_BISHOP;
            if (mask && m_bMateByChecksOrder) {
                // The probe finds out whether the capture checks.
                Put(from, taken + FORWARD);
            } else if (mask) {
                const int d = DirectionBetween(m_nKing, taken);
                const int step = DIRECTION_OFFSET[d];
                int s = m_nKing;
                for (int n = RAY_LENGTH[m_nKing][d]; n > 0; --n) {
                    s += step;
                    const uint8_t code = m_pFields[s];
                    if (!code || s == taken || s == from)
                        continue;
                    if ((code & mask) == mask)
                        Put(from, taken + FORWARD);
                    break;
                }
            }
        }

        if (m_nKingRank == rank + 2 * RANK_STEP) {
            if (std::abs(m_nKingFile - file) == 1 && m_pFields[from + FORWARD] == 0)
                Put(from, from + FORWARD);
            else {
                if (m_nKingFile == file) {
                    if (file > 0 && (m_pFields[from + FORWARD - 1] & FOE))
                        Put(from, from + FORWARD - 1);
                    if (file < 7 && (m_pFields[from + FORWARD + 1] & FOE))
                        Put(from, from + FORWARD + 1);
                } else if (std::abs(m_nKingFile - file) == 2) {
                    const int to = from + FORWARD + Sign(m_nKingFile - file);
                    if (m_pFields[to] & FOE)
                        Put(from, to);
                }
                // White lists a move that checks twice over once, Black once per way.
                if (taken >= 0 && std::abs(m_nKingFile - FileOf(taken)) == 1) {
                    if constexpr (bBlack)
                        Put(from, taken + FORWARD);
                    else
                        PutOnce(from, taken + FORWARD);
                }
            }
        }

        constexpr int homeRank = bBlack ? 6 : 1;
        if (rank == homeRank && m_nKingRank == rank + 3 * RANK_STEP && std::abs(m_nKingFile - file) == 1 &&
            m_pFields[from + FORWARD] == 0 && m_pFields[from + 2 * FORWARD] == 0)
            Put(from, from + 2 * FORWARD);

        constexpr int lastRank = bBlack ? 1 : 6;
        if (rank == lastRank) {
            if (m_pFields[from + FORWARD] == 0)
                PromotionChecks(from, from + FORWARD);
            const int first = m_bMateByChecksOrder ? -1 : 1;
            for (const int side : {first, -first})
                if (file + side >= 0 && file + side <= 7 && (m_pFields[from + FORWARD + side] & FOE))
                    PromotionChecks(from, from + FORWARD + side);
        }
    }

    // The promotions onto `to` whose new figure attacks the king; the pawn's own field is empty
    // after the move.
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
        } else if (df * dr == 2)
            Put(from, to, FIGURE_KNIGHT);
    }

    // On the king's line only taking the first figure between, when it is the other side's and
    // the rest of the line is clear, checks.
    void ScreenCapture(int from)
    {
        const int step = DIRECTION_OFFSET[DirectionBetween(from, m_nKing)];
        int s = from + step;
        while (s != m_nKing && !m_pFields[s])
            s += step;
        if (s != m_nKing && (m_pFields[s] & FOE) && IsLineEmptyBetween(m_pFields, s, m_nKing))
            Put(from, s);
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
            if (!(m_pFields[corner] & OWN) && IsLineEmptyBetween(m_pFields, from, corner) &&
                IsLineEmptyBetween(m_pFields, corner, m_nKing))
                Put(from, corner);
    }

    // The queen's moves onto a field on the king's lines with the way on to the king clear; the
    // rays in each side's own order.
    void QueenChecks(int from)
    {
        static constexpr int8_t WHITE_RAYS[8] = {3, 6, 1, 4, 5, 2, 7, 0}; // by file, then rank
        static constexpr int8_t BLACK_RAYS[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        const int8_t* rays = bBlack ? BLACK_RAYS : WHITE_RAYS;
        // Taking the one black figure between queen and king comes first; the rays skip it.
        int screen = -1;
        if (m_bMateByChecksOrder) {
            screen = LoneFoeBetween(from);
            if (screen >= 0)
                Put(from, screen);
        }
        for (int i = 0; i < 8; ++i) {
            const int d = rays[i];
            const int step = DIRECTION_OFFSET[d];
            int s = from;
            for (int n = RAY_LENGTH[from][d]; n > 0; --n) {
                s += step;
                const uint8_t code = m_pFields[s];
                if ((code & OWN) || s == m_nKing)
                    break;
                const int df = std::abs(m_nKingFile - FileOf(s)), dr = std::abs(m_nKingRank - RankOf(s));
                if ((df == 0 || dr == 0 || df == dr) && s != screen && IsLineEmptyBetween(m_pFields, s, m_nKing, from))
                    Put(from, s);
                if (code)
                    break;
            }
        }
    }

    // The field of the only figure between `from` and the king on their common line, when it is
    // the other side's; else -1.
    int LoneFoeBetween(int from) const
    {
        const int df = std::abs(m_nKingFile - FileOf(from)), dr = std::abs(m_nKingRank - RankOf(from));
        if (from == m_nKing || !(df == 0 || dr == 0 || df == dr))
            return -1;
        const int step = DIRECTION_OFFSET[DirectionBetween(from, m_nKing)];
        int found = -1;
        for (int s = from + step; s != m_nKing; s += step) {
            if (!m_pFields[s])
                continue;
            if (found >= 0)
                return -1;
            found = s;
        }
        return found >= 0 && (m_pFields[found] & FOE) ? found : -1;
    }

    // Whether the figure `code` on `from` screens a line figure of its side from the king, so
    // that leaving the line checks. A bishop on a diagonal or a rook on a line with the king
    // would be checking already.
    bool ScreensLineFigure(int from, uint8_t code) const
    {
        const int df = FileOf(from) - m_nKingFile, dr = RankOf(from) - m_nKingRank;
        const bool diagonal = std::abs(df) == std::abs(dr);
        const bool straight = df == 0 || dr == 0;
        if (!(diagonal && code != OWN_BISHOP) && !(straight && code != OWN_ROOK))
            return false;
        if (!IsLineEmptyBetween(m_pFields, m_nKing, from))
            return false;
        const int d = DirectionBetween(m_nKing, from);
        const int step = DIRECTION_OFFSET[d];
        const uint8_t mask = diagonal ? OWN_BISHOP : OWN_ROOK;
        int s = from;
        int n = RAY_LENGTH[from][d];
        for (; n > 0; --n) {
            s += step;
            if (m_pFields[s])
                break;
        }
        return n > 0 && (m_pFields[s] & mask) == mask;
    }

    const TChessboard& m_Board;
    // The board castling rights are judged against; null: the search's root board.
    const TChessboard* m_pCastlingRoot;
    const uint8_t* m_pFields;
    TMove* m_pOut;
    const int m_nKing;
    const int m_nKingFile;
    const int m_nKingRank;
    uint8_t m_nCount = 0;
    uint8_t m_nSectionStart = 0;
    // The mate by checks' own order (white only).
    bool m_bMateByChecksOrder = false;
};
