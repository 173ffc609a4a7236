// Pawn promotion tests: safe promotions of a 7th-rank pawn, promotable pawns of both sides, and
// White's promotion with one figure taken off the board.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// The new figure on the target would be lost: the black king takes it where White does not
// cover the field (kingLoss), or another black figure takes it.
struct TLoss {
    bool m_bKing;
    bool m_bFigure;
};

// Asks who could take on the target as the board stands, so both callers lift the pawn first and
// let lines through its field count. King and figures are kept apart because White's cover stops
// the king only.
TLoss PromotionLoss(TChessboard& board, uint8_t target)
{
    const int f = FileOf(target), r = RankOf(target);
    const int king = board.BlackKingField();
    // Asked with Black to move and its king in check from elsewhere: only the king may take,
    // and only where White would not cover the field once the king has left its own. A pawn
    // that gives the check does not promote by taking the king.
    if (!board.IsWhiteToMove() && board.m_cBlackKingCheck != -1 && board.m_cBlackKingCheck != target)
        return TLoss{target == king || (KingDistance(king, target) == 1 &&
                                        !board.IsFieldAttackedByWhiteWithFieldEmptied(f, r, static_cast<uint8_t>(king))),
                     false};
    TLoss loss{KingDistance(king, target) <= 1 && !board.IsFieldAttackedByWhite(f, r), false};
    uint8_t attacker;
    loss.m_bFigure = board.FindBlackAttackerOfField(f, r, &attacker);
    return loss;
}

} // namespace

// Looks first at who can take the new figure once the pawn has left, then, with the pawn back on
// its field, at the pin. A king able to take ends it at once; against another figure the capture
// still holds if a second white pawn can retake and Black has a single attacker, king included.
bool TChessboard::CanSeventhRankPawnCaptureSafely(uint8_t pawn, uint8_t target)
{
    TLoss loss;
    {
        TFieldRestore lifted(*this, pawn, 0);
        loss = PromotionLoss(*this, target);
        if (loss.m_bKing)
            return false;
        if (loss.m_bFigure) {
            // Another white pawn retaking keeps the capture when Black has one attacker only.
            if (!CanWhitePawnCaptureOnField(FileOf(target), RankOf(target)))
                return false;
            // From f7 (53) to g8 (62) the other pawn is on 62 - 7 = 55, h7. At the board's edge
            // the result leaves the 7th rank, as with b7 to a8, 56 - 9 = 47, and the range test
            // below drops it.
            const int other = FileOf(pawn) < FileOf(target) ? target - 7 : target - 9; // the far side's pawn
            uint8_t attackers[32];
            uint8_t n;
            // The retaking pawn is lifted, a blocked one too: it takes like any other.
            if (other >= 48 && other < 56 && std::abs(FileOf(other) - FileOf(target)) == 1 && IsWhitePawnFigure(m_cFields[other])) {
                TFieldRestore second(*this, static_cast<uint8_t>(other), 0);
                n = ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), attackers);
            } else {
                n = ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), attackers);
            }
            if (n >= 2)
                return false;
        }
    }
    return IsWhiteMoveAllowedByPin(pawn, target);
}

// Tries the push, then the capture towards the lower file, then the one towards the higher file,
// and stops at the first that holds. A field off the 7th rank or without a white pawn gives false.
bool TChessboard::CanWhitePawnOnFieldPromoteSafely(uint8_t pawn)
{
    const int p = pawn;
    // A blocked pawn promotes only by a capture.
    if (p < 48 || p >= 56 || !IsWhitePawnFigure(m_cFields[p]))
        return false;
    const int f = FileOf(p);
    if (m_cWhiteKingCheck >= 0) {
        // In check only the capture of a checker on the 8th rank can answer it.
        const int checker = m_cWhiteKingCheck;
        return checker >= 56 && checker < 64 && std::abs(FileOf(checker) - f) == 1 &&
               CanSeventhRankPawnCaptureSafely(pawn, static_cast<uint8_t>(checker));
    }
    const uint8_t ahead = static_cast<uint8_t>(p + 8);
    if (!m_cFields[ahead] && m_cFields[p] == WHITE_PAWN) {
        TLoss loss;
        {
            TFieldRestore lifted(*this, pawn, 0);
            loss = PromotionLoss(*this, ahead);
        }
        if (!loss.m_bKing && !loss.m_bFigure && IsWhiteMoveAllowedByPin(pawn, ahead))
            return true;
    }
    // The file is tested before the field is read: from a7, p + 7 would wrap round to h7 (48 + 7 =
    // 55), and from h7, p + 9 would be 64, past the board.
    if (f > 0 && (m_cFields[p + 7] & FIGURE_BLACK) && CanSeventhRankPawnCaptureSafely(pawn, static_cast<uint8_t>(p + 7)))
        return true;
    return f < 7 && (m_cFields[p + 9] & FIGURE_BLACK) && CanSeventhRankPawnCaptureSafely(pawn, static_cast<uint8_t>(p + 9));
}

// A queen already made counts while White still has a queen. The variants differ in where they
// look for it: the last move stored in the previous position, or the STATE_QUEEN_PROMOTED flag.
// Failing that, the 7th-rank pawns are tried.
template <bool bAfterPromotion>
bool TChessboard::CanWhitePawnPromoteSafelyT()
{
    const bool bQueen = m_cFigureCounts[COUNT_WHITE_QUEENS] != 0;
    if constexpr (bAfterPromotion) {
        if (bQueen && m_pPrevious && (m_pPrevious->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN)
            return true;
    } else {
        if (bQueen && (m_shState & STATE_QUEEN_PROMOTED))
            return true;
    }
    return CanSeventhRankPawnPromoteSafely();
}

bool TChessboard::CanSeventhRankPawnPromoteSafely()
{
    for (uint8_t p = 48; p < 56; ++p)
        if (CanWhitePawnOnFieldPromoteSafely(p))
            return true;
    return false;
}

bool TChessboard::CanWhitePawnPromoteSafely() { return CanWhitePawnPromoteSafelyT<false>(); }
bool TChessboard::CanWhitePawnPromoteSafelyAfterPromotion() { return CanWhitePawnPromoteSafelyT<true>(); }

// An estimate that plays no move and does not ask whose turn it is. The black king is judged by
// distance, the other black figures by their attacks on the 7th and 8th ranks of the pawn's file.
bool TChessboard::IsWhitePawnPromotable(uint8_t field) const
{
    const int f = FileOf(field), r = RankOf(field);
    if (r >= 7)
        return false;
    // A king within two steps stops the pawn unless it is at least two ranks behind. Against a
    // pawn on e7 (rank 6) a king on g6 (rank 5 > 4) stops it, one on e5 (rank 4) does not.
    if (KingDistance(BlackKingField(), field) <= 2 && m_cBlackKingRank > r - 2)
        return false;
    const uint8_t* n = m_cFigureCounts;
    if (!n[COUNT_BLACK_QUEENS] && !n[COUNT_BLACK_ROOKS] && !n[COUNT_BLACK_BISHOPS] && !n[COUNT_BLACK_KNIGHTS]) {
        if (m_cWhiteKingCheck != field + 8)
            return true;
        const int dr = std::abs(r + 1 - m_cBlackKingRank), df = std::abs(f - m_cBlackKingFile);
        return (dr > df ? dr : df) >= 2;
    }
    return !IsFieldAttackedByBlackExceptKing(f, 7) && !IsFieldAttackedByBlackExceptKing(f, 6);
}

bool TChessboard::HasPromotableWhitePawn() const
{
    for (int s = 48; s < 56; ++s)
        if (IsWhitePawnFigure(m_cFields[s]) && IsWhitePawnPromotable(static_cast<uint8_t>(s)))
            return true;
    return false;
}

bool TChessboard::IsBlackPawnPromotable(uint8_t field) const
{
    const int f = FileOf(field), r = RankOf(field);
    if (r <= 0)
        return false;
    if (KingDistance(WhiteKingField(), field) <= 2 && m_cWhiteKingRank < r + 2)
        return false;
    const uint8_t* n = m_cFigureCounts;
    if (!n[COUNT_WHITE_QUEENS] && !n[COUNT_WHITE_ROOKS] && !n[COUNT_WHITE_BISHOPS] && !n[COUNT_WHITE_KNIGHTS]) {
        if (m_cBlackKingCheck != field - 8)
            return true;
        const int dr = std::abs(r - 1 - m_cWhiteKingRank), df = std::abs(f - m_cWhiteKingFile);
        return (dr > df ? dr : df) >= 2;
    }
    uint8_t attacker;
    return !FindWhiteAttackerOfField(f, 0, &attacker) && !FindWhiteAttackerOfField(f, 1, &attacker);
}

// Returns the match on the lowest file; 0xFF means none and must not be used as an index.
uint8_t TChessboard::FindPromotableBlackPawn() const
{
    for (int s = 8; s < 16; ++s)
        if (m_cFields[s] == BLACK_PAWN && IsBlackPawnPromotable(static_cast<uint8_t>(s)))
            return static_cast<uint8_t>(s);
    return 0xFF;
}

// Lifts the figure, renews White's check state where a line or a knight's jump is affected, and
// asks CanWhitePromoteSafely. The restore object lives until the return, so that answer comes from
// the changed position.
bool TChessboard::CanWhitePromoteSafelyWithoutFigure(uint8_t field)
{
    TPositionRestore restore(*this);
    const uint8_t code = m_cFields[field];
    if (!code || (code & FIGURE_TYPE_MASK) == FIGURE_KING)
        return false;
    LiftFigure(field);
    const int wk = WhiteKingField(), bk = BlackKingField();
    // Lifting the figure can open or end a line check only if nothing stands between king and
    // field: for a king on e1 (4) and field e5 (36), the fields 12, 20 and 28 must be empty.
    auto isOnFreeLine = [&](int king) {
        const int d = DirectionBetween(king, field);
        if (d < 0)
            return false;
        for (int s = king + DIRECTION_OFFSET[d]; s != field; s += DIRECTION_OFFSET[d])
            if (m_cFields[s])
                return false;
        return true;
    };
    const bool bKnightJump = code == BLACK_KNIGHT && std::abs(FileOf(wk) - FileOf(field)) * std::abs(RankOf(wk) - RankOf(field)) == 2;
    if (isOnFreeLine(wk) || bKnightJump) {
        uint8_t attacker;
        m_cWhiteKingCheck = FindBlackAttackerOfFieldWithPinFlag(FileOf(wk), RankOf(wk), &attacker)
                                ? static_cast<int8_t>(attacker & 0x3F)
                                : -1;
    }
    // White to move while already attacking the black king is an illegal position, so it proves
    // nothing.
    if (isOnFreeLine(bk) && IsWhiteToMove() && IsFieldAttackedByWhite(FileOf(bk), RankOf(bk)))
        return false;
    if (!IsWhiteToMove() && !m_cFigureCounts[COUNT_WHITE_PAWNS])
        return false;
    // Black to move: every legal reply must leave the promotion safe; White to move: now.
    return CanWhitePromoteSafely();
}

// The new figure stands on rank 0 of the pawn's file. At one step the white king can take it
// unless Black covers the field; at two it needs an unattacked field beside it with no white
// figure on it. For a king on c1 and promotion on e1 these are d1 and d2.
bool TChessboard::IsBlackPromotionCheckUnblockable(uint8_t pawn) const
{
    const int promotion = FileOf(pawn);
    const int king = WhiteKingField();
    const int distance = KingDistance(king, promotion);
    if (distance > 2)
        return true;
    if (distance == 1)
        return IsFieldAttackedByBlack(promotion, 0);
    for (const uint8_t step : KING_NEIGHBOURS[king])
        if (KingDistance(step, promotion) == 1 && !(m_cFields[step] & FIGURE_WHITE) && !IsFieldAttackedByBlack(FileOf(step), RankOf(step)))
            return false;
    return true;
}

bool TChessboard::HasTrackedPawnFreePathNearFile(uint8_t field) const
{
    if (!m_pAnalysisContext)
        return false;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int count = context.m_Analysis.m_cTrackedPawnCount < 8 ? context.m_Analysis.m_cTrackedPawnCount : 8;
    for (int i = 0; i < count; ++i) {
        const uint8_t now = GetFieldOfRootFigureNow(context.m_Analysis.m_cTrackedPawnRootFields[i]);
        if (now >= 64 || std::abs(FileOf(now) - FileOf(field)) > 1)
            continue;
        const int f = FileOf(now);
        bool bFree = true;
        for (int r = RankOf(now) + 1, k = 0; r <= 7 && bFree; ++r, ++k) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            bFree = !code || code == WHITE_KING;
            // A black pawn on rank r attacks rank r - 1, so the first step is exempt: against a
            // pawn on e5, one on d6 hits only e5, which is being left, while one on d7 hits e6,
            // which must be crossed.
            if (bFree && k >= 1)
                bFree = !(f > 0 && IsBlackPawnFigure(m_cFields[FieldOf(f - 1, r)])) && !(f < 7 && IsBlackPawnFigure(m_cFields[FieldOf(f + 1, r)]));
        }
        if (bFree)
            return true;
    }
    return false;
}
