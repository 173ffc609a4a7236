// White moves that would pin a black figure against its king: a line figure onto the line
// behind it, a promotion onto that line, a White figure unmasking a line figure behind it, or
// castling that brings a rook onto it.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

int Sign(int value) { return (value > 0) - (value < 0); }

bool AreOnOneDiagonal(int a, int b)
{
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

// The two fields share a line of the kind and every field between them is empty.
bool ReachesAlong(const uint8_t* fields, int from, int to, bool bStraight, bool bDiagonal)
{
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    if (from == to || !((bStraight && (df == 0 || dr == 0)) || (bDiagonal && std::abs(df) == std::abs(dr))))
        return false;
    const int step = Sign(df) + 8 * Sign(dr);
    for (int s = from + step; s != to; s += step)
        if (fields[s])
            return false;
    return true;
}

bool WasFieldMovedToInLine(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            return true;
    return false;
}

} // namespace

template <bool bFromLists>
uint8_t TChessboard::CollectWhitePinningMovesOf(TMove* out, int8_t file, int8_t rank) const
{
    int count = 0;
    auto write = [&](int from, int to, uint8_t promotion) {
        out[count].m_cFrom = static_cast<uint8_t>(from);
        out[count].m_cTo = static_cast<uint8_t>(to);
        out[count].m_cPromotion = promotion;
        ++count;
    };
    const int f = FieldOf(file, rank), k = BlackKingField();
    const uint8_t code = m_cFields[f];
    const uint8_t* n = m_cFigureCounts;
    const int df = file - m_cBlackKingFile, dr = rank - m_cBlackKingRank;
    const bool bStraight = df == 0 || dr == 0;
    bool bLine = false;
    if (f != k && bStraight) {
        bLine = (code & BLACK_ROOK) != BLACK_ROOK && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] > 0;
        if (bLine && IsBlackPawnFigure(code) && dr != 0) {
            // A pawn on the king's file is worth pinning only when it is stuck but could take; a
            // pawn marked blocked may not step, whatever stands in front of it.
            const bool bBlocked = (code & FIGURE_BLOCKED) || (rank > 0 && m_cFields[f - 8] != 0);
            const bool bCanTake = rank > 0 && ((file > 0 && (m_cFields[f - 9] & FIGURE_WHITE)) || (file < 7 && (m_cFields[f - 7] & FIGURE_WHITE)));
            bLine = bBlocked && bCanTake;
        }
    } else if (std::abs(df) == std::abs(dr)) {
        bLine = (code & BLACK_BISHOP) != BLACK_BISHOP && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_QUEENS] > 0;
    }
    const int fileStep = Sign(df), rankStep = Sign(dr);
    if (bLine && !ReachesAlong(m_cFields, f, k, true, true))
        bLine = false;
    if (bLine) {
        const uint8_t kind = bStraight ? WHITE_ROOK : WHITE_BISHOP;
        // The White line figures that may step onto a field P of the line.
        auto collectMovers = [&](int p) {
            if constexpr (bFromLists) {
                if (n[COUNT_WHITE_QUEENS] && ReachesAlong(m_cFields, m_cWhiteQueen, p, true, true))
                    write(m_cWhiteQueen, p, 0);
                const uint8_t* list = bStraight ? m_cWhiteRooks : m_cWhiteBishops;
                const int listed = std::min<int>(n[bStraight ? COUNT_WHITE_ROOKS : COUNT_WHITE_BISHOPS], 2);
                for (int i = 0; i < listed; ++i)
                    if (ReachesAlong(m_cFields, list[i], p, bStraight, !bStraight))
                        write(list[i], p, 0);
            } else {
                for (int s = 0; s < 64; ++s)
                    if (m_cFields[s] == WHITE_QUEEN && ReachesAlong(m_cFields, s, p, true, true))
                        write(s, p, 0);
                for (int s = 0; s < 64; ++s)
                    if (m_cFields[s] == kind && ReachesAlong(m_cFields, s, p, bStraight, !bStraight))
                        write(s, p, 0);
            }
        };
        for (int pf = file + fileStep, pr = rank + rankStep; IsOnBoard(pf, pr) && count < MAX_MOVES - 40;
             pf += fileStep, pr += rankStep) {
            const int p = FieldOf(pf, pr);
            const uint8_t there = m_cFields[p];
            if (there & FIGURE_WHITE) {
                // A White figure masking a line figure of the line's kind behind it.
                int behind = -1;
                for (int bf = pf + fileStep, br = pr + rankStep; IsOnBoard(bf, br); bf += fileStep, br += rankStep)
                    if (m_cFields[FieldOf(bf, br)]) {
                        behind = FieldOf(bf, br);
                        break;
                    }
                if (behind >= 0 && (m_cFields[behind] & kind) == kind) {
                    TMove moves[LIST_SIZE];
                    const uint8_t m = GenerateWhiteFigureMoves(static_cast<uint8_t>(p), moves);
                    for (int i = 0; i < m; ++i) {
                        const int to = moves[i].m_cTo;
                        bool bLeaves;
                        if (!bStraight)
                            bLeaves = !(AreOnOneDiagonal(to, k) && AreOnOneDiagonal(to, behind));
                        else if (dr != 0)
                            bLeaves = FileOf(to) != m_cBlackKingFile;
                        else
                            bLeaves = RankOf(to) != m_cBlackKingRank;
                        if (bLeaves)
                            write(p, to, moves[i].m_cPromotion);
                    }
                }
                break;
            }
            // Only a pawn free to step promotes straight ahead: a blocked one has no such move.
            if (pr == 7 && there == 0 && m_cFields[p - 8] == WHITE_PAWN) {
                write(p - 8, p, FIGURE_QUEEN);
                write(p - 8, p, bStraight ? FIGURE_ROOK : FIGURE_BISHOP);
            }
            collectMovers(p);
            if (there)
                break;
        }
    }

    // Castling brings a rook onto the line.
    if (m_cFields[E1] != WHITE_KING || m_cWhiteKingCheck != -1)
        return static_cast<uint8_t>(count);
    const bool bFirstRank = rank == 0 && m_cBlackKingRank == 0;
    // Castling is tried for no pawn on the file, blocked or not.
    const bool bQueenSideCase = m_cFields[A1] == WHITE_ROOK && file == 3 && m_cBlackKingFile == 3 && m_cBlackKingRank > rank &&
                                !IsBlackPawnFigure(code);
    const bool bKingSideCase = m_cFields[H1] == WHITE_ROOK && file == 5 && m_cBlackKingFile == 5 && m_cBlackKingRank > rank &&
                               !IsBlackPawnFigure(code);
    if (!bFirstRank && !bQueenSideCase && !bKingSideCase)
        return static_cast<uint8_t>(count);
    if (f == k || !ReachesAlong(m_cFields, f, k, true, false))
        return static_cast<uint8_t>(count);
    const TChessboard* owner = m_pAnalysisContext ? m_pAnalysisContext->m_Pass.m_pOwnerBoard : nullptr;
    if (!owner || owner->m_cFields[E1] != WHITE_KING || WasFieldMovedToInLine(*this, E1))
        return static_cast<uint8_t>(count);
    auto pathFree = [&](int pathFile) {
        for (int r = 1; r < rank; ++r)
            if (m_cFields[FieldOf(pathFile, r)])
                return false;
        return true;
    };
    // Castling itself needs the fields between king and rook empty: without them the rook
    // would jump over, or land on, a figure.
    if (m_cFields[A1] == WHITE_ROOK && owner->m_cFields[A1] == WHITE_ROOK && !WasFieldMovedToInLine(*this, A1) &&
        (bFirstRank || bQueenSideCase) && m_cFields[1] == 0 && m_cFields[2] == 0 && m_cFields[3] == 0 &&
        (bFirstRank || pathFree(3)) && !IsFieldAttackedByBlack(3, 0) && !IsFieldAttackedByBlack(2, 0))
        write(E1, 2, 0);
    if (m_cFields[H1] == WHITE_ROOK && owner->m_cFields[H1] == WHITE_ROOK && !WasFieldMovedToInLine(*this, H1) &&
        (bFirstRank || bKingSideCase) && m_cFields[5] == 0 && m_cFields[6] == 0 && (bFirstRank || pathFree(5)) &&
        !IsFieldAttackedByBlack(5, 0) && !IsFieldAttackedByBlack(6, 0))
        write(E1, 6, 0);
    return static_cast<uint8_t>(count);
}

template uint8_t TChessboard::CollectWhitePinningMovesOf<false>(TMove*, int8_t, int8_t) const;
template uint8_t TChessboard::CollectWhitePinningMovesOf<true>(TMove*, int8_t, int8_t) const;

uint8_t TChessboard::CollectWhitePinningMoves(TMove* out, int8_t file, int8_t rank) const
{
    return CollectWhitePinningMovesOf<false>(out, file, rank);
}

uint8_t TChessboard::CollectWhitePinningMovesFromLists(TMove* out, int8_t file, int8_t rank) const
{
    return CollectWhitePinningMovesOf<true>(out, file, rank);
}
