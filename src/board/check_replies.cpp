// Answers to a check built from its geometry: king steps, captures of the checker, blocks on
// the line between, and the en-passant capture of a checking pawn. The mate test answers the
// same question without a list and without making a move.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/move_list_writer.h"
#include "board/pin_rule.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <bit>
#include <cstdlib>

namespace {

// Pairs of the attacker and mover lists. A field has at most eight knight jumps and eight rays
// (a pawn stands on a ray's first field); the checker's ray toward the king, or the king on one of
// its jumps, leaves at most 15 attackers, and a field between king and checker at most 14 movers.
constexpr int MAX_PAIRS = 16;

inline void PutMoveOrPromotions(TMove* out, uint8_t& count, int from, int to, bool bPromotes)
{
    if (!bPromotes) {
        PutMove(out, count, from, to);
        return;
    }
    PutPromotions(out, count, from, to);
}

// The fields strictly between king and checker, from the king outward; none for a checker next
// to the king or off its lines (a knight).
template <class TVisit>
void ForEachFieldBetween(int king, int checker, TVisit visit)
{
    const int d = DirectionBetween(king, checker);
    if (d < 0)
        return;
    const int step = DIRECTION_OFFSET[d];
    for (int s = king + step; s != checker; s += step)
        if (visit(s))
            return;
}

// The answers after the king's steps, put behind the count of them: captures of the checker,
// blocks, en passant; none against a double check. The new count.
template <bool bBlack>
uint8_t PutCheckAnswersBesideKing(const TChessboard& board, TMove* out, uint8_t count)
{
    constexpr uint8_t pawn = bBlack ? BLACK_PAWN : WHITE_PAWN;
    constexpr uint8_t enemyPawn = bBlack ? WHITE_PAWN : BLACK_PAWN;
    constexpr int promotionRank = bBlack ? 0 : 7;
    constexpr int forward = bBlack ? -8 : 8;
    constexpr int enPassantRank = bBlack ? 3 : 4;
    const uint8_t* fields = board.m_cFields;

    const int king = bBlack ? board.BlackKingField() : board.WhiteKingField();
    const int checker = bBlack ? board.m_cBlackKingCheck : board.m_cWhiteKingCheck;
    if (checker < 0 || checker >= 64)
        return count;

    uint8_t pairs[2 * MAX_PAIRS];
    uint64_t pairCount = 0;
    if constexpr (bBlack)
        board.ListBlackAttackersOfField(FileOf(checker), RankOf(checker), pairs, &pairCount);
    else
        board.ListWhiteAttackersOfField(FileOf(checker), RankOf(checker), pairs, &pairCount);
    for (uint64_t i = 0; i < pairCount; ++i) {
        const int from = pairs[2 * i] + 8 * pairs[2 * i + 1];
        PutMoveOrPromotions(out, count, from, checker, fields[from] == pawn && RankOf(checker) == promotionRank);
    }

    ForEachFieldBetween(king, checker, [&](int field) {
        const uint8_t movers = bBlack ? board.ListBlackFiguresReachingField(FileOf(field), RankOf(field), pairs)
                                      : board.ListWhiteFiguresReachingField(FileOf(field), RankOf(field), pairs);
        for (int i = 0; i < movers; ++i) {
            const int from = pairs[2 * i] + 8 * pairs[2 * i + 1];
            PutMoveOrPromotions(out, count, from, field, fields[from] == pawn && RankOf(field) == promotionRank);
        }
        return false;
    });

    // The checker is a pawn that has just made its double step.
    if (RankOf(checker) == enPassantRank && fields[checker] == enemyPawn && board.m_LastMove.m_cFrom == checker + 2 * forward &&
        board.m_LastMove.m_cTo == checker) {
        if (FileOf(checker) > 0 && fields[checker - 1] == pawn)
            PutMove(out, count, checker - 1, checker + forward);
        if (FileOf(checker) < 7 && fields[checker + 1] == pawn)
            PutMove(out, count, checker + 1, checker + forward);
    }
    return count;
}

// The king's steps first, then the other answers.
template <bool bBlack>
uint8_t GenerateCheckReplies(const TChessboard& board, TMove* out)
{
    const uint8_t steps = bBlack ? board.GenerateBlackKingMoves(board.m_cBlackKingFile, board.m_cBlackKingRank, out)
                                 : board.GenerateWhiteKingMoves(board.m_cWhiteKingFile, board.m_cWhiteKingRank, out);
    return PutCheckAnswersBesideKing<bBlack>(board, out, steps);
}

} // namespace

uint8_t TChessboard::GenerateBlackCheckReplies(TMove* out) const
{
    return GenerateCheckReplies<true>(*this, out);
}

uint8_t TChessboard::GenerateBlackCheckAnswersBesideKing(TMove* out) const
{
    return PutCheckAnswersBesideKing<true>(*this, out, 0);
}

uint8_t TChessboard::GenerateWhiteCheckReplies(TMove* out) const
{
    return GenerateCheckReplies<false>(*this, out);
}

bool TChessboard::CanBlackAnswerCheck()
{
    const int file = m_cBlackKingFile, rank = m_cBlackKingRank;
    const int king = file + 8 * rank;
    const int checker = m_cBlackKingCheck;
    // Only a line figure attacks through the king's field: otherwise the king stays for the test.
    const bool bLift = checker >= 64 || checker < 0 || (m_cFields[checker] & (FIGURE_BISHOP | FIGURE_ROOK));
    // A line checker itself guards the king's neighbours on its line, the one behind the king
    // included, and those it steps onto along its own lines: none of them needs the attack test.
    uint64_t guarded = 0;
    if (bLift && checker >= 0 && checker < 64) {
        const uint8_t code = m_cFields[checker];
        const uint64_t lines = (code & FIGURE_BISHOP ? DIAGONAL_LINE_FIELDS[checker] : 0) | (code & FIGURE_ROOK ? STRAIGHT_LINE_FIELDS[checker] : 0);
        guarded = KING_STEP_FIELDS[checker] & lines;
        if (const int d = DIRECTION_BETWEEN[king][checker]; d >= 0 && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
            guarded |= (RAY_FIELDS[king][d] | RAY_FIELDS[king][OPPOSITE_DIRECTION[d]]) & ~(uint64_t{1} << checker);
    }
    if (bLift)
        m_cFields[king] = 0;
    bool bFlight = false;
    // Any flight will do, so the neighbour order does not matter.
    for (uint64_t neighbours = KING_STEP_FIELDS[king] & ~guarded; neighbours != 0; neighbours &= neighbours - 1) {
        const int neighbour = std::countr_zero(neighbours);
        if (m_cFields[neighbour] & FIGURE_BLACK)
            continue;
        if (!IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour))) {
            bFlight = true;
            break;
        }
    }
    if (bLift)
        m_cFields[king] = BLACK_KING;
    if (bFlight)
        return true;
    if (checker < 0 || checker >= 64)
        return false;

    uint8_t pairs[2 * MAX_PAIRS];
    uint64_t pairCount = 0;
    ListBlackAttackersOfField(FileOf(checker), RankOf(checker), pairs, &pairCount);
    for (uint64_t i = 0; i < pairCount; ++i)
        if (!IsBlackFigureHeldByPin(*this, pairs[2 * i] + 8 * pairs[2 * i + 1], checker))
            return true;

    bool bBlock = false;
    ForEachFieldBetween(king, checker, [&](int field) {
        uint8_t found[2];
        bBlock = FindBlackFigureMovingToField(FileOf(field), RankOf(field), found);
        return bBlock;
    });
    if (bBlock)
        return true;

    // En passant against a checking pawn that has just made its double step; the capture must
    // neither leave a pin nor open a line through the taken pawn's field.
    if (RankOf(checker) == 3 && m_cFields[checker] == WHITE_PAWN && RankOf(m_LastMove.m_cFrom) == 1 &&
        FileOf(m_LastMove.m_cFrom) == FileOf(checker)) {
        for (int side : {-1, +1}) {
            const int from = checker + side;
            if ((side < 0 && FileOf(checker) == 0) || (side > 0 && FileOf(checker) == 7) || m_cFields[from] != BLACK_PAWN)
                continue;
            const TMove capture{static_cast<uint8_t>(from), static_cast<uint8_t>(checker - 8), 0, 0};
            if (!IsBlackFigureHeldByPin(*this, from, checker - 8) && !DoesBlackEnPassantExposeKing(capture))
                return true;
        }
    }
    return false;
}

bool TChessboard::HasWhiteKingFlightField()
{
    const int file = m_cWhiteKingFile, rank = m_cWhiteKingRank;
    const int king = file + 8 * rank;
    m_cFields[king] = 0;
    static constexpr int8_t steps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
    bool bFlight = false;
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        if (f < 0 || f > 7 || r < 0 || r > 7 || (m_cFields[f + 8 * r] & FIGURE_WHITE))
            continue;
        if (!IsFieldAttackedByBlack(f, r)) {
            bFlight = true;
            break;
        }
    }
    m_cFields[king] = WHITE_KING;
    return bFlight;
}
