// Small board tests that the move scores of the reply-analysis path ask about one field, one
// line or the black king's surroundings. They read the board only.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int STRAIGHT_DIRECTIONS[4] = {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT};

// The slider moves along a ray of this direction.
bool MovesAlong(uint8_t code, int direction)
{
    const uint8_t kind = IsDiagonalDirection(direction) ? FIGURE_BISHOP : FIGURE_ROOK;
    // A code with both slider bits passes on all eight rays. The knight is ruled out by its type,
    // since the bit test looks at nothing but the slider bit.
    return (code & kind) == kind && (code & FIGURE_TYPE_MASK) != FIGURE_KNIGHT;
}

// The fields a figure of the given colour could move to by its type, ignoring pins and checks.
template <class TVisit>
bool AnyTarget(const uint8_t* fields, uint8_t field, uint8_t code, TVisit visit)
{
    // Each candidate field is handed to visit, and the first one it accepts ends the walk with
    // true. The result is false if there is no candidate or none is accepted.
    const bool bWhite = (code & FIGURE_WHITE) != 0;
    const uint8_t own = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const uint8_t other = bWhite ? FIGURE_BLACK : FIGURE_WHITE;
    const uint8_t type = code & FIGURE_TYPE_MASK;
    if (type == FIGURE_PAWN) {
        const int step = bWhite ? 8 : -8;
        const int ahead = field + step;
        if (ahead < 0 || ahead > 63)
            return false;
        // The blocked bit rules out both forward moves but not the captures below. A White pawn on
        // 12 offers 20, and 28 only if 20 is empty too.
        if (!(code & FIGURE_BLOCKED) && !fields[ahead]) {
            if (visit(ahead))
                return true;
            const int startRank = bWhite ? 1 : 6;
            if (RankOf(field) == startRank && !fields[ahead + step] && visit(ahead + step))
                return true;
        }
        for (int df = -1; df <= 1; df += 2) {
            const int file = FileOf(field) + df;
            if (file < 0 || file > 7)
                continue;
            // The file test above must come first: for a pawn on 15, ahead + 1 would be 24, on the
            // opposite edge of the board. Only occupied fields count, so en passant is not
            // offered.
            const int target = ahead + df;
            if ((fields[target] & other) && visit(target))
                return true;
        }
        return false;
    }
    if (type == FIGURE_KNIGHT) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int target = field + jumps.m_cOffsets[i];
            if (!(fields[target] & own) && visit(target))
                return true;
        }
        return false;
    }
    for (int d = 0; d < 8; ++d) {
        if (type == FIGURE_KING) {
            // The ray length is tested before the board is read, which keeps the index on the
            // board for a king at the edge.
            if (RAY_LENGTH[field][d] && !(fields[field + DIRECTION_OFFSET[d]] & own) && visit(field + DIRECTION_OFFSET[d]))
                return true;
            continue;
        }
        if (!MovesAlong(code, d))
            continue;
        int target = field;
        for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
            target += DIRECTION_OFFSET[d];
            // An own figure ends the ray before its field is offered, an enemy figure only after
            // it, because that field can be captured on.
            if (fields[target] & own)
                break;
            if (visit(target))
                return true;
            if (fields[target])
                break;
        }
    }
    return false;
}

} // namespace

bool TChessboard::CanFigureOnFieldMove(uint8_t field) const
{
    if (field >= 64 || !(m_cFields[field] & (FIGURE_WHITE | FIGURE_BLACK)))
        return false;
    const uint8_t code = m_cFields[field];
    const bool bWhite = (code & FIGURE_WHITE) != 0;
    if ((code & FIGURE_TYPE_MASK) == FIGURE_KING)
        return AnyTarget(m_cFields, field, code, [&](int target) {
            return bWhite ? !IsFieldAttackedByBlack(FileOf(target), RankOf(target))
                          : !IsFieldAttackedByWhite(FileOf(target), RankOf(target));
        });
    // A negative value means no check and 0 to 63 the checking figure's field. At 64 no single
    // capture or interposition is accepted, so only the king, handled above, may move.
    const int checker = bWhite ? m_cWhiteKingCheck : m_cBlackKingCheck;
    if (checker == 64)
        return false;
    const int king = bWhite ? WhiteKingField() : BlackKingField();
    return AnyTarget(m_cFields, field, code, [&](int target) {
        if (checker >= 0 && target != checker) {
            // Only an interposition on a slider's line answers the check.
            const int d = DirectionBetween(checker, king);
            // The target must lie in the same direction from the checker as the king, and nearer.
            // With a checker on 4 and the king on 60, field 28 at distance 3 of 7 qualifies. An
            // adjacent checker or a knight leaves nothing to interpose on.
            if (d < 0 || KingDistance(checker, king) < 2 || DirectionBetween(checker, target) != d ||
                KingDistance(checker, target) >= KingDistance(checker, king))
                return false;
        }
        return bWhite ? IsWhiteMoveAllowedByPin(field, static_cast<uint8_t>(target))
                      : IsBlackMoveAllowedByPin(field, static_cast<uint8_t>(target));
    });
}

// What counts is a move by type to a field beside the king, with pins and checks ignored. A figure
// already standing there still needs such a move.
bool TChessboard::CanBlackFigureReachKingNeighbour(int file, int rank) const
{
    if (!IsOnBoard(file, rank))
        return false;
    const uint8_t field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    if (!IsBlackOfficer(code))
        return false;
    const int king = BlackKingField();
    return AnyTarget(m_cFields, field, code, [&](int target) { return KingDistance(target, king) == 1; });
}

// Looks for a path from q to t in one or two clear line moves, where the stop x lies on the king's
// file or rank at the same distance from him as t. With the king on 28, t on 46 and clear lines, q
// on 40 gets there through 44.
bool TChessboard::CanReachFieldViaKingLine(uint8_t t, uint8_t q) const
{
    if (t >= 64 || q >= 64)
        return false;
    const int king = BlackKingField();
    const int distance = KingDistance(t, king);
    for (int x = 0; x < 64; ++x) {
        if (FileOf(x) != m_cBlackKingFile && RankOf(x) != m_cBlackKingRank)
            continue;
        if (x == king || KingDistance(x, king) != distance || x == q)
            continue;
        // A stop on the way must be empty, but t itself may be occupied, as the path ends there.
        if (x != t && m_cFields[x])
            continue;
        if (DirectionBetween(q, x) < 0 || !IsLineEmptyBetween(m_cFields, q, x))
            continue;
        // The second leg is given q as well, because the moving figure has left that field by then
        // and must not block its own way.
        if (x == t || (DirectionBetween(x, t) >= 0 && IsLineEmptyBetween(m_cFields, x, t, q)))
            return true;
    }
    return false;
}

// The board is still the one before the move, so the line starts at the target field and the
// origin is passed over as if empty.
bool TChessboard::DoesMoveXRayThroughField(const TMove& move, uint8_t field) const
{
    const int from = move.m_cTo;
    if (from >= 64 || field >= 64)
        return false;
    const int d = DirectionBetween(from, field);
    if (d < 0 || !IsLineEmptyBetween(m_cFields, from, field, move.m_cFrom))
        return false;
    // The walk starts beyond field, whatever stands on it, and the first figure met decides. For a
    // move to 0 with field 16, a black rook on 40 gives true if 24 and 32 are empty.
    int s = field;
    for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
        s += DIRECTION_OFFSET[d];
        if (s == move.m_cFrom || !m_cFields[s])
            continue;
        return (m_cFields[s] & FIGURE_BLACK) && MovesAlong(m_cFields[s], d);
    }
    return false;
}

// Climbs the file above field to find an entry field at most one rank from the king that holds no
// White figure and is not attacked by Black. For field 0 and a king on 60 these are 48 and 56;
// from 56, a black officer on 59 gives true if 57 and 58 are empty.
bool TChessboard::IsRookApproachToKingOpen(uint8_t field) const
{
    if (field >= 64)
        return false;
    const int file = FileOf(field);
    const int king = BlackKingField();
    for (int rank = RankOf(field) + 1; rank < 8; ++rank) {
        const uint8_t x = FieldOf(file, rank);
        if (std::abs(rank - m_cBlackKingRank) <= 1 && !(m_cFields[x] & FIGURE_WHITE) && !IsFieldAttackedByBlack(file, rank)) {
            // Along the rank toward the king's file: the first figure met decides.
            const int step = m_cBlackKingFile > file ? 1 : -1;
            for (int f = file + step; f >= 0 && f < 8 && m_cBlackKingFile != file; f += step) {
                const uint8_t code = m_cFields[FieldOf(f, rank)];
                if (!code)
                    continue;
                if (IsBlackOfficer(code) && KingDistance(FieldOf(f, rank), king) == 1)
                    return true;
                break;
            }
        }
        // The break follows the test, so a black figure that closes the file can itself be the
        // entry field, while nothing behind it is tried.
        if (m_cFields[x])
            break;
    }
    return false;
}

// For field 28 the pawn must stand on 20, with no White figure on 19 or 21 and no black one on 27
// or 29. Neighbours off the board count as empty.
bool TChessboard::IsLonePawnBelowField(int file, int rank) const
{
    if (!IsOnBoard(file, rank) || rank == 0 || m_cFields[FieldOf(file, rank - 1)] != WHITE_PAWN)
        return false;
    for (int df = -1; df <= 1; df += 2) {
        if (!IsOnBoard(file + df, rank))
            continue;
        if (m_cFields[FieldOf(file + df, rank - 1)] & FIGURE_WHITE)
            return false;
        if (m_cFields[FieldOf(file + df, rank)] & FIGURE_BLACK)
            return false;
    }
    return true;
}

// The first figure met in each straight direction decides, so a rook behind another figure does
// not count. What stands on the field itself plays no part.
bool TChessboard::IsFieldBackedByHeavyFigure(int file, int rank) const
{
    if (!IsOnBoard(file, rank))
        return false;
    const int field = FieldOf(file, rank);
    for (int d : STRAIGHT_DIRECTIONS) {
        int s = field;
        for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (!m_cFields[s])
                continue;
            if ((m_cFields[s] & (FIGURE_WHITE | FIGURE_ROOK)) == (FIGURE_WHITE | FIGURE_ROOK) &&
                (m_cFields[s] & FIGURE_TYPE_MASK) != FIGURE_KNIGHT)
                return true;
            break;
        }
    }
    return false;
}

bool TChessboard::IsUnanswerableCaptureNearKing(int distance)
{
    const uint8_t to = m_LastMove.m_cTo;
    // The captured figure is gone from the current board, so the previous position has to show it.
    // The null test must stay ahead of that read.
    if (!m_pPrevious || to >= 64 || IsPassMove(m_LastMove) || !(m_pPrevious->m_cFields[to] & FIGURE_BLACK))
        return false;
    if (KingDistance(to, BlackKingField()) > distance)
        return false;
    return !CanBlackCaptureOnField(FileOf(to), RankOf(to));
}

// Bits 0 and 1 hold the number of black figures hit. Then come pairs, file first and rank second:
// hit (0x4, 0x8), guarded by Black (0x10, 0x20), within two fields of the king (0x40, 0x80). One
// guarded knight on the file, far from the king, gives 0x15.
uint8_t TChessboard::GetRookLineAttackMask(int file, int rank) const
{
    if (!IsOnBoard(file, rank))
        return 0;
    const int field = FieldOf(file, rank);
    const int king = BlackKingField();
    int count = 0;
    uint8_t mask = 0;
    for (int d : STRAIGHT_DIRECTIONS) {
        const int line = (d == DIR_UP || d == DIR_DOWN) ? 0 : 1; // 0 the file, 1 the rank
        int s = field;
        for (int n = RAY_LENGTH[field][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            const uint8_t code = m_cFields[s];
            if (!code)
                continue;
            if ((code & FIGURE_WHITE) && (code & FIGURE_ROOK) && (code & FIGURE_TYPE_MASK) != FIGURE_KNIGHT)
                continue; // a White rook or queen stands in line behind the rook's way
            if ((code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) != FIGURE_KING) {
                ++count;
                mask |= static_cast<uint8_t>(0x4 << line);
                if (IsFieldAttackedByBlack(FileOf(s), RankOf(s)))
                    mask |= static_cast<uint8_t>(0x10 << line);
                if (KingDistance(s, king) <= 2)
                    mask |= static_cast<uint8_t>(0x40 << line);
            }
            // The black king, or a White figure other than a rook or queen, ends the line without
            // being counted.
            break;
        }
    }
    // Four hits are possible, and an uncapped 4 would set the file bit 0x4.
    return static_cast<uint8_t>(mask | std::min(count, 3));
}

bool TChessboard::HasBlockingPawnNextToBlackKing() const
{
    const int king = BlackKingField();
    // Black pawns move toward lower fields, so n - 8 is the field ahead, and a figure of either
    // colour there blocks. The bound keeps that index on the board.
    for (uint8_t n : KING_NEIGHBOURS[king])
        if (IsBlackPawnFigure(m_cFields[n]) && n >= 8 && m_cFields[n - 8])
            return true;
    return false;
}

bool TChessboard::HasKingSupportedPromotion() const
{
    // From rank 6 or 7 the White king touches the promotion field of a pawn on the next file: a
    // king on 52 with a pawn on 51 borders 59. That field must be empty and out of the black
    // king's reach.
    if (m_cWhiteKingRank < 6)
        return false;
    const int king = BlackKingField();
    for (int df = -1; df <= 1; df += 2) {
        const int file = m_cWhiteKingFile + df;
        if (file < 0 || file > 7 || m_cFields[FieldOf(file, 6)] != WHITE_PAWN)
            continue;
        const uint8_t promotion = FieldOf(file, 7);
        if (!m_cFields[promotion] && KingDistance(promotion, king) > 1)
            return true;
    }
    return false;
}
