// How far the black king is from somewhere: king steps to the centre over fields White does not
// attack, and the cost of the obstacles on a straight path toward the black king.
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint8_t UNREACHABLE = 64;
// The memo mark of a field on the current search path.
constexpr int8_t ON_PATH = static_cast<int8_t>(0xFE);

bool IsInCentreZone(int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    return file >= 2 && file <= 5 && rank >= 2 && rank <= 5;
}

int Sign(int n) { return (n > 0) - (n < 0); }

// The one search behind both counts. With bWithCapture, a field of depth 1 may hold a White figure:
// standing on one counts as reached, and such a figure may be stepped onto (and is searched at
// depth 2 like an empty field).
template <bool bWithCapture>
uint8_t CountSteps(const TChessboard& board, uint8_t field, uint8_t* attack, int8_t* memo, uint8_t depth)
{
    if (memo[field] >= 0)
        return static_cast<uint8_t>(memo[field]);
    if (attack[field] == 255)
        attack[field] = board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)) ? 1 : 0;
    if (depth > 0 && attack[field])
        return UNREACHABLE;
    const uint8_t code = board.m_cFields[field];
    if (IsInCentreZone(field) && (code == 0 || (bWithCapture && depth == 1 && (code & FIGURE_WHITE))))
        return 0;

    memo[field] = ON_PATH;
    uint8_t best = UNREACHABLE;
    for (const uint8_t next : KING_NEIGHBOURS[field]) {
        if (memo[next] == ON_PATH)
            continue;
        const uint8_t nextCode = board.m_cFields[next];
        if (nextCode != 0 && !(bWithCapture && depth == 1 && (nextCode & FIGURE_WHITE)))
            continue;
        const uint8_t steps = CountSteps<bWithCapture>(board, next, attack, memo, static_cast<uint8_t>(depth + 1));
        best = std::min<uint8_t>(best, static_cast<uint8_t>(std::min<int>(steps + 1, UNREACHABLE)));
    }
    memo[field] = static_cast<int8_t>(best);
    return best;
}

} // namespace

uint8_t TChessboard::CountKingStepsToCentre(uint8_t field, uint8_t* attack, int8_t* memo, uint8_t depth) const
{
    return CountSteps<false>(*this, field, attack, memo, depth);
}

uint8_t TChessboard::CountKingStepsToCentreWithCapture(uint8_t field, uint8_t* attack, int8_t* memo, uint8_t depth) const
{
    return CountSteps<true>(*this, field, attack, memo, depth);
}

uint8_t TChessboard::GetLineCostFromBlackKing(int file, int rank) const
{
    const int df = file - m_cBlackKingFile, dr = rank - m_cBlackKingRank;
    if (std::max(std::abs(df), std::abs(dr)) <= 2)
        return 0;
    if (std::abs(df) <= 1)
        return GetPathObstacleCost(file, m_cBlackKingRank + 2 * Sign(dr), file, rank);
    return GetPathObstacleCost(m_cBlackKingFile + 2 * Sign(df), rank, file, rank);
}

uint8_t TChessboard::GetPathObstacleCost(int fromFile, int fromRank, int toFile, int toRank) const
{
    const int sf = Sign(toFile - fromFile), sr = Sign(toRank - fromRank);
    int cost = 0;
    for (int f = fromFile + sf, r = fromRank + sr; (f != toFile || r != toRank) && f >= 0 && f < 8 && r >= 0 && r < 8;
         f += sf, r += sr) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        if (code & FIGURE_BLACK) {
            cost += IsFieldAttackedByBlack(f, r) ? 8 : 1;
        } else if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
            // A pawn that can neither advance nor take is a wall.
            const bool bBlockedAhead = r < 7 && (m_cFields[FieldOf(f, r + 1)] & FIGURE_BLACK);
            const bool bTakesLeft = r < 7 && f > 0 && (m_cFields[FieldOf(f - 1, r + 1)] & FIGURE_BLACK);
            const bool bTakesRight = r < 7 && f < 7 && (m_cFields[FieldOf(f + 1, r + 1)] & FIGURE_BLACK);
            cost += bBlockedAhead && !bTakesLeft && !bTakesRight ? 8 : 1;
        } else {
            cost += 1;
        }
    }
    return static_cast<uint8_t>(std::min(cost, 255));
}
