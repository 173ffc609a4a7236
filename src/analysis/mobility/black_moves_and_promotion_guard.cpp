// What Black can still do: a single legal move, the black pawn moves, and the white figure that
// alone stops a 2nd-rank black pawn from promoting.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/pin_rule.h"

#include <cstdlib>

// Measures how much freedom Black has left and whether one white figure is what keeps a pawn from
// promoting. Ordinary moves are judged on the present board by attack or pin tests, while castling
// and en passant are played on a copy in the next slot. The pawn count adds up per-pawn results
// when Black is not in check and filters generated replies when it is. The promotion test edits
// the board in place, so its nested restore scopes must close in order before the next question is
// asked.
bool TChessboard::HasBlackExactlyOneLegalMove()
{
    int legal = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        TMove moves[32];
        const uint8_t count = GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves);
        for (uint8_t i = 0; i < count; ++i) {
            const TMove& move = moves[i];
            const int df = std::abs(FileOf(move.m_cTo) - FileOf(s)), dr = std::abs(RankOf(move.m_cTo) - RankOf(s));
            bool bLegal;
            // A king step to a neighbouring field needs just the attack test. Castling from e8 to
            // g8 has df = 2 and goes to the trial branch.
            if (code == BLACK_KING && df <= 1 && dr <= 1) {
                bLegal = !IsFieldAttackedByWhite(FileOf(move.m_cTo), RankOf(move.m_cTo));
            } else if ((code == BLACK_KING) || (code == BLACK_PAWN && df == 1 && !m_cFields[move.m_cTo])) {
                // Castling and en passant are tried for real.
                if (!HasTrialSlot(*this))
                    return false;
                // En passant also removes a pawn that is not on the target field, which a pin test
                // on the moving pawn does not model. The copy keeps this board unchanged.
                TChessboard* next = CopyToNextSlot();
                TMove made = move;
                bLegal = next->MakeBlackMove<false>(made) != 0;
            } else {
                bLegal = !IsBlackFigureHeldByPin(*this, s, move.m_cTo);
            }
            // The counter rises for legal moves only, so the second one ends the search. No legal
            // move at all also ends in false.
            if (bLegal && ++legal > 1)
                return false;
        }
    }
    return legal == 1;
}

uint8_t TChessboard::CountBlackPawnLegalMoves(int file, int rank) const
{
    if (rank < 1 || rank > 6)
        return 0;
    const int p = FieldOf(file, rank);
    // A move from rank 1 (zero-based) promotes and counts four times: an unpinned pawn on b2 with
    // b1 empty and white figures on a1 and c1 gives 4 + 4 + 4 = 12.
    const int perMove = rank == 1 ? 4 : 1;
    uint8_t count = 0;
    // Both steps stay on one file, so a single pin test covers them. A pawn on e7 with e6 and e5
    // empty gives 2.
    if (!m_cFields[p - 8] && !IsBlackFigureHeldByPin(*this, p, p - 8))
        count = static_cast<uint8_t>(rank == 1 ? 4 : 1 + (rank == 6 && !m_cFields[p - 16]));
    // The file tests prevent wrap-around: from a4 (24) the offset -9 would reach h2 (15).
    if (file > 0 && (m_cFields[p - 9] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, p, p - 9))
        count = static_cast<uint8_t>(count + perMove);
    if (file < 7 && (m_cFields[p - 7] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, p, p - 7))
        count = static_cast<uint8_t>(count + perMove);
    return count;
}

uint8_t TChessboard::CountBlackPawnMoves()
{
    // At 64 no pawn can answer the check, just as GenerateBlackMovesOntoField then leaves only the
    // king's step. A negative value means no check.
    if (m_cBlackKingCheck == 64)
        return 0;
    if (m_cBlackKingCheck < 0) {
        int count = 0;
        for (int s = 8; s < 56; ++s)
            if (m_cFields[s] == BLACK_PAWN)
                count += CountBlackPawnLegalMoves(FileOf(s), RankOf(s));
        return static_cast<uint8_t>(count);
    }
    TMove replies[MAX_MOVES];
    uint8_t count = GenerateBlackCheckReplies(replies);
    count = RemoveIllegalBlackMoves(replies, count);
    uint8_t pawnMoves = 0;
    for (uint8_t i = 0; i < count; ++i)
        pawnMoves += m_cFields[replies[i].m_cFrom] == BLACK_PAWN;
    return pawnMoves;
}

bool TChessboard::IsFigureSoleGuardAgainstBlackPromotion(uint8_t guard)
{
    for (int q = 8; q < 64; ++q) {
        if (m_cFields[q] != BLACK_PAWN)
            continue;
        // Fields are walked upwards, so the first pawn found beyond 15 proves that no further
        // 2nd-rank pawn follows.
        if (q > 15)
            return false;
        const uint8_t pawn = static_cast<uint8_t>(q);
        uint8_t targets[3];
        int n = 0;
        if (!m_cFields[q - 8])
            targets[n++] = static_cast<uint8_t>(q - 8);
        if (FileOf(q) > 0 && (m_cFields[q - 9] & FIGURE_WHITE))
            targets[n++] = static_cast<uint8_t>(q - 9);
        if (FileOf(q) < 7 && (m_cFields[q - 7] & FIGURE_WHITE))
            targets[n++] = static_cast<uint8_t>(q - 7);
        for (int i = 0; i < n; ++i) {
            const uint8_t b = targets[i];
            bool bAttacks, bSole = false;
            {
                // The pawn is lifted first so that a guard whose line runs through the pawn's
                // field is seen to attack the promotion field.
                TPositionRestore restore(*this);
                LiftFigure(pawn);
                bAttacks = DoesFigureAttackField(b, guard);
                if (bAttacks) {
                    uint8_t attacker;
                    bool bBlackTakes;
                    {
                        // The guard's field is emptied for this question, so black lines through
                        // it count too. If Black can take on the promotion field, the guard does
                        // not hold it.
                        TFieldRestore lifted(*this, guard, 0);
                        bBlackTakes = FindBlackAttackerOfFieldInclKing(FileOf(b), RankOf(b), &attacker);
                    }
                    if (!bBlackTakes) {
                        // This restore brings back the guard but leaves the pawn lifted; the outer
                        // one then brings back the pawn.
                        TPositionRestore inner(*this);
                        LiftFigure(guard);
                        bSole = !FindWhiteAttackerOfFieldInclKing(FileOf(b), RankOf(b), &attacker);
                    }
                }
            }
            if (!bSole)
                continue;
            if (n == 1)
                return true;
            bool bOthersHeld = true;
            for (int k = 0; k < n && bOthersHeld; ++k) {
                if (k == i)
                    continue;
                const uint8_t e = targets[k];
                bOthersHeld = IsFieldAttackedByWhite(FileOf(e), RankOf(e));
                if (bOthersHeld) {
                    // The pawn itself attacks the diagonal promotion fields and would otherwise
                    // count as their black defender.
                    TFieldRestore lifted(*this, pawn, 0);
                    uint8_t attacker;
                    bOthersHeld = !FindBlackAttackerOfField(FileOf(e), RankOf(e), &attacker);
                }
            }
            if (bOthersHeld)
                return true;
            break; // the next pawn
        }
    }
    return false;
}
