// White captures that win material: a capture that gains and leaves nothing hanging, the safe
// captures of a field set, a safe capture that keeps a field held, and a safe capture with a
// threat behind it.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

namespace {

// Looks for White captures that gain material or at least keep the capturer, some by weighing
// attackers on the current board, others by generating or playing moves. The recurring rule is
// that no black figure may retake, and that the black king may not retake because a second White
// figure covers the field. The king's own captures are judged with him lifted off his field. Tests
// that play moves first ask for a free trial slot and then judge the position reached there.
int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

// Black bishops, rooks, queens, knights and blocked pawns.
bool IsTarget(uint8_t code) { return (code & FIGURE_BLACK) && code > (FIGURE_BLACK | 3); }

// The cheapest direct entry of the White attackers (first of equals); -1 none. Under
// SH_SWEEPINGWHITEROOK only rooks take.
int CheapestCapturer(const TChessboard& board, int field, uint8_t& attackerCount)
{
    uint8_t list[40];
    uint8_t n = board.ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), list);
    if (board.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK)
        board.KeepOnlyWhiteRookAttackers(list, n);
    // The count takes in every list entry, also those of 64 and above, while the loop below picks
    // from direct entries alone. So -1 can come back together with a count above zero.
    attackerCount = n;
    int best = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64 && (best < 0 || ValueOf(board.m_cFields[list[i]]) < ValueOf(board.m_cFields[best])))
            best = list[i];
    return best;
}

} // namespace

// In check, captures by the king and of the checking figure come first; the scan over all fields
// follows. A capture must both count as a gain and pass DoesWhiteMoveLeaveFigureHanging, and the
// first one that does ends the search.
bool TChessboard::HasWhiteWinningCapture()
{
    uint8_t defender;
    if (m_cWhiteKingCheck >= 0) {
        const int wk = WhiteKingField();
        for (const uint8_t neighbour : KING_NEIGHBOURS[WhiteKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            if (!IsTarget(m_cFields[FieldOf(f, r)]))
                continue;
            bool bSafe;
            {
                // With the king still on his field he would shield the squares behind him from a
                // line figure. The braces put him back before the hanging test reads the board.
                TFieldRestore lifted(*this, static_cast<uint8_t>(wk), 0);
                bSafe = !IsFieldAttackedByBlack(f, r);
            }
            if (bSafe && !DoesWhiteMoveLeaveFigureHanging(static_cast<uint8_t>(wk), FieldOf(f, r)))
                return true;
        }
        // The value 64 names no single checking field, so no other capture can answer the check
        // and the king captures above were the last chance.
        if (m_cWhiteKingCheck == 64)
            return false;
        const int checker = m_cWhiteKingCheck;
        uint8_t n = 0;
        const int capturer = CheapestCapturer(*this, checker, n);
        if (capturer >= 0) {
            // A capturer worth no less than its target needs an undefended target. If the black
            // king stands next to it, a second entry in the attacker list must also cover the
            // field: a queen taking a lone knight beside him counts with n = 2 but not with n = 1.
            const bool bCounts = ValueOf(m_cFields[capturer]) < ValueOf(m_cFields[checker]) ||
                                 (!FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &defender) &&
                                  (n >= 2 || KingDistance(checker, BlackKingField()) > 1));
            if (bCounts && !DoesWhiteMoveLeaveFigureHanging(static_cast<uint8_t>(capturer), static_cast<uint8_t>(checker)))
                return true;
        }
    }
    for (int s = 0; s < 64; ++s) {
        if (!IsTarget(m_cFields[s]))
            continue;
        uint8_t n = 0;
        const int capturer = CheapestCapturer(*this, s, n);
        if (capturer < 0)
            continue;
        bool bCounts = ValueOf(m_cFields[capturer]) < ValueOf(m_cFields[s]);
        if (!bCounts)
            bCounts = !FindBlackAttackerOfField(FileOf(s), RankOf(s), &defender) &&
                      !(n == 1 && KingDistance(s, BlackKingField()) == 1);
        if (bCounts && !DoesWhiteMoveLeaveFigureHanging(static_cast<uint8_t>(capturer), static_cast<uint8_t>(s)))
            return true;
    }
    return false;
}

// Returns 0 without a safe capture, 1 if the safe ones lie on inner fields, and 2 as soon as one
// lies on the edge. A set with safe captures on e5 and h5 gives 1 at e5, then 2 at h5, because
// file 7 is outside 1 to 6.
uint8_t TChessboard::ClassifySafeWhiteCapturesInSet(const TSmallFieldSet& set)
{
    uint8_t result = 0;
    for (int i = 0; i < set.m_cCount; ++i) {
        const int field = set.m_cFields[i];
        if (field >= 64 || !CanWhiteCaptureOnFieldSafely(FileOf(field), RankOf(field)))
            continue;
        const int f = FileOf(field), r = RankOf(field);
        if (f < 1 || f > 6 || r < 1 || r > 6)
            return 2;
        result = 1;
    }
    return result;
}

// With NO_FIELD, a safe capture anywhere is enough. Otherwise it must land on the given field or
// pass TestWhiteMoveAgainstField for it.
bool TChessboard::HasWhiteSafeCapture(uint8_t field)
{
    TMove moves[MAX_MOVES];
    const uint8_t n = RemoveIllegalWhiteMoves(moves, GenerateAllWhiteMoves(moves));
    const int wk = WhiteKingField();
    uint8_t attackers[40];
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        const uint8_t target = m_cFields[m.m_cTo];
        // The target field itself must hold a black figure, so a pawn taking en passant, which
        // lands on an empty field, is passed over.
        if (!(target & FIGURE_BLACK))
            continue;
        const int tf = FileOf(m.m_cTo), tr = RankOf(m.m_cTo);
        if (m.m_cFrom == wk) {
            TFieldRestore lifted(*this, static_cast<uint8_t>(wk), 0);
            if (IsFieldAttackedByBlack(tf, tr))
                continue;
        } else {
            if (IsWhiteFigureHeldByPin(*this, m.m_cFrom, m.m_cTo))
                continue;
            bool bRetaken;
            {
                // Lifting the capturer opens the lines it blocked, so a black line figure behind
                // it is seen as a retaker. The king is left out here and handled below.
                TFieldRestore lifted(*this, m.m_cFrom, 0);
                bRetaken = IsFieldAttackedByBlackExceptKing(tf, tr);
            }
            if (bRetaken)
                continue;
            // The capturer is still on the board and counts as one attacker, so fewer than two
            // means that nothing covers it against the king.
            if (KingDistance(m.m_cTo, BlackKingField()) == 1 && ListWhiteAttackersWithPinFlags(tf, tr, attackers) < 2)
                continue;
        }
        if (field == NO_FIELD || m.m_cTo == field || TestWhiteMoveAgainstField(field, m))
            return true;
    }
    return false;
}

bool TChessboard::HasWhiteSafeCaptureWithThreat()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteTrialMoves(*this, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].m_cTo;
        if (!IsTarget(m_cFields[to]))
            continue;
        // The same slot is overwritten for each move, so nothing in it may be kept beyond one pass
        // of the loop.
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        const bool bNext = KingDistance(to, after->BlackKingField()) == 1;
        bool bKept;
        // Black is free to retake if he is not in check, or if the checking figure is the one that
        // just captured. Then no black figure may attack the field, and next to the king it needs
        // White cover.
        if (after->m_cBlackKingCheck < 0 || after->m_cBlackKingCheck == to) {
            uint8_t attacker;
            bKept = (!bNext || after->IsFieldAttackedByWhite(FileOf(to), RankOf(to))) &&
                    !after->FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker);
        } else {
            // The check comes from elsewhere, so retaking with another figure would not end it;
            // only the king could take. He is lifted so that cover running through his field is
            // seen too.
            bKept = !bNext;
            if (!bKept) {
                TFieldRestore lifted(*after, static_cast<uint8_t>(after->BlackKingField()), 0);
                bKept = after->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to));
            }
        }
        if (bKept && (after->m_cBlackKingCheck >= 0 || after->HasWhiteMateThreat()))
            return true;
    }
    return false;
}

// Plays out each White move and asks Black's capture test on the resulting board, rather than
// comparing values beforehand. The threat is a check or a mate threat left standing after the
// capture.
bool TChessboard::CanWhiteWinBlackOfficerWithThreat()
{
    if (!HasTrialSlot(*this))
        return false;
    return AnyWhiteTrialMove(*this, [](TChessboard& after, const TMove& move, uint8_t taken) {
        const uint8_t type = taken & FIGURE_TYPE_MASK;
        if (!(taken & FIGURE_BLACK) || type == FIGURE_KING || type == FIGURE_PAWN)
            return false;
        if (after.CanBlackCaptureOnField(FileOf(move.m_cTo), RankOf(move.m_cTo)))
            return false;
        return after.m_cBlackKingCheck >= 0 || after.HasWhiteMateThreat();
    });
}

// Scans the black pieces other than king and pawns for one that White wins: attacked and
// undefended, or defended but open to a pawn capture, or a queen attacked by something cheaper.
bool TChessboard::ProbeSweepingRookReply(uint8_t, uint8_t)
{
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        const uint8_t type = code & FIGURE_TYPE_MASK;
        if (!(code & FIGURE_BLACK) || type == FIGURE_KING || type == FIGURE_PAWN)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        if (!IsFieldAttackedByBlack(f, r)) {
            if (IsFieldAttackedByWhite(f, r))
                return true;
            continue;
        }
        if (CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
            return true;
        if (code != BLACK_QUEEN)
            continue;
        // A defended queen is still won by anything cheaper that attacks her.
        for (int w = 0; w < 64; ++w) {
            const uint8_t white = m_cFields[w];
            if ((white & FIGURE_WHITE) && white != WHITE_QUEEN && white != WHITE_KING &&
                DoesFigureAttackField(static_cast<uint8_t>(s), static_cast<uint8_t>(w)))
                return true;
        }
    }
    return false;
}
