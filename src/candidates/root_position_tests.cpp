// Position tests of the root answer counts: White's hold on the black king's box and crossing
// black lines.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/figures.h"


uint8_t TChessboard::CountWhiteControlAroundBlackKing() const
{
    uint8_t attackers[64];
    int sum = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r))
                sum += ListWhiteAttackersOfFieldLegal(f, r, attackers);
        }
    return static_cast<uint8_t>(sum);
}

bool TChessboard::IsFieldOnTwoBlackLines(TMove move) const
{
    const int to = move.m_cTo;
    if (m_cFields[to] & FIGURE_BLACK)
        return false;
    static constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    int found[8][2];
    int count = 0;
    for (const auto& d : kDirections) {
        // The field beyond the to-field, seen from the figure: the line must go on there.
        if (!IsOnBoard(FileOf(to) - d[0], RankOf(to) - d[1]))
            continue;
        const bool bDiagonal = d[0] && d[1];
        for (int f = FileOf(to) + d[0], r = RankOf(to) + d[1]; IsOnBoard(f, r); f += d[0], r += d[1]) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (!code)
                continue;
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if ((code & FIGURE_BLACK) && (type == FIGURE_QUEEN || type == (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK))) {
                found[count][0] = d[0];
                found[count][1] = d[1];
                ++count;
            }
            break;
        }
    }
    if (count >= 3)
        return true;
    if (count < 2)
        return false;
    // Two lines along one line through the to-field do not cross there.
    return found[0][0] * found[1][1] - found[0][1] * found[1][0] != 0;
}

bool TChessboard::CanPromoteFromSeventhRank()
{
    // STAND-IN: the real test looks for a White 7th-rank pawn that promotes now; answering no
    // only keeps the quick first analysis of the root moves.
    return false;
}
