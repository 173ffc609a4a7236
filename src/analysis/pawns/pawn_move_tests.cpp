// Pawn moves judged by the exchange on their destination, a black pawn's way down, and whether a
// black move gives up the only guard of a White promotion field. The board is changed only for
// a moment (a figure lifted) and put back.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// The cheapest value among the direct entries of a list; 0 when none.
int CheapestValue(const TChessboard& board, const uint8_t* list, uint8_t count)
{
    // Zero doubles as "nothing yet". Entries of 64 and above are skipped, so a list holding
    // nothing else gives 0 just as an empty one does.
    int best = 0;
    for (int i = 0; i < count; ++i)
        if (list[i] < 64 && (best == 0 || FigureValue(board.m_cFields[list[i]]) < best))
            best = FigureValue(board.m_cFields[list[i]]);
    return best;
}

// The pawn move of the side bBlack from `from` to `to`: {acceptable, gain}.
template <bool bBlack>
void EvaluatePawnMove(TChessboard& board, uint8_t out[2], int from, int to)
{
    out[0] = 0;
    out[1] = 0;
    // A non-negative check value lets the move through only if it lands on exactly that field, so
    // a pawn that merely steps in between is turned down too.
    const int8_t check = bBlack ? board.m_cBlackKingCheck : board.m_cWhiteKingCheck;
    if (check >= 0 && check != to)
        return;
    if (IsFigureHeldByPin<bBlack>(board, from, to))
        return;
    const int file = FileOf(to), rank = RankOf(to);
    // From here the pawn is off its field: lines through it are open and it does not count as an
    // attacker of `to`. The pin test above needs it still standing.
    TFieldRestore lifted(board, static_cast<uint8_t>(from), 0);
    uint8_t defender = NO_FIELD;
    const bool bFigure = bBlack ? board.FindWhiteAttackerOfField(file, rank, &defender)
                                : board.FindBlackAttackerOfField(file, rank, &defender);
    const int defendingKing = bBlack ? board.WhiteKingField() : board.BlackKingField();
    const int ownKing = bBlack ? board.BlackKingField() : board.WhiteKingField();
    const bool bKingNext = KingDistance(defendingKing, to) == 1;
    // The king defends only a field the mover's side does not cover, because it may not step onto
    // an attacked one.
    const bool bKingDefends = bKingNext && !(bBlack ? board.IsFieldAttackedByBlack(file, rank) : board.IsFieldAttackedByWhite(file, rank));
    if (!bFigure && !bKingDefends) {
        out[0] = 1;
        out[1] = 8;
        return;
    }
    uint8_t attackers[40];
    const uint8_t n = bBlack ? board.ListBlackAttackersOfFieldLegal(file, rank, attackers)
                             : board.ListWhiteAttackersOfFieldLegal(file, rank, attackers);
    // Defended by a figure and the king together, the pawn needs support cheaper than the figure
    // found: with u = 3 and v = 5 the gain is 5 - 3 - 1 = 1, with u = v the move is refused.
    if (bFigure && bKingNext) {
        if (n == 0)
            return;
        const int u = CheapestValue(board, attackers, n), v = FigureValue(board.m_cFields[defender & 63]);
        if (u > 0 && u < v) {
            out[0] = 1;
            out[1] = static_cast<uint8_t>(v - u - 1);
        }
        return;
    }
    if (n > 0 || KingDistance(ownKing, to) == 1) {
        out[0] = 1;
        out[1] = bFigure ? static_cast<uint8_t>(FigureValue(board.m_cFields[defender & 63]) - 1) : 8;
    }
}

} // namespace

void TChessboard::EvaluateWhitePawnMove(uint8_t out[2], int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank)
{
    EvaluatePawnMove<false>(*this, out, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank));
}

void TChessboard::EvaluateBlackPawnMove(uint8_t out[2], int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank)
{
    EvaluatePawnMove<true>(*this, out, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank));
}

bool TChessboard::IsBlackPawnStuck(int8_t file, int8_t rank) const
{
    // Captures onto rank r are tried before the field straight ahead on r, since a pawn blocked
    // there can still leave the file. Each recursion starts one rank lower or more, so it ends; on
    // rank 0 the loop is empty and the answer is "not stuck".
    for (int r = rank - 1; r >= 0; --r) {
        for (const int side : {-1, 1}) {
            const int f = file + side;
            if (!IsOnBoard(f, r))
                continue;
            const uint8_t code = m_cFields[FieldOf(f, r)];
            // A White figure to take opens another way down, unless that one is stuck too.
            if ((code & FIGURE_WHITE) && code != WHITE_KING && !IsBlackPawnStuck(static_cast<int8_t>(f), static_cast<int8_t>(r)))
                return false;
        }
        // A White figure other than the king does not block for good, so the walk goes on past it.
        const uint8_t code = m_cFields[FieldOf(file, r)];
        if (((code & FIGURE_BLACK) && code != BLACK_KING) || code == WHITE_KING)
            return true;
    }
    return false;
}

bool TChessboard::DoesBlackMoveGiveUpPromotionGuard(const TMove* move, uint8_t pawn)
{
    const int s = move->m_cFrom, t = move->m_cTo;
    const int q = pawn + 8;
    if (pawn >= 56 || s >= 64 || t >= 64 || t == q || s == BlackKingField() || s == q || m_cFields[q] != 0)
        return false;
    {
        // With the pawn lifted, a rook or queen below it on the file also counts as a guard.
        TFieldRestore lifted(*this, pawn, 0);
        if (!DoesFigureAttackField(static_cast<uint8_t>(q), static_cast<uint8_t>(s)))
            return false;
        uint8_t guards[40];
        const uint8_t n = ListBlackAttackersOfFieldWithXRay(FileOf(q), RankOf(q), guards);
        for (int i = 0; i < n; ++i)
            if ((guards[i] & 63) != s)
                return false;
        // The black king is a second guard unless White covers the field.
        if (KingDistance(BlackKingField(), q) == 1 && !IsFieldAttackedByWhiteByScan(FileOf(q), RankOf(q)))
            return false;
    }
    const uint8_t code = m_cFields[s];
    const int df = FileOf(t) - FileOf(q), dr = RankOf(t) - RankOf(q);
    const bool bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
    const bool bFile = df == 0, bEighth = RankOf(t) == 7;
    switch (code & FIGURE_TYPE_MASK) {
    // A knight changes field colour with each jump, so after one move it cannot attack the same
    // field again.
    case FIGURE_KNIGHT: return true;
    case FIGURE_BISHOP:
        if (!bDiagonal)
            return true;
        break;
    case FIGURE_ROOK:
        if (!bFile && !bEighth)
            return true;
        break;
    case FIGURE_QUEEN:
        if (!bDiagonal && !bFile && !bEighth)
            return true;
        break;
    default: return false;
    }
    // Still on a line through the promotion field: it guards on unless something stands between.
    TFieldRestore emptied(*this, static_cast<uint8_t>(s), 0);
    // The signs step from t towards q: from 39 to 60 they are -1 and +1, and fields 46 and 53 are
    // tested.
    const int fs = (FileOf(q) > FileOf(t)) - (FileOf(q) < FileOf(t)), rs = (RankOf(q) > RankOf(t)) - (RankOf(q) < RankOf(t));
    for (int f = FileOf(t) + fs, r = RankOf(t) + rs; f != FileOf(q) || r != RankOf(q); f += fs, r += rs)
        if (m_cFields[FieldOf(f, r)])
            return true;
    return false;
}
