// The tests of the blocked-figure heuristic (SH_DONTLETFIGUREUNBLOCK): did the last move free a
// blocked figure, does one guard a field, can a black pawn make progress, and did White's last
// move let a black pawn advance into a release.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Does the freed line from S toward D release blocked figure i?
bool IsReleasedThrough(const TChessboard& board, uint8_t index, int s, int d)
{
    // Walks from the figure's present field towards the other field and on past it, since a line
    // opened there may lead further. Pinned figures release nothing.
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const uint8_t code = board.m_cFields[s];
    const int df = FileOf(d) - FileOf(s), dr = RankOf(d) - RankOf(s);
    // The product of the file and rank differences is 2 in size just for a knight's jump, 1 by 2
    // or 2 by 1.
    if (code == BLACK_KNIGHT)
        return std::abs(df * dr) == 2 && !board.IsBlackFigurePinnedOnLine(static_cast<int8_t>(FileOf(s)), static_cast<int8_t>(RankOf(s)));
    // Exactly one difference is zero on a file or rank. If both are zero, neither flag is set and
    // the figure is not released.
    const bool bStraight = (df == 0) != (dr == 0);
    const bool bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
    if (!((code & FIGURE_ROOK) && bStraight) && !((code & FIGURE_BISHOP) && bDiagonal))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    if (IsBlackFigureHeldByPin(board, s, FieldOf(FileOf(s) + sf, RankOf(s) + sr)))
        return false;
    const int initial = c.m_Heuristics.m_cBlockedFigureFields[index];
    int remembered = -1;
    for (int f = FileOf(s) + sf, r = RankOf(s) + sr; IsOnBoard(f, r); f += sf, r += sr) {
        const int x = FieldOf(f, r);
        const uint8_t on = board.m_cFields[x];
        if (on & FIGURE_BLACK)
            break;
        // Without the board's list in use, one field not held by Black is enough.
        if (!c.m_Heuristics.m_bUseBoardBlockedFigures)
            return true;
        const int dist = KingDistance(x, initial);
        // Otherwise the figure must get more than one king step from its initial field. A rook
        // from 0 that can reach 16 is released at once; if 16 is held by Black, field 8 is
        // remembered and the second step from there decides.
        if (dist > 1)
            return true;
        if (dist == 1)
            remembered = x;
        // A white figure's field is judged before the walk ends, because it can be captured but
        // not passed.
        if (on & FIGURE_WHITE)
            break;
    }
    return remembered >= 0 &&
           board.CanBlockedFigureLeaveZoneFromField(static_cast<uint8_t>(initial), static_cast<uint8_t>(remembered), code, sf, sr);
}

} // namespace

// Compares fields alone and does not ask which figure moved there.
bool TChessboard::IsLastMoveToBlockedFigureField() const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return false;
    const uint8_t count = m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount;
    for (uint8_t i = 0; i < count && i < 8; ++i)
        if (m_cBlockedFigures[i] < 128 && m_cBlockedFigures[i] == m_LastMove.m_cTo)
            return true;
    return false;
}

// Tries two lines for blocked figure i: towards the field the last move left, then towards the
// initial field of list entry j. A j of 8 or more turns the second test off.
bool TChessboard::IsBlockedFigureReleasedByLastMove(uint8_t i, uint8_t j) const
{
    if (i >= 8 || m_cBlockedFigures[i] >= 128)
        return false;
    const int s = m_cBlockedFigures[i];
    const int from = m_LastMove.m_cFrom;
    if (from < 64 && from != s && IsReleasedThrough(*this, i, s, from))
        return true;
    // A last move from the figure's own field vacated nothing the figure could use.
    if (j >= 8 || from == s)
        return false;
    const int other = m_pAnalysisContext->m_Heuristics.m_cBlockedFigureFields[j];
    if (other >= 64 || other == from || other == s)
        return false;
    return IsReleasedThrough(*this, i, s, other);
}

// Asks whether a figure that has reached a field beside its initial one could go further with a
// second step. The signs sf and sr give the direction of arrival, so that bishop and rook are
// tested across it. Knights and pawns get false.
bool TChessboard::CanBlockedFigureLeaveZoneFromField(uint8_t initialField, uint8_t field, uint8_t code, int sf, int sr) const
{
    const int bf = FileOf(field), br = RankOf(field);
    auto free = [&](int f, int r) { return !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK); };
    switch (code) {
    case BLACK_BISHOP:
        // Either step across the arrival line will do: one held by Black leaves the other.
        if (IsOnBoard(bf - sf, br + sr) && free(bf - sf, br + sr))
            return true;
        // Arriving on 18 with both steps 1, the bishop's fields across the line are 25 and 11.
        return IsOnBoard(bf + sf, br - sr) && free(bf + sf, br - sr);
    case BLACK_ROOK:
        // A rook that came along a file turns along the rank, and the other way round. The edge
        // tests precede the reads.
        if (sr != 0)
            return (bf > 0 && free(bf - 1, br)) || (bf < 7 && free(bf + 1, br));
        return (br > 0 && free(bf, br - 1)) || (br < 7 && free(bf, br + 1));
    case BLACK_QUEEN:
        for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
            const int nf = FileOf(neighbour), nr = RankOf(neighbour), df = nf - bf, dr = nr - br;
            if (m_cFields[neighbour] & FIGURE_BLACK) {
                if (IsOnBoard(nf + df, nr + dr) && free(nf + df, nr + dr))
                    return true;
            } else if (KingDistance(neighbour, initialField) > 1) {
                // A free neighbour within one step of the initial field would leave the queen in
                // the zone, so it does not count.
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// One listed figure that attacks the field and is not held by a pin against moving there is
// enough. The pin test follows the colour of whatever now stands on the listed field.
bool TChessboard::CanBlockedFigureGuardField(uint8_t a) const
{
    const uint8_t count = m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount;
    for (uint8_t i = 0; i < count && i < 8; ++i) {
        const uint8_t s = m_cBlockedFigures[i];
        if (s >= 128 || s == a || !DoesFigureAttackField(a, s))
            continue;
        const bool bHeld = (m_cFields[s] & FIGURE_WHITE) ? IsWhiteFigureHeldByPin(*this, s, a) : IsBlackFigureHeldByPin(*this, s, a);
        if (!bHeld)
            return true;
    }
    return false;
}

// Searches recursively for a way to rank 0 by advances and captures; false means that a way
// exists, or that no black pawn stands on p when one is required. The recursion passes false for
// bRequirePawn, as the pawn is only imagined on the later fields. Each call goes one rank down, so
// it ends.
bool TChessboard::IsBlackPawnPathBlocked(uint8_t p, bool bRequirePawn) const
{
    if ((bRequirePawn && !IsBlackPawnFigure(m_cFields[p])) || RankOf(p) == 0)
        return false;
    const int ahead = p - 8;
    if (m_cFields[ahead] == 0 && !IsBlackPawnPathBlocked(static_cast<uint8_t>(ahead), false))
        return false;
    const int file = FileOf(p);
    // A capture counts only if no white figure stands on the field beside the pawn on that side;
    // the same rule holds for the other side below.
    if (file > 0 && (m_cFields[p - 9] & FIGURE_WHITE) && !(m_cFields[p - 1] & FIGURE_WHITE) &&
        !IsBlackPawnPathBlocked(static_cast<uint8_t>(p - 9), false))
        return false;
    // On the last file p - 7 would wrap to the first one, for instance from 15 to 8.
    if (file == 7)
        return true;
    if ((m_cFields[p - 7] & FIGURE_WHITE) && !(m_cFields[p + 1] & FIGURE_WHITE))
        return IsBlackPawnPathBlocked(static_cast<uint8_t>(p - 7), false);
    return true;
}

// Reads three boards: this one after Black's reply, the previous one for White's move, and the one
// before that for the position White moved in. It goes on only if White's move went to an empty
// field and the reply did not land there.
bool TChessboard::TestDontLetFigureUnblockOnPawnMove()
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return false;
    const TChessboard* previous = m_pPrevious;
    const TChessboard* twoBack = previous ? previous->m_pPrevious : nullptr;
    if (!twoBack)
        return false;
    const TMove& m = previous->m_LastMove;
    if (m.m_cTo >= 64 || m.m_cFrom >= 64 || twoBack->m_cFields[m.m_cTo] != 0 || m.m_cTo == m_LastMove.m_cTo)
        return false;
    // Any such move left to White ends the test.
    if (HasWhiteSafeMove() || HasForcingWhiteMoveWithSafeFigure())
        return false;
    uint8_t key = NO_FIELD;
    if (m_nSpecialHeuristics & SH_KEYWHITEFIGURE) {
        uint8_t pin[2];
        key = FindKeyWhiteFigurePin(pin)[0];
    }
    TChessboard& before = const_cast<TChessboard&>(*twoBack);
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING || s == key)
            continue;
        // A black figure that White can now capture rules the case out, unless the same figure on
        // the same field could already be captured two plies earlier.
        if (CanWhiteCaptureOnFieldSafely(FileOf(s), RankOf(s)) &&
            !(before.m_cFields[s] == code && before.CanWhiteCaptureOnFieldSafely(FileOf(s), RankOf(s))))
            return false;
    }
    const int c = m.m_cFrom;
    // The field White left may be the one in front of a black pawn: if White left 28, a pawn on 36
    // can now step there, and that step is checked for a release. The limit of 48 keeps the pawn's
    // field below rank 7.
    if (c < 48 && IsBlackPawnFigure(m_cFields[c + 8]) &&
        !CanBlackCaptureOnFieldWithFigureLifted(FileOf(c), RankOf(c), m_LastMove.m_cTo))
        return CheckBlockedFiguresAfterMove(static_cast<uint8_t>(c + 8), static_cast<uint8_t>(c)) != 0;
    return false;
}

// Plays each collected move on the next slot and looks for one whose checking figure Black cannot
// simply take. Without a trial slot the answer is false.
bool TChessboard::HasForcingWhiteMoveWithSafeFigure()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = CollectForcingWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = moves[i];
        if (!next->MakeWhiteMove(move))
            continue;
        const int t = move.m_cTo, king = next->BlackKingField();
        // Gives 1 if Black has no capture on the field, 0 if one is found, and -1 if the king
        // could take an unguarded figure there. The caller accepts 1 alone.
        auto safeOn = [&](int x) {
            if (KingDistance(x, king) == 1 && !next->IsFieldAttackedByWhite(FileOf(x), RankOf(x)))
                return -1; // passed over
            uint8_t capturer;
            return next->FindBlackAttackerOfField(FileOf(x), RankOf(x), &capturer) ? 0 : 1;
        };
        const int check = next->m_cBlackKingCheck;
        if (check == 64) {
            if (KingDistance(t, king) > 1)
                return true;
            // With the king's field emptied, a white line running through it can be seen to cover
            // the target.
            TFieldRestore lifted(*next, static_cast<uint8_t>(king), 0);
            if (next->IsFieldAttackedByWhiteByScan(FileOf(t), RankOf(t)))
                return true;
            continue;
        }
        // A check value of 0 or more is used as the field to examine, a negative one falls back on
        // the move's target.
        if (safeOn(check >= 0 ? check : t) == 1)
            return true;
    }
    return false;
}

bool TChessboard::HasMobileDefendedBlackPawn() const
{
    // Starts at 8 because a pawn on rank 0 would have no field ahead and p - 8 would leave the
    // board.
    for (int p = 8; p < 64; ++p) {
        if (!IsBlackPawnFigure(m_cFields[p]))
            continue;
        uint8_t defenders[32];
        const uint8_t n = ListBlackAttackersOfFieldLegal(FileOf(p), RankOf(p), defenders);
        bool bPieceDefends = false;
        // The mask keeps the field number and drops higher bits of the entry: 84 becomes 20. One
        // defender that is not a pawn is enough.
        for (uint8_t i = 0; i < n; ++i)
            bPieceDefends |= (m_cFields[defenders[i] & 63] & FIGURE_TYPE_MASK) != FIGURE_PAWN;
        if (!bPieceDefends)
            continue;
        // A black king directly ahead does not make the pawn immobile here. The file tests keep
        // the captures from wrapping: for a pawn on 24, p - 9 would be 15 on the opposite edge.
        if (m_cFields[p - 8] == 0 || m_cFields[p - 8] == BLACK_KING || (FileOf(p) > 0 && (m_cFields[p - 9] & FIGURE_WHITE)) ||
            (FileOf(p) < 7 && (m_cFields[p - 7] & FIGURE_WHITE)))
            return true;
    }
    return false;
}
