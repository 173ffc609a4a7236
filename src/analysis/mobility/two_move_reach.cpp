// Whether a side brings a figure onto a field within two of its own moves (the opponent's moves
// in between left out), and the first moves of those routes. One set of route rules serves both
// sides and both uses: a predicate stops at the first route, a list builder writes every one.
#include "analysis/analysis_guards.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// Turns a file or rank difference into a step of -1, 0 or 1, the form that the pin questions and
// the line walks take.
int Sign(int n) { return (n > 0) - (n < 0); }

// The product is 2 only for distances of 1 and 2 in either order. Equal fields or fields on one
// line give 0, and a diagonal neighbour gives 1.
bool IsKnightJump(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return df * dr == 2;
}

// Also true when both fields are the same, as is SharesDiagonal, so callers have to treat that
// case themselves where it matters.
bool SharesFileOrRank(int a, int b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }

bool SharesDiagonal(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b)); }

// A pawn of the side next to its king that is asked without the pin test: one on the king's
// file with the field ahead free, and one diagonally in front of the king that stands on the
// edge file or has an enemy figure to take on the next field of that diagonal.
template <bool bBlack>
bool IsPawnExemptFromPinTest(const TChessboard& board, int field)
{
    constexpr uint8_t ENEMY = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    constexpr int FORWARD = bBlack ? -1 : 1;
    const int kf = bBlack ? board.m_cBlackKingFile : board.m_cWhiteKingFile;
    const int kr = bBlack ? board.m_cBlackKingRank : board.m_cWhiteKingRank;
    const uint8_t* fields = board.m_cFields;
    const int f = FileOf(field), r = RankOf(field);
    // On the king's file the free field ahead decides alone. The pawn can then advance along the
    // file and go on covering the king.
    if (f == kf)
        return IsOnBoard(f, r + FORWARD) && fields[FieldOf(f, r + FORWARD)] == 0;
    // Off the king's file, only the rank directly ahead of the king can hold an exempt pawn.
    if (r != kr + FORWARD)
        return false;
    for (int side : {-1, 1}) {
        if (f != kf + side || !IsOnBoard(kf + side, kr))
            continue;
        // With a white king on b1 and a pawn on a2, the diagonal ends at the pawn. No figure can
        // stand beyond it, so no pin is possible.
        if (!IsOnBoard(f + side, r) || !IsOnBoard(f + side, r + FORWARD))
            return true; // the pawn on the edge file
        // With a white king on e1 and a pawn on d2, this looks at c3. An enemy there can be taken
        // along the very diagonal that leads to the king.
        return (fields[FieldOf(f + side, r + FORWARD)] & ENEMY) != 0;
    }
    return false;
}

// The route rules for one side. bCollect: write the first move of every route instead of
// stopping at the first one.
template <bool bBlack, bool bCollect>
class TTwoMoveReach {
public:
    static constexpr uint8_t OWN = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    static constexpr uint8_t ENEMY = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    static constexpr int FORWARD = bBlack ? -1 : 1;
    static constexpr int HOME = bBlack ? 56 : 0;          // first field of the own back rank
    static constexpr int LAST_RANK = bBlack ? 0 : 7;      // promotion rank
    static constexpr int PROMOTING_RANK = bBlack ? 1 : 6; // a pawn here promotes next
    static constexpr int DOUBLE_RANK = bBlack ? 6 : 1;

    // The list may be null when bCollect is false, because Route and CopiedRoute then never touch
    // it. The board is held by a plain reference since some tests below lift the king off its
    // field for a moment.
    TTwoMoveReach(TChessboard& board, int target, TMove* out) : m_Board(board), m_nTarget(target), m_pOut(out) {}

    uint8_t Count() const { return m_cCount; }

    // The routes of the figure on the field, then its line-clearing routes; true at the first
    // route (with bCollect: when any was written).
    bool FigureRoutes(int s)
    {
        const uint8_t type = m_Board.m_cFields[s] & FIGURE_TYPE_MASK;
        bool bRoute = false;
        switch (type) {
        case FIGURE_KING: bRoute = KingRoutes(s); break;
        case FIGURE_PAWN: bRoute = PawnRoutes(s); break;
        case FIGURE_BISHOP: bRoute = SliderRoutes(s, false); break;
        case FIGURE_QUEEN: bRoute = SliderRoutes(s, true); break;
        case FIGURE_ROOK: bRoute = RookRoutes(s); break;
        case FIGURE_KNIGHT: bRoute = KnightRoutes(s); break;
        default: return false;
        }
        // A queen is never a blocker worth clearing: it reaches the target itself.
        if (bRoute || (type != FIGURE_QUEEN && LineClearingRoutes(s)))
            return true;
        // A builder's Route returns false even after writing, so success has to be read from the
        // grown count. StartFigure sets the mark that is compared here.
        return bCollect && m_cCount > m_cFigureStart;
    }

    // The pin filter of the whole-side tests, with the pawn exceptions next to the own king.
    bool PassesPinFilter(int s) const
    {
        const uint8_t code = m_Board.m_cFields[s];
        if ((code & FIGURE_TYPE_MASK) == FIGURE_KING)
            return true;
        const int f = FileOf(s), r = RankOf(s);
        const bool bPinned = bBlack ? m_Board.IsBlackFigurePinnedOnLine(f, r) : m_Board.IsWhiteFigurePinnedOnLine(f, r);
        if (!bPinned)
            return true;
        // The blocked flag is masked out first, so that a pawn which cannot advance still compares
        // equal to a plain pawn and can use the exemption.
        return (code & ~FIGURE_BLOCKED) == (OWN | FIGURE_PAWN) && IsPawnExemptFromPinTest<bBlack>(m_Board, s);
    }

private:
    // Asks about one direction rather than the figure as a whole, so a figure held on a line can
    // still be allowed to move along that line.
    bool PinSafe(int s, int fileStep, int rankStep) const
    {
        return bBlack ? m_Board.IsBlackMoveAllowedByPins(FileOf(s), RankOf(s), fileStep, rankStep)
                      : m_Board.IsWhiteMoveAllowedByPins(FileOf(s), RankOf(s), fileStep, rankStep);
    }
    // No direction is passed: a knight's jump leaves every line through its field, so a pinned
    // knight has no move at all.
    bool KnightPinSafe(int s) const
    {
        return bBlack ? !m_Board.IsFieldPinnedToBlackKing(FileOf(s), RankOf(s))
                      : !m_Board.IsFieldPinnedToWhiteKing(FileOf(s), RankOf(s));
    }
    bool MoveAllowedByPins(int s, int to) const
    {
        // Knights must be split off before the steps are reduced. A jump of one file and two ranks
        // would shrink to the step (1, 1) and be judged as a diagonal move.
        if ((m_Board.m_cFields[s] & FIGURE_TYPE_MASK) == FIGURE_KNIGHT)
            return KnightPinSafe(s);
        return PinSafe(s, Sign(FileOf(to) - FileOf(s)), Sign(RankOf(to) - RankOf(s)));
    }
    bool AttackedByEnemy(int field) const
    {
        return bBlack ? m_Board.IsFieldAttackedByWhite(FileOf(field), RankOf(field))
                      : m_Board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    }
    bool IsEnemy(int field) const { return (m_Board.m_cFields[field] & ENEMY) != 0; }
    bool IsOwn(int field) const { return (m_Board.m_cFields[field] & OWN) != 0; }

    // Returns true to stop (predicate) after writing the route's first move (builder).
    bool Route(int from, int to, uint8_t promotion = 0)
    {
        if constexpr (bCollect) {
            if (m_cCount >= MAX_MOVES)
                return false; // a caller's list of MAX_MOVES is never overrun
            TMove& move = m_pOut[m_cCount++];
            move.m_cFrom = static_cast<uint8_t>(from);
            move.m_cTo = static_cast<uint8_t>(to);
            move.m_cPromotion = promotion;
            return false;
        }
        return true;
    }
    // Takes over a generated move whole, so that the promotion figure chosen by the generator is
    // kept. The limit and the result follow Route.
    bool CopiedRoute(const TMove& move)
    {
        if constexpr (bCollect) {
            if (m_cCount >= MAX_MOVES)
                return false;
            m_pOut[m_cCount++] = move;
            return false;
        }
        return true;
    }

    bool KingRoutes(int s)
    {
        const int t = m_nTarget;
        const int distance = KingDistance(s, t);
        // A neighbouring target gives no route here, and one three or more steps away is out of
        // reach. At distance 2 the first step must land on a field that is neither own nor
        // attacked. The target itself is not tested for attack.
        if (distance == 2) {
            TSmallFieldSet middle;
            GetKingStepFieldsBetween(static_cast<uint8_t>(s), static_cast<uint8_t>(t), middle);
            for (int i = 0; i < middle.m_cCount; ++i) {
                const int x = middle.m_cFields[i];
                if (!IsOwn(x) && !AttackedByEnemy(x) && Route(s, x))
                    return true;
            }
        }
        return CastlingRoutes(s);
    }

    // Castling counts as the first move and the rook's move from its new field as the second. The
    // target may also be a field on which castling itself puts the king or the rook.
    bool CastlingRoutes(int s)
    {
        const int t = m_nTarget;
        const int8_t check = bBlack ? m_Board.m_cBlackKingCheck : m_Board.m_cWhiteKingCheck;
        // Castling needs the king on its home field and no check. The check field holds -1 when
        // there is none, so any value from 0 up rules castling out.
        if (s != HOME + 4 || check >= 0)
            return false;
        const bool bOnRank = RankOf(t) == RankOf(HOME);
        // Off the back rank the rook can go on only up the file it lands on, file 3 after long
        // castling and file 5 after short castling.
        if (!bOnRank && FileOf(t) != 3 && FileOf(t) != 5)
            return false;
        if ((bOnRank || FileOf(t) == 5) && CanCastle(true) && RookReachesAfterCastling(HOME + 5, HOME + 6) &&
            Route(s, HOME + 6))
            return true;
        if ((bOnRank || FileOf(t) == 3) && CanCastle(false) && RookReachesAfterCastling(HOME + 3, HOME + 2) &&
            Route(s, HOME + 2))
            return true;
        return false;
    }

    // Tests the empty fields, the figures at home and the attacked fields, but not whether the
    // king stands in check. CastlingRoutes has to settle that beforehand.
    bool CanCastle(bool bShort) const
    {
        if constexpr (!bBlack)
            return bShort ? CanWhiteCastle<true>(m_Board) : CanWhiteCastle<false>(m_Board);
        const uint8_t* fields = m_Board.m_cFields;
        if (bShort)
            return fields[61] == 0 && fields[62] == 0 && AreCastlingFiguresAtHome(m_Board, 60, 63, BLACK_ROOK) &&
                   !m_Board.IsFieldAttackedByWhite(5, 7) && !m_Board.IsFieldAttackedByWhite(6, 7);
        // Three fields must be empty on the long side, yet only 59 and 58 are tested for attack.
        // The king never crosses 57; only the rook does.
        return fields[59] == 0 && fields[58] == 0 && fields[57] == 0 && AreCastlingFiguresAtHome(m_Board, 60, 56, BLACK_ROOK) &&
               !m_Board.IsFieldAttackedByWhite(3, 7) && !m_Board.IsFieldAttackedByWhite(2, 7);
    }

    // After castling the rook stands on rookField and the king on kingField; the rook goes on
    // along the back rank or up its file, with the king's home field empty.
    bool RookReachesAfterCastling(int rookField, int kingField)
    {
        const int t = m_nTarget;
        if (t == rookField || t == kingField)
            return true;
        if (RankOf(t) != RankOf(rookField) && FileOf(t) != FileOf(rookField))
            return false;
        // The board still shows the position before castling. After short castling a rook on file
        // 5 heading for file 3 crosses file 4, where the king would otherwise seem to block it.
        TFieldRestore king(m_Board, static_cast<uint8_t>(HOME + 4), 0);
        return IsLineEmptyBetween(m_Board.m_cFields, rookField, t);
    }

    // Handles a push or capture followed by a capture on the target, then promotion followed by a
    // move of the new figure. Whether the target holds anything to take is not asked.
    bool PawnRoutes(int s)
    {
        const uint8_t* fields = m_Board.m_cFields;
        const int pf = FileOf(s), pr = RankOf(s), tf = FileOf(m_nTarget), tr = RankOf(m_nTarget);
        const int df = tf - pf;
        const bool bBlocked = (fields[s] & FIGURE_BLOCKED) != 0; // may not advance straight ahead
        // Two pawn moves from the starting rank end on rank index 3 at the lowest for White and 4
        // at the highest for Black, and shift the pawn by two files at most.
        const bool bNear = (bBlack ? tr <= 4 : tr >= 3) && std::abs(df) <= 2;
        if (bNear && tr == pr + 2 * FORWARD) {
            if (std::abs(df) == 2) {
                // Two captures in the same direction. A white pawn on c2 with target e4 has df 2,
                // so the first capture must be on d3.
                const int middle = FieldOf(pf + df / 2, pr + FORWARD);
                if (IsEnemy(middle) && PinSafe(s, Sign(df), FORWARD) && Route(s, middle))
                    return true;
            } else if (std::abs(df) == 1) {
                // Push, then take; a blocked pawn may not push and has no other way here (the
                // captures below are for a target on its own file).
                const int push = FieldOf(pf, pr + FORWARD);
                if (!bBlocked && fields[push] == 0 && PinSafe(s, 0, FORWARD) && Route(s, push))
                    return true;
            } else {
                // Back on its own file the pawn arrives by taking to one side and then taking
                // back. Two plain pushes are not counted as a route.
                for (int side : {-1, 1}) {
                    if (!IsOnBoard(pf + side, pr + FORWARD))
                        continue;
                    const int x = FieldOf(pf + side, pr + FORWARD);
                    if (IsEnemy(x) && PinSafe(s, side, FORWARD) && Route(s, x))
                        return true;
                }
            }
        }
        // A double step, then a capture. A white pawn on d2 goes to d4 and reaches c5 or e5. Both
        // d3 and d4 must be empty, because the pawn passes over the first.
        if (bNear && !bBlocked && std::abs(df) == 1 && pr == DOUBLE_RANK && tr == DOUBLE_RANK + 3 * FORWARD) {
            const int one = FieldOf(pf, pr + FORWARD), two = FieldOf(pf, pr + 2 * FORWARD);
            if (fields[one] == 0 && fields[two] == 0 && PinSafe(s, 0, FORWARD) && Route(s, two))
                return true;
        }
        if (pr == PROMOTING_RANK) {
            // Straight ahead needs an empty field and an unblocked pawn, and sideways needs an
            // enemy to take. Promoting on the target itself is skipped, as no second move would be
            // left for it.
            for (int side : {0, -1, 1}) {
                if (!IsOnBoard(pf + side, LAST_RANK))
                    continue;
                const int x = FieldOf(pf + side, LAST_RANK);
                if (x == m_nTarget || (side == 0 ? fields[x] != 0 || bBlocked : !IsEnemy(x)) || !PinSafe(s, side, FORWARD))
                    continue;
                if constexpr (bCollect) {
                    // The callee writes straight into the list and bypasses Route's limit, so two
                    // free entries are demanded before it is called.
                    if (m_cCount + 2 > MAX_MOVES)
                        continue;
                    m_cCount += m_Board.ListPromotionsReachingField(pf, pr, pf + side, LAST_RANK, tf, tr, m_pOut + m_cCount);
                } else {
                    if (m_Board.AreFieldsLinkedWithFieldEmptied(pf, pr, pf + side, LAST_RANK, tf, tr))
                        return true;
                }
            }
        }
        return false;
    }

    // Bishop or queen: each field x along each pin-safe direction from which the target is
    // reached by one more move over an open line (x = target included).
    bool SliderRoutes(int s, bool bQueen)
    {
        static constexpr int DIRS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        const uint8_t* fields = m_Board.m_cFields;
        const int t = m_nTarget;
        for (const auto& dir : DIRS) {
            const bool bDiagonal = dir[0] && dir[1];
            if (!bQueen && !bDiagonal)
                continue;
            const int f0 = FileOf(s) + dir[0], r0 = RankOf(s) + dir[1];
            // One pin test per direction is enough, since every field on the ray is reached by the
            // same step.
            if (!IsOnBoard(f0, r0) || !PinSafe(s, dir[0], dir[1]))
                continue;
            for (int f = f0, r = r0; IsOnBoard(f, r); f += dir[0], r += dir[1]) {
                const int x = FieldOf(f, r);
                // An own figure ends the ray before its field is considered. An enemy figure ends
                // it afterwards, because taking it can be the first move.
                if (IsOwn(x))
                    break;
                const bool bLinked = bQueen ? SharesFileOrRank(x, t) || SharesDiagonal(x, t) : SharesDiagonal(x, t);
                if ((x == t || (bLinked && IsLineEmptyBetween(fields, x, t))) && Route(s, x))
                    return true;
                if (fields[x])
                    break;
            }
        }
        return false;
    }

    // Unlike SliderRoutes, a rook whose line to the target is already open gets no route here.
    bool RookRoutes(int s)
    {
        const uint8_t* fields = m_Board.m_cFields;
        const int t = m_nTarget;
        if (SharesFileOrRank(s, t)) {
            const int sf = Sign(FileOf(t) - FileOf(s)), sr = Sign(RankOf(t) - RankOf(s));
            int between = -1, count = 0;
            // Adding 8 moves one rank in the field numbers. The walk ends only because both fields
            // share a line; when they are the same field it does not run at all.
            for (int x = s + sf + 8 * sr; x != t; x += sf + 8 * sr)
                if (fields[x]) {
                    between = x;
                    ++count;
                }
            // A rook on a1 with target a8 and a lone enemy on a4 takes it and goes on. Testing the
            // count first also keeps the initial -1 from being used as a field index.
            return count == 1 && IsEnemy(between) && PinSafe(s, sf, sr) && Route(s, between);
        }
        // A rook on a1 with target d5 can turn on d1 or on a5. An enemy on the corner is allowed,
        // as the rook takes it on the way.
        for (int corner : {FieldOf(FileOf(t), RankOf(s)), FieldOf(FileOf(s), RankOf(t))}) {
            if (IsOwn(corner))
                continue;
            const int sf = Sign(FileOf(corner) - FileOf(s)), sr = Sign(RankOf(corner) - RankOf(s));
            if (PinSafe(s, sf, sr) && IsLineEmptyBetween(fields, s, corner) && IsLineEmptyBetween(fields, corner, t) && Route(s, corner))
                return true;
        }
        return false;
    }

    bool KnightRoutes(int s)
    {
        static constexpr int JUMPS[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& jump : JUMPS) {
            const int f = FileOf(s) + jump[0], r = RankOf(s) + jump[1];
            if (!IsOnBoard(f, r))
                continue;
            const int x = FieldOf(f, r);
            // A knight on b1 with target e4 has two routes, written in table order as d2 and then
            // c3.
            if (!IsOwn(x) && IsKnightJump(x, m_nTarget) && KnightPinSafe(s) && Route(s, x))
                return true;
        }
        return false;
    }

    // The first own line figure met from s away from the target.
    bool LineFigureBehind(int s, bool bStraight) const
    {
        const int t = m_nTarget;
        // The step points from the target to s and is carried on past it. For target e8 and a
        // figure on e4 it is (0, -1), so the search runs down from e4.
        const int fileStep = Sign(FileOf(s) - FileOf(t)), rankStep = Sign(RankOf(s) - RankOf(t));
        const int f = FileOf(s), r = RankOf(s);
        if constexpr (bBlack) {
            return bStraight ? m_Board.IsBlackRookOrQueenFirstOnLine(f, r, fileStep, rankStep)
                             : m_Board.IsBlackBishopOrQueenFirstOnLine(f, r, fileStep, rankStep);
        } else {
            return bStraight ? m_Board.IsWhiteRookOrQueenOnRay(f, r, fileStep, rankStep)
                             : m_Board.IsWhiteBishopOrQueenOnRay(f, r, fileStep, rankStep);
        }
    }
    // A cheap count that spares the line walks when the side has no figure able to use the line.
    // Black's counters directly follow White's, hence the added side.
    bool HasLineFigures(bool bStraight) const
    {
        const uint8_t* counts = m_Board.m_cFigureCounts;
        const int side = bBlack ? 1 : 0;
        return counts[COUNT_WHITE_QUEENS + side] > 0 ||
               counts[(bStraight ? COUNT_WHITE_ROOKS : COUNT_WHITE_BISHOPS) + side] > 0;
    }
    // The king is taken off its old field for the question. Otherwise a king on e2 stepping back
    // to e1 would hide e1 from a rook on e8.
    bool KingStepSafe(int s, int to)
    {
        if constexpr (bBlack) {
            TFieldRestore king(m_Board, static_cast<uint8_t>(s), 0);
            return !m_Board.IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to));
        } else {
            return !m_Board.IsFieldAttackedByBlackWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(s));
        }
    }

    // Here the second move belongs to another figure: s stands between the target and an own line
    // figure, and by leaving the line it lets that figure through.
    bool LineClearingRoutes(int s)
    {
        const uint8_t* fields = m_Board.m_cFields;
        const int t = m_nTarget;
        const uint8_t type = fields[s] & FIGURE_TYPE_MASK;
        const bool bStraight = SharesFileOrRank(s, t), bDiagonal = !bStraight && SharesDiagonal(s, t);
        if (!bStraight && !bDiagonal)
            return false;
        if (type == FIGURE_PAWN || type == FIGURE_KNIGHT || type == FIGURE_KING) {
            // The counts come first as the cheapest test. The line must also be open from s to the
            // target, or a second blocker would remain after s has left.
            if (!HasLineFigures(bStraight) || !IsLineEmptyBetween(fields, s, t) || !LineFigureBehind(s, bStraight))
                return false;
            // Room enough for these three types: a pawn about to promote has at most 12 moves,
            // three fields with four figures each, and a king or knight has fewer.
            TMove moves[32];
            const uint8_t count = bBlack ? m_Board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves)
                                         : m_Board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
            for (int i = 0; i < count; ++i) {
                const int to = moves[i].m_cTo;
                if (bStraight) {
                    // A move that stays on the shared file or rank is dropped. A pawn in front of
                    // its rook, for instance, does not open the file by advancing.
                    if (FileOf(s) == FileOf(t) ? FileOf(to) == FileOf(t) : RankOf(to) == RankOf(t))
                        continue;
                } else if (IsFieldBetween(static_cast<uint8_t>(to), static_cast<uint8_t>(s), static_cast<uint8_t>(t))) {
                    continue;
                }
                // A king has to avoid attacked fields, while the other figures must not uncover
                // their king, so the two cases need different tests.
                const bool bPasses = type == FIGURE_KING ? KingStepSafe(s, to) : MoveAllowedByPins(s, to);
                if (bPasses && CopiedRoute(moves[i]))
                    return true;
            }
            return false;
        }
        // A bishop off a file or rank, a rook off a diagonal: any pin-safe step clears the line.
        if ((type == FIGURE_BISHOP && bStraight) || (type == FIGURE_ROOK && bDiagonal)) {
            if (!HasLineFigures(bStraight) || !IsLineEmptyBetween(fields, s, t) || !LineFigureBehind(s, bStraight))
                return false;
            static constexpr int DIAGONAL[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            static constexpr int ORTHOGONAL[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            // These directions meet the line at s alone, so no field on the ray needs the
            // stays-on-the-line test used above.
            for (const auto& dir : type == FIGURE_BISHOP ? DIAGONAL : ORTHOGONAL) {
                const int f0 = FileOf(s) + dir[0], r0 = RankOf(s) + dir[1];
                if (!IsOnBoard(f0, r0) || IsOwn(FieldOf(f0, r0)) || !PinSafe(s, dir[0], dir[1]))
                    continue;
                // One possible step answers the predicate. The builder walks the whole ray, since
                // each field on it is a separate first move that clears the line.
                if constexpr (!bCollect) {
                    return true;
                } else {
                    for (int f = f0, r = r0; IsOnBoard(f, r); f += dir[0], r += dir[1]) {
                        const int x = FieldOf(f, r);
                        if (IsOwn(x))
                            break;
                        Route(s, x);
                        if (fields[x])
                            break;
                    }
                }
            }
        }
        return false;
    }

public:
    // Call this before FigureRoutes whenever one builder object serves several figures. Without
    // it, moves written for an earlier figure would make a later one look successful.
    void StartFigure() { m_cFigureStart = m_cCount; }

private:
    TChessboard& m_Board;
    int m_nTarget;
    TMove* m_pOut;
    uint8_t m_cCount = 0;
    uint8_t m_cFigureStart = 0;
};

// The predicate answers through bFound and leaves at the first figure with a route, returning 0.
// The builder visits all figures and returns the number of moves written.
template <bool bCollect>
uint8_t WhiteRoutes(TChessboard& board, int file, int rank, TMove* out, bool& bFound)
{
    const int target = FieldOf(file, rank);
    TTwoMoveReach<false, bCollect> reach(board, target, out);
    bFound = false;
    for (int s = 0; s < 64; ++s) {
        if (s == target || !(board.m_cFields[s] & FIGURE_WHITE) || !reach.PassesPinFilter(s))
            continue;
        reach.StartFigure();
        if (reach.FigureRoutes(s)) {
            bFound = true;
            if constexpr (!bCollect)
                return 0;
        }
    }
    return reach.Count();
}

} // namespace

bool TChessboard::CanWhiteFigureReachFieldInTwoMoves(int file, int rank)
{
    bool bFound;
    WhiteRoutes<false>(*this, file, rank, nullptr, bFound);
    return bFound;
}

// The list can hold a move twice. With a rook on a1, a knight on a2 and target a6, the jump to b4
// is both the knight's own route and a clearing of the file.
uint8_t TChessboard::GenerateWhiteMovesTowardField(int file, int rank, TMove* out)
{
    bool bFound;
    return WhiteRoutes<true>(*this, file, rank, out, bFound);
}

// Takes field numbers and checks their range before reading the board. No whole-figure pin filter
// is applied; the route rules test pins move by move.
bool TChessboard::CanBlackFigureReachFieldInTwoMoves(uint8_t from, uint8_t target)
{
    if (from >= 64 || target >= 64 || !(m_cFields[from] & FIGURE_BLACK))
        return false;
    TTwoMoveReach<true, false> reach(*this, target, nullptr);
    return reach.FigureRoutes(from);
}

// Returns 0 for a field off the board or without a black figure, and leaves the list untouched
// then.
uint8_t TChessboard::GenerateBlackMovesTowardField(uint8_t from, uint8_t target, TMove* out)
{
    if (from >= 64 || target >= 64 || !(m_cFields[from] & FIGURE_BLACK))
        return 0;
    TTwoMoveReach<true, true> reach(*this, target, out);
    reach.FigureRoutes(from);
    return reach.Count();
}

// A black figure already on the field counts as reaching it if it has a legal move. Otherwise all
// black figures are asked, including the one on the target, which the other whole-side loops skip.
bool TChessboard::CanBlackFigureReachField(int file, int rank)
{
    const int target = FieldOf(file, rank);
    if (m_cFields[target] & FIGURE_BLACK) {
        TMove moves[32];
        uint8_t count = GenerateBlackFigureMoves(static_cast<uint8_t>(target), moves);
        if (count > 0 && RemoveIllegalBlackMoves(moves, count) > 0)
            return true;
    }
    TTwoMoveReach<true, false> reach(*this, target, nullptr);
    for (int s = 0; s < 64; ++s)
        if ((m_cFields[s] & FIGURE_BLACK) && reach.PassesPinFilter(s) && reach.FigureRoutes(s))
            return true;
    return false;
}

// Any black figure (the king and the exempt pawns always, the others unless pinned) for the
// whole-board questions.
namespace {

// The black figure on the field may be asked: the king and the exempt pawns always, the others
// when no pin holds them on their line.
bool MayFigureSetOut(const TChessboard& board, int field)
{
    const uint8_t code = board.m_cFields[field];
    if (code == BLACK_KING)
        return true;
    if (code == BLACK_PAWN && IsPawnExemptFromPinTest<true>(board, field))
        return true;
    return !board.IsBlackFigurePinnedOnLine(FileOf(field), RankOf(field));
}

} // namespace

// Unlike CanBlackFigureReachFieldInTwoMoves, this drops pinned figures before asking for their
// routes.
bool TChessboard::CanAnyBlackFigureReachFieldInTwoMoves(int file, int rank)
{
    const uint8_t target = FieldOf(file, rank);
    for (int field = 0; field < 64; ++field) {
        if (field == target || !(m_cFields[field] & FIGURE_BLACK) || !MayFigureSetOut(*this, field))
            continue;
        if (CanBlackFigureReachFieldInTwoMoves(static_cast<uint8_t>(field), target))
            return true;
    }
    return false;
}

// Figures are asked in field order and each appends behind the moves of the one before. An
// excluded value of 64 or more matches no field and so leaves nobody out.
uint8_t TChessboard::GenerateAllBlackMovesTowardField(int file, int rank, TMove* out, uint8_t excluded)
{
    const uint8_t target = FieldOf(file, rank);
    int count = 0;
    for (int field = 0; field < 64; ++field) {
        if (field == target || field == excluded || !(m_cFields[field] & FIGURE_BLACK) || !MayFigureSetOut(*this, field))
            continue;
        count += GenerateBlackMovesTowardField(static_cast<uint8_t>(field), target, out + count);
    }
    return static_cast<uint8_t>(count);
}

// Looks from the king through the field: the figure must be the first one on that line, and the
// next one beyond it must be a white figure that attacks along it.
bool TChessboard::IsBlackFigurePinnedOnLine(int file, int rank) const
{
    const int field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    const int df = file - m_cBlackKingFile, dr = rank - m_cBlackKingRank;
    if (df == 0 && dr == 0)
        return false;
    const bool straight = df == 0 || dr == 0;
    if (!straight && df != dr && df != -dr)
        return false;
    // A figure that moves along the line keeps its king covered.
    if (code & (straight ? FIGURE_ROOK : FIGURE_BISHOP))
        return false;
    // A pawn with a free field ahead can advance on the king's file and keep it covered. The test
    // for field 8 or higher keeps the index from going below 0.
    if (df == 0 && (code & FIGURE_TYPE_MASK) == FIGURE_PAWN && field >= 8 && m_cFields[field - 8] == 0)
        return false;
    const int fileStep = (df > 0) - (df < 0), rankStep = (dr > 0) - (dr < 0);
    // Any figure between the king and the field already shields the king, so this one is free to
    // leave.
    for (int f = m_cBlackKingFile + fileStep, r = m_cBlackKingRank + rankStep; f != file || r != rank; f += fileStep, r += rankStep)
        if (m_cFields[FieldOf(f, r)])
            return false;
    const uint8_t mask = straight ? WHITE_ROOK : WHITE_BISHOP;
    // The first figure beyond decides. With a black king on e8 and a knight on e7, a white rook on
    // e1 pins the knight if e6 to e2 are empty, while any other figure on e4 that does not move
    // along files lifts the pin.
    for (int f = file + fileStep, r = rank + rankStep; f >= 0 && f < 8 && r >= 0 && r < 8; f += fileStep, r += rankStep)
        if (const uint8_t beyond = m_cFields[FieldOf(f, r)])
            return (beyond & mask) == mask;
    return false;
}
