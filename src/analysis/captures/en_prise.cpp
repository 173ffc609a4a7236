// Figures en prise: the White figure Black can take without loss, the black figures White can
// win, and whether the last move hits the black queen. Static: the board is only read.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/tables.h"

#include <bit>

namespace {

int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

// The cheapest plain entry (first of equal value) of an attacker list; NO_FIELD when none.
uint8_t CheapestPlainEntry(const TChessboard& board, const uint8_t* list, uint8_t count)
{
    uint8_t best = NO_FIELD;
    for (int i = 0; i < count; ++i) {
        if (list[i] >= 64)
            continue;
        if (best == NO_FIELD || ValueOf(board.m_cFields[list[i]]) < ValueOf(board.m_cFields[best]))
            best = list[i];
    }
    return best;
}

// Can the black attacker on `attacker` take the White figure on `field` without loss?
template <bool bExceptQueenHit>
bool CanBlackTakeWithoutLoss(const TChessboard& board, uint8_t field, uint8_t attacker, uint8_t blackAttackers,
                             bool bQueenHit)
{
    const uint8_t target = board.m_cFields[field];
    const uint8_t code = board.m_cFields[attacker];
    if (code == BLACK_KING)
        return !bQueenHit && !board.IsFieldAttackedByWhite(FileOf(field), RankOf(field));
    bool bLowerRank;
    if (target == WHITE_QUEEN)
        bLowerRank = code != BLACK_QUEEN;
    else if (target == WHITE_ROOK)
        bLowerRank = !(code & FIGURE_ROOK);
    else
        bLowerRank = code == BLACK_PAWN;
    if constexpr (bExceptQueenHit) {
        // The queen hit by the last move must be saved first: only the queen itself still takes.
        if (bQueenHit && (target == WHITE_BISHOP || target == WHITE_KNIGHT) && code != BLACK_QUEEN)
            return false;
    }
    if (bLowerRank)
        return true;
    uint8_t defenders[32];
    const uint8_t n = board.ListWhiteAttackersOfFieldInclKing(FileOf(field), RankOf(field), defenders);
    return n == 0 || (n == 1 && board.m_cFields[defenders[0] & 63] == WHITE_KING && blackAttackers >= 2);
}

// `skipped`: a field whose figure is not asked about (255: none).
template <bool bExceptQueenHit>
uint8_t FindWhiteFigureEnPriseOf(const TChessboard& board, uint8_t skipped = 255)
{
    const uint8_t* n = board.m_cFigureCounts;
    const bool bQueenHit = bExceptQueenHit && n[COUNT_BLACK_QUEENS] == 1 && !board.IsWhiteToMove() &&
                           board.IsBlackQueenHitByLastMove();
    // The skipped field's bit is off; skipped 255 clears none.
    const uint64_t asked = skipped < 64 ? ~(1ull << skipped) : ~0ull;
    auto scan = [&](uint8_t kind) -> uint8_t {
        // The figures of the kind as one bit set, lowest first: field order, and no other field read.
        for (uint64_t figures = FieldsWithCode(board.m_cFields, kind) & asked; figures != 0; figures &= figures - 1) {
            const int field = std::countr_zero(figures);
            uint8_t attackers[32];
            const uint8_t count = board.ListBlackAttackersOfFieldInclKing(FileOf(field), RankOf(field), attackers);
            for (int i = 0; i < count; ++i) {
                const bool bQueenHitApplies = bQueenHit && (kind == WHITE_BISHOP || kind == WHITE_KNIGHT);
                if (CanBlackTakeWithoutLoss<bExceptQueenHit>(board, static_cast<uint8_t>(field), attackers[i] & 63, count,
                                                             bQueenHitApplies))
                    return static_cast<uint8_t>(field);
            }
        }
        return 255;
    };
    if (n[COUNT_WHITE_QUEENS])
        if (const uint8_t f = scan(WHITE_QUEEN); f != NO_FIELD)
            return f;
    if (n[COUNT_WHITE_ROOKS])
        if (const uint8_t f = scan(WHITE_ROOK); f != NO_FIELD)
            return f;
    if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS]) {
        if (const uint8_t f = scan(WHITE_BISHOP); f != NO_FIELD)
            return f;
        return scan(WHITE_KNIGHT);
    }
    return 255;
}

// Black figures worth listing: bishops, rooks, queens, knights and blocked pawns.
bool IsWinnableBlackFigure(uint8_t code) { return (code & FIGURE_BLACK) && code > (FIGURE_BLACK | 3); }

} // namespace

uint8_t TChessboard::FindWhiteFigureEnPrise() const
{
    return FindWhiteFigureEnPriseOf<false>(*this);
}

uint8_t TChessboard::FindWhiteFigureEnPriseExceptQueenHit() const
{
    return FindWhiteFigureEnPriseOf<true>(*this);
}

bool TChessboard::DoesWhiteMoveLeaveFigureHanging(uint8_t from, uint8_t to)
{
    if (from >= 64 || to >= 64 || from == to || !(m_cFields[from] & FIGURE_WHITE))
        return false;
    TPositionRestore restore(*this);
    const uint8_t code = m_cFields[from];
    const bool bPromotion = IsWhitePawnFigure(code) && RankOf(to) == 7;
    if (m_cFields[to])
        LiftFigure(to);
    LiftFigure(from);
    PlaceFigure(to, bPromotion ? WHITE_QUEEN : code);
    m_bWhiteFigureListsValid = 0;
    // The new queen is the promotion's own risk, not a figure left hanging.
    return FindWhiteFigureEnPriseOf<false>(*this, bPromotion ? to : NO_FIELD) != NO_FIELD;
}

uint8_t TChessboard::ListBlackFiguresEnPrise(uint8_t* fields, uint8_t* flags) const
{
    int count = 0;
    uint8_t attackers[32];
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if (!IsWinnableBlackFigure(code))
            continue;
        const int file = FileOf(field), rank = RankOf(field);
        int flag = -1;
        if (IsFieldAttackedByBlack(file, rank)) {
            if (CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank))) {
                flag = 1;
            } else if (code == BLACK_QUEEN) {
                const uint8_t n = ListWhiteAttackersWithPinFlags(file, rank, attackers);
                for (int i = 0; i < n && flag < 0; ++i)
                    if (attackers[i] < 64 && ValueOf(m_cFields[attackers[i]]) < 6)
                        flag = 1;
            }
        } else {
            const uint8_t n = ListWhiteAttackersOfFieldInclKing(file, rank, attackers);
            if (n > 0) {
                // A list without a plain entry counts as no cheaper capturer.
                const uint8_t cheapest = CheapestPlainEntry(*this, attackers, n);
                flag = cheapest != NO_FIELD && ValueOf(m_cFields[cheapest]) < ValueOf(code) ? 1 : 0;
            }
        }
        if (flag >= 0) {
            fields[count] = static_cast<uint8_t>(field);
            flags[count] = static_cast<uint8_t>(flag);
            ++count;
        }
    }
    return static_cast<uint8_t>(count);
}

bool TChessboard::HasBlackFigureEnPrise() const
{
    uint8_t attackers[32];
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if (!IsWinnableBlackFigure(code))
            continue;
        const int file = FileOf(field), rank = RankOf(field);
        if (IsFieldAttackedByBlack(file, rank)) {
            if (CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
                return true;
            if (code == BLACK_QUEEN) {
                const uint8_t n = ListWhiteAttackersWithPinFlags(file, rank, attackers);
                for (int i = 0; i < n; ++i)
                    if (attackers[i] < 64 && ValueOf(m_cFields[attackers[i]]) < 6)
                        return true;
            }
        } else {
            uint8_t capturer;
            if (FindWhiteAttackerOfFieldInclKing(file, rank, &capturer))
                return true;
        }
    }
    return false;
}

bool TChessboard::IsFieldAttackedByWhiteOtherThan(uint8_t field, uint8_t other) const
{
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), attackers);
    return n >= 2 || (n == 1 && (attackers[0] & 63) != other);
}

bool TChessboard::IsBlackQueenHitByLastMove() const
{
    const uint8_t from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    if (from >= 64 || to >= 64)
        return false;
    for (int queen = 0; queen < 64; ++queen) {
        if (m_cFields[queen] != BLACK_QUEEN)
            continue;
        if (DoesFigureAttackField(static_cast<uint8_t>(queen), to))
            return true;
        // A White line figure behind the origin, uncovered by the move.
        const int d = DirectionBetween(queen, from);
        if (d < 0)
            continue;
        const uint8_t mask = IsDiagonalDirection(d) ? WHITE_BISHOP : WHITE_ROOK;
        const int step = DIRECTION_OFFSET[d];
        int s = queen + step;
        while (s != from && !m_cFields[s])
            s += step;
        if (s != from)
            continue;
        for (int left = RAY_LENGTH[from][d]; left > 0; --left) {
            s += step;
            if (const uint8_t code = m_cFields[s]) {
                if ((code & mask) == mask)
                    return true;
                break;
            }
        }
    }
    return false;
}
