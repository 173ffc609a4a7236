// White figures shut in by pawns (knight, rook, bishop, queen) or by their own stuck pawns (rook,
// bishop), bishops that reach the black king, the loose and strict tests that no black figure
// can move, and the single-queen mate position.
#include "analysis/analysis_guards.h"
#include "board/field_geometry.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// File and rank both run from 0 to 7, so this one test serves either coordinate.
bool IsEdge(int c) { return c == 0 || c == 7; }

// A black figure other than the king.
bool IsBlackWall(uint8_t code) { return (code & FIGURE_BLACK) && code != BLACK_KING; }

// A black pawn on (file, rank) may take on (file + fileStep, rank - 1) under its pins.
bool IsBlackPawnGuard(const TChessboard& board, int file, int rank, int fileStep)
{
    // The board test has to come first, because the callers pass a neighbouring file and FieldOf
    // would otherwise index outside the board. A pawn pinned against this particular capture does
    // not count as a guard.
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]) &&
           !IsBlackFigureHeldByPin(board, FieldOf(file, rank), FieldOf(file + fileStep, rank - 1));
}

// Some black pawn diagonally above the field may take on it (left first).
bool IsGuardedByBlackPawn(const TChessboard& board, int x, int y)
{
    // A guard would stand on rank y + 1. For y = 6 that is index 7, where no black pawn can stand,
    // and for y = 7 it is off the board, so both cases end here.
    if (board.m_cFigureCounts[COUNT_BLACK_PAWNS] == 0 || y >= 6)
        return false;
    return (x > 0 && IsBlackPawnGuard(board, x - 1, y + 1, 1)) || (x < 7 && IsBlackPawnGuard(board, x + 1, y + 1, -1));
}

// A White pawn on the field could neither step nor take: a black figure in front of it and none
// diagonally in front.
bool IsPawnStuckOnField(const uint8_t* fields, int file, int rank)
{
    // The first test keeps rank + 1 on the board for the lookups below. Only a black figure in
    // front counts: a pawn behind a White figure is not stuck by this rule, since that figure may
    // move off.
    if (rank >= 7 || !(fields[FieldOf(file, rank + 1)] & FIGURE_BLACK))
        return false;
    return !(file > 0 && (fields[FieldOf(file - 1, rank + 1)] & FIGURE_BLACK)) &&
           !(file < 7 && (fields[FieldOf(file + 1, rank + 1)] & FIGURE_BLACK));
}

// The wall of an imprisoned figure: its own stuck pawn, blocked or not.
bool IsOwnStuckPawn(const uint8_t* fields, int file, int rank)
{
    // IsWhitePawnFigure accepts every code of a White pawn, whereas IsStuckWhitePawn further down
    // compares with WHITE_PAWN alone. The two are not interchangeable.
    return IsWhitePawnFigure(fields[FieldOf(file, rank)]) && IsPawnStuckOnField(fields, file, rank);
}

// Bounds the recursion of the bishop walk. At the limit the walk answers "not shut in", so a
// cut-off search can never report a bishop as trapped.
constexpr int TRAPPED_DEPTH_LIMIT = 16;

// The line from a white line figure to the black king, when the figure moves along it.
struct TAimLine {
    bool bAims = false;
    bool bDiagonal = false;
    int king = 0;
    int df = 0; // king's file less the figure's
    int dr = 0; // king's rank less the figure's
    // Field-index step from the figure toward the king; it stays 0 unless bAims is set, so loops
    // that add it must test bAims first.
    int step = 0;
};

TAimLine WhiteAimLine(const TChessboard& board, int field)
{
    TAimLine line;
    line.king = board.BlackKingField();
    line.df = FileOf(line.king) - FileOf(field);
    line.dr = RankOf(line.king) - RankOf(field);
    const int df = line.df, dr = line.dr;
    // A line exists only along a file, a rank or a true diagonal. Sharing the king's own field
    // gives no line either.
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)))
        return line;
    line.bDiagonal = df != 0 && dr != 0;
    // Both bits of the mask must be present in the figure's code, so a rook standing on the king's
    // diagonal or a bishop on his file is turned away.
    const uint8_t kind = line.bDiagonal ? 0x44 : 0x48;
    if ((board.m_cFields[field] & kind) != kind)
        return line;
    // From a4 to a king on e8, df = 4 and dr = 4 give 1 + 8 = 9, and the walk visits 24, 33, 42,
    // 51 and 60.
    line.step = ((df > 0) - (df < 0)) + 8 * ((dr > 0) - (dr < 0));
    line.bAims = true;
    return line;
}

} // namespace

// Trapped means that every jump lands on a field blocked by the pawn test. What stands on the
// target is not looked at here, and one unblocked target settles the answer.
bool TChessboard::IsWhiteKnightTrapped(uint8_t field)
{
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
    for (int i = 0; i < jumps.m_cCount; ++i) {
        // The sum is used without a board test, so the offset table may list for each field only
        // the jumps that stay on the board.
        const int t = field + jumps.m_cOffsets[i];
        if (!TestWhitePawnBlockField(FileOf(t), RankOf(t)))
            return false;
    }
    return true;
}

namespace {

// ESCAPE settles the whole question: the rook gets out. END closes the current direction only. ON
// means the rook finds no refuge on this field but the walk goes on to the next one.
enum class TRookWay { ESCAPE, END, ON };

// A usable field on the rook's line: Black figures that may be taken, pawn guards under pins,
// the walk on past guarded fields and the White-king exception.
TRookWay JudgeUsableRookField(TChessboard& board, int x, int y)
{
    const int n = FieldOf(x, y);
    const uint8_t code = board.m_cFields[n];
    // A White figure on the line is treated like an empty field, so it does not close the
    // direction by itself.
    bool bGuardTest = code == 0 || (code & FIGURE_WHITE);
    if (IsBlackPawnFigure(code)) {
        if (IsGuardedByBlackPawn(board, x, y))
            return TRookWay::END;
        uint8_t other;
        uint8_t capturers[32];
        bool bTakeable;
        // In this case the pawn may be taken if the black king is not next to it, or White attacks
        // the field, and no black figure is found covering it.
        if (board.m_cBlackKingCheck < 0 || board.m_cBlackKingCheck == n)
            bTakeable = (KingDistance(board.BlackKingField(), n) > 1 || board.IsFieldAttackedByWhite(x, y)) &&
                        !board.FindBlackAttackerOfField(x, y, &other);
        else
            bTakeable = KingDistance(board.BlackKingField(), n) > 1 || [&] {
                // The king's field is emptied for the scan, so a White line figure standing behind
                // him also counts as reaching the pawn. This runs only when the king is next to
                // the pawn, and the lambda's scope keeps the change away from the later tests.
                TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
                return board.IsFieldAttackedByWhiteByScan(x, y);
            }();
        // A second legal White attacker is enough even when the tests above fail, because it can
        // retake. The list is built only if they did fail.
        bTakeable = bTakeable || board.ListWhiteAttackersOfFieldLegal(x, y, capturers) > 1;
        if (!bTakeable)
            return TRookWay::END;
        bGuardTest = true;
    } else if (code == BLACK_BISHOP || code == BLACK_KNIGHT) {
        // A bishop or knight covered by a pawn closes the direction. A covered rook or queen does
        // not: it falls to the next branch and goes through the guard test like an empty field.
        if (IsGuardedByBlackPawn(board, x, y))
            return TRookWay::END;
        bGuardTest = true;
    } else if (code & FIGURE_BLACK) {
        bGuardTest = true;
    }
    if (!bGuardTest)
        return TRookWay::END;
    // The guard test of a usable field.
    auto unguarded = [&]() {
        // The White king on the 1st rank behind a defended, unattacked black pawn holds.
        uint8_t attacker;
        // With the White king on e1 and a black pawn on e2 that is covered by a figure other than
        // the black king and attacked by no White one, the direction ends at e1 and is no escape.
        if (code == WHITE_KING && y == 0 && IsBlackPawnFigure(board.m_cFields[FieldOf(x, 1)]) &&
            board.IsFieldAttackedByBlackExceptKing(x, 1) && !board.FindWhiteAttackerOfField(x, 1, &attacker))
            return TRookWay::END;
        return TRookWay::ESCAPE;
    };
    if (!IsGuardedByBlackPawn(board, x, y))
        return unguarded();
    const uint8_t* f = board.m_cFields;
    const bool bBothPawns = x > 0 && x < 7 && y < 7 && IsBlackPawnFigure(f[FieldOf(x - 1, y + 1)]) &&
                            IsBlackPawnFigure(f[FieldOf(x + 1, y + 1)]);
    const bool bLeftHeld = x > 0 && y < 7 && IsBlackPawnFigure(f[FieldOf(x - 1, y + 1)]) && board.TestBlackPawnsAroundField(x - 1, y + 1);
    const bool bRightHeld = x < 7 && y < 7 && IsBlackPawnFigure(f[FieldOf(x + 1, y + 1)]) && board.TestBlackPawnsAroundField(x + 1, y + 1);
    // For a guarded d4, black pawns on both c5 and e5 give ON, as does one of them for which
    // TestBlackPawnsAroundField holds. A single guard without that property falls through and the
    // field counts as a way out. ON is returned whatever stands on the field, so the callers also
    // walk past figures.
    if (bBothPawns || bLeftHeld || bRightHeld)
        return TRookWay::ON;
    return unguarded();
}

constexpr int ROOK_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

} // namespace

// Each direction is walked until it closes, and the first escape in any of them answers false.
// Fields that pass the pawn-block test are left to JudgeUsableRookField; blocked ones are handled
// here.
bool TChessboard::IsWhiteRookTrapped(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    for (const auto& step : ROOK_STEPS) {
        int x = file + step[0], y = rank + step[1];
        while (IsOnBoard(x, y)) {
            const uint8_t code = m_cFields[FieldOf(x, y)];
            if (TestWhitePawnBlockField(x, y)) {
                // An unusable field: only a walk over empty fields beyond it can get out.
                if (code != 0)
                    break;
                bool bEnds = false;
                for (;;) {
                    x += step[0];
                    y += step[1];
                    if (!IsOnBoard(x, y)) {
                        bEnds = true;
                        break;
                    }
                    const uint8_t c = m_cFields[FieldOf(x, y)];
                    const bool bUsable = !TestWhitePawnBlockField(x, y);
                    // Beyond a blocked empty field the pawn guards are no longer weighed: an
                    // unblocked field that is empty or holds a black figure is already a way out.
                    // A White figure there counts as one only if TestBlackPawnInFrontOfField holds
                    // for its field.
                    if ((bUsable && (c == 0 || (c & FIGURE_BLACK))) ||
                        ((c & FIGURE_WHITE) && TestBlackPawnInFrontOfField(x, y)))
                        return false;
                    if (c != 0) {
                        bEnds = true;
                        break;
                    }
                }
                if (bEnds)
                    break;
                continue;
            }
            const TRookWay way = JudgeUsableRookField(*this, x, y);
            if (way == TRookWay::ESCAPE)
                return false;
            if (way == TRookWay::END)
                break;
            x += step[0];
            y += step[1];
        }
    }
    return true;
}

// Stricter than IsWhiteRookTrapped: the only walls are White's own stuck pawns. A field that is
// merely blocked for White is judged like any other, so it may let the rook out.
bool TChessboard::IsWhiteRookImprisoned(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    for (const auto& step : ROOK_STEPS) {
        int x = file + step[0], y = rank + step[1];
        while (IsOnBoard(x, y) && !IsOwnStuckPawn(m_cFields, x, y)) {
            const TRookWay way = JudgeUsableRookField(*this, x, y);
            if (way == TRookWay::ESCAPE)
                return false;
            if (way == TRookWay::END)
                break;
            x += step[0];
            y += step[1];
        }
    }
    return true;
}

bool IsStuckWhitePawn(const uint8_t* fields, int file, int rank)
{
    return fields[FieldOf(file, rank)] == WHITE_PAWN && IsPawnStuckOnField(fields, file, rank);
}

namespace {

// The bishop's walk over its diagonal neighbours: each must be a wall, or an edge field whose
// bounce field is an edge field too, from which the bishop (moved there for the test) is shut in
// again; a corner is not followed. bStuckPawnWalls picks the walls: the bishop's own stuck pawns
// (imprisoned), or every field a White pawn blocks (trapped), where the walk goes on over an
// empty blocked field and gets out at the first field beyond that is not.
template <bool bStuckPawnWalls>
bool IsWhiteBishopShutInAt(TChessboard& board, uint8_t field, int depth)
{
    auto isWall = [&board](int x, int y) {
        if constexpr (bStuckPawnWalls)
            return IsOwnStuckPawn(board.m_cFields, x, y);
        else
            return board.TestWhitePawnBlockField(x, y);
    };
    const int file = FileOf(field), rank = RankOf(field);
    for (int sf = -1; sf <= 1; sf += 2)
        for (int sr = -1; sr <= 1; sr += 2) {
            const int nf = file + sf, nr = rank + sr;
            if (!IsOnBoard(nf, nr))
                continue;
            const uint8_t n = static_cast<uint8_t>(FieldOf(nf, nr));
            if (isWall(nf, nr)) {
                if constexpr (!bStuckPawnWalls) {
                    // A figure on a blocked neighbour closes this diagonal; only an empty one can
                    // be crossed.
                    if (board.m_cFields[n] != 0)
                        continue;
                    int x = nf, y = nr;
                    for (;;) {
                        x += sf;
                        y += sr;
                        if (!IsOnBoard(x, y))
                            break;
                        const uint8_t c = board.m_cFields[FieldOf(x, y)];
                        // A White figure beyond closes the way unless TestBlackPawnInFrontOfField
                        // holds for it. Any figure that does not let the bishop out ends the walk
                        // on this diagonal.
                        const bool bBlocked = board.TestWhitePawnBlockField(x, y) ||
                                              ((c & FIGURE_WHITE) && !board.TestBlackPawnInFrontOfField(x, y));
                        if (!bBlocked)
                            return false;
                        if (c != 0)
                            break;
                    }
                }
                continue;
            }
            const bool bEdgeFile = IsEdge(nf), bEdgeRank = IsEdge(nr);
            // An inner neighbour that is no wall proves the bishop is free, whatever stands on it.
            if (!bEdgeFile && !bEdgeRank)
                return false;
            if (bEdgeFile && bEdgeRank)
                continue; // from a corner the only way leads back
            // Bounce off the edge.
            const int ef = bEdgeRank ? nf + sf : file;
            const int er = bEdgeRank ? rank : nr + sr;
            if (!IsOnBoard(ef, er) || isWall(ef, er))
                continue;
            if (!IsEdge(ef) && !IsEdge(er))
                return false;
            if (depth >= TRAPPED_DEPTH_LIMIT)
                return false; // too deep to judge: not shut in
            bool bShutInThere;
            {
                // The bishop is really moved on the board, since the wall tests read it. Both
                // fields are lifted before placing, so the target is empty when the bishop
                // arrives, and the block ends before the result is used so that the other
                // diagonals see the old position.
                TPositionRestore restore(board);
                board.LiftFigure(field);
                if (board.m_cFields[n])
                    board.LiftFigure(n);
                board.PlaceFigure(n, WHITE_BISHOP);
                bShutInThere = IsWhiteBishopShutInAt<bStuckPawnWalls>(board, n, depth + 1);
            }
            if (!bShutInThere)
                return false;
        }
    return true;
}

} // namespace

// Not const, because the walk may move the bishop on this very board while it tests an edge field.
bool TChessboard::IsWhiteBishopTrapped(uint8_t field)
{
    return IsWhiteBishopShutInAt<false>(*this, field, 0);
}

bool TChessboard::IsWhiteBishopImprisoned(uint8_t field)
{
    return IsWhiteBishopShutInAt<true>(*this, field, 0);
}

// Also answers for a black bishop: any code other than WHITE_BISHOP is handled as Black, with
// Black's own figures and pins.
bool TChessboard::CanWhiteBishopApproachBlackKing(uint8_t field) const
{
    const bool bWhite = m_cFields[field] == WHITE_BISHOP;
    const uint8_t own = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const int file = FileOf(field), rank = RankOf(field);
    for (int sf = -1; sf <= 1; sf += 2)
        for (int sr = -1; sr <= 1; sr += 2) {
            const int nf = file + sf, nr = rank + sr;
            if (!IsOnBoard(nf, nr))
                continue;
            const int n = FieldOf(nf, nr);
            // A diagonal neighbour that touches the king is accepted at once, without regard to
            // what stands on it or to pins. Those are weighed only for the inner fields below.
            if (KingDistance(n, BlackKingField()) == 1)
                return true;
            if (EDGE_DISTANCE[nf] > 1 && EDGE_DISTANCE[nr] > 1 && !(m_cFields[n] & own)) {
                const bool bHeld = bWhite ? IsWhiteFigureHeldByPin(*this, field, n) : IsBlackFigureHeldByPin(*this, field, n);
                if (!bHeld)
                    return true;
            }
        }
    return false;
}

bool IsFieldWithinBox3OrNext(const uint8_t fields[64], uint8_t field, uint8_t centre)
{
    const int cx = FileOf(centre), cy = RankOf(centre);
    // The box reaches three fields each way and is clipped at the board's edge: a centre on a1
    // gives files 0 to 3 and ranks 0 to 3, one on d4 gives 0 to 6 for both.
    const int lc = std::max(cx - 3, 0), rc = std::min(cx + 3, 7), br = std::max(cy - 3, 0), tr = std::min(cy + 3, 7);
    const int x = FileOf(field), y = RankOf(field);
    if (x >= lc && x <= rc && y >= br && y <= tr)
        return true;
    const int outFiles = x < lc ? lc - x : (x > rc ? x - rc : 0);
    const int outRanks = y < br ? br - y : (y > tr ? y - tr : 0);
    const int r = std::max(outFiles, outRanks);
    if (r <= 1)
        return true;
    // The slide stops one field short of the box. For centre a1 and field h5 the field lies 4
    // files and 1 rank outside, so r = 4, and 3 steps toward a1 end on e2, next to the box.
    const uint8_t s = static_cast<uint8_t>(r - 1);
    auto slide = [&](int dx, int dy) {
        if (dx > 0)
            return dy > 0 ? AreDiagonalFieldsEmptyTowardH8(fields, x, y, s) : AreDiagonalFieldsEmptyTowardH1(fields, x, y, s);
        return dy > 0 ? AreDiagonalFieldsEmptyTowardA8(fields, x, y, s) : AreDiagonalFieldsEmptyTowardA1(fields, x, y, s);
    };
    // Compares the distances to two box sides. If they differ by more than 3, the diagonal is
    // taken to miss the box. For h5 above, b = 4 and w = 1 differ by 3, which still passes.
    auto far = [](int k) { return std::abs(k) > 3; };
    const int u = std::abs(y - br), v = std::abs(x - lc), w = std::abs(y - tr), b = std::abs(x - rc);
    // The field lies straight below or above the box, so both diagonals leading toward it are
    // tried. With a corner centre such as a1 this would need 1 < x < 2, so the side cases below
    // decide.
    if (x > lc + 1 && x < rc - 1) {
        if (y < tr - 1)
            return (!far(b - u) && slide(1, 1)) || (!far(v - u) && slide(-1, 1));
        if (!far(b - w) && slide(1, -1))
            return true;
        return !far(v - w) && slide(-1, -1);
    }
    // Right side of the box, so both slides go left. Near the bottom or top only the diagonal
    // turning inward is tried, in between both are. The lines after this block mirror it for the
    // left side.
    if (x > lc + 1) {
        if (y <= br + 1)
            return !far(b - u) && slide(-1, 1);
        if (y >= tr - 1)
            return !far(b - w) && slide(-1, -1);
        if (!far(b - w) && slide(-1, 1))
            return true;
        return !far(b - u) && slide(-1, -1);
    }
    if (y <= br + 1)
        return !far(v - u) && slide(1, 1);
    if (y >= tr - 1)
        return !far(v - w) && slide(1, -1);
    if (!far(v - w) && slide(1, 1))
        return true;
    return !far(v - u) && slide(1, -1);
}

// Covers all eight directions, as a queen needs. An open inner neighbour answers false, an open
// corner is passed over, and an open field on one edge depends on the field one bounce further.
bool TChessboard::AreAllLinesFromFieldClosed(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
        const int nf = FileOf(neighbour), nr = RankOf(neighbour), sf = nf - file, sr = nr - rank;
        if (!TestWhitePawnBlockField(nf, nr)) {
            const bool bEdgeFile = IsEdge(nf), bEdgeRank = IsEdge(nr);
            if (!bEdgeFile && !bEdgeRank)
                return false;
            if (bEdgeFile && bEdgeRank)
                continue;
            // On one edge: one step on along the free coordinate, one step back along the edge one.
            const int f2 = bEdgeFile ? nf - sf : nf + sf;
            // From d2 by way of c1 this gives b2. Straight down by way of d1 it gives d2 itself,
            // so the starting field must then be blocked too.
            const int r2 = bEdgeFile ? nr + sr : nr - sr;
            if (!IsOnBoard(f2, r2) || !TestWhitePawnBlockField(f2, r2))
                return false;
            continue;
        }
        int x = nf, y = nr;
        // A blocked neighbour that is occupied closes the line at once. Over empty fields the walk
        // goes on, and an open field further along answers false unless a White figure without a
        // black pawn in front holds it.
        while (m_cFields[FieldOf(x, y)] == 0) {
            x += sf;
            y += sr;
            if (!IsOnBoard(x, y))
                break;
            if (!TestWhitePawnBlockField(x, y) &&
                !((m_cFields[FieldOf(x, y)] & FIGURE_WHITE) && !TestBlackPawnInFrontOfField(x, y)))
                return false;
        }
    }
    return true;
}

// True when exactly one figure stands between the slider and the black king. It may be of either
// colour, but not a black one that moves along this same line.
bool TChessboard::DoesWhiteSliderAimThroughOneFigure(uint8_t field) const
{
    const TAimLine line = WhiteAimLine(*this, field);
    if (!line.bAims)
        return false;
    const int king = line.king, step = line.step;
    int x = field + step;
    while (x != king && m_cFields[x] == 0)
        x += step;
    // Nothing stands in between, so the king is attacked directly, which is a different case from
    // the one asked for.
    if (x == king)
        return false;
    const uint8_t blackKind = line.bDiagonal ? 0x84 : 0x88;
    if ((m_cFields[x] & blackKind) == blackKind)
        return false;
    for (int s = x + step; s != king; s += step)
        if (m_cFields[s])
            return false;
    return true;
}

// Unlike the test above, this one allows several figures in between, but all must be black and
// none may move along the line itself.
bool TChessboard::IsLineFigureAimedAtBlackKing(uint8_t field) const
{
    const TAimLine line = WhiteAimLine(*this, field);
    if (!line.bAims)
        return false;
    const bool bDiagonal = line.bDiagonal;
    const int king = line.king, df = line.df, dr = line.dr, step = line.step;
    const uint8_t blackKind = bDiagonal ? 0x84 : 0x88;
    int blockers = 0;
    for (int x = field + step; x != king; x += step) {
        const uint8_t b = m_cFields[x];
        if (b == 0)
            continue;
        if (!(b & FIGURE_BLACK) || (b & blackKind) == blackKind)
            return false;
        if (IsBlackPawnFigure(b)) {
            // A pawn leaves a file by its step, a diagonal only by taking the figure next to it.
            if (!bDiagonal && df == 0 && IsBlackPawnFreeToStep(b) && x >= 8 && m_cFields[x - 8] == 0)
                return false;
            // Only a pawn right next to the figure and above it can take it: with a bishop on c5
            // and the king on f8, a pawn on d6 makes the answer false.
            if (bDiagonal && x - step == field && dr > 0)
                return false;
        }
        ++blockers;
    }
    // A clear line to the king gives false; at least one black figure must be in between.
    return blockers > 0;
}

// The strict test: it looks at fields, not at legal moves, so a pinned figure with an open
// neighbour still counts as movable. The black king is neither examined nor accepted as a wall,
// since he may step away.
bool TChessboard::AreBlackFiguresImmovable()
{
    static constexpr int ORTHOGONAL[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int DIAGONAL[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto walled = [&](int file, int rank, const int(&steps)[4][2]) {
        for (const auto& step : steps) {
            const int f = file + step[0], r = rank + step[1];
            // The board's edge counts as a wall, but a White figure does not, as it could be taken
            // or move off.
            if (IsOnBoard(f, r) && !IsBlackWall(m_cFields[FieldOf(f, r)]))
                return false;
        }
        return true;
    };
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING)
            continue;
        const int file = FileOf(s), rank = RankOf(s);
        switch (code & FIGURE_TYPE_MASK) {
        case FIGURE_PAWN:
            // Follows the pawn down its file and looks at the captures from every field it could
            // reach. A pawn on d5 above a black pawn on d3 is checked against c4, e4, c3 and e3
            // before the walk stops.
            for (int r = rank - 1;; --r) {
                if (r < 0)
                    return false; // the pawn runs through
                for (int side = -1; side <= 1; side += 2) {
                    const int f = file + side;
                    if (!IsOnBoard(f, r))
                        continue;
                    const uint8_t c = m_cFields[FieldOf(f, r)];
                    if ((c & FIGURE_WHITE) && c != WHITE_KING && !IsBlackPawnStuck(static_cast<int8_t>(f), static_cast<int8_t>(r)))
                        return false;
                }
                const uint8_t front = m_cFields[FieldOf(file, r)];
                // Tested after the side fields, because a pawn halted by this figure can still
                // take beside it. Any other White figure in front does not stop the walk.
                if (IsBlackWall(front) || front == WHITE_KING)
                    break;
            }
            break;
        case FIGURE_BISHOP:
            if (!walled(file, rank, DIAGONAL))
                return false;
            break;
        case FIGURE_ROOK:
            if (!walled(file, rank, ORTHOGONAL))
                return false;
            break;
        case FIGURE_QUEEN:
            if (!walled(file, rank, DIAGONAL) || !walled(file, rank, ORTHOGONAL))
                return false;
            break;
        case FIGURE_KNIGHT: {
            const TKnightOffsets& jumps = KNIGHT_OFFSETS[s];
            for (int i = 0; i < jumps.m_cCount; ++i)
                if (!IsBlackWall(m_cFields[s + jumps.m_cOffsets[i]]))
                    return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Both sides are tested with White's only queen lifted off the board, so the answer is about
// whether all the other figures are stuck.
bool TChessboard::IsSingleQueenMatePosition(bool bStrict)
{
    const uint8_t* n = m_cFigureCounts;
    if (m_shPliesLeft < 8 || n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] < 2 ||
        n[COUNT_WHITE_QUEENS] != 1)
        return false;
    uint8_t queen = NO_FIELD;
    for (uint8_t s = 0; s < 64 && queen == NO_FIELD; ++s)
        if (m_cFields[s] == WHITE_QUEEN)
            queen = s;
    // Guards against figure counts that disagree with the board; without it NO_FIELD would be
    // passed on as a field.
    if (queen == NO_FIELD)
        return false;
    // Must come before the lift, so that every return below puts the queen back.
    TPositionRestore restore(*this);
    LiftFigure(queen);
    TSmallFieldSet queens;
    queens.Clear();
    // The strict form demands that black figures be walled in; the loose one leaves the judgement
    // to AreBlackFiguresBlocked, which needs the cleared set. White is examined only if Black
    // passes.
    const bool bBlack = bStrict ? AreBlackFiguresImmovable() : AreBlackFiguresBlocked(queens);
    return bBlack && AreWhiteFiguresBlockedByBlackPawns();
}

// Lists fields in rising order and returns their number. With a null out it only counts; otherwise
// out must have room for every trapped figure. Pawns and the king are never listed.
uint8_t TChessboard::ListTrappedWhiteFigures(uint8_t* out)
{
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t field = static_cast<uint8_t>(s);
        bool bTrapped;
        switch (m_cFields[s]) {
        case WHITE_BISHOP: bTrapped = IsWhiteBishopTrapped(field); break;
        case WHITE_ROOK: bTrapped = IsWhiteRookTrapped(field); break;
        case WHITE_QUEEN: bTrapped = AreAllLinesFromFieldClosed(field); break;
        case WHITE_KNIGHT: bTrapped = IsWhiteKnightTrapped(field); break;
        default: bTrapped = false; break;
        }
        if (!bTrapped)
            continue;
        if (out)
            out[count] = field;
        ++count;
    }
    return count;
}

// Entries of 64 or more are skipped, so a list may hold markers for "no field". An empty list
// gives false.
bool IsBlackRookOrQueenOnFields(const TChessboard& board, uint8_t count, const uint8_t* fields)
{
    for (int i = 0; i < count; ++i)
        if (fields[i] < 64 && (board.m_cFields[fields[i]] == BLACK_ROOK || board.m_cFields[fields[i]] == BLACK_QUEEN))
            return true;
    return false;
}
