// Board predicates of the last per-move adjustments of the second scoring loop: files below a
// field, White's officers under attack and Black's playable pawn moves.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {


} // namespace

bool TChessboard::CanBlackWinWhiteOfficer()
{
    const int king = BlackKingField();
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteOfficerCode(m_cFields[s]))
            continue;
        const int f = FileOf(s), r = RankOf(s);
        const bool bKingNext = KingDistance(king, s) == 1;
        // The officer that gives the check is exempt: other black figures may take it too, so it
        // goes on to the general test below.
        if (m_cBlackKingCheck >= 0 && m_cBlackKingCheck != s) {
            // In check from elsewhere only the king may take, and not along the checking line.
            if (bKingNext) {
                // Unlifted, the king would shield the officer's field from a line through its own;
                // the guard puts it back on either exit.
                TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
                if (!IsFieldAttackedByWhiteByScan(f, r))
                    return true;
            }
            continue;
        }
        uint8_t capturer;
        if ((bKingNext && !IsFieldAttackedByWhite(f, r)) || FindBlackAttackerOfField(f, r, &capturer))
            return true;
    }
    return false;
}

bool TChessboard::IsFileEmptyBelowField(uint8_t field)
{
    // One rank down is 8 less: from field 19 the loop looks at 11 and 3. From the first rank it
    // looks at nothing and the answer is true.
    for (int s = field - 8; s >= 0; s -= 8)
        if (m_cFields[s])
            return false;
    return true;
}

bool TChessboard::IsFileBelowFieldAttackedByWhite(uint8_t field)
{
    // A figure on the field would stop a line from above; emptied, it lets a rook higher on the
    // file reach the fields below.
    TFieldRestore emptied(*this, field, 0);
    for (int s = field - 8; s >= 0; s -= 8)
        if (IsFieldAttackedByWhiteByScan(FileOf(s), RankOf(s)))
            return true;
    return false;
}

// Walks down the file until a black pawn ends the search. A white pawn met on the way counts when
// no black pawn stands ahead of it on its own or a neighbouring file.
bool TChessboard::HasPassedWhitePawnBelowField(uint8_t field)
{
    const int f = FileOf(field);
    for (int r = RankOf(field) - 1; r >= 1; --r) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (IsBlackPawnFigure(code))
            return false;
        if (!IsWhitePawnFigure(code))
            continue;
        bool bMet = false;
        for (int rr = r + 1; rr <= 6 && !bMet; ++rr)
            for (int ff = f - 1; ff <= f + 1; ++ff)
                bMet = bMet || (IsOnBoard(ff, rr) && IsBlackPawnFigure(m_cFields[FieldOf(ff, rr)]));
        if (!bMet)
            return true;
    }
    return false;
}

// The rank is exclusive here, so rank 0 gives false, whereas IsFileSegmentAttackedByWhite includes
// its topRank.
bool TChessboard::HasWhitePawnOnFileBelowRank(uint8_t file, uint8_t rank)
{
    for (int r = 0; r < rank && r < 8; ++r)
        if (m_cFields[FieldOf(file, r)] == WHITE_PAWN)
            return true;
    return false;
}

bool TChessboard::IsFileSegmentAttackedByWhite(uint8_t firstFile, uint8_t lastFile, uint8_t topRank)
{
    for (int f = firstFile; f <= lastFile && f < 8; ++f)
        for (int r = 0; r <= topRank && r < 8; ++r)
            if (IsFieldAttackedByWhiteByScan(f, r))
                return true;
    return false;
}

bool TChessboard::HasPlayableBlackPawnMove()
{
    // Starting at 8 keeps s - 8 and r - 1 on the board.
    for (int s = 8; s < 64; ++s) {
        if (m_cFields[s] != BLACK_PAWN)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        const uint8_t below = static_cast<uint8_t>(s - 8);
        if (m_cFields[below] == 0 && IsBlackMoveAllowedByPin(static_cast<uint8_t>(s), below)) {
            // With the pawn lifted, lines of both sides run through its field: a white rook behind
            // it attacks the field ahead, a black one guards it.
            TFieldRestore lifted(*this, static_cast<uint8_t>(s), 0);
            if (!IsFieldAttackedByWhiteByScan(f, r - 1) || IsFieldAttackedByBlack(f, r - 1))
                return true;
        }
        for (const int df : {-1, 1}) {
            if (!IsOnBoard(f + df, r - 1))
                continue;
            const uint8_t target = FieldOf(f + df, r - 1);
            // A capture needs only the pin test; whether White can retake is not asked.
            if ((m_cFields[target] & FIGURE_WHITE) && m_cFields[target] != WHITE_KING &&
                IsBlackMoveAllowedByPin(static_cast<uint8_t>(s), target))
                return true;
        }
    }
    return false;
}
