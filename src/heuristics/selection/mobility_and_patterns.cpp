// Position patterns of the heuristic selection: the two sides' mobility and White's dominance
// built on it, a black pawn's race, the corner escape, and the fields from which a white figure
// reaches the black king's zone.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "heuristics/selection/selection.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// Along the directions first..last-1, up to and including the first occupied field: 1 for each
// field without a man of `own` colour, 1 more for each field next to the black king.
uint16_t CountLineMobility(const TChessboard& board, int file, int rank, int first, int last, uint8_t own)
{
    const int king = board.BlackKingField();
    uint16_t count = 0;
    for (int d = first; d < last; ++d)
        for (int f = file + DIRECTION_FILE_STEP[d], r = rank + DIRECTION_RANK_STEP[d]; IsOnBoard(f, r);
             f += DIRECTION_FILE_STEP[d], r += DIRECTION_RANK_STEP[d]) {
            const uint8_t code = board.m_cFields[FieldOf(f, r)];
            count += !(code & own);
            count += KingDistance(FieldOf(f, r), king) == 1;
            if (code)
                break;
        }
    return count;
}

uint16_t CountKnightMobility(const TChessboard& board, int field, uint8_t own)
{
    const int king = board.BlackKingField();
    uint16_t count = 0;
    for (const auto& step : KNIGHT_STEPS) {
        const int f = FileOf(field) + step[0], r = RankOf(field) + step[1];
        if (!IsOnBoard(f, r))
            continue;
        count += !(board.m_cFields[FieldOf(f, r)] & own);
        count += KingDistance(FieldOf(f, r), king) == 1;
    }
    return count;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// 0, 1, 2, 3, 3, 2, 1, 0: the distance of a file or rank index from the nearer edge.
int EdgeDistance(int index) { return std::min(index, 7 - index); }

} // namespace

uint16_t TChessboard::CountWhiteDiagonalMobility(int file, int rank) const
{
    return CountLineMobility(*this, file, rank, 0, DIR_DOWN, FIGURE_WHITE);
}

uint16_t TChessboard::CountWhiteOrthogonalMobility(int file, int rank) const
{
    return CountLineMobility(*this, file, rank, DIR_DOWN, 8, FIGURE_WHITE);
}

uint16_t TChessboard::CountBlackDiagonalMobility(int file, int rank) const
{
    return CountLineMobility(*this, file, rank, 0, DIR_DOWN, FIGURE_BLACK);
}

uint16_t TChessboard::CountBlackOrthogonalMobility(int file, int rank) const
{
    return CountLineMobility(*this, file, rank, DIR_DOWN, 8, FIGURE_BLACK);
}

uint16_t TChessboard::SumWhiteMobility() const
{
    uint16_t sum = 0;
    for (int s = 0; s < 64; ++s) {
        const int f = FileOf(s), r = RankOf(s);
        switch (m_cFields[s]) {
        case WHITE_KING: sum += static_cast<uint16_t>(7 - KingDistance(s, BlackKingField())); break;
        case WHITE_BISHOP: sum += CountWhiteDiagonalMobility(f, r); break;
        case WHITE_ROOK: sum += CountWhiteOrthogonalMobility(f, r); break;
        case WHITE_QUEEN: sum += CountWhiteDiagonalMobility(f, r) + CountWhiteOrthogonalMobility(f, r); break;
        case WHITE_KNIGHT: sum += CountKnightMobility(*this, s, FIGURE_WHITE); break;
        default: break;
        }
    }
    return static_cast<uint16_t>(sum + CountWhitePawnsInBlackKingBox());
}

uint16_t TChessboard::SumBlackMobility() const
{
    uint16_t sum = 0;
    for (int s = 0; s < 64; ++s) {
        const int f = FileOf(s), r = RankOf(s);
        switch (m_cFields[s]) {
        case BLACK_KING:
            // A king on the last rank over a white pawn, blocked or not, is held there.
            if (!(r == 7 && IsWhitePawnFigure(m_cFields[s - 8])))
                sum += BlackKingFlightsKingLifted(*this);
            break;
        case BLACK_BISHOP: sum += CountBlackDiagonalMobility(f, r); break;
        case BLACK_ROOK: sum += CountBlackOrthogonalMobility(f, r); break;
        case BLACK_QUEEN: sum += CountBlackDiagonalMobility(f, r) + CountBlackOrthogonalMobility(f, r); break;
        case BLACK_KNIGHT: sum += CountKnightMobility(*this, s, FIGURE_BLACK); break;
        default: break;
        }
    }
    return sum;
}

bool TChessboard::IsWhiteDominant() const
{
    const uint8_t* n = m_cFigureCounts;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const bool bBlackHeavy = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] != 0;
    if (heavy >= 3 && !bBlackHeavy)
        return true;
    const int a = SumWhiteMobility(), b = SumBlackMobility();
    const bool bFactor4 = a >= 4 * b && heavy >= 2 && !bBlackHeavy && BlackKingEdgeDistance(*this) == 0;
    if (!bFactor4 && a < 5 * b)
        return false;
    return a > 20 && heavy + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] > 2;
}

bool TChessboard::CanFirstBlackPawnPromoteInTime() const
{
    if (!m_cFigureCounts[COUNT_BLACK_PAWNS])
        return false;
    // The race is the pawn's walk to the first rank: a blocked pawn, which cannot step, runs none.
    for (int s = 0; s < 64; ++s)
        if (IsBlackPawnFreeToStep(m_cFields[s])) {
            const int r = std::min(RankOf(s), 5);
            return m_shPliesLeft / 2 >= r + 1;
        }
    return false;
}

bool TChessboard::HasCornerEscapeField() const
{
    if (BlackKingEdgeDistance(*this) != 0)
        return false;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (std::max(EdgeDistance(kf), EdgeDistance(kr)) > 2)
        return false;
    const int f = kf < 4 ? 1 : 6, r = kr < 4 ? 1 : 6;
    return !m_cFields[FieldOf(f, r)] && !IsFieldAttackedByWhite(f, r);
}

bool TChessboard::DoesFieldReachBlackKingZone(uint8_t field) const
{
    const int king = BlackKingField();
    if (KingDistance(field, king) <= 1)
        return true;
    const int df = FileOf(field) - m_cBlackKingFile, dr = RankOf(field) - m_cBlackKingRank;
    if (std::abs(df) > 1 && std::abs(dr) > 1)
        return false;
    // The field next to the king on the field's own rank (or file).
    const uint8_t target = std::abs(df) > std::abs(dr) ? FieldOf(m_cBlackKingFile + Sign(df), RankOf(field))
                                                       : FieldOf(FileOf(field), m_cBlackKingRank + Sign(dr));
    if (IsWhitePawnFigure(m_cFields[target]))
        return false;
    return m_cFields[field] == WHITE_ROOK || IsLineEmptyBetween(m_cFields, field, target);
}

void TChessboard::FilterFieldsReachingBlackKingZone(TSmallFieldSet& out, const TSmallFieldSet& in) const
{
    for (int i = 0; i < in.m_cCount; ++i)
        if (DoesFieldReachBlackKingZone(in.m_cFields[i]))
            out.Add(in.m_cFields[i]);
}

void TChessboard::FilterRookAndQueenFields(const TChessboard& board, TSmallFieldSet& out, const TSmallFieldSet& in)
{
    for (int i = 0; i < in.m_cCount; ++i)
        if (in.m_cFields[i] < 64 && (board.m_cFields[in.m_cFields[i]] & FIGURE_ROOK))
            out.Add(in.m_cFields[i]);
}
