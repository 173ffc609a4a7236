// Small board predicates of the second scoring loop's node features: running and guarded black
// pawns, the rook's file against them, the knight against them, and the checker of the White
// king. All of them only read the board.
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// Answers narrow questions about pawn endings, a knight facing black pawns and a check to the
// White king from the field codes, figure counts and attack queries. A field is 8 * rank + file,
// both from 0 to 7, so black pawns run toward lower numbers. The small helpers reject coordinates
// off the board, which lets callers probe files -1 and 8 freely. GetKnightPawnMeasure takes the
// worst IsKnightAheadOfPawn result over whole pawn sets, while GetWhiteCheckerField scans the
// board only when the stored check state names no field. Output pawn sets are added to, not
// emptied, here.
bool Holds(const TChessboard& board, int file, int rank, uint8_t code)
{
    return IsOnBoard(file, rank) && board.m_cFields[FieldOf(file, rank)] == code;
}

// A pawn of either mark: the blocked one still takes, guards and stands in the way.
bool HoldsBlackPawn(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]);
}
bool HoldsWhitePawn(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsWhitePawnFigure(board.m_cFields[FieldOf(file, rank)]);
}

int BlackOfficerCount(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// The first entry of the White rook list, or the first White rook from a1 without valid lists.
uint8_t FirstWhiteRook(const TChessboard& board)
{
    // Testing the count first means entry 0 of the list is read only while a rook exists.
    if (board.m_cFigureCounts[COUNT_WHITE_ROOKS] == 0)
        return NO_FIELD;
    if (board.m_bWhiteFigureListsValid)
        return board.m_cWhiteRooks[0];
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == WHITE_ROOK)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// No black pawn on the file below rank `from`, black pawns from it up only with a White pawn
// directly below them, and no White pawn on the 2nd or 3rd rank.
bool IsNeighbourFileClear(const TChessboard& board, int file, int from)
{
    for (int r = 0; r < 8; ++r) {
        const uint8_t code = board.m_cFields[FieldOf(file, r)];
        // With from = 5, a black pawn on rank 3 fails at once, while one on rank 5 passes only if
        // a White pawn stands on rank 4. On rank 0 the lookup goes to rank -1, which the helper
        // answers with false.
        if (IsBlackPawnFigure(code) && (r < from || !HoldsWhitePawn(board, file, r - 1)))
            return false;
        if (IsWhitePawnFigure(code) && (r == 1 || r == 2))
            return false;
    }
    return true;
}

} // namespace

// The result is only 0 or 1. It asks whether the knight stands, or lands with one jump, on the
// pawn's file below the pawn, with a few extra cases for a knight slightly above it.
uint8_t IsKnightAheadOfPawn(uint8_t knight, uint8_t pawn)
{
    const int kr = RankOf(knight), pr = RankOf(pawn);
    const int e = std::abs(FileOf(knight) - FileOf(pawn));
    if (e == 1) {
        // One file away, the jump onto the pawn's file changes the rank by two. A knight on rank 1
        // reaches rank 3, which is in front of a pawn on rank 4 but not of one on rank 3; it has
        // no downward jump of two ranks either, so the latter gives 0.
        if (kr + 2 < pr)
            return 1;
        if (kr < 2)
            return 0;
        return kr - 2 < pr ? 1 : 0;
    }
    if (e >= 3)
        return 0;
    if (e == 0 && kr < pr)
        return 1;
    // Two files away, the jump onto the pawn's file changes the rank by one, up or down; the
    // downward one needs kr >= 1 to stay on the board.
    if (e == 2 && (kr + 1 < pr || (kr >= 1 && kr - 1 < pr)))
        return 1;
    // Only file distances 0 and 2 get here. A knight one rank above the pawn needs the pawn on
    // rank 2 or higher, a knight two ranks above needs rank 1 or higher.
    return ((kr == pr + 1 && pr >= 2) || (kr == pr + 2 && pr >= 1)) ? 1 : 0;
}

bool TChessboard::CanOtherPawnOfRankAdvance(uint8_t field)
{
    const int above = RankOf(field) + 1;
    if (above > 7)
        return false;
    // A black figure on the rank above that Black does not defend can be taken.
    auto takeable = [&](int file) {
        return IsOnBoard(file, above) && (m_cFields[FieldOf(file, above)] & FIGURE_BLACK) && !IsFieldAttackedByBlack(file, above);
    };
    for (int c = 8 * RankOf(field); c < 64; ++c) {
        // Pawns on the last rank are left out, which also keeps the index c + 8 inside the board.
        if (c == field || !IsWhitePawnFigure(m_cFields[c]) || c + 8 > 63)
            continue;
        const int cf = FileOf(c);
        // The step ahead is the one move a blocked pawn does not have; it still takes.
        if (m_cFields[c] == WHITE_PAWN && m_cFields[c + 8] == 0 && !IsFieldAttackedByBlack(cf, RankOf(c) + 1))
            return true;
        if (takeable(cf - 1) || takeable(cf + 1))
            return true;
    }
    return false;
}

// Takes only pawns that no black figure defends and walks each one's way down to rank 0. A set
// that already holds 23 entries drops further pawns, and a stopped pawn is not moved to the
// running set instead.
void TChessboard::ClassifyUndefendedBlackPawns(TSmallFieldSet& stopped, TSmallFieldSet& running)
{
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]) || IsFieldAttackedByBlack(FileOf(s), RankOf(s)))
            continue;
        const int f = FileOf(s);
        bool bStopped = false;
        for (int r = RankOf(s) - 1; r >= 0 && !bStopped; --r) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            uint8_t attacker;
            // Another black pawn or the White king on the way does not stop the pawn. Any other
            // figure does, as does a White pawn beside a field of the way or a White attack on it.
            bStopped = (code != 0 && code != WHITE_KING && !IsBlackPawnFigure(code)) || HoldsWhitePawn(*this, f - 1, r) ||
                       HoldsWhitePawn(*this, f + 1, r) || FindWhiteAttackerOfField(f, r, &attacker);
        }
        if (bStopped) {
            if (stopped.m_cCount < 23)
                stopped.Add(static_cast<uint8_t>(s));
        } else if (running.m_cCount < 23) {
            running.Add(static_cast<uint8_t>(s));
        }
    }
}

// Climbs the unbroken column of black pawns directly above the field and looks for a black officer
// guarding one of them. With the field on rank 3, pawns on ranks 4 and 5 and a rook beside the
// upper one, the answer is true; if rank 4 holds no black pawn, it is false whatever stands
// higher.
bool TChessboard::IsPawnColumnGuardedByFigure(uint8_t field)
{
    const uint8_t* n = m_cFigureCounts;
    const bool bDiagonal = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_BISHOPS] > 0;
    const bool bOrthogonal = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] > 0;
    const int f = FileOf(field);
    for (int r = RankOf(field) + 1; r <= 6; ++r) {
        if (!IsBlackPawnFigure(m_cFields[FieldOf(f, r)]))
            return false;
        // Queens, rooks and bishops count only when they touch the pawn; a guard from further
        // along the line is not seen.
        if (bDiagonal)
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    if (Holds(*this, f + df, r + dr, BLACK_BISHOP) || Holds(*this, f + df, r + dr, BLACK_QUEEN))
                        return true;
        if (bOrthogonal) {
            const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : steps)
                if (Holds(*this, f + d[0], r + d[1], BLACK_ROOK) || Holds(*this, f + d[0], r + d[1], BLACK_QUEEN))
                    return true;
        }
        const int q = FieldOf(f, r);
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[q];
        for (int i = 0; i < jumps.m_cCount; ++i)
            if (m_cFields[q + jumps.m_cOffsets[i]] == BLACK_KNIGHT)
                return true;
    }
    return false;
}

// The coordinates must lie on the board, because they index the neighbour table unchecked.
uint8_t TChessboard::CountBlackFiguresAroundField(uint8_t file, uint8_t rank)
{
    uint8_t count = 0;
    for (const uint8_t s : KING_NEIGHBOURS[FieldOf(file, rank)])
        if (m_cFields[s] & FIGURE_BLACK)
            ++count;
    return count;
}

// Returns the first checker in the order pawns, lines, knights, so in a double check the second
// one goes unreported.
uint8_t TChessboard::FindCheckerOfWhiteKing()
{
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    // A king on rank 6 or 7 has no field above it where a black pawn could stand.
    if (kr < 6) {
        if (HoldsBlackPawn(*this, kf - 1, kr + 1))
            return FieldOf(kf - 1, kr + 1);
        if (HoldsBlackPawn(*this, kf + 1, kr + 1))
            return FieldOf(kf + 1, kr + 1);
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const bool bDiagonal = df && dr;
            for (int f = kf + df, r = kr + dr; IsOnBoard(f, r); f += df, r += dr) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                // An empty field lets the ray go on; the first occupied one ends it, either as the
                // checker or as a shield.
                if (!code)
                    continue;
                if (code == BLACK_QUEEN || code == (bDiagonal ? BLACK_BISHOP : BLACK_ROOK))
                    return FieldOf(f, r);
                break;
            }
        }
    const int king = WhiteKingField();
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[king];
    for (int i = 0; i < jumps.m_cCount; ++i)
        if (m_cFields[king + jumps.m_cOffsets[i]] == BLACK_KNIGHT)
            return static_cast<uint8_t>(king + jumps.m_cOffsets[i]);
    return NO_FIELD;
}

// Returns the checker's figure code and writes its coordinates. Without a checker all three are 0,
// and since file 0, rank 0 is also a real field, callers must test the returned code.
uint8_t TChessboard::GetWhiteCheckerField(uint8_t& file, uint8_t& rank)
{
    uint8_t checker;
    if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck < 64)
        checker = static_cast<uint8_t>(m_cWhiteKingCheck);
    else if (m_cWhiteKingCheck == 64 && m_pPrevious)
        checker = m_LastMove.m_cTo; // a double check: the figure that moved is one checker
    else
        checker = FindCheckerOfWhiteKing();
    if (checker >= 64) {
        file = rank = 0;
        return 0;
    }
    file = static_cast<uint8_t>(FileOf(checker));
    rank = static_cast<uint8_t>(RankOf(checker));
    return m_cFields[checker];
}

uint8_t TChessboard::FindFirstWhiteFigureField()
{
    for (int s = 0; s < 64; ++s)
        if (IsWhiteOfficer(m_cFields[s]))
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// The result lies between 2 and 5, so 0 can stand for "no such file".
uint8_t TChessboard::FindRookFileBetweenPawns(const TSmallFieldSet& pawns)
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_ROOKS] != 1 || pawns.m_cCount < 2 || BlackOfficerCount(*this) != 0 || n[COUNT_WHITE_QUEENS] ||
        n[COUNT_WHITE_BISHOPS] || n[COUNT_WHITE_KNIGHTS])
        return 0;
    const uint8_t rook = FirstWhiteRook(*this);
    if (rook >= 64 || RankOf(rook) != 0)
        return 0;
    for (int s = 8; s < 56; ++s) {
        if (!IsWhitePawnFigure(m_cFields[s]))
            continue;
        // A White pawn with no black pawn ahead on its own or a neighbouring file rules the
        // pattern out.
        bool bFaced = false;
        for (int r = RankOf(s) + 1; r <= 6 && !bFaced; ++r)
            for (int f = FileOf(s) - 1; f <= FileOf(s) + 1; ++f)
                bFaced = bFaced || HoldsBlackPawn(*this, f, r);
        if (!bFaced)
            return 0;
    }
    // Of the set's pawns on the two lowest ranks, the last two in set order give the files. Files
    // 1 and 5 are four apart and lead to file 3; a single pawn leaves e at -1 and fails below.
    int d = -1, e = -1;
    for (int i = 0; i < pawns.m_cCount; ++i)
        if (pawns.m_cFields[i] < 16) {
            e = d;
            d = FileOf(pawns.m_cFields[i]);
        }
    if (e < 0 || std::abs(d - e) != 4)
        return 0;
    // A further pawn of the set on rank 2 or 3 right beside either file spoils the pattern.
    for (int i = 0; i < pawns.m_cCount; ++i) {
        const int s = pawns.m_cFields[i], r = RankOf(s), f = FileOf(s);
        if ((r == 2 || r == 3) && (std::abs(f - d) == 1 || std::abs(f - e) == 1))
            return 0;
    }
    return static_cast<uint8_t>((d + e) / 2);
}

// Keeps the entries of the first set that are still black pawns on this board, then adds the pawns
// that no White pawn below can meet on their own or a neighbouring file.
void TChessboard::CollectDangerousBlackPawns(const TSmallFieldSet& in, TSmallFieldSet& out)
{
    for (int i = 0; i < in.m_cCount; ++i)
        if (in.m_cFields[i] < 64 && IsBlackPawnFigure(m_cFields[in.m_cFields[i]]) && out.m_cCount < 23)
            out.Add(in.m_cFields[i]);
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]) || in.Contains(static_cast<uint8_t>(s)))
            continue;
        bool bMet = false;
        for (int r = 0; r < RankOf(s) && !bMet; ++r)
            for (int f = FileOf(s) - 1; f <= FileOf(s) + 1; ++f)
                bMet = bMet || HoldsWhitePawn(*this, f, r);
        if (!bMet && out.m_cCount < 23)
            out.Add(static_cast<uint8_t>(s));
    }
}

uint8_t TChessboard::GetKnightPawnMeasure(uint8_t knight, uint8_t target, const TSmallFieldSet& first,
                                          const TSmallFieldSet& second)
{
    const int kf = FileOf(knight), kr = RankOf(knight);
    if (IsFieldDefendedByBlackPawn(knight))
        return 0;
    // The king is tested apart from the other figures because it cannot take a knight that White
    // protects.
    if (KingDistance(knight, BlackKingField()) == 1 && !IsFieldAttackedByWhite(kf, kr))
        return 0;
    if (IsFieldAttackedByBlackExceptKing(kf, kr))
        return 0;
    // 2 survives only if no black pawn was compared at all; otherwise the result is 1 when the
    // knight copes with each pawn and 0 as soon as one fails.
    uint8_t measure = 2;
    if (target < 64 && IsBlackPawnFigure(m_cFields[target])) {
        measure = IsKnightAheadOfPawn(knight, target);
        if (measure == 0)
            return 0;
    }
    for (const TSmallFieldSet* set : {&first, &second})
        for (int i = 0; i < set->m_cCount; ++i) {
            const uint8_t s = set->m_cFields[i];
            if (s >= 64 || !IsBlackPawnFigure(m_cFields[s]))
                continue;
            const uint8_t v = IsKnightAheadOfPawn(knight, s);
            if (v == 0)
                return 0;
            if (v < measure)
                measure = v;
        }
    return measure;
}

bool TChessboard::FindRookEndingFiles(uint8_t* files)
{
    if (!m_bWhiteFigureListsValid || m_cFigureCounts[COUNT_BLACK_PAWNS] < 3 || m_cFigureCounts[COUNT_WHITE_ROOKS] == 0)
        return false;
    const uint8_t rook = m_cWhiteRooks[0];
    if (rook >= 64 || RankOf(rook) != 0)
        return false;
    // Fields 8 to 55 are 48 in number, so the array cannot overflow. The ascending scan puts the
    // lowest pawns first, which the tests on p[0] and p[1] rely on.
    uint8_t p[48];
    int count = 0;
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawnFigure(m_cFields[s]))
            p[count++] = static_cast<uint8_t>(s);
    if (count < 2 || RankOf(p[0]) != 1)
        return false;
    // If the rook stands directly below the first pawn, the second must also be on rank 1.
    // Otherwise rank 2 will do, provided no White pawn stands on the rank below it on the same or
    // a neighbouring file.
    if (rook == p[0] - 8) {
        if (RankOf(p[1]) != 1)
            return false;
    } else {
        const int f1 = FileOf(p[1]), r1 = RankOf(p[1]);
        if ((r1 != 1 && r1 != 2) || HoldsWhitePawn(*this, f1, r1 - 1) || HoldsWhitePawn(*this, f1 - 1, r1 - 1) ||
            HoldsWhitePawn(*this, f1 + 1, r1 - 1))
            return false;
    }
    if (m_cBlackKingRank <= m_cWhiteKingRank)
        return false;

    // Looks for a file with a pawn on rank 1 and two black pawns next to each other or with one
    // empty field between. Only the first such file is tried; if it fails a later test, the whole
    // answer is false.
    int a = -1;
    for (int i = 0; i < count && a < 0 && RankOf(p[i]) == 1; ++i) {
        const int file = FileOf(p[i]);
        for (int m = 1; m <= 4;) {
            const bool bHere = HoldsBlackPawn(*this, file, m);
            if (bHere && (HoldsBlackPawn(*this, file, m + 1) ||
                          (m_cFields[FieldOf(file, m + 1)] == 0 && HoldsBlackPawn(*this, file, m + 2)))) {
                a = file;
                break;
            }
            m += bHere ? 1 : 2;
        }
    }
    if (a < 0 || !(HoldsBlackPawn(*this, a, 2) || HoldsBlackPawn(*this, a, 3)))
        return false;
    for (const int nf : {a - 1, a + 1})
        if (nf >= 0 && nf < 8 && !IsNeighbourFileClear(*this, nf, 5))
            return false;

    // The second file comes from the lowest pawn off file a with no White pawn directly below. A
    // pawn on rank 2 gives c = 4, so black pawns below rank 4 on the files beside it are refused.
    // As c is at least 3 and file a has a pawn on rank 1, the two files are never adjacent.
    int b = -1, c = 0;
    for (int i = 0; i < count; ++i)
        if (FileOf(p[i]) != a && !HoldsWhitePawn(*this, FileOf(p[i]), RankOf(p[i]) - 1)) {
            b = FileOf(p[i]);
            c = RankOf(p[i]) + 2;
            break;
        }
    if (b < 0)
        return false;
    for (const int nf : {b - 1, b + 1})
        if (nf >= 0 && nf < 8 && !IsNeighbourFileClear(*this, nf, c))
            return false;
    // The array may be null when only the yes or no matters, and it is written on success alone.
    if (files) {
        files[0] = static_cast<uint8_t>(a);
        files[1] = static_cast<uint8_t>(b);
    }
    return true;
}
