// A gainful capture by one White figure: it takes a black bishop, rook, queen or knight legally,
// and either is worth less than its victim or Black cannot take back.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Two separate questions are answered here. The first, whether one figure can capture with gain,
// branches on the figure's kind and reads the current board, changing it only to lift the king for
// a moment. Knight and line-figure captures are weighed by Gains, while king and pawn captures
// need no such weighing. The second plays a given move in the next position slot and then tries
// Black's replies on it, so it depends on free trial slots.
int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

// Black bishops, rooks, queens and knights; never the king or a pawn (a blocked one included).
bool IsVictim(uint8_t code) { return (code & FIGURE_BLACK) && code > (FIGURE_BLACK | 3) && !IsBlackPawnFigure(code); }

// Both figures must still stand on their fields, as their values are read there. An equal trade
// gains only when nothing can take back; a black king next to the field counts as taking back even
// if White covers it.
bool Gains(const TChessboard& board, int from, int to)
{
    if (ValueOf(board.m_cFields[from]) < ValueOf(board.m_cFields[to]))
        return true;
    uint8_t attacker;
    return !board.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker) && KingDistance(to, board.BlackKingField()) > 1;
}

} // namespace

bool TChessboard::CanWhiteFigureCaptureWithGain(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    const bool bSweeping = (m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    if (code == WHITE_KING) {
        for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
            if (!IsVictim(m_cFields[neighbour]))
                continue;
            // The king is lifted so that a line through his old field reaches the neighbour, and
            // is put back before either outcome is acted on.
            m_cFields[field] = 0;
            const bool bAttacked = IsFieldAttackedByBlack(FileOf(neighbour), RankOf(neighbour));
            m_cFields[field] = code;
            if (!bAttacked)
                return true;
        }
        return false;
    }
    // A blocked pawn still takes.
    if (IsWhitePawnFigure(code)) {
        // Any victim is worth more than a pawn, so legality alone decides. The board test stops an
        // edge pawn from wrapping round to the other side.
        for (const int df : {-1, 1}) {
            const int f = file + df;
            if (IsOnBoard(f, rank + 1) && IsVictim(m_cFields[FieldOf(f, rank + 1)]) &&
                !IsWhiteFigureHeldByPin(*this, field, FieldOf(f, rank + 1)))
                return true;
        }
        return false;
    }
    if (code == WHITE_KNIGHT) {
        if (bSweeping)
            return false;
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        // A jump never keeps the knight on a king line: a pinned knight takes nothing.
        if (IsWhiteFigureHeldByPin(*this, field, field + jumps.m_cOffsets[0]))
            return false;
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int to = field + jumps.m_cOffsets[i];
            if (IsVictim(m_cFields[to]) && Gains(*this, field, to))
                return true;
        }
        return false;
    }
    if (!(code & FIGURE_WHITE) || !(code & (FIGURE_ROOK | FIGURE_BISHOP)) || (bSweeping && code != WHITE_ROOK))
        return false;
    // The first figure met settles the ray, whatever the result, since nothing behind it can be
    // reached.
    auto walk = [&](int fileStep, int rankStep) {
        for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
            const int to = FieldOf(f, r);
            if (!m_cFields[to])
                continue;
            return IsVictim(m_cFields[to]) && !IsWhiteFigureHeldByPin(*this, field, to) && Gains(*this, field, to);
        }
        return false;
    };
    // A queen carries both the rook and the bishop bit, so she walks all eight directions.
    if (code & FIGURE_ROOK)
        for (const auto& step : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            if (walk(step.first, step.second))
                return true;
    if (code & FIGURE_BISHOP)
        for (const auto& step : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
            if (walk(step.first, step.second))
                return true;
    return false;
}

bool TChessboard::TestWhiteMoveAgainstField(uint8_t field, const TMove& move)
{
    if (field >= 64 || !HasTrialSlot(*this))
        return false;
    TChessboard* after = CopyToNextSlot();
    TMove made = move;
    if (!after->MakeWhiteMove(made))
        return false;
    const int to = move.m_cTo;
    if (!after->IsFieldAttackedByWhite(FileOf(field), RankOf(field)) || after->IsFieldAttackedByBlackExceptKing(FileOf(to), RankOf(to)))
        return false;
    // The black king may take the moved figure only if no White figure covers it.
    if (KingDistance(to, after->BlackKingField()) == 1 && !after->IsFieldAttackedByWhite(FileOf(to), RankOf(to)))
        return false;
    // Without a slot for the replies, the tests made so far decide.
    if (!HasTrialSlot(*after))
        return true;
    // Black's answers (out of check the king's steps): each must leave the moved figure in place
    // and the field held.
    TMove replies[MAX_MOVES];
    const uint8_t n = after->GenerateBlackCheckReplies(replies);
    // Zero passes as well: it means Black had no reply that could be made.
    return TestBlackReplies(*after, replies, n, [&](TChessboard& answered, const TMove&) {
               if (!(answered.m_cFields[to] & FIGURE_WHITE))
                   return false;
               // When the moved figure came from the field itself, it may not be attacked even by
               // the king.
               if (move.m_cFrom == field && answered.IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
                   return false;
               if (answered.IsFieldAttackedByBlackExceptKing(FileOf(field), RankOf(field)))
                   return false;
               return KingDistance(field, answered.BlackKingField()) != 1 || answered.IsFieldAttackedByWhite(FileOf(field), RankOf(field));
           }) >= 0;
}
