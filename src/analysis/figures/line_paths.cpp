// Line paths, figure reach and rook cut-offs: the candidate evaluation's questions about White's
// line figures and knights near the black king.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Answers whether White's figures can use a line, reach a file, come near the black king or fence
// it in. The central piece is the path test, which lets a line pass through one blocker if that
// blocker can be captured or can step aside; the pawn helpers above it decide the pawn case, and
// the file test uses it for queens. The nearness and cut-off tests do their own, stricter walks
// over empty fields. Nothing here changes the board: the cut-off count removes figures only from a
// local copy.
int Sign(int x) { return (x > 0) - (x < 0); }

// A White pawn pinned to its king is still free when it stands on the king's file with the
// field in front empty, or diagonally in front of a b- or g-file king (or with a black figure on
// the next field of that diagonal).
bool IsPawnExemptFromPin(const TChessboard& board, int pawn)
{
    const int king = board.WhiteKingField();
    if (FileOf(pawn) == FileOf(king) && pawn + 8 < 64 && board.m_cFields[pawn + 8] == 0)
        return true;
    // The file test stops king + 7 from wrapping to the far edge of the king's own rank. A king on
    // field 4 and a pawn on 11 look at field 18 for a black figure; king + 14 would leave the
    // diagonal for a king on file 1, which is exempt outright.
    if (FileOf(king) != 0 && pawn == king + 7)
        return FileOf(king) == 1 || (king + 14 < 64 && FileOf(king) >= 2 && (board.m_cFields[king + 14] & FIGURE_BLACK));
    if (FileOf(king) != 7 && pawn == king + 9)
        return FileOf(king) == 6 || (king + 18 < 64 && FileOf(king) <= 5 && (board.m_cFields[king + 18] & FIGURE_BLACK));
    return false;
}

// The White pawn on the field has a legal way off the path running in (fs, rs).
bool CanPawnLeavePath(const TChessboard& board, int pawn, int fs, int rs)
{
    if (pawn + 8 >= 64)
        return false;
    const uint8_t from = static_cast<uint8_t>(pawn);
    auto capture = [&](int dx) {
        const int f = FileOf(pawn) + dx;
        if (f < 0 || f > 7)
            return false;
        const uint8_t to = static_cast<uint8_t>(pawn + 8 + dx);
        return (board.m_cFields[to] & FIGURE_BLACK) && board.IsWhiteMoveAllowedByPin(from, to);
    };
    auto advance = [&] {
        const uint8_t to = static_cast<uint8_t>(pawn + 8);
        return board.m_cFields[to] == 0 && board.IsWhiteMoveAllowedByPin(from, to);
    };
    // An advance would stay on the same file and keep blocking, so only a capture clears the path.
    if (fs == 0)
        return capture(-1) || capture(1);
    if (rs == 0)
        return advance() || capture(-1) || capture(1);
    // One of the two captures runs along the path itself and does not count. With fs and rs both 1
    // the capture to the higher file stays on the diagonal, so only the one to the lower file
    // clears it.
    return advance() || capture(fs * rs > 0 ? -1 : 1);
}

} // namespace

// Tolerates a single blocker between the two fields, and only if it can be captured or moved off.
// The target's own content is not looked at. Fields that share no line give false, because the
// walk runs off the board without meeting the target.
bool TChessboard::IsLinePathUsable(int fromFile, int fromRank, int toFile, int toRank)
{
    const int fs = Sign(toFile - fromFile), rs = Sign(toRank - fromRank);
    if (fs == 0 && rs == 0)
        return true;
    bool bBlocker = false;
    for (int f = fromFile + fs, r = fromRank + rs; IsOnBoard(f, r); f += fs, r += rs) {
        if (f == toFile && r == toRank)
            return true;
        const int field = FieldOf(f, r);
        const uint8_t code = m_cFields[field];
        if (code == 0)
            continue;
        if (bBlocker)
            return false;
        bBlocker = true;
        if (code & FIGURE_BLACK) {
            // A black king here stands in check from the line figure and has to leave the line.
            if (IsFieldAttackedByBlackExceptKing(f, r))
                return false;
            uint8_t attackers[64];
            // Beside its king the blocker is defended by the king alone at this point, so one
            // listed White attacker is enough to keep the path usable.
            if (KingDistance(field, BlackKingField()) <= 1 && ListWhiteAttackersWithPinFlags(f, r, attackers) == 0)
                return false;
        } else if (code == WHITE_KING) {
            // The White king uses up the one allowed blocker but needs no pin test.
            continue;
        } else if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN) {
            if (IsWhiteFigurePinnedOnLine(f, r))
                return false;
        } else {
            if (!IsPawnExemptFromPin(*this, field) && IsWhiteFigurePinnedOnLine(f, r))
                return false;
            if (!CanPawnLeavePath(*this, field, fs, rs))
                return false;
        }
    }
    return false;
}

// The targets are the given field and the fields below it on its file. The field itself must be
// reached in one move, lower ones in two: from rank 3 the allowances for ranks 3, 2, 1 and 0 are
// 1, 2, 2 and 2.
bool TChessboard::CanWhiteFigureReachFileInTime(uint8_t field)
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0 || field >= 64)
        return false;
    const int file = FileOf(field), top = RankOf(field);
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE))
            continue;
        const int type = code & FIGURE_TYPE_MASK;
        for (int j = 0; j <= top; ++j) {
            const uint8_t target = FieldOf(file, top - j);
            const uint8_t allowance = static_cast<uint8_t>(std::min(j + 1, 2));
            switch (type) {
            case FIGURE_BISHOP:
                if (CanWhiteBishopReachField(static_cast<int8_t>(s), static_cast<int8_t>(file), static_cast<int8_t>(top - j), allowance))
                    return true;
                break;
            case FIGURE_ROOK:
                if (CanWhiteRookReachField(static_cast<int8_t>(s), static_cast<int8_t>(file), static_cast<int8_t>(top - j), allowance))
                    return true;
                break;
            case FIGURE_QUEEN: {
                const bool bFree = !IsFieldAttackedByBlack(file, top - j);
                // With two moves in hand the queen's lines are not tested; it is enough that Black
                // does not attack the target.
                if (j >= 1) {
                    if (bFree)
                        return true;
                    break;
                }
                const int df = std::abs(FileOf(s) - file), dr = std::abs(RankOf(s) - (top - j));
                if (bFree && (s == target || ((df == 0 || dr == 0 || df == dr) &&
                                              IsLinePathUsable(FileOf(s), RankOf(s), file, top - j))))
                    return true;
                break;
            }
            case FIGURE_KNIGHT: {
                auto jump = [](int a, int b) {
                    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
                    return df * dr == 2;
                };
                if (s == target || jump(s, target))
                    return true;
                // The field between the two jumps must hold no White figure and be free of black
                // attacks. The target is not tested for either.
                if (j >= 1)
                    for (int k = 0; k < 64; ++k)
                        if (jump(s, k) && jump(k, target) && !(m_cFields[k] & FIGURE_WHITE) &&
                            !IsFieldAttackedByBlack(FileOf(k), RankOf(k)))
                            return true;
                break;
            }
            default:
                break;
            }
        }
    }
    return false;
}

bool TChessboard::IsWhiteKnightOrLineFigureNearBlackKing(int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    if (!(code & FIGURE_WHITE))
        return false;
    const int type = code & FIGURE_TYPE_MASK;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    const int df = std::abs(file - kf), dr = std::abs(rank - kr);
    // Pure geometry: the sum limit only drops the offset of three files and three ranks, from
    // which no jump lands beside the king.
    if (type == FIGURE_KNIGHT)
        return std::max(df, dr) <= 3 && df + dr <= 5;
    if (type & FIGURE_ROOK) {
        bool bNear = false;
        if (df <= 1) {
            bNear = dr <= 1;
            for (int r = rank + Sign(kr - rank); !bNear && r != kr + Sign(kr - rank) && IsOnBoard(file, r); r += Sign(kr - rank)) {
                // Whatever stands on the first near field does not matter, only the fields before
                // it. With the king on rank 7 and a rook on rank 2, ranks 3 to 5 must be empty and
                // rank 6 ends the walk.
                if (std::abs(r - kr) <= 1)
                    bNear = true;
                else if (m_cFields[FieldOf(file, r)] != 0)
                    break;
            }
        } else if (dr <= 1) {
            for (int f = file + Sign(kf - file); !bNear && IsOnBoard(f, rank); f += Sign(kf - file)) {
                if (std::abs(f - kf) <= 1)
                    bNear = true;
                else if (m_cFields[FieldOf(f, rank)] != 0)
                    break;
            }
        }
        if (bNear)
            return true;
        if (type == FIGURE_ROOK)
            return false;
    }
    if (!(type & FIGURE_BISHOP))
        return false;
    if (df == 0 || dr == 0)
        return std::max(df, dr) <= 2;
    // Each diagonal step shortens both distances by one, so their difference stays the same. Next
    // to the king it is at most 2; from distances 5 and 2 the diagonal passes the king by.
    if (std::abs(df - dr) > 2)
        return false;
    if (std::max(df, dr) < 3)
        return true;
    const int sf = Sign(kf - file), sr = Sign(kr - rank);
    for (int f = file + sf, r = rank + sr; IsOnBoard(f, r); f += sf, r += sr) {
        if (std::max(std::abs(f - kf), std::abs(r - kr)) <= 1)
            return true;
        if (m_cFields[FieldOf(f, r)] != 0 || f == 0 || f == 7 || r == 0 || r == 7)
            return false;
    }
    return false;
}

// Only the emptiness of the lines is judged on the thinned copy. The rooks themselves and the
// attacks on them are taken from the real board.
uint8_t TChessboard::CountWhiteRooksCuttingOffBlackKing()
{
    // The line tests see the board without the two minor figures.
    uint8_t fields[64];
    std::copy(m_cFields, m_cFields + 64, fields);
    int minor = -1;
    if (m_bWhiteFigureListsValid && m_cFigureCounts[COUNT_WHITE_BISHOPS] && m_cWhiteBishops[0] < 64)
        minor = m_cWhiteBishops[0];
    else if (m_bWhiteFigureListsValid && m_cFigureCounts[COUNT_WHITE_KNIGHTS] && m_cWhiteKnights[0] < 64)
        minor = m_cWhiteKnights[0];
    if (minor >= 0)
        fields[minor] = 0;
    const uint8_t* black = std::find(m_cFields, m_cFields + 64, BLACK_BISHOP);
    if (black == m_cFields + 64)
        black = std::find(m_cFields, m_cFields + 64, BLACK_KNIGHT);
    if (black != m_cFields + 64)
        fields[black - m_cFields] = 0;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank, king = BlackKingField();
    // Both fields must differ and share a line, otherwise the loop never meets b. The callers
    // settle the case of equal fields beforehand.
    auto emptyBetween = [&](int a, int b) {
        const int fs = Sign(FileOf(b) - FileOf(a)), rs = Sign(RankOf(b) - RankOf(a));
        for (int f = FileOf(a) + fs, r = RankOf(a) + rs; FieldOf(f, r) != b; f += fs, r += rs)
            if (fields[FieldOf(f, r)] != 0)
                return false;
        return true;
    };
    uint8_t counted = 0;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != WHITE_ROOK)
            continue;
        const int rf = FileOf(s), rr = RankOf(s);
        bool bCuts = false;
        // A rook on a neighbouring file needs a clear way up to the king's rank, whose field is
        // not tested. With the king on (4,7) and the rook on (3,0), ranks 1 to 6 of file 3 must be
        // empty.
        if (rf == kf)
            bCuts = emptyBetween(s, king);
        else if (std::abs(rf - kf) == 1)
            bCuts = rr == kr || emptyBetween(s, FieldOf(rf, kr));
        if (!bCuts) {
            if (rr == kr)
                bCuts = emptyBetween(s, king);
            else if (std::abs(rr - kr) == 1)
                bCuts = rf == kf || emptyBetween(s, FieldOf(kf, rr));
        }
        // A rook the king could capture counts only if White defends it; one attacked by another
        // black figure does not count.
        if (bCuts && !IsFieldAttackedByBlackExceptKing(rf, rr) &&
            (KingDistance(s, king) > 1 || IsFieldAttackedByWhite(rf, rr)))
            ++counted;
    }
    return counted;
}

// One suitable field is enough. The bounds are cut to the board, and a last file below the first
// gives false.
bool TChessboard::IsFieldInRectangleControlledByWhite(int firstFile, int lastFile, int lastRank)
{
    const int king = BlackKingField(), whiteKing = WhiteKingField();
    for (int f = std::max(firstFile, 0); f <= std::min(lastFile, 7); ++f)
        for (int r = 0; r <= std::min(lastRank, 7); ++r) {
            if (IsFieldAttackedByBlackExceptKing(f, r))
                continue;
            const int field = FieldOf(f, r);
            // The White king's own field is not next to it.
            const bool bWhiteKingNext = KingDistance(field, whiteKing) == 1;
            if (KingDistance(field, king) <= 1) {
                if (!bWhiteKingNext) {
                    uint8_t entries[64];
                    const uint8_t n = ListWhiteAttackersWithPinFlags(f, r, entries);
                    // Without the White king nearby, a field touching the black king needs two
                    // White attackers, at least one with an entry below 64, that is, without a
                    // flag. With the White king beside it, one further attacker is enough.
                    if (n >= 2 && std::any_of(entries, entries + n, [](uint8_t e) { return e < 64; }))
                        return true;
                } else if (IsFieldAttackedByWhiteExceptKing(f, r)) {
                    return true;
                }
            } else if (bWhiteKingNext || IsFieldAttackedByWhiteExceptKing(f, r)) {
                return true;
            }
        }
    return false;
}
