// Appenders of forcing White moves: queen promotions, the retreat of a threatened battery rear
// figure, check replies that keep the pressure, and 6th-rank pawn advances that prepare a
// promotion with check. Each takes the count of the caller's list and returns the new count,
// skipping moves the list already held.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// The count is the number of leading entries to search, so a caller can pass a smaller number than
// the list holds and compare against its first part only. A count of 0 gives false.
bool IsListed(const TMove* list, uint8_t count, const TMove& move)
{
    for (uint8_t i = 0; i < count; ++i)
        if (AreMovesEqual(list[i], move))
            return true;
    return false;
}

// Appends the collected moves that the first `held` entries do not hold already.
uint8_t AppendNew(TMove* list, uint8_t count, uint8_t held, const TMove* moves, int n)
{
    // Only the first `held` entries are compared, not the ones added in this loop, so the moves
    // passed in must already differ from one another. The list needs room for n more entries, as
    // no bound is checked here.
    for (int i = 0; i < n; ++i)
        if (!IsListed(list, held, moves[i]))
            list[count++] = moves[i];
    return count;
}

} // namespace

uint8_t TChessboard::AppendWhitePawnPromotions(uint8_t count, TMove* list)
{
    // 64 is no field of the board but the mark for a check that only a king move can answer, so no
    // promotion helps.
    if (m_cWhiteKingCheck == 64)
        return count;
    // Eight pawns with three targets each make 24, which is exactly the room needed.
    TMove found[24];
    int n = 0;
    const int check = m_cWhiteKingCheck, king = WhiteKingField();
    for (int p = 48; p < 56; ++p) {
        if (m_cFields[p] != WHITE_PAWN)
            continue;
        const int f = FileOf(p);
        int targets[3];
        int t = 0;
        if (!m_cFields[p + 8])
            targets[t++] = p + 8;
        // The file guards stop a capture from wrapping round the edge: 48 + 7 = 55 is still on the
        // pawn's own rank, and 55 + 9 = 64 lies past the board.
        if (f > 0 && (m_cFields[p + 7] & FIGURE_BLACK))
            targets[t++] = p + 7;
        if (f < 7 && (m_cFields[p + 9] & FIGURE_BLACK))
            targets[t++] = p + 9;
        for (int i = 0; i < t; ++i) {
            const int to = targets[i];
            if (IsWhiteFigureHeldByPin(*this, p, to))
                continue;
            // In check a promotion counts only if it takes the checker or lands between checker
            // and king.
            if (check >= 0) {
                const bool bTakesChecker = to == check;
                // Promotion fields lie on the last rank, so they can block only when king and
                // checker both stand there. With the king on 56 and the checker on 63, a promotion
                // on 59 blocks.
                const bool bBlocks = check >= 56 && RankOf(king) == 7 && IsFieldBetween(static_cast<uint8_t>(to), static_cast<uint8_t>(check), static_cast<uint8_t>(king));
                if (!bTakesChecker && !bBlocks)
                    continue;
            }
            uint8_t defenders[32];
            const uint8_t d = ListBlackAttackersOfFieldLegal(FileOf(to), RankOf(to), defenders);
            bool bTrappedQueen = false;
            // One attacker of the promotion field for which IsBlackQueenNearlyTrapped answers true
            // is enough to drop the promotion. The low six bits of a list entry are its field.
            for (uint8_t k = 0; k < d && !bTrappedQueen; ++k)
                bTrappedQueen = IsBlackQueenNearlyTrapped(defenders[k] & 0x3F);
            if (!bTrappedQueen)
                found[n++] = TMove{static_cast<uint8_t>(p), static_cast<uint8_t>(to), FIGURE_QUEEN, 0};
        }
    }
    // The pairs of from and to in `found` are all different, so comparing with the caller's
    // entries is enough.
    return AppendNew(list, count, count, found, n);
}

uint8_t TChessboard::AppendWhiteBatteryMoves(uint8_t count, TMove* list)
{
    if (m_cWhiteKingCheck != -1)
        return count;
    uint8_t figures[24];
    int n = 0;
    // Valid figure lists give the fields directly, with at most two rooks and two bishops read
    // whatever the counts say. Otherwise the board is scanned for each kind, up to the size of the
    // array.
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            figures[n++] = m_cWhiteRooks[i];
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            figures[n++] = m_cWhiteBishops[i];
        if (m_cFigureCounts[COUNT_WHITE_QUEENS])
            figures[n++] = m_cWhiteQueen;
    } else {
        for (uint8_t code : {WHITE_ROOK, WHITE_BISHOP, WHITE_QUEEN})
            for (int s = 0; s < 64 && n < 24; ++s)
                if (m_cFields[s] == code)
                    figures[n++] = static_cast<uint8_t>(s);
    }
    const int king = BlackKingField();
    const uint8_t held = count;
    for (int i = 0; i < n; ++i) {
        const int s = figures[i];
        // A list entry may hold a value off the board, which must not be used as an index into
        // m_cFields.
        if (s >= 64)
            continue;
        const uint8_t code = m_cFields[s];
        const int d = DirectionBetween(king, s);
        // The figure must be able to move along the line it shares with the king: bishop bit for a
        // diagonal, rook bit for a rank or file. A negative direction means there is no common
        // line.
        if (d < 0 || !(code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
            continue;
        // Exactly one white figure between S and the king.
        int front = -1, between = 0;
        for (int x = king + DIRECTION_OFFSET[d]; x != s; x += DIRECTION_OFFSET[d])
            if (m_cFields[x]) {
                ++between;
                front = x;
            }
        if (between != 1 || !(m_cFields[front] & FIGURE_WHITE))
            continue;
        uint8_t attacker;
        const bool bThreatened = (KingDistance(king, s) == 1 && !IsFieldAttackedByWhite(FileOf(s), RankOf(s))) ||
                                 FindBlackAttackerOfField(FileOf(s), RankOf(s), &attacker);
        // A rear figure that Black does not attack has no need to retreat, so it adds no moves.
        if (!bThreatened)
            continue;
        const int step = DIRECTION_OFFSET[d];
        // The walk runs from the front figure away from the king, so each target keeps the battery
        // on its line. With the king on 60, the front figure on 36 and a rook on 12, it visits 28,
        // 20, 12 and 4.
        const int rayLength = RAY_LENGTH[front][d];
        int x = front;
        for (int k = 0; k < rayLength; ++k) {
            x += step;
            // The rear figure leaves this field, so it must not end the walk as another figure
            // would.
            if (x == s)
                continue;
            // Any other figure ends the walk, a black one too, so captures are not added.
            if (m_cFields[x])
                break;
            const bool bKingTakes = KingDistance(king, x) == 1 && !IsFieldAttackedByWhite(FileOf(x), RankOf(x));
            if (bKingTakes || FindBlackAttackerOfField(FileOf(x), RankOf(x), &attacker))
                continue;
            const TMove move{static_cast<uint8_t>(s), static_cast<uint8_t>(x), 0, 0};
            if (!IsListed(list, held, move))
                list[count++] = move;
        }
    }
    return count;
}

uint8_t TChessboard::AppendWhiteCheckReplies(uint8_t count, TMove* list)
{
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckReplies(replies);
    if (!n || !HasTrialSlot(*this))
        return count;
    const uint8_t held = count;
    for (uint8_t i = 0; i < n; ++i) {
        if (IsListed(list, held, replies[i]))
            continue;
        TChessboard* next = CopyToNextSlot();
        // The move is made from a copy, so the entry appended below stays as it was generated.
        TMove move = replies[i];
        if (!next->MakeWhiteMove(move))
            continue;
        // A reply that itself gives check is kept at once. A quiet one has to prove, after a Black
        // pass, that a safe promotion with check would follow.
        if (next->m_cBlackKingCheck >= 0) {
            list[count++] = replies[i];
            continue;
        }
        // On the last ply Black has no ply left to pass on.
        if (next->m_shPliesLeft == 0)
            continue;
        TChessboard* passed = next->CopyToNextSlot();
        if (!passed->MakeBlackPass())
            continue;
        bool bSafeCheck = false;
        // The pawns are looked up on the passed board, so a pawn that the reply itself brought to
        // this rank counts as well.
        for (int p = 48; p < 56 && !bSafeCheck; ++p) {
            if (passed->m_cFields[p] != WHITE_PAWN)
                continue;
            const int f = FileOf(p);
            bSafeCheck = (!passed->m_cFields[p + 8] && passed->IsWhitePromotionSafeWithCheck(f, 6, f, 7)) ||
                         (f > 0 && (passed->m_cFields[p + 7] & FIGURE_BLACK) && passed->IsWhitePromotionSafeWithCheck(f, 6, f - 1, 7)) ||
                         (f < 7 && (passed->m_cFields[p + 9] & FIGURE_BLACK) && passed->IsWhitePromotionSafeWithCheck(f, 6, f + 1, 7));
        }
        if (bSafeCheck)
            list[count++] = replies[i];
    }
    return count;
}

uint8_t TChessboard::AppendWhitePawnAdvancesFromSixthRank(uint8_t count, TMove* list)
{
    const uint8_t held = count;
    const int king = BlackKingField();
    for (int r = 40; r < 48; ++r) {
        if (m_cFields[r] != WHITE_PAWN)
            continue;
        const int f = FileOf(r);
        int moves[3];
        int m = 0;
        // In check the step ahead is left out and only a capture of the checker remains. The value
        // 64 equals no target here, so it leaves no move at all.
        if (!m_cFields[r + 8] && m_cWhiteKingCheck < 0)
            moves[m++] = r + 8;
        // A real capture changes the file by exactly one. From 40, the field 47 is seven files
        // away and is rejected.
        for (int d : {r + 7, r + 9})
            if (std::abs(FileOf(d) - f) == 1 && (m_cFields[d] & FIGURE_BLACK) && (m_cWhiteKingCheck < 0 || m_cWhiteKingCheck == d))
                moves[m++] = d;
        for (int i = 0; i < m; ++i) {
            const int d = moves[i];
            if (IsWhiteFigureHeldByPin(*this, r, d))
                continue;
            uint8_t attacker;
            bool bArrives;
            {
                // The pawn is lifted so that lines through its old field open up: a black rook on
                // 4 hits 52 only once the pawn on 44 is gone. The inner block puts the pawn back
                // before the tests below read the board.
                TPositionRestore restore(*this);
                LiftFigure(static_cast<uint8_t>(r));
                bArrives = !FindBlackAttackerOfField(FileOf(d), RankOf(d), &attacker) &&
                           (KingDistance(king, d) != 1 || FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(d), RankOf(d), &attacker));
            }
            if (!bArrives)
                continue;
            const bool bCapture = d != r + 8;
            int follow[3];
            int k = 0;
            if (!m_cFields[d + 8])
                follow[k++] = d + 8;
            for (int p : {d + 7, d + 9})
                if (std::abs(FileOf(p) - FileOf(d)) == 1 && (m_cFields[p] & FIGURE_BLACK) && m_cFields[p] != BLACK_KING)
                    follow[k++] = p;
            bool bQualifies = false;
            // One promotion that works is enough. Each is tried with the pawn off its field and a
            // captured figure removed, and the restore object undoes this on every `continue` too.
            for (int j = 0; j < k && !bQualifies; ++j) {
                const int p = follow[j];
                TPositionRestore restore(*this);
                LiftFigure(static_cast<uint8_t>(r));
                if (bCapture)
                    LiftFigure(static_cast<uint8_t>(d));
                // The new queen needs empty fields up to the black king to give check. A pawn
                // going 44 to 52 and then 60 checks a king on 63 if 61 and 62 are empty.
                if (p == king || !IsLineEmptyBetween(m_cFields, p, king))
                    continue;
                if (FindBlackAttackerOfField(FileOf(p), RankOf(p), &attacker))
                    continue;
                // The new queen next to the king needs a white guard.
                if (KingDistance(king, p) == 1 && !FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(p), RankOf(p), &attacker))
                    continue;
                bQualifies = true;
            }
            // The move added is the advance to the seventh rank, not the promotion that justifies
            // it, so its promotion value is 0.
            if (bQualifies) {
                const TMove move{static_cast<uint8_t>(r), static_cast<uint8_t>(d), 0, 0};
                if (!IsListed(list, held, move))
                    list[count++] = move;
            }
        }
    }
    return count;
}
