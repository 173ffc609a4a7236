// Small read-only board tests of the reply-analysis scoring, and two counters over the value
// bytes of a scored list.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "candidates/reply_scoring.h"

#include <cstdlib>

namespace {

bool IsPawnCode(uint8_t code) { return code != 0 && (code & FIGURE_PAWN); }

int Sign(int x) { return (x > 0) - (x < 0); }

} // namespace

// True when at least two white figures able to move along the ray stand anywhere on it, from the
// black king to the edge; figures in between do not stop the walk.
bool TChessboard::CountWhiteLineFiguresOnRay(int df, int dr) const
{
    // A zero step would never leave the board and the loop below would not end.
    if (df == 0 && dr == 0)
        return false;
    const uint8_t mask = df != 0 && dr != 0 ? WHITE_BISHOP : WHITE_ROOK;
    int count = 0;
    for (int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr; IsOnBoard(f, r); f += df, r += dr)
        if ((m_cFields[FieldOf(f, r)] & mask) == mask)
            ++count;
    return count > 1;
}

// Steps back two boards at a time, nine at most, and stops at the root. The first move found with
// a code above BLACK_PAWN decides: its field if this board still holds the same code there, else
// NO_FIELD, with no older move tried.
uint8_t TChessboard::FindRecentBlackFigureMove() const
{
    const TChessboard* board = this;
    for (int i = 0; i < 9 && board && board->m_shPliesLeft < m_shPliesAtRoot; ++i) {
        const uint8_t to = board->m_LastMove.m_cTo;
        if (to < 64) {
            const uint8_t code = board->m_cFields[to];
            if (code > BLACK_PAWN)
                return m_cFields[to] == code ? to : NO_FIELD;
        }
        board = board->m_pPrevious ? board->m_pPrevious->m_pPrevious : nullptr;
    }
    return NO_FIELD;
}

// The pawn stands on r + 1, its blocker of either colour on r. A white figure beside the blocker
// would give the pawn a capture, so it rules the block out.
bool TChessboard::HasBlockedBlackPawnOnFile(int file) const
{
    if (file < 0 || file > 7)
        return false;
    auto holdsWhite = [this](int f, int r) { return IsOnBoard(f, r) && (m_cFields[FieldOf(f, r)] & FIGURE_WHITE); };
    for (int r = 1; r <= 6; ++r)
        if (IsBlackPawnFigure(m_cFields[FieldOf(file, r + 1)]) && m_cFields[FieldOf(file, r)] != 0 &&
            !holdsWhite(file - 1, r) && !holdsWhite(file + 1, r))
            return true;
    return false;
}

// The caller must start bBetween at false, since it is set here but not cleared; it turns true
// even when no pawn follows the figures met.
uint8_t TChessboard::FindPawnBelowOnFile(int file, int rank, bool& bBetween) const
{
    for (int r = rank - 1; r >= 0; --r) {
        const uint8_t code = m_cFields[FieldOf(file, r)];
        if (IsPawnCode(code))
            return static_cast<uint8_t>(r);
        if (code != 0)
            bBetween = true;
    }
    return 0;
}

uint8_t TChessboard::GetTrappedBlackFigureLevel(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    const uint8_t code = m_cFields[field];
    if (code == BLACK_BISHOP) {
        if (m_cFigureCounts[COUNT_BLACK_ROOKS] + m_cFigureCounts[COUNT_BLACK_QUEENS] == 0)
            return 0;
        uint8_t level = 0;
        if (file == 0 || file == 7 || rank == 0 || rank == 7) {
            bool bShut = true;
            // Neighbours off the board are passed over, so a bishop on file 0, rank 0 is shut in
            // by one pawn.
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    if (IsOnBoard(file + df, rank + dr) && !IsPawnCode(m_cFields[FieldOf(file + df, rank + dr)]))
                        bShut = false;
            if (bShut)
                level = 1;
        }
        if (rank == 0 && m_cWhiteKingRank == 0) {
            auto pawnOrOff = [this](int f) { return !IsOnBoard(f, 1) || IsPawnCode(m_cFields[FieldOf(f, 1)]); };
            if (pawnOrOff(file - 1) && pawnOrOff(file + 1)) {
                // The search runs towards the white king and on past it: with the bishop on file 7
                // and the king on file 4, files 6 down to 0 are tried, the bishop's own shutting
                // pawn included.
                const int step = m_cWhiteKingFile > file ? 1 : -1;
                for (int f = file + step; f >= 0 && f <= 7; f += step)
                    if (IsBlackPawnFigure(m_cFields[FieldOf(f, 1)]))
                        return 2;
            }
        }
        return level;
    }
    if (code != BLACK_ROOK)
        return 0;

    // The rook is boxed in on its rank and its file by firm black figures that Black defends
    // even without the rook.
    uint8_t boxing[4];
    int n = 0;
    static constexpr int STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : STEPS) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t s = FieldOf(f, r);
        if (!(m_cFields[s] & FIGURE_BLACK))
            return 0;
        boxing[n++] = s;
    }
    for (int i = 0; i < n; ++i) {
        const uint8_t s = boxing[i];
        const int f = FileOf(s), r = RankOf(s);
        const uint8_t c = m_cFields[s];
        if (IsBlackPawnFigure(c)) {
            // The rank test comes first because s - 8 on rank 0 would index before the array. A
            // pawn free to step forward would open the box.
            if (r == 0 || m_cFields[s - 8] == 0)
                return 0;
            for (const int df : {-1, 1})
                if (IsOnBoard(f + df, r - 1) && (m_cFields[FieldOf(f + df, r - 1)] & FIGURE_WHITE))
                    return 0;
        } else if (c == BLACK_BISHOP) {
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    if (IsOnBoard(f + df, r + dr) && !IsBlackPawnFigure(m_cFields[FieldOf(f + df, r + dr)]))
                        return 0;
        } else {
            return 0;
        }
    }
    // Lifting the rook takes its own protection out of the defence test; its code must be back
    // before the return.
    m_cFields[field] = 0;
    bool bDefended = true;
    for (int i = 0; i < n && bDefended; ++i)
        bDefended = IsFieldAttackedByBlack(FileOf(boxing[i]), RankOf(boxing[i]));
    m_cFields[field] = code;
    return bDefended ? 1 : 0;
}

bool TChessboard::WasMovePossibleTwoPliesEarlier(const TChessboard& earlier, const TMove& move) const
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    const uint8_t figure = earlier.m_cFields[from];
    if ((earlier.m_cFields[to] & FIGURE_WHITE) || !(figure & FIGURE_WHITE))
        return false;
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    // A knight's move has no line to walk and would step past the to field without end. From field
    // 0 to 24 the fields 8 and 16 must be empty.
    if ((df == 0 || dr == 0 || std::abs(df) == std::abs(dr)) && (df != 0 || dr != 0)) {
        const int sf = Sign(df), sr = Sign(dr);
        for (int f = FileOf(from) + sf, r = RankOf(from) + sr; FieldOf(f, r) != to; f += sf, r += sr)
            if (earlier.m_cFields[FieldOf(f, r)] != 0)
                return false;
    }
    if (figure == WHITE_KING)
        return !earlier.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
    return earlier.IsWhiteMoveAllowedByPin(from, to);
}

int CountLeadingEqualValues(const TMove* moves, int count)
{
    if (count <= 0)
        return 0;
    int n = 1;
    while (n < count && moves[n].m_cValue == moves[0].m_cValue)
        ++n;
    return n;
}

// Compares neighbours, so equal values that stand apart do not add up: 5 5 3 3 5 gives 2. An empty
// list gives 1, where CountLeadingEqualValues gives 0.
int LongestEqualValueRun(const TMove* moves, int count)
{
    int longest = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        run = moves[i].m_cValue == moves[i - 1].m_cValue ? run + 1 : 1;
        if (run > longest)
            longest = run;
    }
    return longest;
}
