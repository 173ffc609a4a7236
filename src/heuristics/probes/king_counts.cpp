// Counts near the black king and the White queen's and king's ways into its cover: cheap
// preconditions of the cut-off rules before their searches.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/white_attack_sets.h"
#include "heuristics/probes/probes_internal.h"

#include <algorithm>

using probes::ForEachBoxField;

namespace {

// The queen on q may take on x: an open line, no pin holding it, and no black recapture.
bool MayQueenTakeSafely(TChessboard& board, int q, int x)
{
    if (DirectionBetween(q, x) < 0 || !IsLineEmptyBetween(board.m_cFields, q, x))
        return false;
    if (IsWhiteFigureHeldByPin(board, q, x))
        return false;
    // The queen's own field is passed along as the lifted one: when she goes from d4 to d7, a
    // black rook on d1 recaptures through the field she has left.
    return !board.CanBlackCaptureOnFieldWithFigureLifted(FileOf(x), RankOf(x), static_cast<uint8_t>(q));
}

// Returns the field of the capture, or -1. The scanning form collects the queens from the board
// itself; the other form knows only the one field in m_cWhiteQueen and makes sure a white queen
// stands there before testing lines from it.
template <bool bScan>
int8_t FindSafeQueenCapture(TChessboard& board)
{
    int queens[10];
    int n = 0;
    if constexpr (bScan) {
        for (int field = 0; field < 64 && n < 10; ++field)
            if (board.m_cFields[field] == WHITE_QUEEN)
                queens[n++] = field;
    } else {
        if (board.m_cWhiteQueen < 64 && board.m_cFields[board.m_cWhiteQueen] == WHITE_QUEEN)
            queens[n++] = board.m_cWhiteQueen;
    }
    // 64 stands for a double check, which no queen capture can answer.
    if (board.m_cWhiteKingCheck == 64 || n == 0 || board.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
        return -1;
    const int king = board.BlackKingField();
    if (board.m_cWhiteKingCheck >= 0) {
        // In a single check the value is the checker's field, and taking that figure is the one
        // capture considered.
        const int c = board.m_cWhiteKingCheck;
        for (int i = 0; i < n; ++i)
            if (DirectionBetween(queens[i], king) >= 0 && IsLineEmptyBetween(board.m_cFields, queens[i], king) &&
                MayQueenTakeSafely(board, queens[i], c))
                return static_cast<int8_t>(c);
        return -1;
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            int f = board.m_cBlackKingFile + df, r = board.m_cBlackKingRank + dr;
            // The fields passed on the way out are empty, so a queen landing on the first figure
            // checks the king along them. A white figure or the board's edge ends the direction
            // without a candidate.
            while (IsOnBoard(f, r) && board.m_cFields[FieldOf(f, r)] == 0) {
                f += df;
                r += dr;
            }
            if (!IsOnBoard(f, r) || !(board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
                continue;
            const int x = FieldOf(f, r);
            for (int i = 0; i < n; ++i)
                if (MayQueenTakeSafely(board, queens[i], x))
                    return static_cast<int8_t>(x);
        }
    return -1;
}

} // namespace

uint8_t TChessboard::CountBlackFiguresInBlackKingBox() const
{
    int n = 0;
    ForEachBoxField(BlackKingField(), 2, [&](int field) { n += m_cFields[field] >= FIGURE_BLACK; });
    // The box includes the king, so he is taken off again. He must stand on his field during the
    // call; with him lifted the result would be one too low.
    return static_cast<uint8_t>(n - 1);
}

uint8_t TChessboard::CountBlackPiecesInBlackKingBox(int8_t field) const
{
    int n = 0;
    ForEachBoxField(BlackKingField(), 2, [&](int f) {
        if (m_cFields[f] <= BLACK_PAWN)
            return;
        // The figure on `field` is left out while White attacks it; a value outside the box, such
        // as -1, leaves out nothing.
        if (f == field && IsFieldAttackedByWhite(FileOf(f), RankOf(f)))
            return;
        ++n;
    });
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CountWhitePawnsInWideBlackKingBox() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    int n = 0;
    // The box reaches three ranks below the king but one above, within the ranks a white pawn can
    // stand on. For a king on g8 it is d5 to h7.
    for (int r = std::max(1, kr - 3); r <= std::min(6, kr + 1); ++r)
        for (int f = std::max(0, kf - 3); f <= std::min(7, kf + 3); ++f)
            n += m_cFields[FieldOf(f, r)] == WHITE_PAWN;
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CountFreeBlackKingSecondRingFields(uint8_t)
{
    // Without the lift the king would shadow the ring fields behind him on a white line.
    TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
    return static_cast<uint8_t>(CountBits(SecondRingFieldsNotAttackedByWhite(BlackKingField())));
}

bool TChessboard::HasOpenBlackKingFreeRings()
{
    // Both rings lie whole on the board and are asked of one board with the king lifted: one set
    // of White's attacks answers them both, where it can be had.
    const int king = BlackKingField();
    uint64_t open = 0;
    bool bSet;
    {
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        uint64_t attacked;
        bSet = FieldsAttackedByWhite(*this, attacked);
        if (bSet)
            open = ~FieldsOfColour<FIGURE_BLACK>(m_cFields) & ~attacked;
    }
    // The guard's scope has ended, so the king is back on his field before the two separate counts
    // run, the second of which lifts him itself.
    if (!bSet)
        return HasBlackKingMoreFlightFieldsThan(4) && CountFreeBlackKingSecondRingFields(2) >= 12;
    return probes::AreOpenKingRingsFree(king, open);
}

// The king must stand at least two fields from every edge, on c3 to f6; nearer, the shifts would
// go wrong or the masks spill into a neighbouring rank.
bool probes::AreOpenKingRingsFree(int king, uint64_t open)
{
    // Three rows of three bits with the middle one missing. For a king on e5, field 36, the shift
    // of 27 puts the lowest bit on d4, and the shift of 18 below puts the five by five block on
    // c3.
    const uint64_t firstRing = uint64_t(0x070507) << (king - 9);
    const uint64_t secondRing = (uint64_t(0x1F1F1F1F1F) << (king - 18)) & ~(uint64_t(0x070707) << (king - 9));
    return CountBits(firstRing & open) > 4 && CountBits(secondRing & open) >= 12;
}

// The search begins after `start`: -1 covers the whole board, and feeding each result back in
// walks through the pieces until -1 comes back.
int8_t TChessboard::FindNextBlackPieceField(int8_t start) const
{
    for (int field = start + 1; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if ((code & FIGURE_BLACK) && code != BLACK_KING && code != BLACK_PAWN)
            return static_cast<int8_t>(field);
    }
    return -1;
}

int8_t TChessboard::FindSafeWhiteQueenCapture() { return FindSafeQueenCapture<false>(*this); }

int8_t TChessboard::FindSafeWhiteQueenCaptureByScan() { return FindSafeQueenCapture<true>(*this); }

uint8_t TChessboard::ListWhiteKingDiscoveryFields(uint8_t* out)
{
    const int wk = WhiteKingField(), bk = BlackKingField();
    const int df = m_cBlackKingFile - m_cWhiteKingFile, dr = m_cBlackKingRank - m_cWhiteKingRank;
    // Only a diagonal with nothing between the two kings can be opened by the white king stepping
    // aside.
    if (df == 0 || (df != dr && df != -dr) || !IsLineEmptyBetween(m_cFields, wk, bk))
        return 0;
    const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
    int f = m_cWhiteKingFile - sf, r = m_cWhiteKingRank - sr;
    while (IsOnBoard(f, r) && m_cFields[FieldOf(f, r)] == 0) {
        f -= sf;
        r -= sr;
    }
    if (!IsOnBoard(f, r))
        return 0;
    const uint8_t behind = m_cFields[FieldOf(f, r)];
    if ((behind & (FIGURE_WHITE | FIGURE_BISHOP)) != (FIGURE_WHITE | FIGURE_BISHOP) || (behind & FIGURE_KNIGHT))
        return 0;
    uint8_t n = 0;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            // A step along the diagonal keeps it blocked. With a bishop on b2 and the kings on d4
            // and g7, c3 and e5 drop out and at most six fields remain for `out`.
            if ((a == 0 && b == 0) || (a == sf && b == sr) || (a == -sf && b == -sr))
                continue;
            const int nf = m_cWhiteKingFile + a, nr = m_cWhiteKingRank + b;
            if (!IsOnBoard(nf, nr) || (m_cFields[FieldOf(nf, nr)] & FIGURE_WHITE))
                continue;
            bool bAttacked;
            {
                // With the white king lifted, a black line figure also hits the field behind him,
                // where he would still be in check.
                TFieldRestore lifted(*this, static_cast<uint8_t>(wk), 0);
                bAttacked = IsFieldAttackedByBlack(nf, nr);
            }
            if (!bAttacked)
                out[n++] = FieldOf(nf, nr);
        }
    return n;
}
