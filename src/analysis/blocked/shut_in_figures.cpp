// Shut-in black line figures: a black bishop, rook or queen that cannot leave its corner of the
// board without being won and cannot take a White figure of value. The escape set collects the
// White figures that keep it shut in; the counter measures its room.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

constexpr int ORTHOGONAL[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int DIAGONAL[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// A White figure that frees the black figure when taken: rooks and queens, or any piece.
bool IsCaptureTarget(uint8_t code, bool bAnyTarget)
{
    if (!(code & FIGURE_WHITE))
        return false;
    // Rook and queen share all bits of the rook's code, so one masked comparison covers both. The
    // White bit was tested first, so black figures and empty fields cannot get this far.
    return bAnyTarget ? code >= WHITE_BISHOP : (code & WHITE_ROOK) == WHITE_ROOK;
}

// A wall of the wrappers: a black figure other than the king (the king too with bAllowKing).
bool IsWall(uint8_t code, bool bAllowKing)
{
    return (code & FIGURE_BLACK) && (code != BLACK_KING || bAllowKing);
}

} // namespace

// Looks for a way on along the diagonals of (file, rank) for a figure that really stands on
// (figureFile, figureRank). The two differ when a caller asks what the figure could do after a
// first step.
bool TChessboard::HasBlackFigureDiagonalEscape(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank,
                                               uint8_t bAnyTarget, TSmallFieldSet& escape) const
{
    const int figure = FieldOf(figureFile, figureRank);
    int singlyGuarded = 0;
    for (const auto& step : DIAGONAL) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const int s = FieldOf(f, r);
            const uint8_t code = m_cFields[s];
            if (code & FIGURE_BLACK)
                break;
            // Empty fields next to the figure's real place are no progress; the mobility tests
            // judge those themselves.
            if (code == 0 && KingDistance(s, figure) <= 1)
                continue;
            if (IsCaptureTarget(code, bAnyTarget))
                return true;
            uint8_t single = 0;
            if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), figureFile, figureRank, single, escape))
                return true;
            // The tally runs over all four diagonals together, so three weakly held fields on
            // different lines add up.
            singlyGuarded += single != 0;
            if (code)
                break;
        }
    }
    // One White guard cannot hold three such fields.
    return singlyGuarded >= 3;
}

// True means shut in. Then `counter` is 1 plus the neighbouring fields the bishop may use, at most
// 5; two such fields without a way on give 3. After a false result it holds a partial count.
bool TChessboard::TestBlackBishopMobility(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAnyTarget) const
{
    counter = 1;
    if (HasBlackFigureDiagonalEscape(file, rank, file, rank, bAnyTarget, escape))
        return false;
    const int field = FieldOf(file, rank);
    for (const auto& step : DIAGONAL) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const int s = FieldOf(f, r);
            // A pin that forbids this field ends the whole direction, before a capture further
            // along it could count.
            if (IsBlackFigureHeldByPin(*this, field, s))
                break;
            const uint8_t code = m_cFields[s];
            if ((code & FIGURE_WHITE) && code >= WHITE_BISHOP)
                return false;
            if (code & FIGURE_BLACK)
                break;
            uint8_t single = 0;
            if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, single, escape)) {
                ++counter;
                // A usable field more than one step away frees the bishop at once. A neighbouring
                // one does so only if its own diagonals lead on.
                if (KingDistance(s, field) > 1 ||
                    HasBlackFigureDiagonalEscape(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, bAnyTarget, escape))
                    return false;
            }
            if (code)
                break;
        }
    }
    return true;
}

// Follows the bishop's scheme with a second walk from each usable field. True means shut in, and
// `counter` is 1 plus the usable fields met.
bool TChessboard::TestBlackRookMobility(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape) const
{
    counter = 1;
    if (CanWhiteFigureControlFieldLines(file, rank, file, rank, 1, escape))
        return false;
    const int field = FieldOf(file, rank);
    // The two file directions first, then the rank.
    constexpr int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : steps) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const int s = FieldOf(f, r);
            if (IsBlackFigureHeldByPin(*this, field, s))
                break;
            const uint8_t code = m_cFields[s];
            if ((code & FIGURE_WHITE) && code >= WHITE_BISHOP)
                return false;
            if (code & FIGURE_BLACK)
                break;
            uint8_t single = 0;
            if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, single, escape)) {
                ++counter;
                // A safe field frees the rook only by a second step from it.
                for (const auto& second : ORTHOGONAL) {
                    for (int g = f + second[0], q = r + second[1]; IsOnBoard(g, q); g += second[0], q += second[1]) {
                        const int t = FieldOf(g, q);
                        // The second walk stops where it comes back to the rook. Empty neighbours
                        // of the rook are skipped below, so shuffling around its corner does not
                        // count as escaping.
                        if (t == field)
                            break;
                        const uint8_t there = m_cFields[t];
                        if (there & FIGURE_BLACK)
                            break;
                        if ((there & WHITE_ROOK) == WHITE_ROOK && (there & FIGURE_WHITE))
                            return false;
                        if (there == 0 && KingDistance(t, field) <= 1)
                            continue;
                        uint8_t flag = 0;
                        // With a rook on a8 and a7 and a6 both empty and usable, a7 raises the
                        // counter to 2, then the walk on from a7 reaches a6, two fields from the
                        // rook, and the answer is false.
                        if (TestWhitePawnCaptureBetween(static_cast<int8_t>(g), static_cast<int8_t>(q), file, rank, flag, escape))
                            return false;
                        if (there)
                            break;
                    }
                }
            }
            if (code)
                break;
        }
    }
    return true;
}

// True means shut in. `visited` receives the queen's own field and the fields she may step to. The
// field must hold a black queen: the mate trial below puts one back there without looking, and it
// is also the reason why this test is not const.
bool TChessboard::TestBlackQueenMobility(int8_t file, int8_t rank, TSmallFieldSet& visited, TSmallFieldSet& escape)
{
    const int field = FieldOf(file, rank);
    visited.Add(static_cast<uint8_t>(field));
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            bool bFirst = true;
            for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
                const int s = FieldOf(f, r);
                if (IsBlackFigureHeldByPin(*this, field, s))
                    break;
                const uint8_t code = m_cFields[s];
                if ((code & FIGURE_WHITE) && (code & WHITE_ROOK) == WHITE_ROOK)
                    return false;
                if (code & FIGURE_WHITE) {
                    // Another black figure worth less than the queen may take it instead.
                    uint8_t black[32];
                    const uint8_t n = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, black);
                    // The comparison with 9 keeps the queen's own attack from counting. Entries of
                    // 64 and above carry flags and are ignored.
                    int cheapest = -1;
                    for (int i = 0; i < n; ++i)
                        if (black[i] < 64 && (cheapest < 0 || ValueOf(m_cFields[black[i]]) < ValueOf(m_cFields[cheapest])))
                            cheapest = black[i];
                    if (cheapest >= 0 && ValueOf(m_cFields[cheapest]) < 9)
                        return false;
                }
                if (code & FIGURE_BLACK)
                    break;
                uint8_t single = 0;
                if (!TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, single, escape)) {
                    if (code)
                        break;
                    // An unusable empty field does not stop the queen, but what lies behind it is
                    // no longer a first step.
                    bFirst = false;
                    continue;
                }
                bool bCounts = true;
                // The trial is limited to a queen beside her king, where stepping away may uncover
                // a mate, and to a White king not in check, as White must be free to choose the
                // mating move.
                if (code == 0 && IsWhiteToMove() && KingDistance(field, BlackKingField()) == 1 && m_cWhiteKingCheck == -1) {
                    // The queen there for a moment: does White then mate at once?
                    TChessboard& board = *this;
                    // The field array alone is changed; the figure counts still fit because the
                    // queen merely changes place. Both fields have to be restored before the walk
                    // goes on, since later tests read the same array.
                    board.m_cFields[field] = 0;
                    board.m_cFields[s] = BLACK_QUEEN;
                    // If the queen gives check from the new field, White has to answer it, so the
                    // mate test is skipped and the field counts.
                    const bool bMated = !IsFieldAttackedByBlackExceptKing(m_cWhiteKingFile, m_cWhiteKingRank) && HasWhiteMateInOne();
                    board.m_cFields[s] = 0;
                    board.m_cFields[field] = BLACK_QUEEN;
                    bCounts = !bMated;
                }
                if (bCounts) {
                    visited.Add(static_cast<uint8_t>(s));
                    // A usable field beyond the first one frees the queen straight away. A first
                    // field needs a further way along its lines or diagonals.
                    if (!bFirst)
                        return false;
                    if (CanWhiteFigureControlFieldLines(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, 0, escape) ||
                        HasBlackFigureDiagonalEscape(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, 0, escape))
                        return false;
                }
                bFirst = false;
                if (code)
                    break;
            }
        }
    return true;
}

// Black neighbours and the board edge settle the matter cheaply: a rook on a8 with black figures
// on a7 and b8 is immobile and `counter` stays 1. At the first open neighbour a shallow call
// answers false, while a deep one hands over to the full test.
bool TChessboard::IsBlackRookImmobile(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAllowKing,
                                      uint8_t bDeep) const
{
    counter = 1;
    for (const auto& step : ORTHOGONAL) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r) || IsWall(m_cFields[FieldOf(f, r)], bAllowKing))
            continue;
        if (!bDeep || !TestBlackRookMobility(file, rank, counter, escape))
            return false;
        // The full test depends on the board alone: once passed it holds for every neighbour.
        return true;
    }
    return true;
}

bool TChessboard::IsBlackBishopImmobile(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAllowKing,
                                        uint8_t bPawnsOpen, uint8_t bDeep, uint8_t bAnyTarget) const
{
    counter = 1;
    // The buffer serves two attacker lists in turn. The first is reduced to a flag before the
    // second overwrites it.
    uint8_t list[32];
    for (const auto& step : DIAGONAL) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t code = m_cFields[FieldOf(f, r)];
        bool bWall = IsWall(code, bAllowKing);
        if (!bWall && !bPawnsOpen && IsWhitePawnFigure(code)) {
            // A White pawn Black cannot win is a wall too.
            const bool bFewAttackers = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, list) <= 2;
            // Blocked pawns too: they still take and guard.
            const bool bNoPawnAbove = r < 6 && !((f > 0 && IsBlackPawnFigure(m_cFields[FieldOf(f - 1, r + 1)])) ||
                                                 (f < 7 && IsBlackPawnFigure(m_cFields[FieldOf(f + 1, r + 1)])));
            bool bCovered = r > 0 && ((f > 0 && IsWhitePawnFigure(m_cFields[FieldOf(f - 1, r - 1)])) ||
                                      (f < 7 && IsWhitePawnFigure(m_cFields[FieldOf(f + 1, r - 1)])));
            if (!bCovered) {
                const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, list);
                // Without a covering pawn, two White attackers of the field suffice, or a single
                // one that Black does not attack. The mask removes the flags from its field
                // number.
                bCovered = n >= 2 || (n == 1 && !IsFieldAttackedByBlack(FileOf(list[0] & 63), RankOf(list[0] & 63)));
            }
            bWall = bFewAttackers && bNoPawnAbove && bCovered;
        }
        if (bWall)
            continue;
        if (!bDeep || !TestBlackBishopMobility(file, rank, counter, escape, bAnyTarget))
            return false;
        return true;
    }
    return true;
}

bool TChessboard::IsBlackQueenImmobile(int8_t file, int8_t rank, TSmallFieldSet& visited, TSmallFieldSet& escape, uint8_t bAllowKing,
                                       uint8_t bDeep)
{
    // The queen's own field is entered even if she turns out to be walled in, so the caller's set
    // is never empty afterwards.
    visited.Add(FieldOf(file, rank));
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(file, rank)]) {
        if (IsWall(m_cFields[neighbour], bAllowKing))
            continue;
        if (!bDeep || !TestBlackQueenMobility(file, rank, visited, escape))
            return false;
        return true;
    }
    return true;
}

// Picks the test for the figure on the field, which must be below 64, and answers true if it is
// immobile. White figures, empty fields, black pawns and the black king give false. The room
// counter and the sets are scratch data that the caller does not see.
bool TChessboard::TestBlackFigureMobility(uint8_t field, uint8_t bAllowKing, uint8_t bDeep)
{
    TSmallFieldSet visited, escape;
    visited.Clear();
    escape.Clear();
    uint8_t counter = 0;
    const int8_t file = static_cast<int8_t>(FileOf(field)), rank = static_cast<int8_t>(RankOf(field));
    switch (m_cFields[field]) {
    case BLACK_BISHOP:
        return IsBlackBishopImmobile(file, rank, counter, escape, bAllowKing, 0, bDeep, 1);
    case BLACK_ROOK:
        return IsBlackRookImmobile(file, rank, counter, escape, bAllowKing, bDeep);
    case BLACK_QUEEN:
        return IsBlackQueenImmobile(file, rank, visited, escape, bAllowKing, bDeep);
    case BLACK_KNIGHT: {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        // A knight is judged by its landing fields alone, whatever `bDeep` says: one field without
        // a wall makes it mobile, even if White guards it.
        for (int i = 0; i < jumps.m_cCount; ++i)
            if (!IsWall(m_cFields[field + jumps.m_cOffsets[i]], bAllowKing))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// True if no black figure apart from the king has a move by the simple wall rules. The king is not
// accepted as a wall here, because he may step aside and open the way. `queenFields` is added to
// and not cleared, so the caller supplies an empty set.
bool TChessboard::AreBlackFiguresBlocked(TSmallFieldSet& queenFields)
{
    TSmallFieldSet escape;
    escape.Clear();
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING)
            continue;
        const int file = FileOf(s), rank = RankOf(s);
        if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
            // This also keeps the reads one rank below the pawn inside the board.
            if (rank == 0)
                continue;
            const uint8_t front = m_cFields[s - 8];
            if (front == 0 || front == BLACK_KING)
                return false;
            // The file tests stop the offsets from wrapping round the edge: for a pawn on a5 (32),
            // 32 - 9 would be 23, which is h3.
            if ((file > 0 && (m_cFields[s - 9] & FIGURE_WHITE)) || (file < 7 && (m_cFields[s - 7] & FIGURE_WHITE)))
                return false;
            continue;
        }
        if (code == BLACK_QUEEN) {
            if (!IsBlackQueenImmobile(static_cast<int8_t>(file), static_cast<int8_t>(rank), queenFields, escape, 0, 0))
                return false;
            continue;
        }
        if (code == BLACK_KNIGHT) {
            const TKnightOffsets& jumps = KNIGHT_OFFSETS[s];
            for (int i = 0; i < jumps.m_cCount; ++i)
                if (!IsWall(m_cFields[s + jumps.m_cOffsets[i]], false))
                    return false;
            continue;
        }
        // Queens and knights are done by now, so the bishop bit is enough to tell a bishop from a
        // rook.
        const bool bDiagonal = (code & FIGURE_BISHOP) != 0;
        for (const auto& step : bDiagonal ? DIAGONAL : ORTHOGONAL) {
            const int f = file + step[0], r = rank + step[1];
            // The next field decides for a line figure: if it is a wall, nothing behind it can be
            // reached. A White figure there is no wall, since it could be taken.
            if (IsOnBoard(f, r) && !IsWall(m_cFields[FieldOf(f, r)], false))
                return false;
        }
    }
    return true;
}
