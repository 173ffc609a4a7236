// Can the side to move give check? The pin rule for single moves, leaving a line, en-passant
// uncovering, the answers to a check that also check, and the check-giving tests themselves.
// Every test is written once for the side S that moves; bBlack picks S.
#include "board/board_guards.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Yields -1, 0 or 1, so a difference of files or ranks becomes a single step: from e1 to e8 the
// rank difference 7 becomes 1 and the file difference stays 0.
int Sign(int value) { return (value > 0) - (value < 0); }

// Pure geometry: equal file, equal rank or equal distances in both. What stands between the two
// fields is not looked at, so callers add IsLineEmptyBetween where it matters. A field shares no
// line with itself.
bool SharesLine(int a, int b)
{
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    return a != b && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

// The test df != 0 also rules out a == b, where both distances would be 0 and so equal.
bool SharesDiagonal(int a, int b)
{
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    return df != 0 && std::abs(df) == std::abs(dr);
}

// Two distances multiply to 2 only as 1 times 2, which is exactly the knight's jump. Working with
// files and ranks instead of field numbers keeps jumps from wrapping round the board's edge.
bool IsKnightJump(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) * std::abs(RankOf(a) - RankOf(b)) == 2; }

// Holds the one set of rules for both colours. Codes are the colour bit joined with the type, so a
// whole field can be compared with PAWN or KNIGHT, while OWN and ENEMY are tested as single bits.
// Everything is static: the state lives in the board passed in, and fields emptied for a test are
// put back by TFieldRestore.
template <bool bBlack>
struct TSide {
    static constexpr uint8_t OWN = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    static constexpr uint8_t ENEMY = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    static constexpr uint8_t PAWN = OWN | FIGURE_PAWN;
    static constexpr uint8_t KNIGHT = OWN | FIGURE_KNIGHT;
    static constexpr uint8_t BISHOP = OWN | FIGURE_BISHOP;
    static constexpr uint8_t ROOK = OWN | FIGURE_ROOK;
    static constexpr uint8_t QUEEN = OWN | FIGURE_QUEEN;
    static constexpr uint8_t KING = OWN | FIGURE_KING;
    static constexpr uint8_t ENEMY_PAWN = ENEMY | FIGURE_PAWN;
    static constexpr int FORWARD = bBlack ? -1 : 1; // S's pawns move this way in rank

    static int OwnKing(const TChessboard& b) { return bBlack ? b.BlackKingField() : b.WhiteKingField(); }
    static int EnemyKing(const TChessboard& b) { return bBlack ? b.WhiteKingField() : b.BlackKingField(); }
    // Below zero S is not in check, 64 stands for a double check, and another value is the field
    // of the single checker.
    static int8_t OwnCheck(const TChessboard& b) { return bBlack ? b.m_cBlackKingCheck : b.m_cWhiteKingCheck; }

    // The pin rule: may the figure on `from` move in the direction (dx, dy)?
    static bool PinAllows(const TChessboard& b, int from, int dx, int dy)
    {
        // The tests run from cheap to costly: no line to the own king, an edge field that cannot
        // be pinned, a move along the line, and only then the board's own pin test.
        const int king = OwnKing(b);
        const int f = FileOf(from), r = RankOf(from), kf = FileOf(king), kr = RankOf(king);
        if (!SharesLine(from, king))
            return true;
        // A pinner must stand beyond the figure as seen from the king. From an edge field the line
        // runs on only along that edge: with the king on d1 and a figure on a4 the diagonal ends
        // at a4, so nothing can pin it. With the king on a1 and a figure on a4 the a-file goes on
        // and the pin must be tested.
        if (f == 0 || f == 7 || r == 0 || r == 7) {
            const bool kingOnEdge = bBlack ? ((b.m_shState >> 3) & 3) == 0 : (kf == 0 || kf == 7 || kr == 0 || kr == 7);
            const bool edgeLine = (f == kf && (f == 0 || f == 7)) || (r == kr && (r == 0 || r == 7));
            if (!kingOnEdge || !edgeLine)
                return true;
        }
        // Cross product of the move and the line to the king: zero means the figure stays on that
        // line, which a pin permits. King e1, rook e4: step (0, 1) gives 0 * 3 == 1 * 0 and
        // passes, step (1, 0) gives 3 against 0 and goes on to the pin test.
        if (dx * (r - kr) == dy * (f - kf))
            return true;
        return bBlack ? !b.IsFieldPinnedToBlackKing(f, r) : !b.IsFieldPinnedToWhiteKing(f, r);
    }
    static bool PinAllowsMove(const TChessboard& b, int from, int to)
    {
        // The whole displacement can stand in for a unit step, because PinAllows compares
        // directions by a cross product that does not depend on length.
        return PinAllows(b, from, FileOf(to) - FileOf(from), RankOf(to) - RankOf(from));
    }

    // The attack test for a king's target field, called while the king is lifted from its own
    // field. For Black it takes the scanning routine, unlike IsAttackedByEnemy, which the castling
    // test uses on the unchanged board.
    static bool IsEnemyAttacked(TChessboard& b, int field)
    {
        return bBlack ? b.IsFieldAttackedByWhiteByScan(FileOf(field), RankOf(field))
                      : b.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    }
    static bool IsAttackedByEnemy(TChessboard& b, int field)
    {
        return bBlack ? b.IsFieldAttackedByWhite(FileOf(field), RankOf(field))
                      : b.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    }

    static bool CanKnightMove(const TChessboard& b, int field)
    {
        // Targets with an enemy figure count as free, since only the own colour bit blocks. One
        // pin test settles the matter: a pinned knight has no legal jump at all, so the other
        // targets would give the same answer.
        const TKnightOffsets& row = KNIGHT_OFFSETS[field];
        for (int i = 0; i < row.m_cCount; ++i) {
            const int to = field + row.m_cOffsets[i];
            if (!(b.m_cFields[to] & OWN))
                // A knight's jump never keeps a line: the first free target is its pin test.
                return PinAllowsMove(b, field, to);
        }
        return false;
    }

    // Can the figure make a move that takes it off the line with direction (c, e)? Both senses of
    // the line are refused as still covering it. The direction must be given in unit steps, since
    // it is compared with single steps: for a figure on e4 and a king on e8 it is (0, -1), so a
    // rook's steps along the file drop out and its sideways steps count.
    static bool CanLeaveLine(TChessboard& b, int field, int c, int e)
    {
        const uint8_t code = b.m_cFields[field];
        const int f = FileOf(field), r = RankOf(field);
        auto offLine = [&](int dx, int dy) { return !(dx == c && dy == e) && !(dx == -c && dy == -e); };
        // Looking at the neighbouring field is enough for a slider: if it cannot enter that one,
        // by moving or by capturing, it cannot go farther in that direction either.
        auto stepCounts = [&](int dx, int dy) {
            if (!offLine(dx, dy) || !IsOnBoard(f + dx, r + dy))
                return false;
            const int to = field + dx + 8 * dy;
            return !(b.m_cFields[to] & OWN) && PinAllows(b, field, dx, dy);
        };
        switch (code) {
        case KING:
            for (const uint8_t to : KING_NEIGHBOURS[field]) {
                if (!offLine(FileOf(to) - f, RankOf(to) - r) || (b.m_cFields[to] & OWN))
                    continue;
                // The king must be off the board while its target is tested. Otherwise it would
                // shield the field behind itself: with an enemy rook on e8 and the king on e4, e3
                // would look unattacked.
                TFieldRestore lifted(b, field, 0);
                if (!IsEnemyAttacked(b, to))
                    return true;
            }
            return false;
        case PAWN: {
            const int ahead = field + 8 * FORWARD;
            // A push leaves the line unless the line is the file itself, which is what c == 0
            // says. The double step needs no test of its own, because it requires the same free
            // field ahead and has the same direction.
            if (c != 0 && !b.m_cFields[ahead] && PinAllows(b, field, 0, FORWARD))
                return true;
            // Ordinary captures only; en passant takes a second pawn off the board and is judged
            // by DoesEnPassantUncoverCheck. The file test must come before the field is read, or a
            // pawn on the a- or h-file would look at the far side of the board.
            for (int dx : {-1, 1}) {
                if (!IsOnBoard(f + dx, r) || !offLine(dx, FORWARD))
                    continue;
                if ((b.m_cFields[ahead + dx] & ENEMY) && PinAllows(b, field, dx, FORWARD))
                    return true;
            }
            return false;
        }
        case BISHOP:
            for (auto [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
                if (stepCounts(dx, dy))
                    return true;
            return false;
        case ROOK:
            for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {0, 1}, {1, 0}})
                if (stepCounts(dx, dy))
                    return true;
            return false;
        case QUEEN:
            for (const uint8_t to : KING_NEIGHBOURS[field])
                if (stepCounts(FileOf(to) - f, RankOf(to) - r))
                    return true;
            return false;
        case KNIGHT:
            return CanKnightMove(b, field);
        default:
            return false;
        }
    }

    // From the field (exclusive) away from `from`: the first figure is S's slider of the line's kind.
    static bool IsOwnSliderBeyond(const TChessboard& b, int field, int awayFrom)
    {
        // The two fields must be different and on one line, since the step is derived from their
        // difference. With the king on e8 and the field e4 the step is (0, -1) and the walk looks
        // at e3, e2 and e1.
        const int dx = Sign(FileOf(field) - FileOf(awayFrom)), dy = Sign(RankOf(field) - RankOf(awayFrom));
        const uint8_t mask = (dx && dy) ? BISHOP : ROOK;
        for (int f = FileOf(field) + dx, r = RankOf(field) + dy; IsOnBoard(f, r); f += dx, r += dy)
            if (const uint8_t code = b.m_cFields[f + 8 * r])
                return (code & mask) == mask;
        return false;
    }

    // Would taking en passant with S's pawn on file c open a line to the enemy king? The last move
    // must be the double step being captured, since the captured pawn's field is read from it. A
    // check by the landing pawn itself is not covered here; callers test that separately.
    static bool DoesEnPassantUncoverCheck(TChessboard& b, int c)
    {
        constexpr int PAWN_RANK = bBlack ? 3 : 4;
        const int C = c + 8 * PAWN_RANK;
        const int D = b.m_LastMove.m_cTo;
        const int L = FileOf(D) + 8 * (PAWN_RANK + FORWARD);
        const int W = EnemyKing(b);
        // The captured pawn is gone in all the cases below, so its field stays empty until the
        // method returns.
        TFieldRestore emptyD(b, D, 0);
        // On the king's own rank both pawns vanish at once, so the slider is sought beyond the
        // farther one. White pawn e5, black pawn d5, black king a5, white rook h5: e5 is 4 files
        // away and d5 is 3, a5 to e5 is empty once d5 is lifted, and the walk from f5 finds the
        // rook on h5.
        if (RankOf(W) == PAWN_RANK) {
            TFieldRestore emptyC(b, C, 0);
            const int farther = std::abs(FileOf(C) - FileOf(W)) > std::abs(FileOf(D) - FileOf(W)) ? C : D;
            if (IsLineEmptyBetween(b.m_cFields, W, C) && IsOwnSliderBeyond(b, farther, W))
                return true;
        } else if (FileOf(W) == c) {
            if (IsLineEmptyBetween(b.m_cFields, W, C) && IsOwnSliderBeyond(b, C, W))
                return true;
        } else if (SharesDiagonal(C, W)) {
            // The capturing pawn may land on the very diagonal it leaves. Standing it on L makes
            // it block the line, on whichever side of C the king is, so such a capture is not
            // taken for an uncovering.
            TFieldRestore landed(b, L, PAWN);
            if (IsLineEmptyBetween(b.m_cFields, W, C) && IsOwnSliderBeyond(b, C, W))
                return true;
        }
        // The captured pawn may have been the blocker on a diagonal. Its file needs no test,
        // because the capturing pawn lands on that same file and closes it again. Neither C nor L
        // can lie on a diagonal through D.
        return SharesDiagonal(D, W) && IsLineEmptyBetween(b.m_cFields, W, D) && IsOwnSliderBeyond(b, D, W);
    }

    // The figure with this code checks the enemy king from the field.
    static bool ChecksFrom(const TChessboard& b, uint8_t code, int n)
    {
        const int w = EnemyKing(b);
        switch (code) {
        case PAWN:
            return RankOf(w) == RankOf(n) + FORWARD && std::abs(FileOf(w) - FileOf(n)) == 1;
        case KNIGHT:
            return IsKnightJump(n, w);
        case BISHOP:
            return SharesDiagonal(n, w) && IsLineEmptyBetween(b.m_cFields, n, w);
        case ROOK:
            return SharesLine(n, w) && !SharesDiagonal(n, w) && IsLineEmptyBetween(b.m_cFields, n, w);
        case QUEEN:
            return SharesLine(n, w) && IsLineEmptyBetween(b.m_cFields, n, w);
        default:
            return false;
        }
    }

    // Leaving `from` for `to` uncovers a check by a slider of S behind it. A move that stays on
    // the line to the king keeps it covered.
    static bool UncoversFrom(const TChessboard& b, int from, int to)
    {
        const int w = EnemyKing(b);
        // The figure must be the first one seen from the enemy king; with another man between
        // them, its leaving opens nothing.
        if (!SharesLine(from, w) || !IsLineEmptyBetween(b.m_cFields, from, w))
            return false;
        // Zero cross product: the target lies on the line through king and figure. King e8, figure
        // e4: a move to e6 gives 0 on both sides and stays covered, a move to g5 gives -8 against
        // 0 and leaves the line.
        if ((FileOf(to) - FileOf(w)) * (RankOf(from) - RankOf(w)) == (RankOf(to) - RankOf(w)) * (FileOf(from) - FileOf(w)))
            return false;
        return IsOwnSliderBeyond(b, from, w);
    }

    // En passant empties two fields at once, which the plain pin rule does not see. The captured
    // pawn's field is therefore passed along as emptied: two pawns side by side may together be
    // all that shields the own king on their rank.
    static bool IsMovePinnedWithFieldEmptied(TChessboard& b, int from, int to, int emptied)
    {
        return bBlack ? b.IsBlackMovePinnedWithFieldEmptied(FileOf(from), RankOf(from), FileOf(to), RankOf(to),
                                                            static_cast<uint8_t>(emptied))
                      : b.IsWhiteMovePinnedWithFieldEmptied(FileOf(from), RankOf(from), FileOf(to), RankOf(to),
                                                            static_cast<uint8_t>(emptied));
    }

    // The last move was the enemy pawn's double step onto a field of S's capturing rank.
    static int LastDoubleStep(const TChessboard& b)
    {
        // Without a previous position there is no last move to read.
        if (!b.m_pPrevious)
            return -1;
        const int from = b.m_LastMove.m_cFrom, to = b.m_LastMove.m_cTo;
        // For White as S the step is -16, as in d7 to d5 (51 to 35); for Black it is +16. A pawn
        // covers 16 fields only by its double step, so the rank needs no test here.
        if (b.m_cFields[to] != ENEMY_PAWN || to - from != -16 * FORWARD)
            return -1;
        return to;
    }

    // Writes file and rank of each figure as two bytes, not as a field number, and returns the
    // number of pairs. The target's content is not looked at and pawns come in by pushes alone, so
    // the list suits an empty field, such as one between king and checker. The king is left out.
    static uint8_t ListMovableToField(const TChessboard& b, int field, uint8_t* pairs)
    {
        const uint8_t* fields = b.m_cFields;
        const uint8_t* counts = b.m_cFigureCounts;
        constexpr int side = bBlack ? 1 : 0;
        const int r = RankOf(field);
        uint8_t n = 0;
        auto add = [&](int from) {
            if (PinAllowsMove(b, from, field)) {
                pairs[2 * n] = static_cast<uint8_t>(FileOf(from));
                pairs[2 * n + 1] = static_cast<uint8_t>(RankOf(from));
                ++n;
            }
        };
        const int behind = r - FORWARD;
        // The rank bound keeps the pawn's starting field off S's back rank: White's pushes land on
        // the third rank at the earliest, Black's on the sixth.
        if (behind >= 0 && behind <= 7 && (bBlack ? r <= 5 : r >= 2)) {
            if (fields[field - 8 * FORWARD] == PAWN)
                add(field - 8 * FORWARD);
            else if (r == (bBlack ? 4 : 3) && !fields[field - 8 * FORWARD] && fields[field - 16 * FORWARD] == PAWN)
                add(field - 16 * FORWARD);
        }
        auto reaches = [&](int from, bool straight, bool diagonal) {
            if (from == field || !SharesLine(from, field))
                return false;
            return (SharesDiagonal(from, field) ? diagonal : straight) && IsLineEmptyBetween(fields, from, field);
        };
        // With valid lists the stored fields of White's figures are tested directly, without
        // walking rays. The pairs come out as knights, queen, rooks, bishops, while the walk below
        // gives knights, diagonals, straight lines, so callers should not rely on the order.
        if (!bBlack && b.m_bWhiteFigureListsValid) {
            for (int i = 0; i < counts[COUNT_WHITE_KNIGHTS] && i < 2; ++i)
                if (IsKnightJump(b.m_cWhiteKnights[i], field))
                    add(b.m_cWhiteKnights[i]);
            if (counts[COUNT_WHITE_QUEENS] && reaches(b.m_cWhiteQueen, true, true))
                add(b.m_cWhiteQueen);
            for (int i = 0; i < counts[COUNT_WHITE_ROOKS] && i < 2; ++i)
                if (reaches(b.m_cWhiteRooks[i], true, false))
                    add(b.m_cWhiteRooks[i]);
            for (int i = 0; i < counts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
                if (reaches(b.m_cWhiteBishops[i], false, true))
                    add(b.m_cWhiteBishops[i]);
            return n;
        }
        // Adding side picks Black's count, so in the count array each black entry used here must
        // directly follow the white one. Jumps are symmetric, so the knights are found by jumping
        // outward from the target.
        if (counts[COUNT_WHITE_KNIGHTS + side]) {
            const TKnightOffsets& row = KNIGHT_OFFSETS[field];
            for (int i = 0; i < row.m_cCount; ++i)
                if (fields[field + row.m_cOffsets[i]] == KNIGHT)
                    add(field + row.m_cOffsets[i]);
        }
        // Walks outward from the target and stops at the first figure of either colour, since
        // whatever stands behind it cannot get through. RAY_LENGTH ends the walk at the edge, so
        // no board test is needed.
        auto firstOnRay = [&](int d, uint8_t mask) {
            int x = field;
            for (int k = RAY_LENGTH[field][d]; k > 0; --k) {
                x += DIRECTION_OFFSET[d];
                if (const uint8_t code = fields[x]) {
                    if ((code & mask) == mask)
                        add(x);
                    return;
                }
            }
        };
        if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side])
            for (TDirection d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
                firstOnRay(d, BISHOP);
        if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side])
            for (TDirection d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
                firstOnRay(d, ROOK);
        return n;
    }

    // Goes through S's answers to a check: capture the checker, capture it en passant, step
    // between, or move the king away and uncover a slider. S must be in check, because the
    // checker's field is used as an index unless it is 64. In double check only the king part at
    // the end applies.
    static bool CanGiveCheckInCheck(TChessboard& b)
    {
        const int checker = OwnCheck(b);
        const int king = OwnKing(b);
        const int w = EnemyKing(b);
        if (checker != 64) {
            uint8_t capturers[16];
            const uint8_t n = bBlack ? b.ListBlackAttackersOfFieldInclKing(FileOf(checker), RankOf(checker), capturers)
                                     : b.ListWhiteAttackersOfFieldInclKing(FileOf(checker), RankOf(checker), capturers);
            for (int i = 0; i < n; ++i) {
                const int from = capturers[i];
                if (from == king) {
                    // The king may not take a covered checker.
                    TFieldRestore lifted(b, king, 0);
                    if (IsEnemyAttacked(b, checker))
                        continue;
                }
                // A king never checks by itself, so for it ChecksFrom is false and only the
                // uncovering can count. The other capturers may do either.
                if (ChecksFrom(b, b.m_cFields[from], checker) || UncoversFrom(b, from, checker))
                    return true;
            }
            // A checking pawn that has just made its double step can also be taken en passant. The
            // capturer then lands on the field behind it, not on the checker's field, so the
            // capture loop above does not judge this move.
            if (checker == LastDoubleStep(b) && RankOf(checker) == (bBlack ? 3 : 4)) {
                const int landing = checker + 8 * FORWARD;
                for (int dx : {-1, 1}) {
                    const int cf = FileOf(checker) + dx;
                    // The file bound comes first: next to a checker on the h-file, checker + 1
                    // would be the a-file field of the next rank.
                    if (cf < 0 || cf > 7 || b.m_cFields[checker + dx] != PAWN)
                        continue;
                    if (IsMovePinnedWithFieldEmptied(b, checker + dx, landing, checker))
                        continue;
                    // Either the landed pawn attacks the king, and it lands on the checker's file,
                    // so that file serves for the distance, or the two emptied fields open a line.
                    if ((RankOf(w) == RankOf(landing) + FORWARD && std::abs(FileOf(w) - FileOf(checker)) == 1) ||
                        DoesEnPassantUncoverCheck(b, cf))
                        return true;
                }
            }
            // Only a check along a line can be blocked, so pawn and knight checks skip this part.
            if (b.m_cFields[checker] & (FIGURE_BISHOP | FIGURE_ROOK)) {
                // The step leads from king to checker. King e1 (4) and checker h4 (31) give 1 + 8
                // = 9, so the fields visited are f2 (13) and g3 (22). For an adjacent checker the
                // loop does not run.
                const int step = Sign(FileOf(checker) - FileOf(king)) + 8 * Sign(RankOf(checker) - RankOf(king));
                for (int x = king + step; x != checker; x += step) {
                    uint8_t pairs[32];
                    std::fill(std::begin(pairs), std::end(pairs), NO_FIELD);
                    const uint8_t movers = ListMovableToField(b, x, pairs);
                    for (int i = 0; i < movers; ++i) {
                        const int from = pairs[2 * i] + 8 * pairs[2 * i + 1];
                        if (ChecksFrom(b, b.m_cFields[from], x) || UncoversFrom(b, from, x))
                            return true;
                    }
                }
            }
        }
        // Last case, reached in double check too: the own king itself covers a slider aimed at the
        // enemy king. Nothing may stand between the kings, and the king needs an unattacked field
        // off that line.
        if (!SharesLine(king, w))
            return false;
        if (!IsLineEmptyBetween(b.m_cFields, king, w) || !IsOwnSliderBeyond(b, king, w))
            return false;
        return CanLeaveLine(b, king, Sign(FileOf(king) - FileOf(w)), Sign(RankOf(king) - RankOf(w)));
    }

    // Tries the fields the queen can reach and asks of each whether it has an open line to the
    // enemy king. Whether S is in check is not considered; CanGiveCheck turns to the in-check
    // answers before it gets here.
    static bool CanQueenGiveCheck(const TChessboard& b, int q)
    {
        const int w = EnemyKing(b);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (!dx && !dy)
                    continue;
                for (int f = FileOf(q) + dx, r = RankOf(q) + dy; IsOnBoard(f, r); f += dx, r += dy) {
                    const int x = f + 8 * r;
                    const uint8_t code = b.m_cFields[x];
                    if (code & OWN)
                        break;
                    // An enemy figure's field is tested before the walk stops, because the queen
                    // may capture there. The pin test comes last, so it runs only for a field that
                    // would give check.
                    if (x != w && SharesLine(x, w) && IsLineEmptyBetween(b.m_cFields, x, w) && PinAllows(b, q, dx, dy))
                        return true;
                    if (code)
                        break;
                }
            }
        return false;
    }

    // Expects the king on its home field and not in check: CanGiveCheck calls it only then, and
    // the king's own field is not tested for attack here. The check looked for is the rook's, from
    // the f-file after short castling or the d-file after long.
    static bool CanCastleWithCheck(TChessboard& b)
    {
        constexpr int home = bBlack ? 56 : 0;
        const int w = EnemyKing(b);
        const uint8_t* fields = b.m_cFields;
        auto canShort = [&]() {
            return !fields[home + 5] && !fields[home + 6] && AreCastlingFiguresAtHome(b, home + 4, home + 7, ROOK) &&
                   !IsAttackedByEnemy(b, home + 5) && !IsAttackedByEnemy(b, home + 6);
        };
        auto canLong = [&]() {
            // The field next to the rook, home + 1, must be empty for the rook to pass, but may be
            // attacked since the king does not cross it.
            return !fields[home + 1] && !fields[home + 2] && !fields[home + 3] &&
                   AreCastlingFiguresAtHome(b, home + 4, home, ROOK) && !IsAttackedByEnemy(b, home + 2) &&
                   !IsAttackedByEnemy(b, home + 3);
        };
        // On the home rank the rook checks through the field the king has left. Enemy king on h1:
        // short castling fails because the rook is not at home, while after long castling the rook
        // on d1 looks along e1, f1 and g1. So either side may be asked without first finding out
        // where the king stands.
        if (RankOf(w) == RankOf(home))
            return IsLineEmptyBetween(fields, home + 4, w) && (canShort() || canLong());
        if (FileOf(w) == 3 && IsLineEmptyBetween(fields, w, home + 3) && !fields[home + 3] && canLong())
            return true;
        return FileOf(w) == 5 && IsLineEmptyBetween(fields, w, home + 5) && !fields[home + 5] && canShort();
    }

    // In check the answers are limited, so that case has its own routine. Otherwise the pawn
    // checks and en passant are tried first, then one pass over the board takes promotions, figure
    // moves, uncovered checks and castling, and the first hit ends the search.
    static bool CanGiveCheck(TChessboard& b)
    {
        if (OwnCheck(b) >= 0)
            return CanGiveCheckInCheck(b);
        const uint8_t* fields = b.m_cFields;
        const int w = EnemyKing(b);
        const int wf = FileOf(w), wr = RankOf(w);
        // 2. Pawn checks: the pawn lands on a field T diagonally in front of the king.
        // The pawn stands on a rank a pawn can stand on: neither back rank.
        const int tr = wr - FORWARD, pr = wr - 2 * FORWARD;
        if (pr >= 1 && pr <= 6) {
            for (int tf : {wf - 1, wf + 1}) {
                if (tf < 0 || tf > 7)
                    continue;
                const int t = tf + 8 * tr;
                if (fields[t] & OWN)
                    continue;
                // On an occupied field the pawn can arrive only by capturing, so it must come from
                // a neighbouring file; on an empty one only by a push, which the other branch
                // tests.
                if (fields[t] & ENEMY) {
                    for (int pf : {tf - 1, tf + 1})
                        if (pf >= 0 && pf <= 7 && fields[pf + 8 * pr] == PAWN && PinAllowsMove(b, pf + 8 * pr, t))
                            return true;
                } else {
                    // For a king on e5 and White to move: t is d4 (27), p is d3 (19). A pawn on d3
                    // pushes once; if d3 is empty, a pawn on d2 (11) gets there by its double
                    // step, which is possible only for this king's rank.
                    const int p = tf + 8 * pr;
                    if (fields[p] == PAWN) {
                        if (PinAllows(b, p, 0, FORWARD))
                            return true;
                    } else if (!fields[p] && wr == (bBlack ? 3 : 4) && fields[p - 8 * FORWARD] == PAWN &&
                               PinAllows(b, p - 8 * FORWARD, 0, FORWARD))
                        return true;
                }
            }
        }
        // 3. En passant onto a field that attacks the king.
        const int doubleStep = LastDoubleStep(b);
        if (wr == (bBlack ? 1 : 6) && doubleStep >= 0 && std::abs(FileOf(doubleStep) - wf) == 1) {
            const int landing = doubleStep + 8 * FORWARD;
            for (int dx : {-1, 1}) {
                const int pf = FileOf(doubleStep) + dx;
                if (pf >= 0 && pf <= 7 && fields[doubleStep + dx] == PAWN &&
                    !IsMovePinnedWithFieldEmptied(b, doubleStep + dx, landing, doubleStep))
                    return true;
            }
        }
        // 4. The figures in board order.
        constexpr int PROMOTING_RANK = bBlack ? 1 : 6;
        for (int field = 0; field < 64; ++field) {
            const uint8_t code = fields[field];
            if (!(code & OWN))
                continue;
            const int f = FileOf(field), r = RankOf(field);
            if (code == PAWN && r == PROMOTING_RANK) {
                const int ahead = field + 8 * FORWARD;
                // Gives the promotion field for a push (dx 0) or a capture, or -1 if the move is
                // not possible. The file test stands before the field is read, so a capture off
                // the board's side is refused first.
                auto promotion = [&](int dx) {
                    const int p = ahead + dx;
                    if (f + dx < 0 || f + dx > 7)
                        return -1;
                    if (dx == 0 ? fields[p] != 0 : !(fields[p] & ENEMY))
                        return -1;
                    return p;
                };
                {
                    // The pawn is lifted so that the new figure looks through the field it came
                    // from. Pawn e7, king e6: after promotion on e8 the line runs over e7, which
                    // would still seem blocked with the pawn in place. SharesLine takes all line
                    // directions together, as for a queen.
                    TFieldRestore lifted(b, field, 0);
                    for (int dx : {0, -1, 1}) {
                        const int p = promotion(dx);
                        if (p >= 0 && p != w && SharesLine(p, w) && IsLineEmptyBetween(b.m_cFields, p, w) && PinAllows(b, field, dx, FORWARD))
                            return true;
                    }
                }
                // A knight on the last rank reaches just the two ranks before it, so for other
                // king positions the test is skipped. Jumps need no clear line, so the pawn can be
                // back on its field.
                if (wr == PROMOTING_RANK || wr == PROMOTING_RANK - FORWARD)
                    for (int dx : {0, -1, 1}) {
                        const int p = promotion(dx);
                        if (p >= 0 && IsKnightJump(p, w) && PinAllows(b, field, dx, FORWARD))
                            return true;
                    }
            }
            if (code == BISHOP || code == ROOK) {
                const bool diagonal = code == BISHOP;
                // For a rook exactly one coordinate may agree with the king's, for a bishop the
                // diagonal must. Such a figure has no other field to check from, since its
                // remaining lines do not cross the king's elsewhere; it can only clear the line
                // between them.
                const bool aligned = diagonal ? SharesDiagonal(field, w) : (f == wf) != (r == wr);
                if (aligned) {
                    const int step = Sign(wf - f) + 8 * Sign(wr - r);
                    int between = 0, last = -1;
                    for (int x = field + step; x != w; x += step)
                        if (fields[x]) {
                            ++between;
                            last = x;
                        }
                    // One enemy figure in between can be captured, and the line from there to the
                    // king is then empty. With two or more a single capture does not open it; an
                    // own figure in between is left to the uncovering test below.
                    if (between == 1 && (fields[last] & ENEMY) && PinAllowsMove(b, field, last))
                        return true;
                } else if (diagonal) {
                    const int df = wf - f, dr = wr - r;
                    // An odd difference means fields of opposite colour, which this bishop cannot
                    // bridge. When it is even, both halvings below come out whole.
                    if ((std::abs(df) - std::abs(dr)) % 2 == 0) {
                        // The crossings of the bishop's diagonals with the king's.
                        const int s = (df + dr) / 2, d = (df - dr) / 2;
                        for (auto [xf, xr] : {std::pair{f + s, r + s}, {f + d, r - d}}) {
                            const int x = xf + 8 * xr;
                            if (!IsOnBoard(xf, xr) || x == field || x == w || (fields[x] & OWN))
                                continue;
                            if (IsLineEmptyBetween(fields, field, x) && IsLineEmptyBetween(fields, x, w) && PinAllowsMove(b, field, x))
                                return true;
                        }
                    }
                } else {
                    // The two corners of the rectangle spanned by rook and king: for a rook on a1
                    // and a king on e5 they are a5 and e1. Both legs must be clear, the way to the
                    // corner and the line from it to the king.
                    for (int x : {f + 8 * wr, wf + 8 * r}) {
                        if (x == field || x == w || (fields[x] & OWN))
                            continue;
                        if (IsLineEmptyBetween(fields, x, w) && IsLineEmptyBetween(fields, x, field) && PinAllowsMove(b, field, x))
                            return true;
                    }
                }
            } else if (code == QUEEN) {
                if (CanQueenGiveCheck(b, field))
                    return true;
            } else if (code == KNIGHT) {
                // Neither the field's content nor a pin of the knight is looked at.
                const TKnightOffsets& row = KNIGHT_OFFSETS[w];
                for (int i = 0; i < row.m_cCount; ++i)
                    if (IsKnightJump(w + row.m_cOffsets[i], field))
                        return true;
            }
            // Uncovered check: the figure is the first one seen from the enemy king and a slider
            // of S stands behind it. The queen is left out because, with an open line to the king,
            // she would already be checking it.
            if (code != QUEEN && (code == PAWN || code == KNIGHT || code == BISHOP || code == ROOK || code == KING) &&
                SharesLine(field, w) && IsLineEmptyBetween(fields, field, w) && IsOwnSliderBeyond(b, field, w) &&
                CanLeaveLine(b, field, Sign(f - wf), Sign(r - wr)))
                return true;
            // Both pawns stand on the same rank here, so a difference of 1 in field numbers really
            // means neighbouring files. The pin test uses the landing field behind the captured
            // pawn and treats that pawn as gone.
            if (code == PAWN && r == (bBlack ? 3 : 4) && doubleStep >= 0 && std::abs(doubleStep - field) == 1 &&
                DoesEnPassantUncoverCheck(b, f) &&
                !IsMovePinnedWithFieldEmptied(b, field, doubleStep + 8 * FORWARD, doubleStep))
                return true;
            if (code == KING && field == (bBlack ? 60 : 4) && CanCastleWithCheck(b))
                return true;
        }
        return false;
    }
};

} // namespace

// The step may have any length, since PinAllows compares only directions.
bool TChessboard::IsBlackMoveAllowedByPins(int file, int rank, int fileStep, int rankStep) const
{
    return TSide<true>::PinAllows(*this, file + 8 * rank, fileStep, rankStep);
}

bool TChessboard::IsWhiteMoveAllowedByPins(int file, int rank, int fileStep, int rankStep) const
{
    return TSide<false>::PinAllows(*this, file + 8 * rank, fileStep, rankStep);
}

// The two steps describe the line to be left, not a move, and each must be -1, 0 or 1.
bool TChessboard::CanBlackFigureLeaveLine(int file, int rank, int fileStep, int rankStep)
{
    return TSide<true>::CanLeaveLine(*this, file + 8 * rank, fileStep, rankStep);
}

bool TChessboard::CanWhiteFigureLeaveLine(int file, int rank, int fileStep, int rankStep)
{
    return TSide<false>::CanLeaveLine(*this, file + 8 * rank, fileStep, rankStep);
}

bool TChessboard::CanBlackKnightMove(int file, int rank) const { return TSide<true>::CanKnightMove(*this, file + 8 * rank); }

bool TChessboard::CanWhiteKnightMove(int file, int rank) const
{
    return TSide<false>::CanKnightMove(*this, file + 8 * rank);
}

// The rank is not needed: the capturing pawn's rank follows from the side, and the captured pawn
// is read from m_LastMove, which must be the double step.
bool TChessboard::DoesBlackEnPassantUncoverCheck(int file, int rank)
{
    (void)rank;
    return TSide<true>::DoesEnPassantUncoverCheck(*this, file);
}

bool TChessboard::DoesWhiteEnPassantUncoverCheck(int file, int rank)
{
    (void)rank;
    return TSide<false>::DoesEnPassantUncoverCheck(*this, file);
}

// Fills pairs with file and rank bytes, two per figure, and returns the number of figures. The
// caller supplies the room; CanGiveCheckInCheck uses 32 bytes.
uint8_t TChessboard::ListBlackFiguresMovableToField(int file, int rank, uint8_t* pairs) const
{
    return TSide<true>::ListMovableToField(*this, file + 8 * rank, pairs);
}

uint8_t TChessboard::ListWhiteFiguresMovableToField(int file, int rank, uint8_t* pairs) const
{
    return TSide<false>::ListMovableToField(*this, file + 8 * rank, pairs);
}

// Call the in-check pair only when that side is in check. CanBlackGiveCheck and CanWhiteGiveCheck
// look at the check state themselves and switch over.
bool TChessboard::CanBlackGiveCheckInCheck() { return TSide<true>::CanGiveCheckInCheck(*this); }
bool TChessboard::CanWhiteGiveCheckInCheck() { return TSide<false>::CanGiveCheckInCheck(*this); }
bool TChessboard::CanBlackGiveCheck() { return TSide<true>::CanGiveCheck(*this); }
bool TChessboard::CanWhiteGiveCheck() { return TSide<false>::CanGiveCheck(*this); }
// No queen has to stand on the field for the walk to work: the lines start from the given field
// and its content is not tested.
bool TChessboard::CanBlackQueenGiveCheck(uint8_t field) const { return TSide<true>::CanQueenGiveCheck(*this, field); }
bool TChessboard::CanWhiteQueenGiveCheck(uint8_t field) const { return TSide<false>::CanQueenGiveCheck(*this, field); }

// The fields the queen on the field can move to and check the black king from: its eight lines
// walked up to the first man (a black one taken). In check only a check that takes the single
// checker counts; in double check none does. Unlike CanWhiteQueenGiveCheck no pin is looked at.
uint8_t TChessboard::CountFiguresOnCheckLine(uint8_t queen) const
{
    const int check = m_cWhiteKingCheck;
    if (queen >= 64 || check == 64)
        return 0;
    const int king = BlackKingField();
    uint8_t count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            for (int f = queen % 8 + df, r = queen / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const int to = f + 8 * r;
                const uint8_t code = m_cFields[to];
                if (to == king || (code & FIGURE_WHITE))
                    break;
                // In check, just a landing on the checker's own field passes, so stepping between
                // is not counted. A black figure's field is counted before the break below ends
                // the walk behind it.
                if ((check < 0 || to == check) && DirectionBetween(to, king) >= 0 && IsLineEmptyBetween(m_cFields, to, king, queen))
                    ++count;
                if (code)
                    break;
            }
        }
    return count;
}
