// Two questions about a White capture of a black pawn: could White rather win Black's last
// officer at once, and did the capture clear a White pawn's way to promotion?
#include "board/chessboard.h"
#include "board/geometry.h"

namespace {

// Judges a White capture from two sides. CanWhiteWinLastBlackFigure runs on the board before the
// move and tries captures of the lone black officer on a copy, while DoesCaptureOpenWhitePawnPath
// runs after the move and needs the previous board to compare with.
bool IsBlackPawnAt(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]);
}

} // namespace

bool TChessboard::CanWhiteWinLastBlackFigure(const TMove& move)
{
    const int T = move.m_cTo, F = move.m_cFrom;
    const uint8_t* n = m_cFigureCounts;
    // The black king must be more than two steps from the pawn, and exactly one black officer may
    // be left.
    if (KingDistance(T, BlackKingField()) <= 2 ||
        n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 1)
        return false;
    // A White figure diagonally below the pawn (other than the capturer) keeps it lost anyway.
    if (FileOf(T) > 0 && T >= 9 && (m_cFields[T - 9] & FIGURE_WHITE) && T - 9 != F)
        return false;
    if (FileOf(T) < 7 && T >= 7 && (m_cFields[T - 7] & FIGURE_WHITE) && T - 7 != F)
        return false;
    int O = -1;
    for (int s = 0; s < 64 && O < 0; ++s)
        if (IsBlackOfficerCode(m_cFields[s]))
            O = s;
    if (O < 0 || IsFieldDefendedByBlackPawn(static_cast<uint8_t>(O)))
        return false;
    uint8_t entries[32];
    const uint8_t count = ListWhiteAttackersWithPinFlags(FileOf(O), RankOf(O), entries);
    if (count == 0)
        return false;
    const bool bKingNext = KingDistance(BlackKingField(), O) == 1;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t entry = entries[i];
        if (entry >= 64)
            continue; // pinned
        // With the black king beside the officer, the White king cannot take it if it is covered,
        // and a sole attacker would be retaken. Pinned attackers still count as support here.
        if (bKingNext && (entry == WhiteKingField() || count == 1))
            continue;
        const bool bPromotes = IsWhitePawnFigure(m_cFields[entry]) && RankOf(O) == 7;
        TMove capture{entry, static_cast<uint8_t>(O), bPromotes ? FIGURE_QUEEN : uint8_t{0}, 0};
        TChessboard* after = CopyToNextSlot();
        if (!after->MakeWhiteMove(capture))
            continue;
        uint8_t capturer;
        // The pawn on T is still standing in this trial. Winning the officer counts only if the
        // black king is more than three steps away or White attacks T, and the reply test for the
        // pawn finds nothing.
        if ((KingDistance(T, after->BlackKingField()) > 3 || after->FindWhiteAttackerOfFieldInclKing(FileOf(T), RankOf(T), &capturer)) &&
            !after->TestBlackRepliesOfFigureOnField(static_cast<uint8_t>(T)))
            return true;
    }
    return false;
}

bool TChessboard::DoesCaptureOpenWhitePawnPath()
{
    const TChessboard* before = m_pPrevious;
    if (!before)
        return false;
    const int F = m_LastMove.m_cFrom, T = m_LastMove.m_cTo;
    const bool bPawnCaptured = IsWhitePawnFigure(before->m_cFields[F]) && IsWhitePawnFigure(m_cFields[T]);
    for (int s = 8; s < 56; ++s) {
        if (!IsWhitePawnFigure(m_cFields[s]))
            continue;
        // The capturing pawn is judged from where it stood before. A pawn going from 27 to 36 is
        // followed over 35, 43, 51 and 59 on the old board, where the black pawn on 36 stood
        // beside the first field.
        const bool bCapturer = bPawnCaptured && s == T;
        const int e = bCapturer ? F : s;
        if (RankOf(e) == 7)
            continue;
        const int file = FileOf(e);
        bool bOpened = false, bBlocked = false;
        for (int r = RankOf(e) + 1; r <= 7 && !bBlocked; ++r) {
            const int h = FieldOf(file, r);
            const uint8_t code = before->m_cFields[h];
            // Each obstacle either was the captured figure (the way is opened) or stays.
            auto obstacle = [&](bool bRemoved) {
                if (bRemoved)
                    bOpened = true;
                else
                    bBlocked = true;
            };
            // White officers on the way are not obstacles, but White's own pawns are.
            if ((code & FIGURE_BLACK) || IsWhitePawnFigure(code))
                obstacle(h == T);
            if (file > 0 && IsBlackPawnAt(*before, file - 1, r))
                obstacle(h - 1 == T);
            if (file < 7 && IsBlackPawnAt(*before, file + 1, r))
                obstacle(h + 1 == T);
            uint8_t attackers[32];
            const uint8_t count = before->ListBlackAttackersOfFieldInclKing(file, r, attackers);
            // Several attackers always block, since the capture removes just one of them. The mask
            // keeps the low six bits, the field number.
            if (count)
                obstacle(count == 1 && (attackers[0] & 0x3F) == T);
        }
        // One remaining obstacle outweighs any number removed, and a way that was free already
        // does not count as opened.
        if (bBlocked || !bOpened)
            continue;
        if (!bCapturer)
            return true;
        // The capturing pawn now runs on the capture's file.
        const int tf = FileOf(T);
        bool bFree = true;
        // This check uses the present board, since the captured figure is gone and the pawn
        // already stands on T.
        for (int r = RankOf(T) + 1; r <= 7 && bFree; ++r) {
            const uint8_t code = m_cFields[FieldOf(tf, r)];
            bFree = !((code & FIGURE_BLACK) || IsWhitePawnFigure(code) || IsBlackPawnAt(*this, tf - 1, r) ||
                      IsBlackPawnAt(*this, tf + 1, r) || IsFieldAttackedByBlack(tf, r));
        }
        if (bFree)
            return true;
    }
    return false;
}
