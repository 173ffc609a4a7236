// Last-move tests of a node, and whether figures can get at the kings' neighbourhoods.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Compares a node's last move with earlier boards, and tests by geometry and line walks how
// figures can get near the two kings. The last-move questions follow the chain of previous boards
// or the root board of the analysis, and give false where these are absent. The reach tests walk
// from a field until the edge or a figure ends the line. Several are estimates that ask about
// lines and distances without playing a move.
int Sign(int x) { return (x > 0) - (x < 0); }

bool IsInnerField(int field) { return FileOf(field) >= 1 && FileOf(field) <= 6 && RankOf(field) >= 1 && RankOf(field) <= 6; }

// A white rook or queen on the line from the field, walking away from the king.
bool HasWhiteRookOrQueenBeyond(const uint8_t* fields, int file, int rank, int fileStep, int rankStep)
{
    // Occupied fields do not end this walk; it runs to the edge of the board.
    for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep)
        if ((fields[FieldOf(f, r)] & 0x48) == 0x48)
            return true;
    return false;
}

} // namespace

bool IsStrictlyInsideRectangle(int8_t x, int8_t y, int8_t x1, int8_t y1, int8_t x2, int8_t y2)
{
    // The corners may come in either order and the border is excluded: between 2 and 5 only 3 and
    // 4 pass, and equal bounds let nothing through.
    auto between = [](int v, int a, int b) { return (a < v && v < b) || (b < v && v < a); };
    return between(x, x1, x2) && between(y, y1, y2);
}

uint8_t TChessboard::CountOpenDiagonalNeighbours(uint8_t field) const
{
    uint8_t n = 0;
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int f = FileOf(field) + df, r = RankOf(field) + dr;
            // A White figure leaves the diagonal open, as it can be taken; a black one closes it.
            // A corner field therefore gives at most 1.
            n += IsOnBoard(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK);
        }
    return n;
}

// The step must go from an unguarded edge field to a guarded inner one. A bishop must also have
// had exactly one open diagonal before and have more now.
bool TChessboard::DidBlackMinorFigureLeaveEdge() const
{
    const int from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    if (!m_pPrevious || from >= 64 || to >= 64 || IsInnerField(from) || !IsInnerField(to))
        return false;
    const uint8_t code = m_cFields[to];
    if (code != BLACK_BISHOP && code != BLACK_KNIGHT)
        return false;
    // The old field is judged on the previous board, where the figure still stood on it; the new
    // field on this one.
    if (m_pPrevious->IsFieldAttackedByBlack(FileOf(from), RankOf(from)) || !IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
        return false;
    if (code == BLACK_KNIGHT)
        return true;
    return m_pPrevious->CountOpenDiagonalNeighbours(static_cast<uint8_t>(from)) == 1 && CountOpenDiagonalNeighbours(static_cast<uint8_t>(to)) > 1;
}

bool TChessboard::DoesLastMoveUndoOwnPreviousMove() const
{
    if (!m_pPrevious || !m_pPrevious->m_pPrevious)
        return false;
    // The board before holds the opponent's move, so the same side's last move is found two boards
    // back. Ng1-f3, any reply, Nf3-g1 gives true.
    const TMove& before = m_pPrevious->m_pPrevious->m_LastMove;
    return before.m_cFrom == m_LastMove.m_cTo && before.m_cTo == m_LastMove.m_cFrom;
}

bool TChessboard::DoesLastMoveTouchRootBlackKingField() const
{
    const TChessboard* root = m_pAnalysisContext ? m_pAnalysisContext->m_Pass.m_pRootBoard : nullptr;
    if (!root)
        return false;
    // The field is taken from the root, not from this node, so it stays the same after the king
    // has moved away.
    const int king = root->BlackKingField();
    return m_LastMove.m_cFrom == king || m_LastMove.m_cTo == king;
}

// Looks for a way in one or two queen moves to the black king's field or a neighbour of it. Each
// field she can step to is tried as a turning point with an open line to the zone field.
bool TChessboard::CanWhiteQueenReachBlackKingZone(uint8_t queen)
{
    if (queen >= 64 || m_cFields[queen] != WHITE_QUEEN)
        return false;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int zf = kf - 1; zf <= kf + 1; ++zf)
        for (int zr = kr - 1; zr <= kr + 1; ++zr) {
            if (!IsOnBoard(zf, zr))
                continue;
            const int z = FieldOf(zf, zr);
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    if (!df && !dr)
                        continue;
                    const int f0 = FileOf(queen) + df, r0 = RankOf(queen) + dr;
                    // One test at the first step is enough for the ray, because a pin allows or
                    // forbids a whole direction.
                    if (!IsOnBoard(f0, r0) || !IsWhiteMoveAllowedByPin(queen, FieldOf(f0, r0)))
                        continue;
                    for (int f = f0, r = r0; IsOnBoard(f, r); f += df, r += dr) {
                        const int s = FieldOf(f, r);
                        const uint8_t code = m_cFields[s];
                        if (code & FIGURE_WHITE)
                            break;
                        if (s == z)
                            return true;
                        const int d = DirectionBetween(s, z);
                        if (d >= 0) {
                            bool bOpen = true;
                            for (int x = s + DIRECTION_OFFSET[d]; x != z && bOpen; x += DIRECTION_OFFSET[d])
                                bOpen = !m_cFields[x];
                            if (bOpen)
                                return true;
                        }
                        // This comes after the line test because the queen may take a black figure
                        // and go on from there, but cannot pass it.
                        if (code)
                            break;
                    }
                }
        }
    return false;
}

bool TChessboard::CanWhiteQueenLandSupportedNextTo(int file, int rank) const
{
    static constexpr int8_t STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    if (!m_cFigureCounts[COUNT_WHITE_QUEENS] || m_cWhiteQueen >= 64)
        return false;
    for (const auto& step : STEPS) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r))
            continue;
        uint8_t attacker;
        if (FindBlackAttackerOfFieldWithPinFlag(f, r, &attacker))
            continue;
        uint8_t list[32];
        const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, list);
        // The queen is one of the listed attackers herself, so a supported field needs at least
        // one more.
        if (n < 2)
            continue;
        for (uint8_t i = 0; i < n; ++i)
            if (list[i] == m_cWhiteQueen)
                return true;
    }
    return false;
}

// Tests whether a rook or queen stands behind the field, seen from the black king, on a file or
// rank that touches his neighbourhood. A field diagonally next to him is tried on both lines.
bool TChessboard::HasWhiteHeavyFigureBehindField(int file, int rank) const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (std::abs(file - kf) <= 1 && rank != kr) {
        // Here o is the rank next to the king's, on the field's side. With the king on g8 and the
        // field f5, f6 must be empty, f7 is not asked, and the walk goes down from f4.
        const int m = Sign(rank - kr), o = kr + m;
        bool bEmpty = true;
        for (int r = std::min(rank, o) + 1; r < std::max(rank, o) && bEmpty; ++r)
            bEmpty = !m_cFields[FieldOf(file, r)];
        if (bEmpty && HasWhiteRookOrQueenBeyond(m_cFields, file, rank, 0, m))
            return true;
    }
    if (std::abs(rank - kr) > 1 || file == kf)
        return false;
    const int l = Sign(file - kf), m = kf + l;
    // Without this guard the loop would start beyond m and run away from it, off the board.
    if (file != m)
        for (int f = file - l; f != m; f -= l)
            if (m_cFields[FieldOf(f, rank)])
                return false;
    return HasWhiteRookOrQueenBeyond(m_cFields, file, rank, l, 0);
}

bool TChessboard::CanBlackFigureReachWhiteKingZone(int file, int rank) const
{
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    const int wf = m_cWhiteKingFile, wr = m_cWhiteKingRank;
    const int da = std::abs(file - wf), db = std::abs(rank - wr);
    // A knight three files and three ranks away is the one case within distance 3 that has no jump
    // into the zone, as the nearest corner is still two by two away.
    if (code == BLACK_KNIGHT)
        return (da > db ? da : db) <= 3 && !(da > 2 && db > 2);
    if (code == BLACK_KING)
        return (da > db ? da : db) == 2;
    // The king has been dealt with, so of the black figures just pawns are answered here. They
    // move down the board, so one standing below the White king's rank comes too late.
    if (!(code & FIGURE_BLACK) || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN || (code & FIGURE_TYPE_MASK) == FIGURE_KING)
        return (code & FIGURE_BLACK) && wr <= rank && rank <= wr + 2 && da < 3;
    // Walks from the field toward the target coordinate; true at the first field within one of it.
    auto walk = [&](int fileStep, int rankStep, bool bByFile) {
        for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
            // Arrival is tested before occupation, so a figure standing on the zone field does not
            // stop the slider.
            if (bByFile ? std::abs(f - wf) <= 1 : std::abs(r - wr) <= 1)
                return true;
            if (m_cFields[FieldOf(f, r)])
                return false;
        }
        return false;
    };
    if (code & FIGURE_ROOK) {
        // A rook more than one file and more than one rank away meets no zone field in one move; a
        // queen still has her diagonals.
        if (da > 1 && db <= 1) {
            if (walk(Sign(wf - file), 0, true))
                return true;
        } else if (da <= 1) {
            if (db <= 1 || walk(0, Sign(wr - rank), false))
                return true;
        }
        if (!(code & FIGURE_BISHOP))
            return false;
    }
    // On the king's own file a bishop two ranks off enters with one diagonal step, as from e3 to
    // d2 or f2 against a king on e1. No walk is needed.
    if (file == wf)
        return db < 3;
    if (rank == wr)
        return da < 3;
    const int fs = Sign(wf - file), rs = Sign(wr - rank);
    for (int f = file + fs, r = rank + rs; IsOnBoard(f, r); f += fs, r += rs) {
        if (std::abs(f - wf) <= 1 && std::abs(r - wr) <= 1)
            return true;
        if (m_cFields[FieldOf(f, r)])
            return false;
    }
    return false;
}

// Finds a White knight, bishop or rook that masks a White slider's line to the black king, so that
// moving it off the line uncovers a check.
bool TChessboard::HasWhiteLineBlockerToBlackKing() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    auto isCandidate = [&](int s, uint8_t code) {
        const int df = std::abs(FileOf(s) - kf), dr = std::abs(RankOf(s) - kr);
        if (code == WHITE_KNIGHT)
            return true;
        // On a diagonal the bishop would bear on the king itself, so just files and ranks count.
        // For the rook it is the reverse.
        if (code == WHITE_BISHOP)
            return df == 0 || dr == 0;
        return df == dr;
    };
    auto test = [&](int s, uint8_t code) { return s < 64 && isCandidate(s, code) && IsFieldBetweenBlackKingAndWhiteSlider(static_cast<uint8_t>(s)); };
    // The figure lists spare the scan of the board, but may be read only while they are marked
    // valid. At most two entries of each kind are used.
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_KNIGHTS] && i < 2; ++i)
            if (test(m_cWhiteKnights[i], WHITE_KNIGHT))
                return true;
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_BISHOPS] && i < 2; ++i)
            if (test(m_cWhiteBishops[i], WHITE_BISHOP))
                return true;
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            if (test(m_cWhiteRooks[i], WHITE_ROOK))
                return true;
        return false;
    }
    for (uint8_t code : {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == code && test(s, code))
                return true;
    return false;
}

// A black figure must be legally takeable by something other than a pawn. For an empty field the
// geometry of knights, bishops, rooks and queens decides, without regard to pins or checks.
bool TChessboard::CanWhitePieceTakeOrReachField(int file, int rank) const
{
    if (!IsOnBoard(file, rank))
        return false;
    const int target = FieldOf(file, rank);
    const uint8_t code = m_cFields[target];
    if (code & FIGURE_WHITE || code == BLACK_KING)
        return false;
    if (code) {
        // While White is in check, a capture elsewhere than on the checker's field is refused.
        if (m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != target)
            return false;
        uint8_t list[32];
        const uint8_t n = ListWhiteAttackersOfFieldLegal(file, rank, list);
        for (uint8_t i = 0; i < n; ++i)
            if ((m_cFields[list[i] & 63] & FIGURE_TYPE_MASK) != FIGURE_PAWN)
                return true;
        return false;
    }
    for (int i = 0; i < KNIGHT_OFFSETS[target].m_cCount; ++i)
        if (m_cFields[target + KNIGHT_OFFSETS[target].m_cOffsets[i]] == WHITE_KNIGHT)
            return true;
    for (int d = 0; d < 8; ++d) {
        const uint8_t kind = IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK;
        int s = target;
        for (int n = RAY_LENGTH[target][d]; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (const uint8_t figure = m_cFields[s]) {
                // The first figure on the ray decides. A queen matches on every ray, as she has
                // the bits of both kinds.
                if ((figure & (FIGURE_WHITE | kind)) == (FIGURE_WHITE | kind))
                    return true;
                break;
            }
        }
    }
    return false;
}
