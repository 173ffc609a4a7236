// SH_SWEEPINGWHITEROOK: where White's rook should go to sweep up the black pawns, with the two
// tests of a pawn that Black may still defend or race with.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/white_pass.h"
#include "filters/filter_defences.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The figure on `from` of the fields attacks `to` (pawns in their own direction, lines free).
bool AttacksOn(const uint8_t* fields, int from, int to)
{
    const uint8_t code = fields[from];
    // The equal-field case must leave here, because the king test below would otherwise count a
    // figure as attacking its own field.
    if (!code || from == to)
        return false;
    const int type = code & FIGURE_TYPE_MASK;
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    const int adf = std::abs(df), adr = std::abs(dr);
    switch (type) {
    case FIGURE_KING: return adf <= 1 && adr <= 1;
    case FIGURE_KNIGHT: return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    // A black pawn attacks towards lower ranks: from field 28 (file 4, rank index 3) it reaches 19
    // and 21. The colour comes from the full code, not from the masked type.
    case FIGURE_PAWN: return adf == 1 && dr == ((code & FIGURE_WHITE) ? 1 : -1);
    default: break;
    }
    // Rook and bishop are tested as bits, so a type carrying both passes on either kind of line.
    // King, knight and pawn have returned above and do not reach this bit test.
    const bool bStraight = df == 0 || dr == 0, bDiagonal = adf == adr;
    if (!((bStraight && (type & FIGURE_ROOK)) || (bDiagonal && (type & FIGURE_BISHOP))))
        return false;
    return IsLineEmptyBetween(fields, from, to);
}

// A black pawn on (f, 1) promotes next and White has no figure on its promotion field.
bool IsNearPromotion(const TChessboard& b, int f)
{
    return IsBlackPawnFigure(b.m_cFields[FieldOf(f, 1)]) && !(b.m_cFields[FieldOf(f, 0)] & FIGURE_WHITE);
}

} // namespace

// True needs two things: a black pawn, with one possible skip on the given file, on rank index 1
// or 2, and a black attack on a first-rank field whose neighbouring file holds a black pawn on
// rank index 2.
bool TChessboard::IsBlackPawnRaceSupported(int file)
{
    // The first black pawn, or the one after it when the first stands on the file itself.
    int z = -1;
    bool bFirst = true;
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawnFigure(m_cFields[s])) {
            // At most one pawn is skipped, and only if it is the very first in field order. With
            // file 4 and pawns on 20 and 28, 20 is passed over and 28 becomes z, which is too far
            // back for the limit of 24.
            if (bFirst && FileOf(s) == file) {
                bFirst = false;
                continue;
            }
            z = s;
            break;
        }
    if (z < 0 || z >= 24)
        return false;
    for (int i = 0; i < 8; ++i) {
        // This looks at the whole of rank index 2, including a pawn skipped above. A pawn on 20
        // makes files 3 and 5 candidates, so fields 3 and 5 are asked about.
        const bool bBeside = (i > 0 && IsBlackPawnFigure(m_cFields[FieldOf(i - 1, 2)])) ||
                             (i < 7 && IsBlackPawnFigure(m_cFields[FieldOf(i + 1, 2)]));
        uint8_t attacker;
        if (bBeside && FindBlackAttackerOfField(i, 0, &attacker))
            return true;
    }
    return false;
}

// Tries each black figure's moves, leaving out a figure on p itself. A move is first screened on a
// plain array of fields, and only one that newly bears on p, directly or by opening a line, is
// made on a trial board.
bool TChessboard::CanBlackAttackFieldSafely(uint8_t p)
{
    // Without a trial slot the answer is false, which GetSweepingRookValue reads as no such attack
    // on the pawn.
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    for (int s = 0; s < 64; ++s) {
        if (!(m_cFields[s] & FIGURE_BLACK) || s == p)
            continue;
        const uint8_t n = GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves);
        for (int i = 0; i < n; ++i) {
            const int from = moves[i].m_cFrom, to = moves[i].m_cTo;
            uint8_t fields[64];
            std::copy(m_cFields, m_cFields + 64, fields);
            fields[to] = fields[from];
            fields[from] = 0;
            bool bCounts = AttacksOn(fields, to, p);
            // A line from the field opened to a black line figure behind the mover.
            for (int t = 0; t < 64 && !bCounts; ++t)
                bCounts = (fields[t] & FIGURE_BLACK) && (fields[t] & (FIGURE_ROOK | FIGURE_BISHOP)) &&
                          IsFieldBetween(static_cast<uint8_t>(from), p, static_cast<uint8_t>(t)) &&
                          AttacksOn(fields, t, p) && !AttacksOn(m_cFields, t, p);
            if (!bCounts)
                continue;
            TChessboard* after = CopyToNextSlot();
            TMove move = moves[i];
            // A negative result answers yes at once and zero drops the move. A positive one must
            // still show the attack on the real board, with the moved figure not en prise and no
            // white mate by checks.
            const int8_t result = after->MakeBlackMove<false>(move);
            if (result < 0)
                return true;
            if (result > 0 && after->IsFieldAttackedByBlack(FileOf(p), RankOf(p)) && !after->IsLastMovedFigureEnPrise() &&
                !after->HasWhiteMateByChecks())
                return true;
        }
    }
    return false;
}

// Black has to be the side to move for the generator, so White passes on a copy first if it is
// White's turn. A negative result from TestBlackReplies is taken as a reply after which White has
// no mate in one.
bool TChessboard::CanBlackReachFieldWithoutMate(uint8_t field)
{
    if (!HasTrialSlot(*this))
        return false;
    TChessboard* board = this;
    if (IsWhiteToMove()) {
        board = MakeWhitePassCopy(*this);
        if (!HasTrialSlot(*board))
            return false;
    }
    TMove moves[MAX_MOVES];
    const uint8_t n = board->GenerateLegalBlackMovesToField(FileOf(field), RankOf(field), moves, NO_FIELD);
    return TestBlackReplies(*board, moves, n, [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) < 0;
}

namespace {

// The sweeping rook's view of the black pawns: the lowest pawn of each file in field order.
struct TSweepPawns {
    uint8_t m_cFields[8];
    int m_nCount = 0;
};

// Scanning upwards makes the first pawn met on a file its lowest and leaves the list sorted, so
// entry 0 is the lowest pawn of all. Pawns on 12, 17 and 20 give 12 and 17, since 20 shares file 4
// with 12. One entry per file keeps the count within the array.
TSweepPawns ListSweepPawns(const TChessboard& b)
{
    TSweepPawns list;
    bool files[8] = {};
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawnFigure(b.m_cFields[s]) && !files[FileOf(s)]) {
            files[FileOf(s)] = true;
            list.m_cFields[list.m_nCount++] = static_cast<uint8_t>(s);
        }
    return list;
}

// Tests 1a-1e: the rook may take the pawn on x without Black defending, promoting beside it or
// racing another pawn home.
bool IsSweepable(TChessboard& b, uint8_t x)
{
    const int xf = FileOf(x), xr = RankOf(x);
    if (b.IsFieldAttackedByBlack(xf, xr))
        return false;
    // y is the lowest black pawn other than x, or -1 if there is none. One below field 16 is a
    // single step from promotion, so the rook has no time for x.
    int y = -1;
    for (int s = 0; s < 64 && y < 0; ++s)
        if (s != x && IsBlackPawnFigure(b.m_cFields[s]))
            y = s;
    if (y >= 0 && y < 16)
        return false;
    for (int side : {-1, 1}) {
        const int g = xf + side;
        if (g < 0 || g > 7 || !IsNearPromotion(b, g))
            continue;
        if (b.IsFieldAttackedByBlack(g, 2))
            return false;
        for (int s = y + 1; y >= 0 && s < 24; ++s)
            if (IsBlackPawnFigure(b.m_cFields[s]))
                return false;
    }
    // From here the fields between x and the black king's file matter, along the pawn's own rank.
    // For x on 33 and the king on file 6 these are 34 to 37.
    const int kf = b.m_cBlackKingFile;
    if (xf == kf)
        return true;
    const int step = kf > xf ? 1 : -1;
    int occupied = 0, last = -1;
    for (int f = xf + step; f != kf; f += step)
        if (b.m_cFields[FieldOf(f, xr)]) {
            ++occupied;
            last = FieldOf(f, xr);
        }
    if (!occupied)
        return true;
    // A single black figure in between is tolerated if no black figure protects it. In every other
    // blocked case the race test decides.
    if (occupied == 1 && (b.m_cFields[last] & FIGURE_BLACK) && !b.IsFieldAttackedByBlack(FileOf(last), RankOf(last)))
        return true;
    return !b.IsBlackPawnRaceSupported(xf);
}

// Step 2b: with the rook put on x, White has a forcing move that leaves Black no safe way out.
bool RookTrialSucceeds(TChessboard& b, uint8_t x)
{
    // Either side may have to pass below, so White must not be in check, and Black must not be
    // either when it is Black's turn.
    const bool bWhite = b.IsWhiteToMove();
    if (!(bWhite || b.m_cBlackKingCheck < 0) || b.m_cWhiteKingCheck >= 0 || !HasTrialSlot(b))
        return false;
    const uint8_t rook = b.m_cWhiteRooks[0];
    // The rook is set on x directly in the node's own board, not by a move, so the returns below
    // rely on this guard to put the position back. The first rook list entry must already name the
    // rook's field.
    TPositionRestore restore(b);
    b.m_cFields[rook] = 0;
    b.m_cFields[x] = WHITE_ROOK;
    b.m_cWhiteRooks[0] = x;
    const int bk = b.BlackKingField();
    if ((FileOf(x) == FileOf(bk) || RankOf(x) == RankOf(bk)) && IsLineEmptyBetween(b.m_cFields, x, bk)) {
        TChessboard* checked = &b;
        if (bWhite) {
            checked = MakeWhitePassCopy(b);
        }
        const int8_t saved = checked->m_cBlackKingCheck;
        // No move was made, so the checking field is entered by hand before the answer is asked
        // for. It is put back afterwards because the same board can be used again below.
        checked->m_cBlackKingCheck = static_cast<int8_t>(x);
        const bool bAnswered = checked->CanBlackAnswerCheck();
        checked->m_cBlackKingCheck = saved;
        if (!bAnswered)
            return true;
    }
    TChessboard* mover = &b;
    // The forcing moves are White's, so on Black's turn a copy passes first, and that copy needs a
    // further slot for its own trials.
    if (!bWhite) {
        mover = b.CopyToNextSlot();
        if (!mover->MakeBlackPass() || !HasTrialSlot(*mover))
            return false;
    }
    TMove moves[MAX_MOVES];
    const uint8_t n = mover->CollectForcingWhiteMoves(moves);
    for (int i = 0; i < n; ++i) {
        const uint8_t t = moves[i].m_cTo;
        if (mover->CanBlackOccupyFieldSafely(static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t))))
            continue;
        TChessboard* after = mover->CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move) || !after->DoesEveryBlackMoveAllowMateInOne() || after->CanBlackReachFieldWithoutMate(t))
            continue;
        // A move that gives no check has to carry a mating threat, which is tested by letting
        // Black pass.
        if (after->m_cBlackKingCheck < 0 && !after->HasWhiteMatingMoveAfterBlackPass())
            continue;
        if (!after->TestBlackMovesAgainstField(0, t))
            return true;
    }
    return false;
}

} // namespace

// Returns 0 for no advice. A pawn to be taken at once gives its field negated, such as -36 for
// field 36. Otherwise the value comes from TestBlackPawnOnFileAbove: with a plus sign when the
// rook should first move to the pawn's file, negated when it already shares a file or rank with
// the pawn.
int8_t TChessboard::GetSweepingRookValue()
{
    if (!m_cFigureCounts[COUNT_WHITE_ROOKS])
        return 0;
    if (!m_bWhiteFigureListsValid)
        for (int s = 0; s < 64; ++s)
            // A rook with a mark on its code is still the rook.
            if (IsWhiteFigureOfType(m_cFields[s], FIGURE_ROOK)) {
                // The trial code reads the rook from this entry, so it has to be filled even when
                // the lists are not valid.
                m_cWhiteRooks[0] = static_cast<uint8_t>(s);
                break;
            }
    const uint8_t rook = m_cWhiteRooks[0];
    if (rook >= 64 || !IsWhiteFigureOfType(m_cFields[rook], FIGURE_ROOK))
        return 0;
    const TSweepPawns pawns = ListSweepPawns(*this);
    if (!pawns.m_nCount)
        return 0;
    const uint8_t p0 = pawns.m_cFields[0];

    // First pass: a pawn on the rook's file is taken at once.
    if (pawns.m_nCount == 1 || pawns.m_cFields[1] >= 16) {
        // A lowest pawn on rank index 1 (fields 8 to 15) switches this pass off.
        for (int i = 0; i < pawns.m_nCount && p0 > 15; ++i) {
            const uint8_t x = pawns.m_cFields[i];
            if (FileOf(x) != FileOf(rook))
                continue;
            // Leaving the loop loses nothing, because the list holds one pawn per file and no
            // later entry can share the rook's file.
            if (!IsSweepable(*this, x) && !RookTrialSucceeds(*this, x))
                break;
            if (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
                if (!HasTrialSlot(*this))
                    break;
                TChessboard* after = CopyToNextSlot();
                TMove capture{rook, x, 0, 0};
                if (!after->MakeWhiteMove(capture))
                    break;
                TMove replies[MAX_MOVES];
                const uint8_t n = GenerateBlackTrialMoves(*after, replies);
                if (FilterDefences<true, false, false>(after, n, replies) < 0)
                    break;
            }
            return static_cast<int8_t>(-x);
        }
    }

    // Second pass: the field the rook should head for.
    for (int i = 0; i < pawns.m_nCount && (i == 0 || p0 > 15); ++i) {
        const uint8_t x = pawns.m_cFields[i];
        if (!IsSweepable(*this, x) && !RookTrialSucceeds(*this, x))
            continue;
        const int xf = FileOf(x), xr = RankOf(x), rf = FileOf(rook), rr = RankOf(rook);
        if (xf != rf && xr != rr) {
            // The rook would go along its rank to the corner field c and then up or down the
            // pawn's file. With the rook on 3 and the pawn on 45, c is 5, and fields 4, 13, 21, 29
            // and 37 must be empty.
            const int fileStep = xr > rr ? 1 : -1, rankStep = xf > rf ? 1 : -1;
            bool bOpen = true;
            for (int r = rr + fileStep; r != xr && bOpen; r += fileStep)
                bOpen = !m_cFields[FieldOf(xf, r)];
            for (int f = rf + rankStep; f != xf && bOpen; f += rankStep)
                bOpen = !m_cFields[FieldOf(f, rr)];
            const uint8_t c = FieldOf(xf, rr);
            // Only a white figure on the corner rules it out, so the rook may capture a black one
            // there.
            if (!bOpen || IsFieldAttackedByBlack(xf, rr) || (m_cFields[c] & FIGURE_WHITE))
                continue;
            const uint8_t v = TestBlackPawnOnFileAbove(c);
            if (v && HasTrialSlot(*this)) {
                TChessboard* after = CopyToNextSlot();
                TMove move{rook, c, 0, 0};
                if (after->MakeWhiteMove(move) && !after->CanBlackAttackFieldSafely(x))
                    return static_cast<int8_t>(v);
            }
        } else {
            const uint8_t v = TestBlackPawnOnFileAbove(rook);
            if (v)
                return static_cast<int8_t>(-v);
        }
    }
    return 0;
}
