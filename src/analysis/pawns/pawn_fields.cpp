// Pawn geometry for the trapped-figure, box and pawn-class tests: fields made useless by pawns,
// empty diagonal runs, a White pawn's way to a field, White's cover without its king, and the
// run of a black pawn down its file; a pawn of either colour within a block of fields.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

namespace {

// A black pawn on (file, rank) that may take toward (file + fileStep, rank - 1) under its pins.
bool CanBlackPawnTakeOnto(const TChessboard& board, int file, int rank, int fileStep)
{
    // Callers pass neighbouring files unchecked, so the board test must come before the lookup.
    // Whether the target field is occupied is not examined.
    if (!IsOnBoard(file, rank) || !IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]))
        return false;
    return !IsBlackFigureHeldByPin(board, FieldOf(file, rank), FieldOf(file + fileStep, rank - 1));
}

// The start field is not looked at, a count of 0 succeeds and running off the board fails: from
// (5, 5) with step (1, 1), a count of 2 checks (6, 6) and (7, 7), while 3 fails at (8, 8).
template <int nFileStep, int nRankStep>
bool AreDiagonalFieldsEmpty(const uint8_t* fields, int file, int rank, uint8_t count)
{
    for (int i = 1; i <= count; ++i) {
        const int f = file + i * nFileStep, r = rank + i * nRankStep;
        if (!IsOnBoard(f, r) || fields[FieldOf(f, r)] != 0)
            return false;
    }
    return true;
}

// A White king, White pawn or black pawn on the files file - 1 .. file + 1 below the rank.
bool HasKingOrPawnInBandBelow(const TChessboard& board, int file, int rank)
{
    for (int r = 0; r < rank; ++r)
        for (int f = file - 1; f <= file + 1; ++f) {
            if (!IsOnBoard(f, r))
                continue;
            const uint8_t code = board.m_cFields[FieldOf(f, r)];
            if (code == WHITE_KING || IsWhitePawnFigure(code) || IsBlackPawnFigure(code))
                return true;
        }
    return false;
}

// The end of a run that stopped on the field: a figure of an officer alone blocks it.
uint8_t StopRun(const TChessboard& board, int file, int rank, uint8_t* pBlockedByOfficer)
{
    // The flag is only raised, never cleared, so the caller must clear it beforehand; the result
    // is 0 in both cases.
    if (pBlockedByOfficer && !HasKingOrPawnInBandBelow(board, file, rank))
        *pBlockedByOfficer = 1;
    return 0;
}

bool IsBlackAttackWithWhiteKingLifted(TChessboard& board, int file, int rank)
{
    // Lifting the king lets a line attack through its field count, as it would once the king had
    // moved away to capture.
    TFieldRestore lifted(board, static_cast<uint8_t>(board.WhiteKingField()), 0);
    return board.IsFieldAttackedByBlack(file, rank);
}

} // namespace

bool AreDiagonalFieldsEmptyTowardH8(const uint8_t* fields, int file, int rank, uint8_t count)
{
    return AreDiagonalFieldsEmpty<1, 1>(fields, file, rank, count);
}
bool AreDiagonalFieldsEmptyTowardH1(const uint8_t* fields, int file, int rank, uint8_t count)
{
    return AreDiagonalFieldsEmpty<1, -1>(fields, file, rank, count);
}
bool AreDiagonalFieldsEmptyTowardA8(const uint8_t* fields, int file, int rank, uint8_t count)
{
    return AreDiagonalFieldsEmpty<-1, 1>(fields, file, rank, count);
}
bool AreDiagonalFieldsEmptyTowardA1(const uint8_t* fields, int file, int rank, uint8_t count)
{
    return AreDiagonalFieldsEmpty<-1, -1>(fields, file, rank, count);
}

bool TChessboard::TestWhitePawnBlockField(int file, int rank) const
{
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    // Every black code above the plain pawn, the blocked pawn's included.
    if (code > BLACK_PAWN)
        return false;
    // A White pawn with a black figure in front and nothing to take is stuck for good.
    if (IsWhitePawnFigure(code) && rank < 7 && (m_cFields[FieldOf(file, rank + 1)] & FIGURE_BLACK)) {
        const bool bLeft = file > 0 && (m_cFields[FieldOf(file - 1, rank + 1)] & FIGURE_BLACK);
        const bool bRight = file < 7 && (m_cFields[FieldOf(file + 1, rank + 1)] & FIGURE_BLACK);
        if (!bLeft && !bRight)
            return true;
    }
    // A black pawn taking onto this rank stands one rank higher, and no pawn stands on rank 7.
    if (rank >= 6 || m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;
    return CanBlackPawnTakeOnto(*this, file - 1, rank + 1, 1) || CanBlackPawnTakeOnto(*this, file + 1, rank + 1, -1);
}

// Works backwards: each call asks about a field one rank below the target, so the recursion ends
// once the pawn's rank is reached. The rank comparison also guarantees that target - 8 is not
// negative.
bool CanWhitePawnReachField(const uint8_t* fields, int pawnFile, int pawnRank, uint8_t target)
{
    const int tf = FileOf(target), tr = RankOf(target);
    if (pawnFile == tf && pawnRank == tr)
        return true;
    if (pawnRank >= tr)
        return false;
    if (tr == pawnRank + 1 && (tf - pawnFile == 1 || pawnFile - tf == 1))
        return true;
    const uint8_t below = fields[target - 8];
    if ((below == 0 || IsBlackPawnFigure(below)) && CanWhitePawnReachField(fields, pawnFile, pawnRank, target - 8))
        return true;
    if (tf > 0 && (fields[target - 9] & FIGURE_WHITE) && CanWhitePawnReachField(fields, pawnFile, pawnRank, target - 9))
        return true;
    if (tf < 7 && (fields[target - 7] & FIGURE_WHITE) && CanWhitePawnReachField(fields, pawnFile, pawnRank, target - 7))
        return true;
    return false;
}

bool TChessboard::IsFieldAttackedByWhiteExceptKing(int file, int rank) const
{
    const uint8_t* n = m_cFigureCounts;
    // White pawns stand on rank 1 at the lowest, so they cover nothing below rank 2.
    if (rank > 1) {
        if (file > 0 && IsWhitePawnFigure(m_cFields[FieldOf(file - 1, rank - 1)]))
            return true;
        if (file < 7 && IsWhitePawnFigure(m_cFields[FieldOf(file + 1, rank - 1)]))
            return true;
    }
    const int field = FieldOf(file, rank);
    if (n[COUNT_WHITE_KNIGHTS]) {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i)
            if (m_cFields[field + jumps.m_cOffsets[i]] == WHITE_KNIGHT)
                return true;
    }
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonal = IsDiagonalDirection(d);
        if (bDiagonal ? n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_QUEENS] == 0 : n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
            continue;
        const uint8_t kind = bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK;
        int s = field;
        for (int k = RAY_LENGTH[field][d]; k > 0; --k) {
            s += DIRECTION_OFFSET[d];
            if (const uint8_t code = m_cFields[s]) {
                // The first figure met ends the ray, and a white king there only blocks it.
                if ((code & FIGURE_WHITE) && (code & FIGURE_TYPE_MASK) != FIGURE_KING && (code & kind))
                    return true;
                break;
            }
        }
    }
    return false;
}

// Judges the start field by the side to move, then walks the fields below it down to rank 0. The
// result is 0 when the run is stopped, 1 when it is free, 254 when White may capture on the start
// field, and 255 when the start field or one on the way is contested. The method is not const
// because it lifts figures while it queries attacks, and pBlockedByOfficer may be null.
uint8_t TChessboard::TestFieldRecursively(int file, int rank, uint8_t* pBlockedByOfficer)
{
    const int field = FieldOf(file, rank);
    const bool bWeak = IsWhiteWeakForPawnStops<true>();

    uint8_t result;
    if (IsWhiteToMove()) {
        uint8_t attacker;
        if ((KingDistance(WhiteKingField(), field) <= 1 && !IsBlackAttackWithWhiteKingLifted(*this, file, rank)) ||
            CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank))) {
            result = 254;
        } else if (!FindWhiteAttackerOfFieldWithPinFlag(file, rank, &attacker) || attacker >= 64) {
            // An attacker number of 64 or more carries a flag and counts as unable to capture.
            result = 1;
        } else if (IsBlackPawnFigure(m_cFields[field]) && WhiteOfficers(*this) == 1) {
            // White's single officer would be the capturer. A pawn can recapture only up to rank
            // 5, as it stands one rank higher. The black king beside the field, or promotion
            // fields left unguarded by the capture, also give 255 instead of 254.
            if (rank <= 5 && m_cFigureCounts[COUNT_BLACK_PAWNS] &&
                (CanBlackPawnTakeOnto(*this, file - 1, rank + 1, 1) || CanBlackPawnTakeOnto(*this, file + 1, rank + 1, -1)))
                result = 255;
            else if (KingDistance(BlackKingField(), field) <= 1 ||
                     !DoesMoveKeepBlackPromotionFieldsGuarded(*this, attacker & 63, static_cast<uint8_t>(field)))
                result = 255;
            else
                result = 254;
        } else {
            result = 254;
        }
    } else {
        // Black to move: a capture of a White figure diagonally ahead onto an uncovered field runs.
        for (int side = -1; side <= 1; side += 2) {
            const int f = file + side, r = rank - 1;
            if (!IsOnBoard(f, r) || !(m_cFields[FieldOf(f, r)] & FIGURE_WHITE))
                continue;
            // A capture from rank 1 lands on rank 0 and needs no further run; elsewhere the run
            // from the captured field must not be 0. The null pointer keeps this side test from
            // raising the caller's flag.
            if (rank != 1 && TestFieldRecursively(f, r, nullptr) == 0)
                continue;
            // With the pawn gone from its old field, lines through that field reach the arrival
            // field too.
            TFieldRestore lifted(*this, static_cast<uint8_t>(field), 0);
            if (!IsFieldAttackedByWhiteByScan(f, r))
                return 1;
        }
        result = 1;
    }

    for (int r = rank - 1; r >= 0; --r) {
        const int p = FieldOf(file, r);
        const uint8_t code = m_cFields[p];
        if (code & FIGURE_WHITE) {
            // A white figure on rank 0 directly in front of a pawn on rank 1 can still give 255
            // when White is weak, provided the cover of both fields and White's remaining moves
            // pass the tests below.
            if (r == 0 && rank == 1 && bWeak) {
                const bool bKingNearP = KingDistance(BlackKingField(), p) <= 1;
                bool bOk = bKingNearP ? (!IsFieldAttackedByWhite(file, r) || IsFieldAttackedByBlackExceptKing(file, r))
                                      : IsFieldAttackedByBlackExceptKing(file, r);
                if (bOk && KingDistance(BlackKingField(), field) > 1)
                    bOk = IsFieldAttackedByBlackExceptKing(file, rank) || !IsFieldAttackedByWhite(file, rank);
                if (bOk && !IsFieldAttackedByWhite(file, r)) {
                    TMove moves[MAX_MOVES];
                    const uint8_t n = GenerateWhiteMovesTowardField(FileOf(p), RankOf(p), moves);
                    // Stays true for an empty move list, so having no such move at all also gives
                    // 255.
                    bool bOnlyFromP = true;
                    for (uint8_t i = 0; i < n; ++i)
                        bOnlyFromP &= moves[i].m_cFrom == p;
                    if (bOnlyFromP)
                        return 255;
                }
            }
            if (!pBlockedByOfficer || !bWeak || code == WHITE_KING || IsWhitePawnFigure(code))
                return 0;
            // The officer stops the run in either case; the flag is raised only if no king or pawn
            // stands in the band below and White does not cover the officer.
            if (HasKingOrPawnInBandBelow(*this, file, r) || IsFieldAttackedByWhite(file, r))
                return 0;
            *pBlockedByOfficer = 1;
            return 0;
        }
        if (IsBlackPawnFigure(code))
            return 0;
        uint8_t capturers[32];
        // The full list is needed only when White is weak, where one attacker and two are treated
        // differently; otherwise a yes or no is enough.
        const uint8_t n = bWeak ? ListWhiteAttackersOfFieldLegal(file, r, capturers)
                                : static_cast<uint8_t>(FindWhiteAttackerOfField(file, r, capturers) ? 1 : 0);
        if (n > 0) {
            if (!bWeak)
                return 0;
            if (!IsFieldAttackedByBlackExceptKing(file, r)) {
                if (n >= 2)
                    return 0;
                // Without cover from a black figure other than the king, a single attacker is
                // tolerated only if the black king is beside the field and the white king is not.
                if (!(KingDistance(BlackKingField(), p) <= 1 && KingDistance(WhiteKingField(), p) > 1))
                    return StopRun(*this, file, r, pBlockedByOfficer);
            }
            // A contested field replaces 1 or 254 with 255 and the walk goes on; a later stop
            // still returns 0.
            result = 255;
        }
        if (KingDistance(WhiteKingField(), p) == 1 && !IsFieldAttackedByBlack(file, r))
            return 0;
    }
    return result;
}

// Both bounds are inclusive, coordinates off the board are skipped and a reversed range finds
// nothing.
bool TChessboard::HasWhitePawnInRange(int firstFile, int firstRank, int lastFile, int lastRank) const
{
    if (m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return false;
    for (int file = firstFile; file <= lastFile; ++file)
        for (int rank = firstRank; rank <= lastRank; ++rank)
            if (IsOnBoard(file, rank) && IsWhitePawnFigure(m_cFields[FieldOf(file, rank)]))
                return true;
    return false;
}

// The upper limit is fixed at rank index 6, the highest a pawn can stand on.
bool TChessboard::HasBlackPawnInRangeUpTo7thRank(int firstFile, int firstRank, int lastFile) const
{
    for (int file = firstFile; file <= lastFile; ++file)
        for (int rank = firstRank; rank <= 6; ++rank)
            if (IsOnBoard(file, rank) && IsBlackPawnFigure(m_cFields[FieldOf(file, rank)]))
                return true;
    return false;
}
