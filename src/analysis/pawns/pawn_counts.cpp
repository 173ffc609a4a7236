// Black pawn moves and captures, and the pawn counts near the black king. Only the exact pawn
// codes count: a blocked pawn is neither counted nor moved here.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pawns of the code in the box of files and ranks within n + 1 of the black king.
uint8_t CountPawnsInKingBox(const TChessboard& board, uint8_t code, int n, bool bWidenToRankOne)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    int low = std::max(0, kr - n - 1);
    // Only a lower edge of exactly 2 moves down: king rank 4 with n = 1 gives 2, widened to 1,
    // while king rank 5 gives 3 and stays.
    if (bWidenToRankOne && low == 2)
        low = 1;
    uint8_t count = 0;
    for (int r = low; r <= std::min(7, kr + n + 1); ++r)
        for (int f = std::max(0, kf - n - 1); f <= std::min(7, kf + n + 1); ++f)
            count += board.m_cFields[FieldOf(f, r)] == code;
    return count;
}

} // namespace

// Adds the pawns on the file itself from rank + 1 and on the neighbouring files from rank + 2,
// since a neighbour on rank + 1 covers the given rank, not a field beyond it. From (4, 3) that is
// ranks 4 to 6 on file 4 and 5 to 6 on files 3 and 5.
uint8_t TChessboard::CountBlackPawnsAheadOfField(int file, int rank) const
{
    uint8_t count = 0;
    for (int r = rank + 1; r <= 6; ++r) {
        count += m_cFields[FieldOf(file, r)] == BLACK_PAWN;
        if (r >= rank + 2) {
            count += file > 0 && m_cFields[FieldOf(file - 1, r)] == BLACK_PAWN;
            count += file < 7 && m_cFields[FieldOf(file + 1, r)] == BLACK_PAWN;
        }
    }
    return count;
}

// Unlike in CountBlackPawnsAheadOfField, neighbouring files matter from rank + 1 here, so a count
// of 0 there does not imply false here.
bool TChessboard::IsWhitePawnPathObstructed(int file, int rank) const
{
    for (int r = rank + 1; r <= 6; ++r)
        for (int f = std::max(0, file - 1); f <= std::min(7, file + 1); ++f)
            if (m_cFields[FieldOf(f, r)] == BLACK_PAWN)
                return true;
    return false;
}

bool TChessboard::IsBlackKingNearOwnLowPawn() const
{
    if (m_cBlackKingRank >= 4)
        return false;
    const int king = BlackKingField();
    for (int s = 0; s < 24; ++s) {
        if (m_cFields[s] != BLACK_PAWN)
            continue;
        const int d = KingDistance(s, king);
        if (d <= 1)
            return true;
        // At distance 2 only ranks 0 and 1 qualify, and the pawn must be covered by Black or not
        // attacked by White.
        if (d == 2 && s <= 15 &&
            (IsFieldAttackedByBlack(FileOf(s), RankOf(s)) || !IsFieldAttackedByWhite(FileOf(s), RankOf(s))))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountLowBlackPawns(bool bIncludeThirdRank) const
{
    uint8_t count = 0;
    for (int s = 0; s < (bIncludeThirdRank ? 24 : 16); ++s)
        count += m_cFields[s] == BLACK_PAWN;
    return count;
}

// True for one white officer or for two minor pieces. Otherwise, also with no white officer at
// all, it takes the heuristic flag, a black officer and three black pawns on the lowest three
// ranks; the template argument decides whether blocked pawns join that count.
template <bool bWithBlockedPawns>
bool TChessboard::IsWhiteWeakForPawnStops() const
{
    const uint8_t* n = m_cFigureCounts;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const int figures = heavy + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    if (figures == 1 || (figures == 2 && heavy == 0))
        return true;
    if (!(m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) ||
        n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0)
        return false;
    if constexpr (!bWithBlockedPawns)
        return CountLowBlackPawns(true) >= 3;
    int low = 0;
    for (int s = 0; s < 24; ++s)
        low += IsBlackPawnFigure(m_cFields[s]);
    return low >= 3;
}

// The body lives in this source file, so both variants must be instantiated here for callers
// elsewhere to link.
template bool TChessboard::IsWhiteWeakForPawnStops<false>() const;
template bool TChessboard::IsWhiteWeakForPawnStops<true>() const;

uint8_t TChessboard::CountBlackPawnsNearBlackKing(uint8_t n) const
{
    if (!m_cFigureCounts[COUNT_BLACK_PAWNS] || m_cBlackKingFile < 0)
        return 0;
    return CountPawnsInKingBox(*this, BLACK_PAWN, n, false);
}

uint8_t TChessboard::CountWhitePawnsNearBlackKing(uint8_t n) const
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS] || m_cBlackKingFile < 0)
        return 0;
    return CountPawnsInKingBox(*this, WHITE_PAWN, n, true);
}

// A quick test by occupancy alone: pins and en passant are left out, so true does not promise a
// legal move. CanBlackPawnOnFieldMove considers both.
bool TChessboard::HasBlackPawnMove() const
{
    if (!m_cFigureCounts[COUNT_BLACK_PAWNS])
        return false;
    for (int f = 0; f < 8; ++f)
        for (int r = 6; r >= 1; --r) {
            const int s = FieldOf(f, r);
            if (m_cFields[s] != BLACK_PAWN)
                continue;
            if (!m_cFields[s - 8] || (f > 0 && (m_cFields[s - 9] & FIGURE_WHITE)) || (f < 7 && (m_cFields[s - 7] & FIGURE_WHITE)))
                return true;
        }
    return false;
}

bool TChessboard::CanBlackPawnOnFieldMove(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    // Rank 0 is refused before field - 8 could fall below the board; the field itself must be
    // under 64.
    if (m_cFields[field] != BLACK_PAWN || rank == 0)
        return false;
    // The double step needs no test of its own, because it requires the single step to be free
    // first.
    if (!m_cFields[field - 8] && IsBlackMoveAllowedByPin(field, field - 8))
        return true;
    if (file > 0 && (m_cFields[field - 9] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(field, field - 9))
        return true;
    if (file < 7 && (m_cFields[field - 7] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(field, field - 7))
        return true;
    if (rank != 3)
        return false;
    // En passant: the white pawn beside has just made its two-step.
    auto justDoubleStepped = [&](int f) {
        return m_cFields[FieldOf(f, 3)] == WHITE_PAWN && m_LastMove.m_cFrom == FieldOf(f, 1) && m_LastMove.m_cTo == FieldOf(f, 3);
    };
    // En passant takes two pawns off their fields at once, which can open a line to the king that
    // a pin test of one pawn does not see. A refusal on this side still lets the other side be
    // tried.
    if (file > 0 && justDoubleStepped(file - 1) && IsBlackMoveAllowedByPin(field, field - 9)) {
        TMove move{field, static_cast<uint8_t>(field - 9), 0, 0};
        if (!DoesBlackEnPassantExposeKing(move))
            return true;
    }
    if (file == 7)
        return false;
    if (justDoubleStepped(file + 1)) {
        if (!IsBlackMoveAllowedByPin(field, field - 7))
            return false;
        TMove move{field, static_cast<uint8_t>(field - 7), 0, 0};
        return !DoesBlackEnPassantExposeKing(move);
    }
    return false;
}

// Applies the pins that HasBlackPawnMove ignores, but looks at ordinary captures only, not at en
// passant.
bool TChessboard::CanBlackPawnCaptureWhiteFigure() const
{
    if (!m_cFigureCounts[COUNT_BLACK_PAWNS])
        return false;
    for (int s = 8; s < 64; ++s) {
        if (m_cFields[s] != BLACK_PAWN)
            continue;
        const int f = FileOf(s);
        if (f > 0 && (m_cFields[s - 9] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(static_cast<uint8_t>(s), static_cast<uint8_t>(s - 9)))
            return true;
        if (f < 7 && (m_cFields[s - 7] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(static_cast<uint8_t>(s), static_cast<uint8_t>(s - 7)))
            return true;
    }
    return false;
}
