// Moves and captures of one white figure. Called at almost every node: plain byte scans, no
// allocation, no legality test (the make-move routines and the legality filters settle that).
// Only from, to and promotion of an entry are written; its value byte keeps what the list held.
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/move_list_writer.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The moves the mate-test pawn generator leaves out: those after which the pawn still stands on
// its line to the black king (a push on the king's file; off the king's file and rank, a landing
// field on one of the king's diagonals).
inline bool StaysOnBlackKingLine(const TChessboard& board, int file, int rank, int toFile)
{
    // King h7, pawn e4: a capture on f5 is 2 files and 2 ranks from the king, so the pawn still
    // screens the diagonal; a capture on d5 is 4 files and 2 ranks away and opens it.
    const int kingFile = board.m_cBlackKingFile, kingRank = board.m_cBlackKingRank;
    if (toFile == file)
        return file == kingFile;
    return file != kingFile && rank != kingRank && std::abs(kingFile - toFile) == std::abs(kingRank - (rank + 1));
}

// En passant onto targetFile is open for the white pawn on (file, 5th rank): the black pawn
// beside it has just made its double step.
inline bool IsEnPassantOpen(const TChessboard& board, int rank, int targetFile)
{
    // Without a previous position the last move isn't consulted and en passant is closed.
    if (rank != 4 || !board.m_pPrevious)
        return false;
    // The origin must lie exactly two ranks above the pawn: for a black pawn on d5 (35) the last
    // move has to be 51 to 35, d7 to d5. A single step from d6 starts at 43 and fails.
    const int beside = FieldOf(targetFile, 4);
    return board.m_cFields[beside] == BLACK_PAWN && board.m_LastMove.m_cFrom == beside + 16 &&
           board.m_LastMove.m_cTo == beside;
}

// One body serves both generators; the mate-test form differs only by dropping the moves that
// leave the screen in place, so a change to the pawn rules here reaches both.
template <bool bForMateTest>
uint8_t WhitePawnMoves(const TChessboard& board, int file, int rank, TMove* out)
{
    uint8_t count = 0;
    // -1 means the white king is not in check. Otherwise the replies come from the check-reply
    // generator, and the ordinary scan below is skipped.
    if (board.m_cWhiteKingCheck != -1) {
        const uint8_t answers = board.GenerateWhitePawnCheckReplies(static_cast<int8_t>(file), static_cast<int8_t>(rank), out);
        if constexpr (!bForMateTest)
            return answers;
        // Only the answers that also leave the line can uncover a check.
        for (uint8_t i = 0; i < answers; ++i) {
            // The answers are filtered inside the same list. The entry is copied first and count
            // never exceeds i, so no unread answer is overwritten.
            const TMove move = out[i];
            if (!StaysOnBlackKingLine(board, file, rank, FileOf(move.m_cTo)))
                PutMove(out, count, move.m_cFrom, move.m_cTo, move.m_cPromotion);
        }
        return count;
    }
    // A pawn never stands on the last rank in a valid position; the guard keeps the scan on the board.
    if (rank >= 7)
        return 0;
    const uint8_t* fields = board.m_cFields;
    const int from = file + 8 * rank;
    const int front = from + 8;
    // The double step is nested under this test, so a figure directly in front blocks both pushes.
    // In the mate test one check also covers both, because each stays on the pawn's file.
    if (fields[front] == 0 && !(bForMateTest && StaysOnBlackKingLine(board, file, rank, file))) {
        if (rank == 6)
            PutPromotions(out, count, from, front);
        else {
            PutMove(out, count, from, front);
            if (rank == 1 && fields[front + 8] == 0)
                PutMove(out, count, from, front + 8);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        const int targetFile = file + side;
        // Without this guard the field number would wrap: from a2 (8) the left capture would be 8
        // + 8 - 1 = 15, which is h2.
        if (targetFile < 0 || targetFile > 7)
            continue;
        if (bForMateTest && StaysOnBlackKingLine(board, file, rank, targetFile))
            continue;
        const int to = front + side;
        if (fields[to] & FIGURE_BLACK) {
            if (rank == 6)
                PutPromotions(out, count, from, to);
            else
                PutMove(out, count, from, to);
        }
        // The target field is empty in this case, since the black pawn has just passed over it, so
        // the capture test above doesn't list the same move. The entry holds only the white pawn's
        // fields; the captured pawn stands beside the origin, not on the target.
        if (IsEnPassantOpen(board, rank, targetFile))
            PutMove(out, count, from, to);
    }
    return count;
}

// The first figure from `from` in the ray direction STEP, within `steps` fields; -1 for none.
template <int STEP>
inline int FirstFigureOnRay(const uint8_t* fields, int from, int steps)
{
    // The steps limit is what ends the ray at the board's edge; the field number alone doesn't
    // show a wrap to the next rank. With 0 steps no field is read.
    for (int s = from + STEP; steps > 0; --steps, s += STEP)
        if (fields[s])
            return s;
    return -1;
}

template <int STEP>
inline void PutCaptureOnRay(const uint8_t* fields, int from, int steps, TMove* out, uint8_t& count)
{
    // The sign is tested first, as -1 for an empty ray must not be used as an index. A white
    // figure met first ends the ray without an entry.
    const int s = FirstFigureOnRay<STEP>(fields, from, steps);
    if (s >= 0 && (fields[s] & FIGURE_BLACK))
        PutMove(out, count, from, s);
}

} // namespace

uint8_t TChessboard::GenerateWhitePawnMoves(int file, int rank, TMove* out) const
{
    return WhitePawnMoves<false>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhitePawnMovesForMateTest(int file, int rank, TMove* out) const
{
    return WhitePawnMoves<true>(*this, file, rank, out);
}

uint8_t TChessboard::GenerateWhiteRookMoves(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    // Each limit is the number of fields up to the edge in that direction. From e4 these are 4 up,
    // 3 down, 3 to the right and 4 to the left.
    WalkLine<+8, FIGURE_WHITE>(m_cFields, field, 7 - rank, out, count);
    WalkLine<-8, FIGURE_WHITE>(m_cFields, field, rank, out, count);
    WalkLine<+1, FIGURE_WHITE>(m_cFields, field, 7 - file, out, count);
    WalkLine<-1, FIGURE_WHITE>(m_cFields, field, file, out, count);
    return count;
}

uint8_t TChessboard::GenerateWhiteBishopMoves(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    // A diagonal ends at whichever edge comes first, hence the smaller distance. From c1 the +9
    // ray has min(5, 7) = 5 fields, up to h6, the +7 ray 2, up to a3, and both downward rays 0.
    WalkLine<+9, FIGURE_WHITE>(m_cFields, field, std::min(7 - file, 7 - rank), out, count);
    WalkLine<+7, FIGURE_WHITE>(m_cFields, field, std::min(file, 7 - rank), out, count);
    WalkLine<-7, FIGURE_WHITE>(m_cFields, field, std::min(7 - file, rank), out, count);
    WalkLine<-9, FIGURE_WHITE>(m_cFields, field, std::min(file, rank), out, count);
    return count;
}

uint8_t TChessboard::GenerateWhiteKnightMoves(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    auto jump = [&](int df, int dr) {
        // File and rank are tested separately because the sum alone can look valid: h1 (7) plus
        // the jump (+2, +1) is 17, which is b3.
        if (!IsOnBoard(file + df, rank + dr))
            return;
        const int to = from + df + 8 * dr;
        if (!(m_cFields[to] & FIGURE_WHITE))
            PutMove(out, count, from, to);
    };
    jump(-1, -2);
    jump(-1, +2);
    jump(-2, -1);
    jump(-2, +1);
    jump(+1, -2);
    jump(+1, +2);
    jump(+2, -1);
    jump(+2, +1);
    return count;
}

uint8_t TChessboard::GenerateWhiteFigureMoves(uint8_t field, TMove* out) const
{
    // Exact codes only: a blocked pawn (0x62) or any other code has no moves here.
    switch (m_cFields[field]) {
    case WHITE_KING:
        return GenerateWhiteKingMoves(FileOf(field), RankOf(field), out);
    case WHITE_PAWN:
        return GenerateWhitePawnMoves(FileOf(field), RankOf(field), out);
    case WHITE_BISHOP:
        return GenerateWhiteBishopMoves(field, out);
    case WHITE_ROOK:
        return GenerateWhiteRookMoves(field, out);
    case WHITE_QUEEN: {
        // The bishop part is written behind the rook part, so count must be taken before the
        // second call. The total is at most 14 + 13 = 27 and fits the return type.
        const uint8_t count = GenerateWhiteRookMoves(field, out);
        return static_cast<uint8_t>(count + GenerateWhiteBishopMoves(field, out + count));
    }
    case WHITE_KNIGHT:
        return GenerateWhiteKnightMoves(FileOf(field), RankOf(field), out);
    default:
        return 0;
    }
}

uint8_t TChessboard::GenerateWhiteFigureCaptures(uint8_t field, TMove* out) const
{
    // Mirrors the dispatch of GenerateWhiteFigureMoves with the same exact codes; a figure kind
    // added to one switch needs its case in the other.
    switch (m_cFields[field]) {
    case WHITE_KING:
        return GenerateWhiteKingCaptures(FileOf(field), RankOf(field), out);
    case WHITE_PAWN:
        return GenerateWhitePawnCaptures(FileOf(field), RankOf(field), out);
    case WHITE_BISHOP:
        return GenerateWhiteBishopCaptures(field, out);
    case WHITE_ROOK:
        return GenerateWhiteRookCaptures(field, out);
    case WHITE_QUEEN: {
        const uint8_t count = GenerateWhiteRookCaptures(field, out);
        return static_cast<uint8_t>(count + GenerateWhiteBishopCaptures(field, out + count));
    }
    case WHITE_KNIGHT:
        return GenerateWhiteKnightCaptures(FileOf(field), RankOf(field), out);
    default:
        return 0;
    }
}

uint8_t TChessboard::GenerateWhiteKingCaptures(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    auto step = [&](int df, int dr) {
        if (!IsOnBoard(file + df, rank + dr))
            return;
        const int to = from + df + 8 * dr;
        // Whether the captured figure is guarded isn't asked here, so the list can hold captures
        // that would put the king in check.
        if (m_cFields[to] & FIGURE_BLACK)
            PutMove(out, count, from, to);
    };
    step(0, -1);
    step(-1, -1);
    step(+1, -1);
    step(0, +1);
    step(-1, +1);
    step(+1, +1);
    step(-1, 0);
    step(+1, 0);
    return count;
}

uint8_t TChessboard::GenerateWhitePawnCaptures(int file, int rank, TMove* out) const
{
    // In check the capturing replies have their own generator, as in WhitePawnMoves.
    if (m_cWhiteKingCheck != -1)
        return GenerateWhitePawnCheckCaptures(static_cast<int8_t>(file), static_cast<int8_t>(rank), out);
    if (rank >= 7)
        return 0;
    const int from = file + 8 * rank;
    uint8_t count = 0;
    // The same capture scan as in WhitePawnMoves, without the pushes: a promotion appears here
    // only when the pawn captures on the last rank.
    for (int side = -1; side <= 1; side += 2) {
        const int targetFile = file + side;
        if (targetFile < 0 || targetFile > 7)
            continue;
        const int to = from + 8 + side;
        if (m_cFields[to] & FIGURE_BLACK) {
            if (rank == 6)
                PutPromotions(out, count, from, to);
            else
                PutMove(out, count, from, to);
        }
        if (IsEnPassantOpen(*this, rank, targetFile))
            PutMove(out, count, from, to);
    }
    return count;
}

uint8_t TChessboard::GenerateWhiteRookCaptures(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    // Only the first figure on each ray counts, so a rook adds at most four entries. The limits
    // are those of GenerateWhiteRookMoves.
    PutCaptureOnRay<+8>(m_cFields, field, 7 - rank, out, count);
    PutCaptureOnRay<-8>(m_cFields, field, rank, out, count);
    PutCaptureOnRay<+1>(m_cFields, field, 7 - file, out, count);
    PutCaptureOnRay<-1>(m_cFields, field, file, out, count);
    return count;
}

uint8_t TChessboard::GenerateWhiteBishopCaptures(uint8_t field, TMove* out) const
{
    const int file = FileOf(field);
    const int rank = RankOf(field);
    uint8_t count = 0;
    PutCaptureOnRay<+9>(m_cFields, field, std::min(7 - file, 7 - rank), out, count);
    PutCaptureOnRay<+7>(m_cFields, field, std::min(file, 7 - rank), out, count);
    PutCaptureOnRay<-7>(m_cFields, field, std::min(7 - file, rank), out, count);
    PutCaptureOnRay<-9>(m_cFields, field, std::min(file, rank), out, count);
    return count;
}

uint8_t TChessboard::GenerateWhiteKnightCaptures(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    uint8_t count = 0;
    auto jump = [&](int df, int dr) {
        if (!IsOnBoard(file + df, rank + dr))
            return;
        const int to = from + df + 8 * dr;
        if (m_cFields[to] & FIGURE_BLACK)
            PutMove(out, count, from, to);
    };
    // -17, +15, -10, +6, -15, +17, -6, +10
    jump(-1, -2);
    jump(-1, +2);
    jump(-2, -1);
    jump(-2, +1);
    jump(+1, -2);
    jump(+1, +2);
    jump(+2, -1);
    jump(+2, +1);
    return count;
}

uint8_t TChessboard::GenerateWhiteKingMovesOffBlackKingLine(int file, int rank, TMove* out) const
{
    const int from = file + 8 * rank;
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    // The white king is expected to stand on a line with the black one already; if it isn't a file
    // or rank, the line is taken to be a diagonal.
    const bool shareLine = file == kingFile || rank == kingRank;
    uint8_t count = 0;
    auto step = [&](int df, int dr) {
        const int toFile = file + df, toRank = rank + dr;
        if (!IsOnBoard(toFile, toRank))
            return;
        const int to = from + df + 8 * dr;
        if (m_cFields[to] & FIGURE_WHITE)
            return;
        // Kings e2 and e6 share a file: e1 and e3 are dropped, the other six steps open it.
        // Comparing both file and rank is enough, because kings that aren't adjacent can't reach
        // the other's rank or file by one step unless they share it.
        const bool onLine = shareLine ? (toFile == kingFile || toRank == kingRank)
                                      : std::abs(toFile - kingFile) == std::abs(toRank - kingRank);
        if (!onLine)
            PutMove(out, count, from, to);
    };
    step(0, -1);
    step(-1, -1);
    step(+1, -1);
    step(0, +1);
    step(-1, +1);
    step(+1, +1);
    step(-1, 0);
    step(+1, 0);

    // Castling moves the king off the first rank's line and leaves the rook facing the black king.
    if (from != 4 || kingRank != 0)
        return count;
    const int low = std::min(kingFile, 4), high = std::max(kingFile, 4);
    // Any figure between the kings would still block the rook after castling. With the black king
    // on b1, low is 1 and high is 4, so c1 and d1 must be empty.
    for (int f = low + 1; f < high; ++f)
        if (m_cFields[f])
            return count;
    // Only the king's own fields are entered, e1 to g1 here and e1 to c1 below; the rook's part
    // isn't in the entry.
    if (CanWhiteCastle<true>(*this))
        PutMove(out, count, 4, 6);
    if (CanWhiteCastle<false>(*this))
        PutMove(out, count, 4, 2);
    return count;
}
