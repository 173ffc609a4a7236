// How much room a black line figure has: a second way out besides one neighbour field, and
// whether a field a black reply goes to lets one of the still hemmed-in blocked figures out.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int n) { return (n > 0) - (n < 0); }

// Takes a type without its colour bit and the file and rank offsets of a single step. Only zero or
// non-zero offsets matter, so longer distances are not told apart: (1, 0) suits rook and queen,
// (1, 1) bishop and queen.
bool IsStepOf(uint8_t type, int i, int j)
{
    // Standing still would otherwise count as a straight step, because it is not diagonal.
    if (i == 0 && j == 0)
        return false;
    const bool bDiagonal = i != 0 && j != 0;
    return type == FIGURE_QUEEN || (type == FIGURE_ROOK && !bDiagonal) || (type == FIGURE_BISHOP && bDiagonal);
}

// Looks for a way other than the step to the neighbour: first from the figure's own field, then
// onward from the neighbour. For a rook on (0, 0) with neighbour (0, 1), it tries (1, 0), then (0,
// 2) and (1, 1). Whether the neighbour itself can be entered is not tested here.
template <uint8_t nType>
bool HasFurtherStep(const TChessboard& board, int file, int rank, int nFile, int nRank)
{
    const int from = FieldOf(file, rank);
    const int a = nFile - file, b = nRank - rank;
    // A field is open when it is empty or holds a white figure. The pin is judged from the
    // figure's starting field, also for targets reached over the neighbour.
    auto isOpen = [&](int f, int r) {
        const int target = FieldOf(f, r);
        return !(board.m_cFields[target] & FIGURE_BLACK) && !IsBlackFigureHeldByPin(board, from, target);
    };
    for (const uint8_t to : KING_NEIGHBOURS[from]) {
        const int i = FileOf(to) - file, j = RankOf(to) - rank;
        if (IsStepOf(nType, i, j) && !(i == a && j == b) && isOpen(file + i, rank + j))
            return true;
    }
    // Here j is the file offset and k the rank offset, unlike the loop above; the step straight
    // back, (-a, -b), is left out.
    for (const uint8_t to : KING_NEIGHBOURS[FieldOf(nFile, nRank)]) {
        const int j = FileOf(to) - nFile, k = RankOf(to) - nRank;
        if (IsStepOf(nType, j, k) && !(j == -a && k == -b) && isOpen(nFile + j, nRank + k))
            return true;
    }
    return false;
}

// Two or more open ways: the figure is not hemmed in.
bool HasRoom(const TChessboard& board, int field)
{
    const uint8_t type = board.m_cFields[field] & FIGURE_TYPE_MASK;
    int open = 0;
    if (type == FIGURE_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        // Captures count as open jumps; pins are not looked at.
        for (int i = 0; i < jumps.m_cCount; ++i)
            open += !(board.m_cFields[field + jumps.m_cOffsets[i]] & FIGURE_BLACK);
        return open >= 2;
    }
    // Pawns and kings never count as having room, so the caller goes on to test them.
    if (type != FIGURE_BISHOP && type != FIGURE_ROOK && type != FIGURE_QUEEN)
        return false;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            if (!IsStepOf(type, i, j))
                continue;
            const int f1 = FileOf(field) + i, r1 = RankOf(field) + j;
            // A direction counts only with two empty fields in a row, so even a white figure
            // within them closes it. A rook in a corner has room only if both its directions are
            // free that far. The board checks have to precede the reads.
            if (IsOnBoard(f1, r1) && IsOnBoard(f1 + i, r1 + j) && !board.m_cFields[FieldOf(f1, r1)] &&
                !board.m_cFields[FieldOf(f1 + i, r1 + j)])
                ++open;
        }
    return open >= 2;
}

// A move of the blocked figure on e to a lets it out.
bool IsReleasedBy(const TChessboard& board, int e, int a)
{
    const uint8_t type = board.m_cFields[e] & FIGURE_TYPE_MASK;
    const int df = FileOf(a) - FileOf(e), dr = RankOf(a) - RankOf(e);
    if (type == FIGURE_KNIGHT)
        return std::abs(df * dr) == 2;
    // One step forward only, towards lower field numbers: a pawn on 52 is released by 44, not by a
    // double step to 36 or a capture on 43.
    if (type == FIGURE_PAWN)
        return a == e - 8;
    const bool bStraight = (df == 0) != (dr == 0);
    const bool bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
    // Turns away every other type, the king included, and every arrival off the figure's lines.
    // The walk below relies on this, as it stops only on reaching a.
    if (!((bStraight && (type == FIGURE_ROOK || type == FIGURE_QUEEN)) ||
          (bDiagonal && (type == FIGURE_BISHOP || type == FIGURE_QUEEN))))
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = FileOf(e) + sf, r = RankOf(e) + sr; FieldOf(f, r) != a; f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    // The line must go on past the arrival: the next field has to be on the board and free of a
    // black figure.
    const int bf = FileOf(a) + sf, br = RankOf(a) + sr;
    if (IsOnBoard(bf, br) && !(board.m_cFields[FieldOf(bf, br)] & FIGURE_BLACK))
        return true;
    // Blocked beyond: a way out around the arrival.
    const int cf = sr == 0 ? FileOf(a) : FileOf(a) - sr, cr = RankOf(a) + sr;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            const int f = cf + i, r = cr + j;
            if ((i == 0 && j == 0) || !IsOnBoard(f, r))
                continue;
            const int s = FieldOf(f, r);
            if (s != e && !(board.m_cFields[s] & FIGURE_BLACK))
                return true;
        }
    return false;
}

} // namespace

// The type comes from the template argument; nothing here checks that a rook stands on the field.
// The bishop and queen versions work alike.
bool TChessboard::HasBlackRookFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const
{
    return HasFurtherStep<FIGURE_ROOK>(*this, file, rank, neighbourFile, neighbourRank);
}

bool TChessboard::HasBlackBishopFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const
{
    return HasFurtherStep<FIGURE_BISHOP>(*this, file, rank, neighbourFile, neighbourRank);
}

bool TChessboard::HasBlackQueenFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const
{
    return HasFurtherStep<FIGURE_QUEEN>(*this, file, rank, neighbourFile, neighbourRank);
}

// Not const: it updates the board's list of blocked figures as it reads it. Without an analysis
// context the answer is false.
bool TChessboard::MatchBlockedFiguresWithContextList(uint8_t field)
{
    if (!m_pAnalysisContext)
        return false;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int count = std::min<int>(context.m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < count; ++i) {
        uint8_t e = m_cBlockedFigures[i];
        if (e == NO_FIELD)
            continue;
        // Follow a blocked figure that has just moved.
        if (e == m_LastMove.m_cFrom) {
            // The new field is stored for later calls and used at once, since the tests below read
            // the figure from the board: with entry 52 and a last move 52 to 36, they look at 36.
            m_cBlockedFigures[i] = m_LastMove.m_cTo;
            e = m_LastMove.m_cTo;
        }
        if (e == field || HasRoom(*this, e))
            continue;
        // Entry i of this list belongs to blocked figure i. A value of 64 or more is no board
        // field and is turned away before the distance is taken. With 27 stored, a reply to 45 is
        // two king steps off and passes; 46 is three and does not.
        if (context.m_Heuristics.m_cBlockedFigureFields[i] >= 64 || KingDistance(context.m_Heuristics.m_cBlockedFigureFields[i], field) > 2)
            continue;
        if (IsReleasedBy(*this, e, field))
            return true;
    }
    return false;
}
