// Questions about the move that led to the position: can the figure that just moved be won, can
// White take back on its field, did Black's move pin a White figure, is the black queen checking
// for the fourth time in a row. Asked below the root only (a previous board exists).
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <array>
#include <cstdlib>

namespace {

int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }
constexpr int Sign(int value) { return (value > 0) - (value < 0); }

int CountDirect(const uint8_t* list, uint8_t count)
{
    int direct = 0;
    for (int i = 0; i < count; ++i)
        direct += list[i] < 64;
    return direct;
}

// The direct entry of least value (first of equal value), or -1.
int CheapestDirect(const TChessboard& board, const uint8_t* list, uint8_t count)
{
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (list[i] < 64 && (best < 0 || ValueOf(board.m_cFields[list[i]]) < ValueOf(board.m_cFields[best])))
            best = list[i];
    return best;
}

bool WasLastMoveCapture(const TChessboard& board)
{
    return board.m_pPrevious && board.m_LastMove.m_cTo < 64 && board.m_pPrevious->m_cFields[board.m_LastMove.m_cTo] != 0;
}

} // namespace

bool TChessboard::IsLastMovedFigureEnPrise() const
{
    const int t = m_LastMove.m_cTo;
    if (t >= 64 || !m_pPrevious || WasLastMoveCapture(*this))
        return false;
    const int file = FileOf(t), rank = RankOf(t);
    uint8_t list[32], other[32];
    if (!IsWhiteToMove())
        return m_cFields[t] != WHITE_KING && !IsFieldAttackedByWhite(file, rank) && IsFieldAttackedByBlack(file, rank);
    if (m_cFields[t] == BLACK_KING)
        return false;
    const int check = m_cWhiteKingCheck;
    if (check == 64)
        return KingDistance(t, WhiteKingField()) == 1 && !IsFieldAttackedByBlack(file, rank);
    if (check >= 0 && check != t) {
        // A discovered check: can White win the checker?
        const uint8_t n = ListWhiteAttackersOfFieldLegal(FileOf(check), RankOf(check), list);
        uint8_t defender;
        if (n == 0)
            return false;
        if (n == 1)
            return !FindBlackAttackerOfFieldInclKing(FileOf(check), RankOf(check), &defender);
        return !FindBlackAttackerOfField(FileOf(check), RankOf(check), &defender);
    }
    const uint8_t n = ListWhiteAttackersOfFieldInclKingWithXRay(file, rank, list);
    const int direct = CountDirect(list, n);
    if (direct == 0)
        return false;
    if (direct == 1) {
        int only = -1;
        for (int i = 0; i < n; ++i)
            if (list[i] < 64)
                only = list[i];
        if (m_cFields[only] == WHITE_KING) {
            uint8_t defender;
            return !FindBlackAttackerOfFieldInclKingWithPinFlag(file, rank, &defender);
        }
    }
    const uint8_t m = ListBlackAttackersOfFieldInclKingWithPinFlags(file, rank, other);
    const int defenders = CountDirect(other, m);
    if (defenders == 0)
        return true;
    if (defenders >= 2)
        return false;
    for (int i = 0; i < m; ++i)
        if (other[i] < 64)
            return m_cFields[other[i]] == BLACK_KING;
    return false;
}

bool TChessboard::CanBlackWinLastMovedWhiteFigure() const
{
    const int t = m_LastMove.m_cTo, f = m_LastMove.m_cFrom;
    if (t >= 64 || WasLastMoveCapture(*this))
        return false;
    const int file = FileOf(t);
    if (RankOf(t) == 3 && t - f == 16 && m_cFigureCounts[COUNT_BLACK_PAWNS] > 0) {
        const int behind = FieldOf(file, 2);
        bool bMayTake = false;
        for (const int side : {file - 1, file + 1}) {
            if (side < 0 || side > 7 || !IsBlackPawnFigure(m_cFields[FieldOf(side, 3)]))
                continue;
            bMayTake = bMayTake || !IsBlackFigureHeldByPin(*this, FieldOf(side, 3), behind);
        }
        if (bMayTake && !CanWhitePawnCaptureOnField(static_cast<int8_t>(file), 2)) {
            if (!IsFieldAttackedByWhite(file, 2))
                return true;
            if (file >= 1 && file <= 6 && IsBlackPawnFigure(m_cFields[FieldOf(file - 1, 3)]) && IsBlackPawnFigure(m_cFields[FieldOf(file + 1, 3)]))
                return true;
        }
    }
    const int rank = RankOf(t);
    const int dB = KingDistance(t, BlackKingField()), dW = KingDistance(t, WhiteKingField());
    if (dB > 1 && !IsFieldAttackedByBlackExceptKing(file, rank))
        return false;
    uint8_t black[32];
    const uint8_t m = ListBlackAttackersOfFieldInclKingWithXRay(file, rank, black);
    uint8_t defender;
    if (!FindWhiteAttackerOfField(file, rank, &defender))
        return dW > 1 || m > 1;
    if (dW == 1 || m <= 1)
        return false;
    const int cheapest = CheapestDirect(*this, black, m);
    return cheapest >= 0 && ValueOf(m_cFields[cheapest]) <= ValueOf(m_cFields[defender & 63]);
}

bool TChessboard::CanWhiteRecaptureOnLastMoveField() const
{
    const int t = m_LastMove.m_cTo;
    if (t >= 64)
        return false;
    const int file = FileOf(t), rank = RankOf(t);
    if (CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
        return true;
    uint8_t white[32], black[32];
    const uint8_t n = ListWhiteAttackersWithPinFlags(file, rank, white);
    const int cheapestWhite = CheapestDirect(*this, white, n);
    if (cheapestWhite < 0)
        return false;
    const int v = ValueOf(m_cFields[cheapestWhite]);
    if (v < 9)
        return true;
    const uint8_t m = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    if (m == 0)
        return true;
    const int cheapestBlack = CheapestDirect(*this, black, m);
    if (cheapestBlack < 0)
        return v < 10;
    if (ValueOf(m_cFields[cheapestBlack]) < 10)
        return false;
    return n > m;
}

namespace {

// For the step from a field to the white king (file and rank differences, -7 to 7 each): the
// bits a black slider's code needs to bear on him along that line (no code has all of 0xFF),
// and the field step toward him. Keyed by 16 * rank + file differences, so that the key is one
// subtraction of the two fields widened to sixteen to a rank.
struct TPinLine {
    uint8_t m_cSlider;
    int8_t m_cStep;
};

constexpr int PIN_LINE_KEY_ZERO = 16 * 7 + 7;
constexpr int PIN_LINE_KEYS = 2 * PIN_LINE_KEY_ZERO + 1;

constexpr int WideField(int field) { return field + (field & ~7); }

constexpr auto PIN_LINES = [] {
    std::array<TPinLine, PIN_LINE_KEYS> table{};
    for (auto& line : table)
        line.m_cSlider = 0xFF;
    for (int df = -7; df <= 7; ++df)
        for (int dr = -7; dr <= 7; ++dr) {
            TPinLine& line = table[16 * dr + df + PIN_LINE_KEY_ZERO];
            if (df == 0 && dr == 0)
                continue;
            if (df == 0 || dr == 0)
                line.m_cSlider = BLACK_ROOK;
            else if (df == dr || df == -dr)
                line.m_cSlider = BLACK_BISHOP;
            line.m_cStep = static_cast<int8_t>(Sign(df) + 8 * Sign(dr));
        }
    return table;
}();

} // namespace

bool TChessboard::DoesLastBlackMovePinWhiteFigure() const
{
    const int t = m_LastMove.m_cTo;
    if (t >= 64)
        return false;
    const int king = WhiteKingField();
    // One look-up tells whether the moved figure is a slider of the line to the king, if any.
    const int key = m_cWhiteKingFile + 16 * m_cWhiteKingRank - WideField(t) + PIN_LINE_KEY_ZERO;
    const TPinLine line = PIN_LINES[key];
    if ((m_cFields[t] & line.m_cSlider) != line.m_cSlider)
        return false;
    const int step = line.m_cStep;
    int s = t + step;
    while (s != king && !m_cFields[s])
        s += step;
    if (s == king)
        return false;
    const uint8_t first = m_cFields[s];
    const uint8_t kind = line.m_cSlider == BLACK_ROOK ? WHITE_ROOK : WHITE_BISHOP;
    if (!(first & FIGURE_WHITE) || IsWhitePawnFigure(first) || (first & kind) == kind)
        return false;
    for (s += step; s != king; s += step)
        if (m_cFields[s])
            return false;
    return true;
}

bool TChessboard::IsBlackQueenCheckingRepeatedly() const
{
    if (m_cWhiteKingCheck == -1)
        return false;
    const TChessboard* p = this;
    for (int count = 1;;) {
        const uint8_t to = p->m_LastMove.m_cTo, from = p->m_LastMove.m_cFrom;
        if (to >= 64 || p->m_cFields[to] != BLACK_QUEEN || !p->m_pPrevious)
            return false;
        const TChessboard* r = p->m_pPrevious->m_pPrevious;
        if (!r || !r->m_pPrevious || (r->m_cWhiteKingCheck != 64 && r->m_cWhiteKingCheck != from))
            return false;
        if (++count >= 4)
            return true;
        p = r;
    }
}
