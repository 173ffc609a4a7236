// Legal-move filters: the generators are pseudo-legal, these drop in place the moves that leave
// the mover's king in check and the castlings whose king or rook moved since the root.
#include "board/analysis_context.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/pin_rule.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"

#include <cstdlib>
#include <cstring>

namespace {

// Per-side data of the filters; the White copy is the Black one with the colours exchanged.
template <bool bBlack>
struct TSide {
    static constexpr uint8_t king = bBlack ? BLACK_KING : WHITE_KING;
    static constexpr uint8_t pawn = bBlack ? BLACK_PAWN : WHITE_PAWN;
    static constexpr uint8_t enemyPawn = bBlack ? WHITE_PAWN : BLACK_PAWN;
    static constexpr uint8_t enemy = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    static constexpr int forward = bBlack ? -8 : 8;
    static constexpr int enPassantRank = bBlack ? 3 : 4; // the rank of the pawn taken en passant
    static constexpr uint8_t homeRank = bBlack ? 56 : 0;
};

template <bool bBlack>
bool IsAttackedByEnemy(const TChessboard& board, int field)
{
    if constexpr (bBlack)
        return board.IsFieldAttackedByWhite(FileOf(field), RankOf(field));
    else
        return board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
}

// Castling survives when the king's passage is not attacked and neither king nor rook has
// moved since the root board.
template <bool bBlack>
bool IsCastlingAllowed(const TChessboard& board, const TMove& move)
{
    using S = TSide<bBlack>;
    const int from = move.m_cFrom, to = move.m_cTo;
    const int passed = (from + to) / 2;
    if (IsAttackedByEnemy<bBlack>(board, to) || IsAttackedByEnemy<bBlack>(board, passed))
        return false;
    const TChessboard* root = CastlingRootOf(board);
    if (!root || root->m_cFields[from] != S::king)
        return false;
    if (HasLineMoveTo(&board, static_cast<uint8_t>(from), static_cast<uint8_t>(from)))
        return false;
    const uint8_t corner = static_cast<uint8_t>(S::homeRank + (FileOf(to) == 6 ? 7 : 0));
    if (root->m_cFields[corner] != board.m_cFields[corner])
        return false;
    return !HasLineMoveTo(&board, corner, corner);
}

template <bool bBlack>
bool DoesEnPassantExposeKing(TChessboard& board, const TMove& move)
{
    using S = TSide<bBlack>;
    const int kingFile = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
    const int kingRank = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
    const int pFile = FileOf(move.m_cTo), pRank = S::enPassantRank;
    const int df = pFile - kingFile, dr = pRank - kingRank;
    uint8_t* fields = board.m_cFields;
    // The taken pawn's field shares a diagonal with the king: the first figure beyond it.
    if (df != 0 && (df == dr || df == -dr)) {
        const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
        for (int f = kingFile + sf, r = kingRank + sr; f != pFile; f += sf, r += sr)
            if (fields[f + 8 * r])
                return false;
        if constexpr (bBlack) {
            for (int f = pFile + sf, r = pRank + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr)
                if (const uint8_t code = fields[f + 8 * r])
                    return (code & WHITE_BISHOP) == WHITE_BISHOP;
            return false;
        } else {
            return board.IsBlackBishopOrQueenFirstOnLine(pFile, pRank, sf, sr);
        }
    }
    if (kingRank != pRank)
        return false;
    // Both pawns leave the king's rank: the capturing pawn is lifted for the walk.
    const uint8_t saved = fields[move.m_cFrom];
    fields[move.m_cFrom] = 0;
    bool exposed = false;
    const int sf = df > 0 ? 1 : -1;
    bool open = true;
    for (int f = kingFile + sf; f != pFile; f += sf)
        if (fields[f + 8 * pRank]) {
            open = false;
            break;
        }
    if (open) {
        if constexpr (bBlack) {
            for (int f = pFile + sf; f >= 0 && f < 8; f += sf)
                if (const uint8_t code = fields[f + 8 * pRank]) {
                    exposed = (code & WHITE_ROOK) == WHITE_ROOK;
                    break;
                }
        } else {
            exposed = board.IsBlackRookOrQueenFirstOnLine(pFile, pRank, sf, 0);
        }
    }
    fields[move.m_cFrom] = saved;
    return exposed;
}

// One pass over the list, keeping what passes into a local buffer and copying it back.
template <bool bBlack, bool bPinsOnly>
uint8_t FilterMoves(TChessboard& board, TMove* moves, uint8_t count)
{
    using S = TSide<bBlack>;
    TMove kept[MAX_MOVES];
    const int limit = count < MAX_MOVES ? count : MAX_MOVES;
    uint8_t* fields = board.m_cFields;
    const int check = bBlack ? board.m_cBlackKingCheck : board.m_cWhiteKingCheck;
    const int king = bBlack ? board.BlackKingField() : board.WhiteKingField();
    const bool bTiedKing = !bBlack && (board.m_nSpecialHeuristics & SH_SINGLEQUEENMATE) && board.m_pAnalysisContext &&
                           board.m_pAnalysisContext->m_Heuristics.m_SingleQueenMateWhiteFields.Contains(static_cast<uint8_t>(king));
    int n = 0;
    for (int i = 0; i < limit; ++i) {
        const TMove& move = moves[i];
        const int from = move.m_cFrom, to = move.m_cTo;
        const uint8_t code = fields[from];
        bool keep;
        if constexpr (bPinsOnly) {
            keep = !IsFigureHeldByPin<bBlack>(board, from, to);
        } else if (check == -1) {
            if (code == S::king) {
                if (std::abs(FileOf(to) - FileOf(from)) <= 1)
                    keep = !IsAttackedByEnemy<bBlack>(board, to) && !bTiedKing;
                else
                    keep = IsCastlingAllowed<bBlack>(board, move);
            } else if (code == S::pawn && FileOf(to) != FileOf(from) && !(fields[to] & S::enemy)) {
                keep = !IsFigureHeldByPin<bBlack>(board, from, to) && !DoesEnPassantExposeKing<bBlack>(board, move);
            } else {
                keep = !IsFigureHeldByPin<bBlack>(board, from, to);
            }
        } else if (code == S::king) {
            // A checking line figure sees through the king's field: the king is lifted.
            fields[from] = 0;
            if constexpr (bBlack)
                keep = !board.IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to));
            else
                keep = !board.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
            fields[from] = code;
            keep = keep && !(bTiedKing && std::abs(FileOf(to) - FileOf(from)) <= 1);
        } else if (check == 64 || IsFigureHeldByPin<bBlack>(board, from, to)) {
            keep = false;
        } else if (to == check || IsFieldBetween(static_cast<uint8_t>(to), static_cast<uint8_t>(check), static_cast<uint8_t>(king))) {
            keep = true;
        } else {
            // The en-passant capture of a pawn that checks right after its double step.
            keep = to == check + S::forward && RankOf(check) == S::enPassantRank && fields[check] == S::enemyPawn &&
                   code == S::pawn && fields[to] == 0 && board.m_LastMove.m_cFrom == check + 2 * S::forward &&
                   board.m_LastMove.m_cTo == check && !DoesEnPassantExposeKing<bBlack>(board, move);
        }
        if (keep)
            kept[n++] = move;
    }
    if (n)
        std::memcpy(moves, kept, sizeof(TMove) * n);
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t TChessboard::RemoveIllegalBlackMoves(TMove* moves, uint8_t count)
{
    return FilterMoves<true, false>(*this, moves, count);
}

uint8_t TChessboard::RemoveIllegalWhiteMoves(TMove* moves, uint8_t count)
{
    return FilterMoves<false, false>(*this, moves, count);
}

uint8_t TChessboard::RemoveWhiteMovesOfPinnedFigures(TMove* moves, uint8_t count)
{
    if (m_nSpecialHeuristics & SH_SINGLEQUEENMATE)
        return RemoveIllegalWhiteMoves(moves, count);
    return FilterMoves<false, true>(*this, moves, count);
}

bool TChessboard::DoesBlackEnPassantExposeKing(const TMove& move)
{
    return DoesEnPassantExposeKing<true>(*this, move);
}

bool TChessboard::DoesWhiteEnPassantExposeKing(const TMove& move)
{
    return DoesEnPassantExposeKing<false>(*this, move);
}
