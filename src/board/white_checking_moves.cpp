// The white moves that give check, read off the geometry between each white figure and the
// black king instead of making moves. One pass over the board; per figure only the few fields
// that can check are looked at.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"
#include "board/tables.h"

#include <cassert>
#include <cstdlib>

namespace {

inline int Sign(int value) { return (value > 0) - (value < 0); }

// The first figure from `from` toward `to` (on one line), or `to` itself when the way is empty.
inline int FirstFigureToward(const uint8_t* fields, int from, int to)
{
    const int step = DIRECTION_OFFSET[DirectionBetween(from, to)];
    int s = from + step;
    while (s != to && !fields[s])
        s += step;
    return s;
}

class TCheckWriter {
public:
    TCheckWriter(const TChessboard& board, TMove* out, bool bKingStepsOnly = false)
        : m_Board(board), m_pFields(board.m_cFields), m_pOut(out), m_nKing(board.BlackKingField()),
          m_nKingFile(board.m_cBlackKingFile), m_nKingRank(board.m_cBlackKingRank), m_bKingStepsOnly(bKingStepsOnly)
    {
    }

    uint8_t Run()
    {
        for (int field = 0; field < 64; ++field)
            FigureChecks(field);
        return m_nCount;
    }

    // The checks of the one figure on the field: direct ones, then discovered ones not listed yet.
    uint8_t RunFigure(int field)
    {
        FigureChecks(field);
        return m_nCount;
    }

private:
    void FigureChecks(int field)
    {
        const uint8_t code = m_pFields[field];
        if (!(code & FIGURE_WHITE))
            return;
        m_nSectionStart = m_nCount;
        switch (code) {
        case WHITE_KING: KingChecks(field); break;
        case WHITE_PAWN: PawnChecks(field); break;
        case WHITE_BISHOP: BishopChecks(field); break;
        case WHITE_ROOK: RookChecks(field); break;
        case WHITE_QUEEN: QueenChecks(field); break;
        case WHITE_KNIGHT: KnightChecks(field); break;
        default: return;
        }
        if (code != WHITE_QUEEN)
            DiscoveredChecks(field, code);
    }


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

    // Castling with the rook landing on the black king's file (f or d) under an open file.
    void KingChecks(int from)
    {
        if (from != 4)
            return;
        if (m_nKingFile == 5 && m_nKing != 5 && IsLineEmptyBetween(m_pFields, 5, m_nKing) && CanWhiteCastle<true>(m_Board))
            Put(4, 6);
        if (m_nKingFile == 3 && m_nKing != 3 && IsLineEmptyBetween(m_pFields, 3, m_nKing) && CanWhiteCastle<false>(m_Board))
            Put(4, 2);
    }

    // The black pawn that has just double-stepped beside the white pawn on `from`, or -1.
    int DoubleSteppedPawnBeside(int from) const
    {
        if (RankOf(from) != 4 || !m_Board.m_pPrevious)
            return -1;
        const TMove& last = m_Board.m_LastMove;
        const int to = last.m_cTo;
        if (last.m_cFrom - to != 16 || m_pFields[to] != BLACK_PAWN || RankOf(to) != 4 ||
            std::abs(FileOf(to) - FileOf(from)) != 1)
            return -1;
        return to;
    }

    void PawnChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        const int taken = DoubleSteppedPawnBeside(from);

        // En passant that opens the taken pawn's line (a diagonal, or the fifth rank where both
        // pawns leave) toward a white line figure.
        if (taken >= 0) {
            uint8_t mask = 0;
            if (m_nKingRank == 4)
                mask = WHITE_ROOK;
            else if (std::abs(m_nKingFile - FileOf(taken)) == std::abs(m_nKingRank - 4))
                mask = WHITE_BISHOP;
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
                        Put(from, taken + 8);
                    break;
                }
            }
        }

        if (m_nKingRank == rank + 2) {
            if (std::abs(m_nKingFile - file) == 1 && m_pFields[from + 8] == 0)
                Put(from, from + 8);
            else {
                if (m_nKingFile == file) {
                    if (file > 0 && (m_pFields[from + 7] & FIGURE_BLACK))
                        Put(from, from + 7);
                    if (file < 7 && (m_pFields[from + 9] & FIGURE_BLACK))
                        Put(from, from + 9);
                } else if (std::abs(m_nKingFile - file) == 2) {
                    const int to = from + 8 + Sign(m_nKingFile - file);
                    if (m_pFields[to] & FIGURE_BLACK)
                        Put(from, to);
                }
                if (taken >= 0 && std::abs(m_nKingFile - FileOf(taken)) == 1)
                    PutOnce(from, taken + 8);
            }
        }

        if (rank == 1 && m_nKingRank == 4 && std::abs(m_nKingFile - file) == 1 && m_pFields[from + 8] == 0 &&
            m_pFields[from + 16] == 0)
            Put(from, from + 16);

        if (rank == 6) {
            if (m_pFields[from + 8] == 0)
                PromotionChecks(from, from + 8);
            if (file < 7 && (m_pFields[from + 9] & FIGURE_BLACK))
                PromotionChecks(from, from + 9);
            if (file > 0 && (m_pFields[from + 7] & FIGURE_BLACK))
                PromotionChecks(from, from + 7);
        }
    }

    // The promotions onto `to` (8th rank) whose new figure attacks the black king; the pawn's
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
        } else if (df * dr == 2)
            Put(from, to, FIGURE_KNIGHT);
    }

    void BishopChecks(int from)
    {
        if (FieldColour(from) != FieldColour(m_nKing))
            return;
        const int file = FileOf(from), rank = RankOf(from);
        const int df = m_nKingFile - file, dr = m_nKingRank - rank;
        if (std::abs(df) == std::abs(dr)) {
            // On the king's diagonal only taking a black screen checks.
            const int s = FirstFigureToward(m_pFields, from, m_nKing);
            if (s != m_nKing && (m_pFields[s] & FIGURE_BLACK) && IsLineEmptyBetween(m_pFields, s, m_nKing))
                Put(from, s);
            return;
        }
        // Each of the two diagonals heading toward the king crosses one of the king's diagonals.
        if (std::abs(dr) < std::abs(df)) {
            WalkToCheckingDiagonal(from, Sign(df), -1);
            WalkToCheckingDiagonal(from, Sign(df), +1);
        } else {
            WalkToCheckingDiagonal(from, -1, Sign(dr));
            WalkToCheckingDiagonal(from, +1, Sign(dr));
        }
    }

    void WalkToCheckingDiagonal(int from, int fileStep, int rankStep)
    {
        int file = FileOf(from), rank = RankOf(from);
        for (;;) {
            file += fileStep;
            rank += rankStep;
            if (!IsOnBoard(file, rank))
                return;
            const int s = file + 8 * rank;
            const uint8_t code = m_pFields[s];
            if (code & FIGURE_WHITE)
                return;
            if (std::abs(m_nKingFile - file) == std::abs(m_nKingRank - rank)) {
                if (IsLineEmptyBetween(m_pFields, s, m_nKing))
                    Put(from, s);
                return;
            }
            if (code)
                return;
        }
    }

    void RookChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        if (file == m_nKingFile || rank == m_nKingRank) {
            // On the king's line only taking a black screen checks.
            const int s = FirstFigureToward(m_pFields, from, m_nKing);
            if (s != m_nKing && (m_pFields[s] & FIGURE_BLACK) && IsLineEmptyBetween(m_pFields, s, m_nKing))
                Put(from, s);
            return;
        }
        // The two corners of the rectangle spanned by rook and king.
        const int corners[2] = {FieldOf(file, m_nKingRank), FieldOf(m_nKingFile, rank)};
        for (const int corner : corners)
            if (!(m_pFields[corner] & FIGURE_WHITE) && IsLineEmptyBetween(m_pFields, from, corner) &&
                IsLineEmptyBetween(m_pFields, corner, m_nKing))
                Put(from, corner);
    }

    void QueenChecks(int from)
    {
        static constexpr int8_t RAYS[8][2] = {{-1, -1}, {-1, 0}, {-1, +1}, {0, -1}, {0, +1}, {+1, -1}, {+1, 0}, {+1, +1}};
        for (const auto& ray : RAYS) {
            int file = FileOf(from), rank = RankOf(from);
            for (;;) {
                file += ray[0];
                rank += ray[1];
                if (!IsOnBoard(file, rank))
                    break;
                const int s = file + 8 * rank;
                const uint8_t code = m_pFields[s];
                if ((code & FIGURE_WHITE) || s == m_nKing)
                    break;
                const int df = std::abs(m_nKingFile - file), dr = std::abs(m_nKingRank - rank);
                if ((df == 0 || dr == 0 || df == dr) && IsLineEmptyBetween(m_pFields, s, m_nKing, from))
                    Put(from, s);
                if (code)
                    break;
            }
        }
    }

    void KnightChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        const int dx = m_nKingFile - file, dy = m_nKingRank - rank;
        const int sx = Sign(dx), sy = Sign(dy);
        auto jump = [&](int df, int dr) {
            if (!IsOnBoard(file + df, rank + dr))
                return;
            const int to = from + df + 8 * dr;
            if (!(m_pFields[to] & FIGURE_WHITE))
                Put(from, to);
        };
        // The fields a knight's jump from both the knight and the king, by their distance.
        switch (std::abs(dx) * 8 + std::abs(dy)) {
        case 1 * 8 + 1: jump(2 * sx, -sy); jump(-sx, 2 * sy); break;
        case 1 * 8 + 3: jump(2 * sx, sy); jump(-sx, 2 * sy); break;
        case 3 * 8 + 1: jump(2 * sx, -sy); jump(sx, 2 * sy); break;
        case 2 * 8 + 0: jump(sx, 2); jump(sx, -2); break;
        case 0 * 8 + 2: jump(2, sy); jump(-2, sy); break;
        case 4 * 8 + 0: jump(2 * sx, 1); jump(2 * sx, -1); break;
        case 0 * 8 + 4: jump(1, 2 * sy); jump(-1, 2 * sy); break;
        case 3 * 8 + 3: jump(sx, 2 * sy); jump(2 * sx, sy); break;
        case 2 * 8 + 4: jump(sx, 2 * sy); break;
        case 4 * 8 + 2: jump(2 * sx, sy); break;
        default: break;
        }
    }

    // A figure screening a white line figure from the black king checks by leaving the line.
    void DiscoveredChecks(int from, uint8_t code)
    {
        const int df = FileOf(from) - m_nKingFile, dr = RankOf(from) - m_nKingRank;
        const bool diagonal = std::abs(df) == std::abs(dr);
        const bool straight = df == 0 || dr == 0;
        if (!(diagonal && code != WHITE_BISHOP) && !(straight && code != WHITE_ROOK))
            return;
        if (!IsLineEmptyBetween(m_pFields, m_nKing, from))
            return;
        const int d = DirectionBetween(m_nKing, from);
        const int step = DIRECTION_OFFSET[d];
        const uint8_t mask = diagonal ? WHITE_BISHOP : WHITE_ROOK;
        int s = from;
        int n = RAY_LENGTH[from][d];
        for (; n > 0; --n) {
            s += step;
            if (m_pFields[s])
                break;
        }
        if (n == 0 || (m_pFields[s] & mask) != mask)
            return;

        TMove* extra = m_pOut + m_nCount;
        const int file = FileOf(from), rank = RankOf(from);
        uint8_t count = 0;
        switch (code) {
        case WHITE_KING:
            count = m_bKingStepsOnly ? m_Board.GenerateWhiteKingStepsOffBlackKingLine(file, rank, extra)
                                     : m_Board.GenerateWhiteKingMovesOffBlackKingLine(file, rank, extra);
            break;
        case WHITE_PAWN: count = m_Board.GenerateWhitePawnMovesForMateTest(file, rank, extra); break;
        case WHITE_ROOK: count = m_Board.GenerateWhiteRookMoves(static_cast<uint8_t>(from), extra); break;
        case WHITE_BISHOP: count = m_Board.GenerateWhiteBishopMoves(static_cast<uint8_t>(from), extra); break;
        case WHITE_KNIGHT: count = m_Board.GenerateWhiteKnightMoves(file, rank, extra); break;
        default: return;
        }
        // Compacted in place: an entry only ever moves toward the front.
        const int directEnd = m_nCount;
        for (uint8_t i = 0; i < count; ++i) {
            const TMove move = extra[i];
            bool listed = false;
            for (int j = m_nSectionStart; j < directEnd && !listed; ++j)
                listed = AreMovesEqual(m_pOut[j], move);
            if (!listed)
                Put(move.m_cFrom, move.m_cTo, move.m_cPromotion);
        }
    }

    const TChessboard& m_Board;
    const uint8_t* m_pFields;
    TMove* m_pOut;
    const int m_nKing;
    const int m_nKingFile;
    const int m_nKingRank;
    const bool m_bKingStepsOnly;
    uint8_t m_nCount = 0;
    uint8_t m_nSectionStart = 0;
};

} // namespace

uint8_t TChessboard::GenerateWhiteCheckingMoves(TMove* out) const
{
    return TCheckWriter(*this, out).Run();
}

uint8_t TChessboard::GenerateWhiteFigureCheckingMoves(uint8_t field, TMove* out, bool bKingStepsOnly) const
{
    assert(field < 64);
    return TCheckWriter(*this, out, bKingStepsOnly).RunFigure(field);
}
