// Steps of the keep-the-king-on-the-edge probes: a White move's check, the white king's
// unmasking steps, a pinning move, and whether the black king can support its pawn.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "problems/repetition.h"

#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

// The first figure beyond `field` on the line from `origin` through it is a white line figure of
// the line's kind.
bool IsWhiteSliderBehind(const uint8_t* fields, int origin, int field)
{
    // A negative direction means the two fields share no rank, file or diagonal, so callers need
    // not test alignment first.
    const int d = DirectionBetween(origin, field);
    if (d < 0)
        return false;
    int s = field;
    // RAY_LENGTH bounds the walk at the board's edge; the field index alone would run on into the
    // next rank.
    for (int i = 0; i < RAY_LENGTH[field][d]; ++i) {
        s += DIRECTION_OFFSET[d];
        const uint8_t code = fields[s];
        if (!code)
            continue;
        // The first figure met decides, whatever its colour, because anything standing there
        // blocks all that lies further out.
        return (code & FIGURE_WHITE) && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK));
    }
    return false;
}

} // namespace

// Works on the board before the move: the mover must be the first figure seen from the king, must
// leave that line, and must have a fitting white line figure behind it.
bool IsDiscoveredCheck(const TChessboard& board, const TMove& move, int king)
{
    const int from = move.m_cFrom;
    if (!IsLineEmptyBetween(board.m_cFields, king, from))
        return false;
    // The signs give the direction from the king to the mover: king e8 and mover e5 give (0, -1).
    // A move along that line keeps it covered.
    const int8_t sf = static_cast<int8_t>(Sign(FileOf(from) - FileOf(king))), sr = static_cast<int8_t>(Sign(RankOf(from) - RankOf(king)));
    if (IsMoveAlongDirection(move, sf, sr))
        return false;
    return IsWhiteSliderBehind(board.m_cFields, king, from);
}

// Nothing is played on the board. Each case first looks for a check by the moved figure from its
// new field; a case that breaks out goes on to the discovered check at the end.
bool TChessboard::DoesWhiteMoveGiveCheck(const TMove& move)
{
    const int from = move.m_cFrom, to = move.m_cTo, king = BlackKingField();
    const uint8_t code = m_cFields[from];
    // A blocked pawn still gives check by its capture.
    switch (static_cast<uint8_t>(code & ~FIGURE_BLOCKED)) {
    case WHITE_KING:
        // A king step of two files is castling, and the rook lands midway: from 4 to 6 gives field
        // 5.
        if (std::abs(FileOf(to) - FileOf(from)) >= 2) {
            const int rook = (from + to) / 2;
            if (m_cBlackKingRank != 0)
                return FileOf(king) == FileOf(rook) && IsLineEmptyBetween(m_cFields, rook, king);
            // On the first rank the line is measured from the king's old field, because the king
            // still stands there on this board and would block a line drawn from the rook.
            return IsLineEmptyBetween(m_cFields, from, king);
        }
        break;
    case WHITE_PAWN:
        if (to >= 56)
            return DoesWhitePromotionGiveCheck(move);
        if (RankOf(to) == RankOf(king) - 1 && std::abs(FileOf(to) - FileOf(king)) == 1)
            return true;
        // A change of file onto an empty field is an en passant capture. It empties two fields at
        // once, which the one-field test at the end can't see.
        if (FileOf(to) != FileOf(from) && !m_cFields[to])
            return DoesPawnMoveUncoverBlackKing(move);
        break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN: {
        const int d = DirectionBetween(to, king);
        const bool bFits = d >= 0 && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK));
        if (bFits && IsLineEmptyBetween(m_cFields, to, king))
            return true;
        // A queen standing between the king and a line figure would already be giving check along
        // that line, so its departure uncovers nothing new.
        if (code == WHITE_QUEEN)
            return false;
        break;
    }
    case WHITE_KNIGHT:
        // The product is 2 only for distances of 1 and 2, which is the knight's jump.
        if (std::abs(FileOf(to) - FileOf(king)) * std::abs(RankOf(to) - RankOf(king)) == 2)
            return true;
        break;
    default: return false;
    }
    return IsDiscoveredCheck(*this, move, king);
}

// Applies when the white king is the only figure between the given field and a white line figure;
// his steps off that line are listed. Both steps along it are on the board and are left out, so
// `out` needs room for six moves. The moves' m_cValue is not set.
uint8_t TChessboard::ListWhiteKingUnmaskingMoves(int file, int rank, TMove* out)
{
    const int x = FieldOf(file, rank), w = WhiteKingField();
    if (x == w || !IsLineEmptyBetween(m_cFields, x, w) || !IsWhiteSliderBehind(m_cFields, x, w))
        return 0;
    const int lineFile = Sign(FileOf(w) - file), lineRank = Sign(RankOf(w) - rank);
    uint8_t count = 0;
    // With the king lifted, a black line figure's attack reaches through his old field, so a step
    // straight back from it is not taken for an escape.
    TFieldRestore emptied(*this, static_cast<uint8_t>(w), 0);
    for (const uint8_t to : KING_NEIGHBOURS[w]) {
        const int f = FileOf(to), r = RankOf(to), df = f - FileOf(w), dr = r - RankOf(w);
        // With the field on a4 and the king on d4 the line is (1, 0), so e4 and c4 are left out.
        if ((df == lineFile && dr == lineRank) || (df == -lineFile && dr == -lineRank) || IsFieldAttackedByBlack(f, r))
            continue;
        out[count].m_cFrom = static_cast<uint8_t>(w);
        out[count].m_cTo = to;
        out[count].m_cPromotion = 0;
        ++count;
    }
    return count;
}

// Two cheap line tests pick out the moves that could pin the figure on `a`; then the move is tried
// on the board and the pin test for `a` to `b` decides.
bool TChessboard::DoesWhiteMovePinBlackFigure(const TMove& move, uint8_t a, uint8_t b)
{
    const int king = BlackKingField();
    // Same direction from the king only: a field nearer to him than `a` passes too, and the trial
    // sorts it out.
    auto onOneLine = [&](int f) {
        const int d1 = DirectionBetween(king, f), d2 = DirectionBetween(king, a);
        return d1 >= 0 && d1 == d2;
    };
    // Taking the figure on A pins nothing, whatever stands behind it.
    const bool bByMover = onOneLine(move.m_cTo) && (m_cFields[move.m_cFrom] & 0x0C) && move.m_cTo != a && IsLineEmptyBetween(m_cFields, move.m_cTo, a);
    const bool bByUncovering = onOneLine(move.m_cFrom) && move.m_cFrom != a && IsLineEmptyBetween(m_cFields, move.m_cFrom, a);
    if (!bByMover && !bByUncovering)
        return false;
    const uint8_t type = move.m_cPromotion & FIGURE_TYPE_MASK;
    TTemporaryMove trial(*this, move.m_cFrom, move.m_cTo, type);
    // The result is computed before `trial` goes out of scope, so the test sees the position after
    // the move.
    return !IsBlackMoveAllowedByPin(a, b);
}

bool TChessboard::CanBlackKingSupportPawnAfterWhiteMove(const TMove& move, uint8_t a, uint8_t b)
{
    if (m_shPliesLeft <= 13 || !HasTrialSlot(*this))
        return false;
    const int king = BlackKingField();
    // The king must stand next to `a`, and next to `b` or on it.
    if (KingDistance(a, king) != 1 || KingDistance(b, king) > 1)
        return false;
    // Every low black pawn counts, a blocked one too.
    if (!IsWhiteWeakForPawnStops<true>())
        return false;
    if (IsDiscoveredCheck(*this, move, king))
        return false;
    TChessboard* afterWhite = CopyToNextSlot();
    TMove made = move;
    // A white move that can't be made counts as support, the same answer as for a repeated
    // position.
    if (!afterWhite->MakeWhiteMove(made))
        return true;
    // Any earlier occurrence counts, also across a pass of the line.
    if (RepeatsPositionWithinTaskPlies(*afterWhite))
        return true;
    if (afterWhite->m_cBlackKingCheck >= 0)
        return false;
    uint8_t flights;
    {
        // The king is lifted so that he doesn't shield his own flight fields. The inner block puts
        // him back before the position is used again.
        TFieldRestore lifted(*afterWhite, static_cast<uint8_t>(afterWhite->BlackKingField()), 0);
        flights = afterWhite->CountBlackKingFlightFields();
    }
    if (flights <= 1)
        return false;
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const int nf = neighbour;
        if ((m_cFields[nf] & FIGURE_BLACK) || KingDistance(nf, b) != 1)
            continue;
        bool bAttacked;
        {
            // The figure on `a` is lifted because a white line may run through it to the king's
            // new field. It must be back before the position is copied for Black's step.
            TFieldRestore lifted(*afterWhite, a, 0);
            bAttacked = afterWhite->IsFieldAttackedByWhiteByScan(f, r);
        }
        if (bAttacked)
            continue;
        TChessboard* afterBlack = afterWhite->CopyToNextSlot();
        TMove step{static_cast<uint8_t>(afterWhite->BlackKingField()), static_cast<uint8_t>(nf), 0, 0};
        const int8_t result = afterBlack->MakeBlackMove<false>(step);
        // Zero drops this step and tries the next field, while a negative result settles the
        // question at once.
        if (result == 0)
            continue;
        if (result < 0)
            return true;
        TMove answers[MAX_EDGE_PROBE_ANSWERS];
        const uint8_t count = afterBlack->ProbeKeepKingOnTheEdge(static_cast<uint8_t>(FileOf(a)), static_cast<uint8_t>(RankOf(a)),
                                                                 static_cast<uint8_t>(FileOf(b)), static_cast<uint8_t>(RankOf(b)), answers);
        if (!count || (answers[0].m_cValue == 1 && answers[count - 1].m_cValue == 1))
            return true;
    }
    return false;
}
