// Who can take what: Black's captures on a field, White's safe and winning captures, the pin
// test of a move, and the exchange on a field. Trial changes are made in place and always put
// back.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

bool IsEdgeCoordinate(int c) { return c == 0 || c == 7; }

// The shared part of the two pin tests: K the own king, bKingInner whether it stands off the
// edge, bPinned the pin test of the from field.
template <typename TPinned>
bool IsMoveAllowedByPin(int king, bool bKingInner, int from, int to, TPinned isPinned)
{
    // A figure that shares no line with its king cannot be pinned, so most of the work is skipped
    // for it.
    const int direction = DirectionBetween(king, from);
    if (direction < 0)
        return true;
    const int pf = FileOf(from), pr = RankOf(from), kf = FileOf(king), kr = RankOf(king);
    // The line from the king through an edge field normally ends there. With the king on 24 and
    // the figure on 3, the diagonal leaves the board. With the king on 0 and the figure on 24, it
    // continues along the edge and the real pin test is needed.
    if (IsEdgeCoordinate(pf) || IsEdgeCoordinate(pr)) {
        // Beyond an edge field nothing can pin, unless the line runs along that edge.
        if (bKingInner || ((pf != kf || !IsEdgeCoordinate(pf)) && (pr != kr || !IsEdgeCoordinate(pr))))
            return true;
    }
    // Staying on the same ray from the king keeps the line blocked or takes the pinning figure, so
    // such a move is allowed even under a pin.
    if (to != king && DirectionBetween(king, to) == direction)
        return true;
    return !isPinned(pf, pr);
}

} // namespace

bool TChessboard::CanBlackCaptureOnField(int file, int rank)
{
    const int x = FieldOf(file, rank), king = BlackKingField();
    if (m_cBlackKingCheck < 0 || m_cBlackKingCheck == x) {
        // Without a check, the king's field need not be emptied: a white line running through him
        // to x would itself be a check.
        if (KingDistance(king, x) <= 1 && !IsFieldAttackedByWhite(file, rank))
            return true;
        uint8_t attacker;
        return FindBlackAttackerOfField(file, rank, &attacker);
    }
    // In check from elsewhere only the king may take, and only off the checking line.
    return KingDistance(king, x) == 1 && !IsFieldAttackedByWhiteWithFieldEmptied(file, rank, static_cast<uint8_t>(king));
}

bool TChessboard::IsWhiteMoveAllowedByPin(uint8_t from, uint8_t to) const
{
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    // Inner means that both coordinates lie from 1 to 6. A king on file 0 is not inner, whatever
    // his rank.
    const bool bInner = kf >= 1 && kf <= 6 && kr >= 1 && kr <= 6;
    return IsMoveAllowedByPin(WhiteKingField(), bInner, from, to,
                              [this](int f, int r) { return IsFieldPinnedToWhiteKing(f, r); });
}

bool TChessboard::IsBlackMoveAllowedByPin(uint8_t from, uint8_t to) const
{
    // Here the inner flag comes from stored state bits, not from the coordinates. They must follow
    // the king's field: if they were set for a king on the edge, the edge shortcut would pass
    // figures pinned along it.
    const bool bInner = ((m_shState >> 3) & 3) != 0;
    return IsMoveAllowedByPin(BlackKingField(), bInner, from, to,
                              [this](int f, int r) { return IsFieldPinnedToBlackKing(f, r); });
}

// Clears a field and keeps the counts and the white lists in step, so that code reading the lists
// works on the trial position.
void TChessboard::LiftFigure(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    m_cFields[field] = 0;
    const int index = FigureCountIndex(code);
    if (index < 0)
        return;
    // The counter is unsigned, so lowering it from 0 would wrap to a huge count.
    if (m_cFigureCounts[index])
        --m_cFigureCounts[index];
    // Only rooks, bishops and knights have a two-entry list to repair. With rooks on 0 and 7,
    // lifting 0 moves 7 to the front. Lifting 7 needs no change, because a count of 1 hides the
    // second entry.
    uint8_t* list = nullptr;
    switch (code) {
    case WHITE_ROOK: list = m_cWhiteRooks; break;
    case WHITE_BISHOP: list = m_cWhiteBishops; break;
    case WHITE_KNIGHT: list = m_cWhiteKnights; break;
    default: break;
    }
    // The count is already lowered: one left means there were two.
    if (list && m_bWhiteFigureListsValid && m_cFigureCounts[index] >= 1 && list[0] == field)
        list[0] = list[1];
}

void TChessboard::KeepOnlyWhiteRookAttackers(uint8_t* list, uint8_t& count) const
{
    // Flag bits are masked only for the lookup, and kept entries retain them. The caller's count
    // is overwritten with the number kept.
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (m_cFields[list[i] & 0x3F] == WHITE_ROOK)
            list[kept++] = list[i];
    count = kept;
}

bool TChessboard::IsWinningWhiteCapture(uint8_t field) const
{
    uint8_t list[32];
    uint8_t count = ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), list);
    if (m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK)
        KeepOnlyWhiteRookAttackers(list, count);
    // The value 100 stands for no usable attacker, so it must stay above the value of any figure
    // that may capture.
    int cheapest = 100;
    // Entries of 64 or more carry a flag and cannot be chosen as the capturer. They still add to
    // count, which matters in the king test at the end.
    for (uint8_t i = 0; i < count; ++i)
        if (list[i] < 64 && FigureValue(m_cFields[list[i]]) < cheapest)
            cheapest = FigureValue(m_cFields[list[i]]);
    if (cheapest == 100)
        return false;
    if (cheapest < FigureValue(m_cFields[field]))
        return true;
    uint8_t defender;
    // From here the cheapest attacker is worth at least as much as the target, so any black
    // defender spoils the capture.
    if (FindBlackAttackerOfField(FileOf(field), RankOf(field), &defender))
        return false;
    // The black king can recapture only from a lone attacker. With a count of 2 he would step onto
    // a covered field, even if the second entry is a flagged one.
    return !(count == 1 && KingDistance(BlackKingField(), field) <= 1);
}

uint8_t TChessboard::FindMostValuableWinningCapture(uint8_t field) const
{
    TMove captures[64];
    const uint8_t count = GenerateWhiteFigureCaptures(field, captures);
    uint8_t best = NO_FIELD;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t to = captures[i].m_cTo;
        // The test weighs all white attackers of the target, not just the figure whose captures
        // were generated. Skipping the current best avoids judging the same field twice.
        if (to == best || !IsWinningWhiteCapture(to))
            continue;
        // The comparison is strict, so the first of several equally valued targets is kept.
        if (best == NO_FIELD || FigureValue(m_cFields[to]) > FigureValue(m_cFields[best]))
            best = to;
    }
    return best;
}

bool TChessboard::CanWhiteWinFigureAfterTrialMove(int file, int rank, uint8_t from, uint8_t to)
{
    // The guard must exist before the first change, since it brings the position back on every way
    // out.
    TPositionRestore restore(*this);
    const uint8_t mover = m_cFields[from];
    LiftFigure(from);
    // A captured figure is lifted before its field is overwritten, so that its count drops too.
    if (m_cFields[to])
        LiftFigure(to);
    PlaceFigure(to, mover);
    return IsWinningWhiteCapture(FieldOf(file, rank));
}

bool TChessboard::CanBlackCaptureWhiteFigureExcept(uint8_t skipped)
{
    uint8_t fields[16];
    int n = 0;
    if (m_bWhiteFigureListsValid) {
        auto add = [&](uint8_t f) {
            // Entries that are no board field and duplicates are dropped. The list branch adds at
            // most seven fields: one queen and two each of rooks, bishops and knights.
            if (f >= 64)
                return;
            for (int i = 0; i < n; ++i)
                if (fields[i] == f)
                    return;
            fields[n++] = f;
        };
        if (m_cFigureCounts[COUNT_WHITE_QUEENS])
            add(m_cWhiteQueen);
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            add(m_cWhiteRooks[i]);
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            add(m_cWhiteBishops[i]);
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_KNIGHTS] && i < 2; ++i)
            add(m_cWhiteKnights[i]);
    } else {
        // The scan stops at 16 entries, the size of the array.
        for (int s = 0; s < 64 && n < 16; ++s)
            if ((m_cFields[s] & 0x5C) > 0x43)
                fields[n++] = static_cast<uint8_t>(s);
    }
    for (int i = 0; i < n; ++i)
        if (fields[i] != skipped && CanBlackCaptureOnField(FileOf(fields[i]), RankOf(fields[i])))
            return true;
    return false;
}

// Fields run from 0 to 63, so 0xFF matches none and nothing is skipped.
bool TChessboard::CanBlackCaptureWhiteFigure() { return CanBlackCaptureWhiteFigureExcept(0xFF); }

bool TChessboard::CanBlackCaptureAfterWhiteMove(uint8_t from, uint8_t to)
{
    TPositionRestore restore(*this);
    const uint8_t mover = m_cFields[from];
    // Fields from 56 up form the last rank. A pawn arriving there is placed as a queen, the only
    // promotion tried.
    const bool bPromotes = IsWhitePawnFigure(mover) && to >= 56;
    LiftFigure(from);
    if (m_cFields[to])
        LiftFigure(to);
    PlaceFigure(to, bPromotes ? WHITE_QUEEN : mover);
    // The new queen itself is not asked about.
    return bPromotes ? CanBlackCaptureWhiteFigureExcept(to) : CanBlackCaptureWhiteFigure();
}

bool TChessboard::CanWhiteCaptureOnFieldSafely(int file, int rank)
{
    const uint8_t x = FieldOf(file, rank);
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    const bool bKingNear = KingDistance(king, x) <= 1;
    if (bKingNear && !IsFieldAttackedByBlack(file, rank))
        return true;
    bool bRecapture;
    if (m_cWhiteKingCheck < 0 || m_cWhiteKingCheck == x) {
        uint8_t list[32];
        uint8_t count = ListWhiteAttackersOfFieldLegal(file, rank, list);
        if (bKingNear) {
            // With the king lifted, attacks through his field become visible, and he joins the
            // list only if none reaches x. He is back on his field when this block ends, before
            // the recapture is tested.
            TFieldRestore emptied(*this, king, 0);
            if (!IsFieldAttackedByBlack(file, rank))
                list[count++] = king;
        }
        if (count == 0)
            return false;
        uint8_t attacker;
        // With a single capturer its departure may open a line for Black, so it is lifted first.
        // With several, the board is tested as it stands.
        if (count >= 2) {
            bRecapture = FindBlackAttackerOfField(file, rank, &attacker);
        } else {
            TFieldRestore lifted(*this, list[0] & 0x3F, 0);
            bRecapture = FindBlackAttackerOfField(file, rank, &attacker);
        }
    } else {
        // White is in check from another field here, so the king is the only possible capturer.
        if (KingDistance(king, x) != 1)
            return false;
        TFieldRestore emptied(*this, king, 0);
        if (IsFieldAttackedByBlack(file, rank))
            return false;
        uint8_t attacker;
        bRecapture = FindBlackAttackerOfField(file, rank, &attacker);
    }
    if (bRecapture)
        return false;
    // A black king beside x counts as a recapture, however many white figures could take.
    return KingDistance(BlackKingField(), x) != 1;
}

bool TChessboard::CanBlackSaveFigureOnField(int file, int rank)
{
    if (!HasTrialSlot(*this))
        return true; // nothing can be tried: the figure is taken as saved
    const uint8_t x = FieldOf(file, rank);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    // The walk ends (false) at a move that saves the figure.
    return TestBlackReplies(*this, moves, count, [&](TChessboard& next, const TMove& move) {
               uint8_t tested = x;
               // If the threatened figure itself moves, the danger is judged on its new field. The
               // captured code is read from this board, since in next the mover already stands
               // there.
               if (move.m_cFrom == x) {
                   if ((m_cFields[move.m_cTo] & FIGURE_TYPE_MASK) > 2)
                       return false;
                   tested = move.m_cTo;
               }
               return next.CanWhitePawnCaptureOnField(FileOf(tested), RankOf(tested)) ||
                      next.CanWhiteCaptureOnFieldSafely(FileOf(tested), RankOf(tested));
           }) < 0;
}

bool TChessboard::IsWhiteHeavyFigureEnPrise(uint8_t skipped)
{
    // Rooks are examined only when White has no queen.
    const uint8_t code = m_cFigureCounts[COUNT_WHITE_QUEENS] ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == code && s != skipped && CanBlackCaptureOnField(FileOf(s), RankOf(s)))
            return true;
    return false;
}

// False is the strong answer: the exchange went through and led to mate. A move that cannot be
// tried, or too few plies, gives true.
bool TChessboard::DoesExchangeOnFieldFailToMate(uint8_t whiteFrom, uint8_t to, uint8_t blackFrom)
{
    if (!(m_cFields[whiteFrom] & FIGURE_WHITE))
        return true;
    if (!HasTrialSlot(*this) || m_shPliesLeft < 2)
        return true;
    TChessboard* afterWhite = CopyToNextSlot();
    // A blocked pawn promotes too: it reaches the last rank only by a capture.
    TMove white{whiteFrom, to, static_cast<uint8_t>(IsWhitePawnFigure(m_cFields[whiteFrom]) && (to & 0xF8) == 0x38 ? FIGURE_QUEEN : 0), 0};
    if (!afterWhite->MakeWhiteMove(white))
        return true;
    TChessboard* afterBlack = afterWhite->CopyToNextSlot();
    // The black figure is read after White's move, and a pawn reaching fields 0 to 7 becomes a
    // queen.
    TMove black{blackFrom, to, static_cast<uint8_t>(IsBlackPawnFigure(afterWhite->m_cFields[blackFrom]) && to < 8 ? FIGURE_QUEEN : 0), 0};
    const int8_t result = afterBlack->MakeBlackMove<false>(black);
    if (result < 0)
        return true;
    // Zero ends the question in White's favour at once. A positive result still needs a mate in
    // one from the resulting position.
    if (result == 0)
        return false;
    return !afterBlack->HasWhiteMateInOne();
}

bool TChessboard::CanWhiteReplaceCapturedAttacker()
{
    if (m_cWhiteKingCheck >= 0 || !m_pPrevious)
        return false;
    const uint8_t t = m_LastMove.m_cTo;
    // The captured white figure exists only in the previous position, so its nearness to the black
    // king and its type are read there.
    if (!m_pPrevious->IsWhiteFigureNearBlackKing(FileOf(t), RankOf(t)))
        return false;
    uint8_t list[32];
    const uint8_t count = ListWhiteSafeCapturersOfField(FileOf(t), RankOf(t), list);
    const uint8_t taken = m_pPrevious->m_cFields[t] & FIGURE_TYPE_MASK;
    for (uint8_t i = 0; i < count && i < 32; ++i) {
        const uint8_t e = list[i] & 0x3F;
        const uint8_t f = m_cFields[e];
        // A pawn on rank 6 promotes with its capture, for example from 52 to 61, so it can stand
        // in for any type.
        if (IsWhitePawnFigure(f) && RankOf(e) == 6)
            return true;
        const uint8_t type = f & FIGURE_TYPE_MASK;
        // Otherwise the recapturing figure must take over the lost one's role. A queen can replace
        // a bishop or rook, but a lost queen or knight needs its own kind.
        switch (taken) {
        case FIGURE_PAWN:
            if (type == FIGURE_PAWN || type == FIGURE_BISHOP || type == FIGURE_QUEEN)
                return true;
            break;
        case FIGURE_BISHOP:
        case FIGURE_ROOK:
            if (type == taken || type == FIGURE_QUEEN)
                return true;
            break;
        case FIGURE_QUEEN:
        case FIGURE_KNIGHT:
            if (type == taken)
                return true;
            break;
        default: break;
        }
    }
    return false;
}
