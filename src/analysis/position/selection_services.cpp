// Small position services the heuristic selection asks at the root of a pass. They read the
// board only; a figure lifted or a move tried is put back or made on the position stack.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

bool IsBlackMan(uint8_t code) { return (code & FIGURE_BLACK) != 0; }

} // namespace

uint8_t TChessboard::CountLegalBlackMoves(TMove* out)
{
    const uint8_t count = m_cBlackKingCheck != -1 ? GenerateBlackCheckReplies(out) : GenerateAllBlackMoves(out);
    return RemoveIllegalBlackMoves(out, count);
}

uint8_t TChessboard::AddWhiteFiguresWithLegalMoves(TSmallFieldSet& set)
{
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || code == WHITE_KING || code == WHITE_PAWN || set.Contains(s))
            continue;
        TMove moves[LIST_SIZE];
        const uint8_t count = GenerateWhiteFigureMoves(s, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            if (after->MakeWhiteMove(move)) {
                set.Add(s);
                break;
            }
        }
    }
    return set.m_cCount;
}

bool TChessboard::IsAnyFieldFarFromWhiteKing(uint32_t packed) const
{
    const int king = WhiteKingField();
    for (int j = 0; j < 4; ++j) {
        const uint8_t field = static_cast<uint8_t>(packed >> (8 * j));
        if (field < 64 && KingDistance(field, king) > 2)
            return true;
    }
    return false;
}

bool TChessboard::IsMinorBlockingPawnOnFirstRank() const
{
    for (int file = 0; file < 8; ++file) {
        const uint8_t below = m_cFields[FieldOf(file, 0)];
        if (below != WHITE_KNIGHT && below != WHITE_BISHOP)
            continue;
        if ((m_cFields[FieldOf(file, 1)] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const bool bNeighbour = (file > 0 && IsBlackPawnFigure(m_cFields[FieldOf(file - 1, 1)])) ||
                                (file < 7 && IsBlackPawnFigure(m_cFields[FieldOf(file + 1, 1)]));
        if (bNeighbour)
            continue;
        for (int rank = 2; rank < 8; ++rank) {
            const uint8_t code = m_cFields[FieldOf(file, rank)];
            if (!code)
                continue;
            if (code == BLACK_ROOK || code == BLACK_QUEEN)
                return true;
            break;
        }
    }
    return false;
}

bool TChessboard::IsBlackKingOnVirtualEdge()
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (kf <= 0 || kf >= 7 || kr <= 0 || kr >= 7)
        return false;
    // Closed: a black man stands there or White attacks it with the king lifted.
    TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
    int closed = 0;
    int minFile = 2, maxFile = -2, minRank = 2, maxRank = -2;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const int f = kf + df, r = kr + dr;
            if (IsBlackMan(m_cFields[FieldOf(f, r)]) || IsFieldAttackedByWhite(f, r)) {
                ++closed;
                continue;
            }
            minFile = std::min(minFile, df), maxFile = std::max(maxFile, df);
            minRank = std::min(minRank, dr), maxRank = std::max(maxRank, dr);
        }
    if (closed <= 4 || closed == 8)
        return false;
    // The open ones all in one outer column (file offset -1 or +1) or one outer row.
    return (minFile == maxFile && minFile != 0) || (minRank == maxRank && minRank != 0);
}

namespace {

// A white figure (no king, no pawn) stands on the field.
bool IsWhiteFigure(uint8_t code) { return (code & FIGURE_WHITE) && code != WHITE_KING && code != WHITE_PAWN; }

// The white king may stand on the field: on the board, not held by White, not next to the
// black king, not attacked by Black (the king lifted off its own field for the test).
bool IsSafeWhiteKingField(TChessboard& board, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const uint8_t field = static_cast<uint8_t>(FieldOf(file, rank));
    if ((board.m_cFields[field] & FIGURE_WHITE) || KingDistance(field, board.BlackKingField()) <= 1)
        return false;
    TFieldRestore lifted(board, static_cast<uint8_t>(board.WhiteKingField()), 0);
    return !board.IsFieldAttackedByBlack(file, rank);
}

} // namespace

bool TChessboard::CanWhiteReachBlackKingNeighbourhood(uint8_t queenField)
{
    (void)queenField; // the queen moves by the figures' rule below: a safe move into the zone
    if (!IsWhiteToMove() || m_cWhiteKingCheck != -1 || !HasTrialSlot(*this))
        return false;
    const int black = BlackKingField();
    // The king walks in two safe steps to the nearest field it may hold, two from the black king.
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    if (KingDistance(WhiteKingField(), black) > 2)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((!df && !dr) || !IsSafeWhiteKingField(*this, kf + df, kr + dr))
                    continue;
                for (int ef = -1; ef <= 1; ++ef)
                    for (int er = -1; er <= 1; ++er) {
                        const int f = kf + df + ef, r = kr + dr + er;
                        if ((ef || er) && f >= 0 && f < 8 && r >= 0 && r < 8 && KingDistance(FieldOf(f, r), black) == 2 &&
                            IsSafeWhiteKingField(*this, f, r))
                            return true;
                    }
            }
    // A figure moves next to the black king where Black cannot take it (or White covers it).
    for (uint8_t s = 0; s < 64; ++s) {
        if (!IsWhiteFigure(m_cFields[s]) || KingDistance(s, black) <= 1)
            continue;
        TMove moves[LIST_SIZE];
        const uint8_t count = GenerateWhiteFigureMoves(s, moves);
        for (int i = 0; i < count; ++i) {
            if (KingDistance(moves[i].m_cTo, black) != 1)
                continue;
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            if (after->MakeWhiteMove(move) && IsArrivalFieldSafeForWhite(*after, moves[i].m_cTo))
                return true;
        }
    }
    return false;
}

bool TChessboard::HasWhiteSafeFigureMove()
{
    if (!IsWhiteToMove() || !HasTrialSlot(*this))
        return false;
    for (uint8_t s = 0; s < 64; ++s) {
        if (!IsWhiteFigure(m_cFields[s]))
            continue;
        TMove moves[LIST_SIZE];
        const uint8_t count = GenerateWhiteFigureMoves(s, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            if (after->MakeWhiteMove(move) && after->m_cBlackKingCheck == -1 && IsArrivalFieldSafeForWhite(*after, moves[i].m_cTo))
                return true;
        }
    }
    return false;
}

