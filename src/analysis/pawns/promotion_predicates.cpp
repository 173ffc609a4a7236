// Promotion predicates: promotions that attack a target at once, whether a White pawn promotes
// before Black can stop it (the unstoppable pawn asks the same race), and whether a black pawn's
// move to the first rank survives.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int n) { return (n > 0) - (n < 0); }

// The value byte of the entry is the caller's.
void WriteMove(TMove& move, uint8_t from, uint8_t to, uint8_t promotion)
{
    move.m_cFrom = from;
    move.m_cTo = to;
    move.m_cPromotion = promotion;
}

} // namespace

uint8_t TChessboard::ListPromotionsReachingField(int pawnFile, int pawnRank, int promotionFile, int promotionRank,
                                                 int targetFile, int targetRank, TMove* out)
{
    const uint8_t pawn = FieldOf(pawnFile, pawnRank), promotion = FieldOf(promotionFile, promotionRank);
    const int df = targetFile - promotionFile, dr = targetRank - promotionRank;
    if (std::abs(df) * std::abs(dr) == 2) {
        WriteMove(out[0], pawn, promotion, FIGURE_KNIGHT);
        return 1;
    }
    const bool bStraight = (df == 0) != (dr == 0);
    const bool bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
    if (!bStraight && !bDiagonal)
        return 0;
    // The pawn itself leaves its field.
    const uint8_t code = m_cFields[pawn];
    m_cFields[pawn] = 0;
    bool bOpen = true;
    for (int f = promotionFile + Sign(df), r = promotionRank + Sign(dr); f != targetFile || r != targetRank;
         f += Sign(df), r += Sign(dr))
        if (m_cFields[FieldOf(f, r)]) {
            bOpen = false;
            break;
        }
    m_cFields[pawn] = code;
    if (!bOpen)
        return 0;
    WriteMove(out[0], pawn, promotion, FIGURE_QUEEN);
    WriteMove(out[1], pawn, promotion, bStraight ? FIGURE_ROOK : FIGURE_BISHOP);
    return 2;
}

namespace {

// The pawn race of both promotion tests. The move count alone decides while Black has at most
// maxFree figures besides king and pawns that are not blocked: the estimate of promotion in time
// allows none, the unstoppable-pawn test one.
bool WinsPawnRace(TChessboard& board, uint8_t field, int maxFree)
{
    const uint8_t* fields = board.m_cFields;
    const int f = FileOf(field), r = RankOf(field);
    const int p = board.m_shPliesLeft;
    if (r == 6) {
        if (fields[field + 8] == 0 && !board.IsFieldAttackedByBlack(f, 7))
            return true;
        if (f > 0 && (fields[field + 7] & FIGURE_BLACK) && !board.IsFieldAttackedByBlack(f - 1, 7))
            return true;
        if (f < 7 && (fields[field + 9] & FIGURE_BLACK) && !board.IsFieldAttackedByBlack(f + 1, 7))
            return true;
    }
    const uint8_t* n = board.m_cFigureCounts;
    const int blackPieces = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const int whitePieces = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const int unblocked = blackPieces - board.CountBlockedBlackQueens() - board.CountBlockedBlackRooks() -
                          board.CountBlockedBlackBishops() - board.CountBlockedBlackKnights();
    const bool bKingAheadNearFile = board.m_cBlackKingRank > r && std::abs(board.m_cBlackKingFile - f) <= 1;
    if (unblocked <= maxFree && !board.IsWhitePawnPathObstructed(f, r)) {
        int moves = -1;
        if (board.m_cBlackKingRank < r) {
            moves = (p + 1) / 2;
        } else {
            const int distance = std::max(std::abs(board.m_cWhiteKingFile - f), std::abs(board.m_cWhiteKingRank - r));
            if (whitePieces > 0 && distance < ((p + 1) & ~1) / 3)
                moves = bKingAheadNearFile ? (p + 1) / 4 : (p + 1) / 2;
        }
        // A race lost here is lost below too: the rank needed there is never lower.
        if (moves >= 0)
            return 7 - r <= moves;
    }
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] != 0 || n[COUNT_BLACK_KNIGHTS] > 1)
        return false;
    const int h = std::min((p + 1) / 2, 127);
    const int t = std::max(0, 7 - h / 2);
    if (r < t + (bKingAheadNearFile ? 1 : 0))
        return false;
    if (!board.IsWhitePawnPathObstructed(f, r))
        return true;
    if (whitePieces <= 1 || blackPieces != 0 || r < t + 2)
        return false;
    if (f >= 2 && f <= 5 && board.CountBlackPawnsAheadOfField(f, r) <= 1)
        return true;
    const int v = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_KNIGHTS];
    if (v >= 2)
        return true;
    if (v == 0)
        return false;
    // One heavy figure or knight and the bishop: no black pawn near the pawn's file may stand
    // on the other colour than the bishop's.
    int bishop = board.m_bWhiteFigureListsValid ? board.m_cWhiteBishops[0] : -1;
    for (int s = 0; s < 64 && bishop < 0; ++s)
        if (fields[s] == WHITE_BISHOP)
            bishop = s;
    if (bishop < 0 || bishop >= 64)
        return false;
    for (int s = r * 8; s < 64; ++s)
        if (IsBlackPawnFigure(fields[s]) && std::abs(FileOf(s) - f) <= 1 &&
            FieldColour(s) != FieldColour(bishop))
            return false;
    return true;
}

} // namespace

bool TChessboard::CanWhitePawnPromoteInTime(uint8_t field)
{
    return WinsPawnRace(*this, field, 0);
}

bool TChessboard::IsWhitePawnUnstoppable(uint8_t field)
{
    return WinsPawnRace(*this, field, 1);
}

TBlackPromotionJudgement TChessboard::EvaluateBlackPawnPromotion(int pawnFile, int pawnRank, int toFile, int toRank)
{
    const uint8_t pawn = FieldOf(pawnFile, pawnRank), to = FieldOf(toFile, toRank);
    if (m_cBlackKingCheck != -1 && m_cBlackKingCheck != to)
        return {false, 0};
    if (IsBlackFigureHeldByPin(*this, pawn, to))
        return {false, 0};
    const uint8_t code = m_cFields[pawn];
    m_cFields[pawn] = 0;
    TBlackPromotionJudgement result{true, 8};
    uint8_t taker = 0;
    if (FindWhiteAttackerOfField(toFile, toRank, &taker)) {
        result = {false, 0};
    } else if (std::abs(m_cWhiteKingFile - toFile) <= 1 && std::abs(m_cWhiteKingRank - toRank) <= 1 &&
               !IsFieldAttackedByBlack(toFile, toRank)) {
        result = {false, 0};
    }
    m_cFields[pawn] = code;
    return result;
}

bool TChessboard::DoesWhitePromotionGiveCheck(const TMove& move)
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    if ((from | to) >= 64 || !IsWhitePawnFigure(m_cFields[from]) || RankOf(to) != 7 || RankOf(from) != 6)
        return false;
    const int king = BlackKingField();
    uint8_t type = move.m_cPromotion & FIGURE_TYPE_MASK;
    if (type == 0)
        type = FIGURE_QUEEN;
    // The promoted figure checks from its field; the pawn's own field counts as empty.
    if (type == FIGURE_KNIGHT) {
        if (std::abs(FileOf(to) - FileOf(king)) * std::abs(RankOf(to) - RankOf(king)) == 2)
            return true;
    } else {
        const int d = DirectionBetween(to, king);
        if (d >= 0 && (type & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)) &&
            IsLineEmptyBetween(m_cFields, to, king, from))
            return true;
    }
    return IsDiscoveredCheck(*this, move, king);
}
