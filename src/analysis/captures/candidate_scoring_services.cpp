// Small services of the candidate scoring: what Black can win of the figure that just moved,
// whether a field has another White guard, whether a White pawn race survives every reply, and
// free fields beside the black king.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>

namespace {

uint8_t RiskClass(uint8_t code)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_PAWN: return 1;
    case FIGURE_BISHOP:
    case FIGURE_KNIGHT: return 2;
    case FIGURE_ROOK: return 3;
    case FIGURE_QUEEN: return 4;
    default: return 0;
    }
}

} // namespace

uint8_t TChessboard::GetMovedFigureRisk(bool)
{
    const uint8_t to = m_LastMove.m_cTo;
    if (to >= 64 || !(m_cFields[to] & FIGURE_WHITE) || m_cFields[to] == WHITE_KING)
        return 0;
    const int file = FileOf(to), rank = RankOf(to);
    uint8_t attackers[32];
    const uint8_t n = ListBlackAttackersOfFieldLegal(file, rank, attackers);
    uint8_t cheapest = 255;
    for (int i = 0; i < n; ++i)
        cheapest = std::min(cheapest, FigureValue(m_cFields[attackers[i] & 63]));
    // The black king takes only an unguarded figure; another black figure wins one that is
    // unguarded or worth more than itself.
    const bool bGuarded = IsFieldAttackedByWhite(file, rank);
    const bool bKingTakes = KingDistance(to, BlackKingField()) == 1 && !bGuarded && m_cBlackKingCheck == -1;
    if (!bKingTakes && (n == 0 || (bGuarded && cheapest >= FigureValue(m_cFields[to]))))
        return 0;
    return RiskClass(m_cFields[to]);
}

bool TChessboard::IsFieldDefendedByOtherWhiteFigure(uint8_t field, uint8_t from) const
{
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersOfFieldInclKing(FileOf(field), RankOf(field), attackers);
    return n >= 2 || (n == 1 && (attackers[0] & 63) != from);
}

bool TChessboard::IsPawnRaceWonAfterEveryReply()
{
    if (m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, n, [this](TChessboard& after, const TMove& reply) {
        const uint8_t taken = m_cFields[reply.m_cTo];
        if ((taken & FIGURE_WHITE) && (taken & FIGURE_TYPE_MASK) != FIGURE_PAWN)
            return false;
        return after.CanWhitePawnPromoteWithinPlies();
    });
    return made > 0;
}

bool TChessboard::HasUnattackedInnerNeighbourField() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            const int f = kf + df, r = kr + dr;
            if ((df || dr) && f >= 1 && f <= 6 && r >= 1 && r <= 6 && !IsFieldAttackedByWhite(f, r))
                return true;
        }
    return false;
}

bool TChessboard::HasUnattackedNeighbourFieldAwayFromEdge() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            const int f = kf + df, r = kr + dr;
            if ((df || dr) && f >= 2 && f <= 5 && r >= 2 && r <= 5 && !IsFieldAttackedByWhite(f, r))
                return true;
        }
    return false;
}
